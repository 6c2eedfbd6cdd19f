// Moving the selected orders of the schedule map to a dropped-on cell.
#include "tessaly/views/schedule_map.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/model/schedule_move.h"
#include "tessaly/model/schedule_rows.h"
#include "tessaly/views/end_move_form.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <exception>
#include <unordered_set>

using namespace ScheduleSlots;

namespace {

// The move window's picture: of the big toolbar images.
constexpr int MovePicture = 7;

// True when the user may change the given field of disp_order, checked as a one-field list with
// the change right.
bool CanChange(const char *field)
{
    const QStringList fields{QString::fromLatin1(field)};
    return NUQ_CheckAccess("disp_order", &fields, NUQ_ACCESS_CHANGE, false);
}

// The text colour of an enabled line; a disabled line keeps the greyed text
// of the platform.
void Paint(QWidget *widget, bool red)
{
    QPalette look = widget->palette();
    // Taken from the application palette rather than the widget's own, so a line reddened on an
    // earlier move of the reused window turns back.
    const QColor text =
        red ? QColor(255, 0, 0) : QApplication::palette().color(QPalette::ButtonText);
    // The Disabled group is left alone, which keeps the platform's grey for disabled lines.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(group, QPalette::WindowText, text);
        look.setColor(group, QPalette::ButtonText, text);
    }
    widget->setPalette(look);
}

// Drops the selected orders that are gone from the cache (another client
// deleted them while they were dragged); false, after saying so, when none is
// left. The selection's own slots stay: the look-up runs on a copy.
bool KeepStoredOrders(QWidget *owner, TABook &selection)
{
    TABook stored;
    // The copy keeps no post or delete handler and names disp_order, so the refresh below acts on
    // the copy only.
    stored.Assign(&selection);
    stored.OnPost = nullptr;
    stored.OnDelete = nullptr;
    stored.SetTableName("disp_order");
    NUQ_RefreshBookItems(&stored);
    std::unordered_set<std::intptr_t> ids;
    for (int i = 0; i < stored.Count(); ++i)
        ids.insert(stored.Item(i)->GetValue(0));
    // Backwards, so a deletion never shifts an index not yet visited; value 0 of each item is the
    // id compared.
    for (int i = selection.Count() - 1; i >= 0; --i)
        if (!ids.contains(selection.Item(i)->GetValue(0)))
            selection.Delete(i);
    if (selection.Count() > 0)
        return true;
    NUQ_MessageBox(owner,
                   QStringLiteral("The selected orders were deleted meanwhile by another user."),
                   QStringLiteral("Warning"), platform::MB_ICONWARNING);
    return false;
}

} // namespace

