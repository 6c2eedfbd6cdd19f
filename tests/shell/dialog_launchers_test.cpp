// The launchers of the work dialogs and the routing of request results to the
// dialog stack.

#include "support/window_harness.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/model/find_module.h"
#include "tessaly/shell/dialog_launchers.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/dialog_form.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/tool_window.h"
#include "tessaly/work/auto_find_form.h"
#include "tessaly/work/create_master_form.h"
#include "tessaly/work/items_form.h"
#include "tessaly/work/multi_find_form.h"
#include "tessaly/work/optimize_form.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// A work dialog that records how its awaited request ended.
class WaitingDialog : public TNUQDialogForm
{
public:
    // ProcessStep is called for each phase started. It records the phase and sets RequestKey only
    // in phase 1, so only that phase waits for an outcome.
    WaitingDialog(QWidget *owner, std::int32_t key) : TNUQDialogForm(owner), Key(key) {}
    bool ProcessStep() override
    {
        // In phase 1 the dialog waits for its own key. From phase 2 on it waits for key 0, so
        // later outcomes for Key do not match.
        RequestKey = ProcessPhase == 1 ? Key : 0;
        phases.push_back(ProcessPhase);
        return true;
    }
    bool RequestFailed(std::int32_t key) override
    {
        // A failure is counted only when the base class accepts the key as the one this dialog
        // awaits.
        const bool own = TNUQDialogForm::RequestFailed(key);
        if (own)
            ++failures;
        return own;
    }
    std::int32_t Key;
    std::vector<int> phases;
    int failures = 0;
};

class DialogLaunchersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The guard is saved and replaced with an offline one, so no launcher can send a request.
        // This is why the tests expect offline error boxes.
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [] { return false; };
        AccessRights->Clear();
        // Every table the launchers check is given the same access value. Individual tests lower
        // one table to 0 to provoke a refusal.
        for (const char *table :
             {"USER_MAIN_ACCESS", "disp_order", "disp_cust", "disp_item", "disp_staff"})
            AccessRights->SetAccess(0, table, nullptr, 15);
        FindModule->Clear();
        order.SetTableName("disp_order");
        // The order book holds one record, which is the selection the launchers pass on to the
        // dialogs they open.
        order.Add(new TABookItem);
    }
    void TearDown() override
    {
        // The dialogs belong to their owners; the stack only lists them.
        while (ModalForms->Count() > 0)
            ModalForms->Remove(ModalForms->Top());
        AccessRights->Clear();
        FindModule->Clear();
        NUQ_GuardIsOnline = SavedGuard;
    }

    // Message boxes are recorded as text: title, message and a number, joined by "|".
    QStringList &boxes = recorder.boxes;
    test_support::MessageBoxRecorder recorder;
    std::function<bool()> SavedGuard;
    QMainWindow owner;
    TABook order;
};

TEST_F(DialogLaunchersTest, TheDialogLimitHoldsOnlyForSearchAndCreate)
{
    // Five create dialogs fill the stack. From then on, a further find or create dialog is refused
    // with a warning.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(NUQ_ShowCreateMaster(&owner, nullptr, "disp_order"));
    EXPECT_EQ(ModalForms->Count(), 5);
    // Each create dialog left its own offline box, so the list is cleared before counting the
    // warnings.
    boxes.clear();

    EXPECT_EQ(NUQ_ShowMultiFind(&owner, nullptr, "disp_order", {}), nullptr);
    EXPECT_EQ(NUQ_ShowCreateMaster(&owner, nullptr, "disp_cust"), nullptr);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("WARNING|")));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("WARNING|")));

    // The items editor and the fast find still open after the refusals, bringing the stack to
    // seven.
    EXPECT_NE(NUQ_ShowItemsEditor(&owner, &order, 12), nullptr);
    EXPECT_NE(NUQ_ShowAutoFind(&owner, &order, QStringLiteral("1001"), "disp_cust"), nullptr);
    EXPECT_EQ(ModalForms->Count(), 7);
    // No new warning; offline the fast find tells only that it could not ask.
    EXPECT_EQ(boxes.size(), 3);
    // Index 2 is used because the two warnings come first.
    EXPECT_EQ(boxes.value(2), "Auto search|Unknown error while finding process.|16");
}

