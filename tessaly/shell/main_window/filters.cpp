// The filter panel's combo boxes: filling a combo when it is entered and
// showing the current history state's value in it, and recording a pick as a
// new history state, refilling the combos that depend on it and refreshing
// the views.

#include "tessaly/shell/main_window.h"

#include "platform/local_query.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/string_list.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"
#include "tessaly/model/filter_rules.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/form_helpers.h"

#include <QTabWidget>

#include <cmath>
#include <exception>

namespace {

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

// Appends every entry of a name list with its object.
void AddNames(TAComboBox *box, const AStringList *names)
{
    if (!names)
        return;
    for (const ANameItem &item : names->Items)
        box->addItem(Text(item.Text), QVariant::fromValue<qint64>(item.Object));
}

// Appends the records of a cache query: the key field as object, the text
// field as text. False when the query failed.
bool AddFromCache(TAComboBox *box, const TFilterListQuery &query, const QByteArray &keyField,
                  const QByteArray &textField)
{
    AStringList names;
    const bool filled =
        NUQ_FillListFromQuery(&names, query.Text, keyField, textField, {}, query.Values);
    AddNames(box, &names);
    return filled;
}

qint64 ItemObject(const TAComboBox *box, int index)
{
    return index >= 0 && index < box->count() ? box->itemData(index).toLongLong() : 0;
}

// A copy of the history's current state, with `page` active, to be changed
// and then recorded; none without a current state or such a page.
std::unique_ptr<_BNValues> WorkingState(const BackNextList &history, int page)
{
    const _BNValues *current = history.Current();
    if (!current)
        return nullptr;
    auto work = std::make_unique<_BNValues>(history.PageCount());
    BackNextList::CopyValues(*work, *current);
    if (page < 0 || page >= work->Count())
        return nullptr;
    work->ActivePage = page;
    return work;
}

int IndexOfObject(const TAComboBox *box, qint64 object)
{
    for (int i = 0; i < box->count(); ++i)
        if (ItemObject(box, i) == object)
            return i;
    return -1;
}

// Fills the state combo from the shipped states table; a list that cannot
// be read leaves the combo open to a typed state.
void AddStates(TAComboBox *box)
{
    const TFilterListQuery query = NUQ_StateListQuery();
    auto states = NUQ_NewLocalQuery();
    bool listed = false;
    if (NUQ_OpenQuery(states.get(), query.Text, query.Values)) {
        try {
            listed = !states->IsEmpty();
            for (states->First(); listed && !states->Eof(); states->Next())
                box->addItem(QString::fromUtf8(states->AsString("state")));
        } catch (const std::exception &) {
            listed = false;
        }
    }
    NUQ_FreeDataSet(std::move(states));
    box->setEditable(!listed);
}

} // namespace

void TOrvCMainForm::BindFilterCombo(_VokObjectItem &object)
{
    auto *box = qobject_cast<TAComboBox *>(object.combo.data());
    if (!box)
        return;
    box->setEditable(false);
    box->clear();
    box->addItem(QStringLiteral("All"));
    box->setCurrentIndex(0);
    box->OnEnter = [this](TAComboBox *sender) { VokObjBoxEnter(sender); };
    box->OnChange = [this](TAComboBox *sender) { VokObjBoxChange(sender); };
    VokSetObjectEnabled(object, NUQ_IsOnline());
    if (NUQ_IsOnline())
        VokObjBoxEnter(box);
}