void TKT_ScheduleMap::MoveSelectionsTo(int col, int row)
{
    TABook &selection = GetSelection();
    // Nothing to move, or a drop on a header cell: ignored.
    if (selection.Count() == 0 || col < FixedCols() || row < FixedRows())
        return;
    if (!KeepStoredOrders(this, selection))
        return;
    ScheduleMoveRights rights;
    ScheduleMoveTarget target;
    ScheduleMovePlan plan;
    try {
        rights.Type = CanChange("xtype");
        rights.Status = CanChange("status");
        rights.Appointment = CanChange("appointment");
        rights.Staff = CanChange("staff_id");
        const TABook *book = GetRowBook(row);
        // The target row's header item gives the staff, area, date and type; a row without one
        // leaves them at their defaults for Valid to judge.
        const TABookItem *head = book && book->Count() > 0 ? book->Item(0) : nullptr;
        if (head) {
            target.Staff = head->GetValue(Staff);
            target.Area = head->GetValue(Area);
            target.Date = head->GetNumber(Date);
            target.Type = head->GetText(Type);
        }
        target.TimeOfDay = ColToTime(col);
        target.PersonnelLayout = Layout == 1;
        if (!target.Valid()) {
            NUQ_MessageBox(this, QStringLiteral("Invalid parameter"), QStringLiteral("Error"),
                           platform::MB_ICONERROR);
            return;
        }
        const std::string message = NUQ_ScheduleMoveMessage(selection.Count(), target, rights);
        // The message and the plan come from the same selection, target and rights; the plan holds
        // a count per field to change.
        plan = NUQ_PlanScheduleMove(selection, target, rights);

        // Made once with the map as its parent and then reused, so the ticks of the last move are
        // offered again.
        if (!MoveForm) {
            MoveForm = std::make_unique<TSMEndMoveForm>(this);
            MoveForm->SetInfoImage(NUQ_GetBigImages().Pixmap(MovePicture));
        }
        TSMEndMoveForm &form = *MoveForm;
        const bool movable = plan.CanMove();
        // The area line follows plan.Area alone, not movable, and its tick is not read after the
        // dialog.
        form.cbArea->setEnabled(plan.Area != 0);
        Paint(form.cbArea, plan.Area != 0);
        Paint(form.lbArea, plan.Area != 0);
        form.cbType->setEnabled(plan.Type != 0 && movable);
        Paint(form.cbType, form.cbType->isEnabled());
        Paint(form.lbType, form.cbType->isEnabled());
        form.cbStatus->setEnabled(plan.Status != 0 && movable);
        form.cbTime->setEnabled(plan.Time != 0 && movable);
        form.cbDate->setEnabled(plan.Date != 0 && movable);
        form.cbStaff->setEnabled(plan.Staff != 0 && movable);
        form.lbArea->setText(QString::number(plan.Area));
        form.lbType->setText(QString::number(plan.Type));
        form.lbStatus->setText(QString::number(plan.Status));
        form.lbTime->setText(QString::number(plan.Time));
        form.lbDate->setText(QString::number(plan.Date));
        form.lbStaff->setText(QString::number(plan.Staff));
        form.SetMessage(QString::fromStdString(message));
        // OK needs a movable plan and at least one changing line enabled: with plan.Type 2 and
        // every other count 0, cbType alone enables it.
        form.btOk->setEnabled(movable && (form.cbType->isEnabled() || form.cbStatus->isEnabled() ||
                                          form.cbTime->isEnabled() || form.cbDate->isEnabled() ||
                                          form.cbStaff->isEnabled()));
        form.BeepType = 32;
        const int answer = form.ShowModal();
        NUQ_CheckCanProceed(0, NUQ_GUARD_CONNECTION);
        // Only the answer 1 goes on; any other way of closing the window moves nothing.
        if (answer != 1)
            return;
        // An unticked line zeroes its count, so its field is left as it is: Time 3 unticked
        // becomes 0.
        if (!form.cbType->isChecked())
            plan.Type = 0;
        if (!form.cbStatus->isChecked())
            plan.Status = 0;
        if (!form.cbTime->isChecked())
            plan.Time = 0;
        if (!form.cbDate->isChecked())
            plan.Date = 0;
        if (!form.cbStaff->isChecked())
            plan.Staff = 0;
        // The selection is checked against the cache again, as orders may have been deleted while
        // the window was open.
        if (!plan.Changes() || !KeepStoredOrders(this, selection))
            return;
    } catch (const std::exception &) {
        // A lost connection or a failure while planning: nothing is queued.
        return;
    }

    // The update is ended even when queuing fails, as that failure is caught inside.
    BeginUpdate();
    // The refill shortcut compares BoardEdits, among its inputs, with those of the last whole
    // refill.
    NoteBoardEdit();
    try {
        NUQ_QueueScheduleMove(selection, plan, target);
        selection.DoPost(101);
        // Only disp_order is refreshed, and only when a DataModule exists.
        if (DataModule)
            DataModule->RefreshTable("disp_order");
    } catch (const std::exception &) {
        AReportCaught("TKT_ScheduleMap::MoveSelectionsTo");
    }
    EndUpdate();
    // Orders of another served area left the selection: the orders list
    // and the editor follow what is still selected.
    SelectionChanged();
}