TEST_F(DialogLaunchersTest, LaunchersHandOnTheSelectionAndRefuseWithoutRights)
{
    // Given the one-record order book, the create dialog's apply target holds that single record.
    auto *create = NUQ_ShowCreateMaster(&owner, &order, "disp_cust");
    ASSERT_TRUE(create);
    EXPECT_EQ(create->GetApplyTarget().Count(), 1);
    EXPECT_EQ(create->GetTableName(), "disp_cust");
    EXPECT_TRUE(create->windowTitle().startsWith(QStringLiteral("Create a new ")));
    EXPECT_TRUE(create->IsRegistered());
    // Offline, the new record's command cannot be sent: the dialog says so.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Editor window|Unkown warning or error")));
    boxes.clear();

    // The items editor receives the order's record and shows an info picture.
    auto *items = NUQ_ShowItemsEditor(&owner, &order, 12);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->GetOrder().Count(), 1);
    EXPECT_FALSE(items->imInfo->pixmap().isNull());

    auto *fast =
        qobject_cast<TKT_AutoFindForm *>(NUQ_ShowAutoFind(&owner, &order, "1001", "disp_cust"));
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->TableName, "disp_cust");
    EXPECT_EQ(fast->Value, QStringLiteral("1001"));
    EXPECT_EQ(fast->CallerRecords.Count(), 1);
    // Offline the fast find cannot send its look-up and says so.
    EXPECT_EQ(boxes, QStringList{"Auto search|Unknown error while finding process.|16"});
    boxes.clear();

    // No selection for the items editor; no rights for the others.
    TABook empty;
    // An empty book and a null book are refused the same way, giving two identical boxes.
    EXPECT_EQ(NUQ_ShowItemsEditor(&owner, &empty, 12), nullptr);
    EXPECT_EQ(NUQ_ShowItemsEditor(&owner, nullptr, 12), nullptr);
    EXPECT_EQ(boxes, QStringList(2, QStringLiteral("Items editor|Order is not selected|64")));
    boxes.clear();
    // With access 0 on disp_cust, the create, find and fast-find launchers each refuse with their
    // own ACCESS DENIED box.
    AccessRights->SetAccess(0, "disp_cust", nullptr, 0);
    EXPECT_EQ(NUQ_ShowCreateMaster(&owner, nullptr, "disp_cust"), nullptr);
    EXPECT_EQ(NUQ_ShowMultiFind(&owner, nullptr, "disp_cust", {}), nullptr);
    EXPECT_EQ(NUQ_ShowAutoFind(&owner, nullptr, "1", "disp_cust"), nullptr);
    ASSERT_EQ(boxes.size(), 3);
    for (const QString &box : boxes)
        EXPECT_TRUE(box.startsWith(QStringLiteral("ACCESS DENIED|"))) << box.toStdString();
}

TEST_F(DialogLaunchersTest, SearchTextKeepsOrClearsTheTablesLastResult)
{
    TKT_FindItem *item = FindModule->AddItem("disp_cust");
    item->SetExpression("1001");
    struct Case
    {
        const char *text;
        bool cleared;
    };
    // Each pass restores two records under the expression "1001". The same text keeps them, empty
    // text keeps them, and a different text clears them.
    for (const Case c : {Case{"1001", false}, Case{"", false}, Case{"1002", true}}) {
        item->ClearResult();
        item->Records.Add(4);
        item->Records.Add(5);
        auto *dialog = NUQ_ShowMultiFind(&owner, &order, "disp_cust", QString::fromLatin1(c.text));
        ASSERT_TRUE(dialog) << c.text;
        EXPECT_EQ(item->GetCount() == 0, c.cleared) << c.text;
        // With empty text, the combo box's text is not checked.
        if (c.text[0] != '\0') {
            EXPECT_EQ(dialog->cbFindText->currentText(), QString::fromLatin1(c.text));
        }
        EXPECT_EQ(dialog->CallerRecords.Count(), 1);
        // The dialog is deleted so the next pass opens a fresh one.
        delete dialog;
    }
}