void TOrvCMainForm::VokObjBoxEnter(QObject *sender)
{
    if (!FilterTool || !History || !OrdMapPages)
        return;
    auto *editor = qobject_cast<QWidget *>(sender);
    QString name;
    _VokObjectItem *object = editor ? FilterTool->FindObject(nullptr, editor, name) : nullptr;
    auto *box = object ? qobject_cast<TAComboBox *>(object->combo.data()) : nullptr;
    const _BNValues *current = History->Current();
    if (!box || !current)
        return;
    _BNValues work(History->PageCount());
    BackNextList::CopyValues(work, *current);
    const int p = work.ActivePage;
    if (p < 0 || p >= work.Count() || p >= History->Defaults()->Count())
        return;
    const _DBFiltersItem &cur = *work.Item(p);
    // The defaults entry's own item: the area and personnel texts below are
    // rewritten in it.
    _DBFiltersItem &def = *History->Defaults()->Item(p);
    const QString field = object->fieldName;
    QString wantedText;
    qint64 wantedId = 0;

    // The status, type and overdue lists are built once; the country list
    // is the one the session's close put there.
    const bool builtOnce =
        field == QLatin1String("filtcountry") || field == QLatin1String("filtstatus") ||
        field == QLatin1String("filtoverdate") || field == QLatin1String("filttype");
    if (!builtOnce)
        box->clear();

    if (field == QLatin1String("filtstate")) {
        wantedText = Text(cur.State);
        box->addItem(Text(def.State));
        AddStates(box);
        // Without the list the state was typed: it stays selectable, or
        // entering the combo again would drop it.
        if (box->isEditable() && cur.State != def.State)
            box->addItem(wantedText);
    } else if (field == QLatin1String("filtarea")) {
        wantedText = Text(cur.AreaName);
        wantedId = cur.AreaId;
        def.AreaName = NUQ_AreaDefaultText(cur, def);
        box->addItem(Text(def.AreaName), QVariant::fromValue<qint64>(0));
        if (!NUQ_AreaListFromCache(cur, def))
            AddNames(box, AreaNames);
        else
            AddFromCache(box, NUQ_AreaListQuery(cur), "area_id", "name");
    } else if (field == QLatin1String("filtphname")) {
        wantedText = Text(cur.StaffName);
        wantedId = cur.StaffId;
        def.StaffName = NUQ_StaffDefaultText(cur, def);
        box->addItem(Text(def.StaffName), QVariant::fromValue<qint64>(0));
        if (!NUQ_StaffListFromCache(cur, def))
            AddNames(box, StaffNames);
        else
            AddFromCache(box, NUQ_StaffListQuery(cur, def), "staff_id", "name");
    } else if (field == QLatin1String("filtvendor")) {
        wantedText = Text(cur.VendorName);
        wantedId = cur.VendorId;
        box->addItem(Text(def.VendorName), QVariant::fromValue<qint64>(0));
        AddNames(box, OwnerNames);
    } else if (field == QLatin1String("filtstatus")) {
        wantedText = Text(cur.Status);
        if (box->count() < 2) {
            box->clear();
            box->addItem(Text(def.Status));
            AddNames(box, StatusNames);
        }
    } else if (field == QLatin1String("filttype")) {
        wantedText = Text(cur.OrderType);
        if (box->count() < 2) {
            box->clear();
            box->addItem(Text(def.OrderType));
            box->addItem(Text(StaffTypeSales));
            box->addItem(Text(StaffTypeDelivery));
        }
    } else if (field == QLatin1String("filtoverdate")) {
        wantedId = cur.Overdue;
        if (box->count() < 2) {
            box->clear();
            const std::pair<const char *, int> items[] = {{"All", -1},
                                                          {"Not overdue", 0},
                                                          {"Over 1 day", 1},
                                                          {"Over 3 days", 3},
                                                          {"Over 10 days", 10}};
            for (const auto &[caption, days] : items)
                box->addItem(QLatin1String(caption), QVariant::fromValue<qint64>(days));
        }
    } else if (field == QLatin1String("filtappdate")) {
        wantedText = Text(cur.AppointmentDate);
        box->addItem(Text(def.AppointmentDate));
        if (OrdMapPages->currentWidget() == MapPage) {
            // The schedule shows its own days: only the default, selected
            // quietly (no change to report, so no late history state).
            box->setCurrentIndex(0);
            box->LastIndex = 0;
            return;
        }
        const QDate first = ADoubleToDate(std::floor(WorkingDate));
        const int days = ScheduleMap ? ScheduleMap->GetDays() : 0;
        for (int d = 0; first.isValid() && d < days; ++d)
            box->addItem(first.addDays(d).toString(QStringLiteral("yyyy.MM.dd")));
    } else if (field == QLatin1String("filtcountry")) {
        // Re-entering keeps the state's country (not the first item).
        wantedText = Text(cur.Country);
    }

    // Select the state's value with the change event detached: the change
    // handler below writes it into the current state. The change is
    // reported at once (to nobody), so no deferred notice follows to record
    // a state of its own.
    FillingFilterBox = true;
    const TAComboBox::Event change = box->OnChange;
    const bool immediate = box->ImmediateChange;
    box->OnChange = nullptr;
    box->ImmediateChange = true;
    try {
        int index = -1;
        if (field == QLatin1String("filtoverdate") || wantedId != 0)
            index = IndexOfObject(box, wantedId);
        else
            index = box->findText(wantedText);
        box->FSetItemIndex(index < 0 ? 0 : index);
        VokObjBoxChange(box);
    } catch (...) {
        AReportCaught("TOrvCMainForm::VokObjBoxEnter");
    }
    box->ImmediateChange = immediate;
    box->OnChange = change;
    FillingFilterBox = false;
    box->update();
}

