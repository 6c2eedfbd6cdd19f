// Launchers of the work dialogs and the routing of their request results.
// Each launcher makes sure of what it needs (the limit of open dialogs, the
// user's rights, a selection), creates the dialog with the caller as owner,
// hands it the caller's selection and shows it, which registers it in the
// dialog stack. Each returns the new dialog, or null when it opened nothing.

#include "tessaly/shell/dialog_launchers.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/model/find_module.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/views/time_table_form.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/dialog_form.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/skin_control.h"
#include "tessaly/widgets/tool_window.h"
#include "tessaly/work/auto_find_form.h"
#include "tessaly/work/create_master_form.h"
#include "tessaly/work/items_form.h"
#include "tessaly/work/multi_find_form.h"
#include "tessaly/work/optimize_form.h"

#include <QMetaObject>

namespace {

constexpr unsigned MB_ICONINFORMATION = 64;

bool IsEmpty(const TABook *book)
{
    return !book || book->Count() == 0;
}

TOrvCMainForm *MainForm()
{
    return qobject_cast<TOrvCMainForm *>(NUQ_MainWindowWidget());
}

// Gives a dialog's tool window the look of the main window's tool windows:
// the caption font of the window, the property editor's resize strip and the
// skin's bars and dock lines. Without a main window it keeps its own.
void SetToolWindowSkin(TTAToolWindow *target)
{
    const TOrvCMainForm *main = MainForm();
    if (!target || !main || !main->TBEditor)
        return;
    const TTAToolWindow *source = main->TBEditor;
    target->setFont(main->font());
    target->SetResizeStyle(source->GetResizeStyle());
    target->FSetSplitterSize(source->GetSplitterSize());
    target->FSetResizeStep(source->GetResizeStep());
    NUQ_SkinControl()->ApplyToControl(target);
}

} // namespace

TKT_MultiFindForm *NUQ_ShowMultiFind(QWidget *owner, TABook *book, const std::string &tableName,
                                     const QString &text)
{
    if (NUQ_CheckCanProceed(1, NUQ_GUARD_DIALOG) == 0)
        return nullptr;
    if (!NUQ_CheckAccess(tableName, nullptr, NUQ_ACCESS_READ, true))
        return nullptr;
    auto *dialog = new TKT_MultiFindForm(owner, tableName);
    SetToolWindowSkin(dialog->TBEditor);
    dialog->SetSelection(book);
    if (!text.isEmpty()) {
        // A new text starts a new search instead of showing the old pages.
        if (TKT_FindItem *item = dialog->GetFindItem(); item && item->GetExpression() != text)
            item->ClearResult();
    }
    dialog->show();
    if (!text.isEmpty())
        dialog->SetFindText(text);
    return dialog;
}

TKT_CreateMasterFrm *NUQ_ShowCreateMaster(QWidget *owner, TABook *book,
                                          const std::string &tableName)
{
    if (NUQ_CheckCanProceed(1, NUQ_GUARD_DIALOG) == 0)
        return nullptr;
    if (!NUQ_CheckAccess(tableName, nullptr, NUQ_ACCESS_CREATE, true))
        return nullptr;
    auto *dialog = new TKT_CreateMasterFrm(owner);
    dialog->SetTableName(tableName);
    dialog->SetApplyTarget(book);
    dialog->show();
    return dialog;
}

TKT_OptimizeForm *TOrvCMainForm::ShowOptimization(TABook *book, int pictureIndex)
{
    if (!NUQ_CheckFieldsAccess("disp_order", "appointment,staff_id,status", NUQ_ACCESS_CHANGE,
                               true) ||
        !NUQ_CheckAccess("disp_staff", nullptr, NUQ_ACCESS_READ, true))
        return nullptr;
    if (IsEmpty(book)) {
        NUQ_MessageBox(nullptr, QStringLiteral("Orders are not selected"),
                       QStringLiteral("Optimization"), MB_ICONINFORMATION);
        return nullptr;
    }
    auto *dialog = new TKT_OptimizeForm(this);
    dialog->SetOrders(book);
    dialog->SetInfoImage(NUQ_GetDialogBitmap(pictureIndex));
    dialog->show();
    return dialog;
}

TKT_ItemsForm *NUQ_ShowItemsEditor(QWidget *owner, TABook *book, int pictureIndex)
{
    if (IsEmpty(book)) {
        NUQ_MessageBox(nullptr, QStringLiteral("Order is not selected"),
                       QStringLiteral("Items editor"), MB_ICONINFORMATION);
        return nullptr;
    }
    auto *dialog = new TKT_ItemsForm(owner);
    SetToolWindowSkin(dialog->TBEditor);
    dialog->SetOrder(book);
    dialog->SetInfoImage(NUQ_GetDialogBitmap(pictureIndex));
    dialog->show();
    return dialog;
}

QWidget *NUQ_ShowAutoFind(QWidget *owner, TABook *book, const QString &text,
                          const std::string &tableName)
{
    if (!NUQ_CheckAccess(tableName, nullptr, NUQ_ACCESS_READ, true))
        return nullptr;
    auto *dialog = new TKT_AutoFindForm(owner);
    dialog->TableName = tableName;
    dialog->SetSelection(book);
    dialog->Value = text;
    dialog->show();
    return dialog;
}

bool NUQ_ShowFindAddressForm()
{
    if (TOrvCMainForm *form = MainForm())
        form->ShowFindAddressForm();
    return true;
}

bool NUQ_ShowSetupDialog(QWidget *owner)
{
    TOrvCMainForm *form = MainForm();
    return form && form->internal_LoadSetupOptions(owner);
}

QWidget *NUQ_ShowTimeTableForm(QWidget *owner, TABook *book)
{
    TOrvCMainForm *form = MainForm();
    return form ? form->OpenTimeMap(owner, book) : nullptr;
}

void NUQ_NotifyTopDialog(std::int32_t key, bool success)
{
    // A request its dialog gave up waiting for goes where it left it.
    if (NUQ_SettleAbandonedRequest(key, success))
        return;
    if (!ModalForms || ModalForms->Count() == 0)
        return;
    QObject *top = ModalForms->Top();
    // A work dialog further down that awaits this key keeps the outcome.
    // (qobject_cast: the meta-object chain tells the same as dynamic_cast
    // for a QObject class, at a fraction of the cost.)
    for (int i = 0; i + 1 < ModalForms->Count(); ++i) {
        if (auto *covered = qobject_cast<TNUQDialogForm *>(ModalForms->Item(i)))
            covered->HoldOutcome(key, success);
    }
    if (auto *dialog = qobject_cast<TNUQDialogForm *>(top)) {
        if (success)
            dialog->RequestDone(key);
        else
            dialog->RequestFailed(key);
        return;
    }
    // The time table window leaves its waiting state whatever the outcome,
    // but only for its own request.
    if (top->inherits("TKTTimeTableForm"))
        QMetaObject::invokeMethod(top, "RequestEnded", Q_ARG(int, key));
}