TEST_F(DialogLaunchersTest, OutcomesReachTheTopDialogAndWaitForACoveredOne)
{
    owner.show();
    auto *search = new WaitingDialog(&owner, 31);
    search->show();
    // Phase 1 sets RequestKey to 31, so only outcomes for 31 concern this dialog.
    search->StartProcess(1);

    // Foreign key: nothing; its own: the next phase.
    NUQ_NotifyTopDialog(30, true);
    // The outcome for key 30 is ignored, so no new phase is recorded.
    EXPECT_EQ(search->phases, (std::vector<int>{1}));
    // A failure for its own key is counted, and the dialog stays in phase 1.
    NUQ_NotifyTopDialog(31, false);
    EXPECT_EQ(search->failures, 1);
    // Success for 31 starts phase 2, where the dialog waits for nothing more.
    NUQ_NotifyTopDialog(31, true);
    EXPECT_EQ(search->phases, (std::vector<int>{1, 2}));

    // Covered by another work dialog, then by a window that is no work
    // dialog (the setup dialog): the outcome waits in both cases.
    search->EndProcess();
    // Phase 1 is restarted so the dialog waits for 31 again before it gets covered.
    search->StartProcess(1);
    // The inner dialog is shown on top of search but never started, so it waits for no key.
    auto *inner = new WaitingDialog(search, 77);
    inner->show();
    // The outcome for 31 is held while search is covered, so its phases stay {1, 2, 1}.
    NUQ_NotifyTopDialog(31, true);
    EXPECT_EQ(search->phases, (std::vector<int>{1, 2, 1}));
    EXPECT_TRUE(inner->phases.empty());
    QWidget setup(nullptr, Qt::Window);
    // A registered window that is not a work dialog also covers inner, so the outcome for 77 is
    // not delivered to it.
    NUQ_RegisterDialog(inner, &setup);
    NUQ_NotifyTopDialog(77, true);
    EXPECT_TRUE(inner->phases.empty()) << "nothing while covered";

    // Once the setup window is unregistered, inner is on top again. It is not running, so nothing
    // reaches it.
    NUQ_UnregisterDialog(inner, &setup);
    EXPECT_TRUE(inner->phases.empty()) << "the inner dialog was not running";
    // Deleting inner leaves search on top, and the held outcome for 31 then starts its phase 2,
    // exactly once.
    delete inner;
    EXPECT_EQ(search->phases, (std::vector<int>{1, 2, 1, 2})) << "delivered once on top again";
    delete search;
    // After search is deleted the stack is empty, and a notification must simply do nothing.
    NUQ_NotifyTopDialog(31, true); // an empty stack: nothing
}

class OptimizationLauncherTest : public ::testing::Test, protected test_support::WindowHarness
{
protected:
    // Same offline guard as above, but with a built main window from the harness, which also
    // records the boxes.
    void SetUp() override
    {
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [] { return false; };
        AccessRights->Clear();
        AccessRights->SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
    }
    void TearDown() override
    {
        // The window is destroyed before the rights are cleared and the guard is restored.
        window.reset();
        AccessRights->Clear();
        NUQ_GuardIsOnline = SavedGuard;
    }
    std::function<bool()> SavedGuard;
};