void TOrvCMainForm::VokObjBoxChange(TAComboBox *box)
{
    if (!box || !FilterTool || !History || !OrdMapPages)
        return;
    QString name;
    const _VokObjectItem *object = FilterTool->FindObject(nullptr, box, name);
    if (!object)
        return;
    const QString field = object->fieldName;
    const int p = OrdMapPages->currentIndex();
    std::unique_ptr<_BNValues> work = WorkingState(*History, p);
    if (!work)
        return;
    _DBFiltersItem &item = *work->Item(p);
    // The hint shows the text as it stands, so "A & B" is not shown as
    // "A &amp; B".
    box->setToolTip(NUQ_PlainHint(box->currentText()));

    const int index = box->currentIndex();
    const std::string text = index >= 0 ? box->itemText(index).toStdString() : std::string();
    const auto id = static_cast<std::int32_t>(ItemObject(box, index));
    if (field == QLatin1String("filtcountry")) {
        item.Country = text;
    } else if (field == QLatin1String("filttype")) {
        item.OrderType = text;
    } else if (field == QLatin1String("filtstate")) {
        // Another state shows its own view on the geographic map. Its area
        // combo is refilled while the box fills, which leaves the view alone.
        if (item.State != text && (OrdMapPages->widget(p) == GeoMapPage || IdenticalFilters) &&
            !ApplyingNavigation)
            work->GeoMapIndex = -1;
        item.State = text;
    } else if (field == QLatin1String("filtvendor")) {
        item.VendorName = text;
        item.VendorId = id;
    } else if (field == QLatin1String("filtoverdate")) {
        item.Overdue = id;
    } else if (field == QLatin1String("filtappdate")) {
        item.AppointmentDate = text;
    } else if (field == QLatin1String("filtarea")) {
        const bool otherArea = item.AreaId != id;
        item.AreaName = text;
        item.AreaId = id;
        // The geographic map makes a view for the new area when it next
        // shows this state. Entering the combo refills it and selects the
        // state's own area again: the view on show, zoomed or moved, stays.
        if ((OrdMapPages->widget(p) == GeoMapPage || IdenticalFilters) && !ApplyingNavigation &&
            (otherArea || !FillingFilterBox))
            work->GeoMapIndex = -1;
    } else if (field == QLatin1String("filtphname")) {
        item.StaffName = text;
        item.StaffId = id;
    } else if (field == QLatin1String("filtstatus")) {
        item.Status = text;
    }

    RecordFilterChange(work, {field});
}

void TOrvCMainForm::RecordFilterChange(std::unique_ptr<_BNValues> &work, const QStringList &fields)
{
    _BNValues *current = History ? History->Current() : nullptr;
    if (!work || !current || !FilterTool)
        return;
    if (ApplyingNavigation || FillingFilterBox) {
        BackNextList::CopyValues(*current, *work);
        return;
    }
    // A change that cannot be recorded as a state of its own (start-up
    // loading still runs) is kept in the current state, so the views show it.
    if (!PushNavigation(work))
        BackNextList::CopyValues(*History->Current(), *work);

    QStringList dependents;
    for (const QString &field : fields)
        for (const QString &dependent : NUQ_FilterDependents(field))
            if (!dependent.isEmpty() && !dependents.contains(dependent))
                dependents << dependent;
    for (QString dependent : dependents)
        if (_VokObjectItem *next = FilterTool->FindObject(nullptr, nullptr, dependent))
            VokObjBoxEnter(next->combo.data());
    RestoreViewState();
}

void TOrvCMainForm::DropUnshownFilterValues()
{
    const _BNValues *current = History ? History->Current() : nullptr;
    if (!current || !FilterTool || !OrdMapPages)
        return;
    const _BNValues &defaults = *History->Defaults();
    const int p = OrdMapPages->currentIndex();
    std::unique_ptr<_BNValues> work = WorkingState(*History, p);
    if (!work)
        return;
    // A value no combo shows could be neither seen nor cleared: it goes,
    // on every page, since no page shows that combo any more.
    QStringList dropped;
    for (QString field : NUQ_FilterFields()) {
        if (FilterTool->FindObject(nullptr, nullptr, field))
            continue;
        bool set = false;
        for (int page = 0; page < work->Count() && page < defaults.Count(); ++page)
            set = NUQ_ClearFilterValue(*work->Item(page), *defaults.Item(page), field) || set;
        if (set)
            dropped << field;
    }
    if (dropped.isEmpty())
        return;
    // Another state or area on show asks the geographic map for a view of
    // its own, as a pick does.
    const bool placeChanged = work->Item(p)->State != current->Item(p)->State ||
                              work->Item(p)->AreaId != current->Item(p)->AreaId;
    if (placeChanged && (OrdMapPages->widget(p) == GeoMapPage || IdenticalFilters) &&
        !ApplyingNavigation)
        work->GeoMapIndex = -1;
    RecordFilterChange(work, dropped);
}