TEST_F(OptimizationLauncherTest, AccessIsCheckedBeforeTheSelection)
{
    TOrvCMainForm &form = Build();
    boxes.clear();
    // With these values on the order and staff tables, the launcher refuses before it looks at the
    // selection, which is null here.
    AccessRights->SetAccess(0, "disp_order", nullptr, 1);
    AccessRights->SetAccess(0, "disp_staff", nullptr, 1);
    EXPECT_EQ(form.ShowOptimization(nullptr, 5), nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ACCESS DENIED|")));

    boxes.clear();
    // Full access on orders is not enough: staff access 0 also refuses.
    AccessRights->SetAccess(0, "disp_order", nullptr, 15);
    AccessRights->SetAccess(0, "disp_staff", nullptr, 0);
    EXPECT_EQ(form.ShowOptimization(nullptr, 5), nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ACCESS DENIED|")));

    boxes.clear();
    // Once access passes, an empty selection gets the "not selected" box instead.
    AccessRights->SetAccess(0, "disp_staff", nullptr, 1);
    TABook empty;
    EXPECT_EQ(form.ShowOptimization(&empty, 5), nullptr);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Optimization|Orders are not selected|64")});

    TABook orders;
    orders.Add(new TABookItem);
    orders.Add(new TABookItem);
    // Two orders give a dialog parented to the form that holds both orders and is registered on
    // the stack.
    auto *dialog = form.ShowOptimization(&orders, 6);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), &form);
    EXPECT_EQ(dialog->GetOrders().Count(), 2);
    EXPECT_FALSE(dialog->imInfo->pixmap().isNull());
    EXPECT_TRUE(dialog->IsRegistered());
    delete dialog;
}

// The work dialogs' property editors are the program's resizable tool window
// with the main window's tool-window look.
using FindLauncherTest = OptimizationLauncherTest;

// The resize style, splitter size and step are compared with those of the main window's own
// TBEditor.
TEST_F(FindLauncherTest, EveryWorkDialogsEditorIsTheMainWindowsResizableToolWindow)
{
    TOrvCMainForm &form = Build();
    AccessRights->SetAccess(0, "disp_cust", nullptr, 15);
    const TTAToolWindow *own = form.TBEditor;
    ASSERT_NE(own, nullptr);
    // A find window made by hand keeps the tool window's own defaults.
    QPointer<TKT_MultiFindForm> bare = new TKT_MultiFindForm(&form, "disp_cust");
    ASSERT_NE(bare->TBEditor->GetResizeStyle(), own->GetResizeStyle());
    delete bare.data();

    TABook order;
    order.SetTableName("disp_order");
    order.Add(new TABookItem);
    // Each entry pairs a trace name with a launcher, so both dialogs go through the same checks.
    const std::pair<const char *, std::function<QWidget *()>> dialogs[] = {
        {"find", [&] { return NUQ_ShowMultiFind(&form, nullptr, "disp_cust", {}); }},
        {"items", [&] { return NUQ_ShowItemsEditor(&form, &order, 12); }},
    };
    for (const auto &[name, open] : dialogs) {
        SCOPED_TRACE(name);
        QPointer<QWidget> dialog = open();
        ASSERT_TRUE(dialog);
        const auto *editor =
            qobject_cast<TTAToolWindow *>(dialog->findChild<QDockWidget *>("TBEditor"));
        // The qobject_cast fails on a plain QDockWidget, which has no resize handle.
        ASSERT_TRUE(editor) << "a plain dock has no handle";
        EXPECT_EQ(editor->GetResizeStyle(), own->GetResizeStyle());
        EXPECT_EQ(editor->GetSplitterSize(), own->GetSplitterSize());
        EXPECT_EQ(editor->GetResizeStep(), own->GetResizeStep());
        EXPECT_EQ(editor->font(), form.font());
        // Pending events are processed first so that the splitter exists and has its width before
        // it is checked.
        QApplication::processEvents();
        ASSERT_TRUE(editor->Splitter()) << "the strip to drag";
        EXPECT_EQ(editor->Splitter()->width(), own->GetSplitterSize());
        // The stack is emptied before the dialog is deleted, so it never lists a deleted dialog.
        while (ModalForms->Count() > 0)
            ModalForms->Remove(ModalForms->Top());
        delete dialog.data();
    }
}

} // namespace
