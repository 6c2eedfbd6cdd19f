// The dialog stack and modal mode around work dialogs.

#include "support/event_counter.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/widgets/dialog_registry.h"

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The window made active and the events of that handled.
void Settle(QWidget &window)
{
    window.activateWindow();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A dialog that hears when the dialog above it closed.
class ListeningDialog : public QWidget, public NUQ_DialogStackListener
{
public:
    explicit ListeningDialog(QWidget *owner) : QWidget(owner, Qt::Dialog) {}
    void ChildDialogClosed() override { ++childClosed; }
    int childClosed = 0;
};

class DialogRegistryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The stack owns what is still listed; the windows here are owned by
        // the test.
        while (ModalForms->Count() > 0)
            ModalForms->Remove(ModalForms->Top());
    }
};

TEST_F(DialogRegistryTest, RegisteringAgainMovesToTheTopAndMarksTheCaptionAgain)
{
    QMainWindow owner;
    QWidget first(&owner, Qt::Dialog);
    QWidget second(&owner, Qt::Dialog);
    first.setWindowTitle(QStringLiteral("Find"));
    second.setWindowTitle(QStringLiteral("Create"));

    NUQ_RegisterDialog(&owner, &first);
    EXPECT_EQ(first.windowTitle(), QStringLiteral("Find [ dialog : 1 ]"));
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(first.isEnabled()) << "the dialog itself stays usable";

    NUQ_RegisterDialog(&owner, &second);
    NUQ_RegisterDialog(&owner, &first);
    EXPECT_EQ(ModalForms->Count(), 2);
    EXPECT_EQ(ModalForms->Top(), &first);
    EXPECT_EQ(first.windowTitle(), QStringLiteral("Find [ dialog : 1 ] [ dialog : 2 ]"));
}

TEST_F(DialogRegistryTest, UnregisteringEnablesAroundHidesAndTellsOnlyAListeningTop)
{
    QMainWindow owner;
    ListeningDialog outer(&owner);
    QWidget plain(&owner, Qt::Dialog);
    QWidget inner(&outer, Qt::Dialog);

    NUQ_RegisterDialog(&owner, &outer);
    NUQ_RegisterDialog(&outer, &inner);
    EXPECT_FALSE(outer.isEnabled());
    EXPECT_FALSE(owner.isEnabled());

    NUQ_UnregisterDialog(&outer, &inner);
    EXPECT_EQ(outer.childClosed, 1);
    EXPECT_TRUE(outer.isEnabled());
    EXPECT_FALSE(owner.isEnabled()) << "the outer dialog still holds the main window";
    EXPECT_FALSE(inner.isVisible());

    // A form that is not listed still leaves modal mode; the new top is no
    // listener, so nobody is told.
    NUQ_RegisterDialog(&owner, &plain);
    NUQ_UnregisterDialog(&owner, &inner);
    EXPECT_EQ(outer.childClosed, 1);
    NUQ_UnregisterDialog(&owner, &plain);
    EXPECT_EQ(outer.childClosed, 2) << "the outer dialog is the top again";
    NUQ_UnregisterDialog(&owner, &outer);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(ModalForms->Count(), 0);
}

TEST_F(DialogRegistryTest, FloatingToolWindowsAreDisabledStayOnTopWindowsAreNot)
{
    QMainWindow owner;
    auto *floating = new QDockWidget(QStringLiteral("Tools"), &owner);
    owner.addDockWidget(Qt::LeftDockWidgetArea, floating);
    floating->setFloating(true);
    auto *messages = new QWidget(&owner, Qt::Tool | Qt::WindowStaysOnTopHint);
    QWidget dialog(&owner, Qt::Dialog);
    owner.show();
    floating->show();
    messages->show();

    NUQ_RegisterDialog(&owner, &dialog);
    EXPECT_FALSE(floating->isEnabled());
    EXPECT_TRUE(messages->isEnabled());
    NUQ_UnregisterDialog(&owner, &dialog);
    EXPECT_TRUE(floating->isEnabled());
    EXPECT_TRUE(messages->isEnabled());
}

// The notifications list stays on top of the other windows: a dialog opened
// under it would be hidden while the main window waits disabled. The dialog
// stays on top as well while it is open, without being shown anew (a process
// dialog registers from its showing), and only while a list shows.
TEST_F(DialogRegistryTest, ADialogOpenedWhileAListStaysOnTopIsNotHiddenUnderIt)
{
    const auto onTop = [](const QWidget &w) {
        return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && w.windowHandle() &&
               w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    QMainWindow owner;
    auto *list = new QWidget(&owner, Qt::Window | Qt::WindowStaysOnTopHint);
    QWidget outer(&owner, Qt::Dialog);
    QWidget inner(&outer, Qt::Dialog);
    QWidget other(&owner, Qt::Dialog);
    owner.show();
    list->show();
    const test_support::EventCounter shown(&outer, QEvent::Show);
    const test_support::EventCounter hidden(&outer, QEvent::Hide);

    NUQ_RegisterDialog(&owner, &outer);
    EXPECT_TRUE(onTop(outer));
    EXPECT_TRUE(outer.isVisible());
    EXPECT_EQ(shown.count, 1) << "shown once, not again";
    EXPECT_EQ(hidden.count, 0);
    NUQ_RegisterDialog(&outer, &inner);
    EXPECT_TRUE(onTop(inner)) << "above the outer dialog too";

    // The list closes meanwhile; the dialogs keep their place until they
    // close, and a dialog put on top is switched off like any other.
    list->close();
    NUQ_UnregisterDialog(&outer, &inner);
    EXPECT_FALSE(onTop(inner));
    NUQ_RegisterDialog(&owner, &other);
    EXPECT_FALSE(outer.isEnabled());
    NUQ_UnregisterDialog(&owner, &other);
    EXPECT_TRUE(onTop(outer));
    NUQ_UnregisterDialog(&owner, &outer);
    EXPECT_FALSE(onTop(outer));

    // Without a list the dialog opens as it always does.
    delete list;
    NUQ_RegisterDialog(&owner, &outer);
    EXPECT_FALSE(onTop(outer));
    NUQ_UnregisterDialog(&owner, &outer);
}

// A click on a window the dialog disabled activates that window under a
// window manager; the keyboard must still reach the dialog, as it would if the
// disabled window could not be activated at all.
TEST_F(DialogRegistryTest, ActivatingAWindowADialogDisabledActivatesTheDialog)
{
    QMainWindow owner;
    auto *floating = new QDockWidget(QStringLiteral("Tools"), &owner);
    owner.addDockWidget(Qt::LeftDockWidgetArea, floating);
    floating->setFloating(true);
    QWidget outer(&owner, Qt::Dialog);
    QWidget inner(&outer, Qt::Dialog);
    owner.show();
    floating->show();
    const auto activate = [](QWidget &window) {
        window.activateWindow();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };

    NUQ_RegisterDialog(&owner, &outer);
    activate(owner);
    EXPECT_EQ(QApplication::activeWindow(), &outer);
    activate(*floating);
    EXPECT_EQ(QApplication::activeWindow(), &outer);

    NUQ_RegisterDialog(&outer, &inner);
    for (QWidget *disabled : {static_cast<QWidget *>(&owner), &outer}) {
        activate(*disabled);
        EXPECT_EQ(QApplication::activeWindow(), &inner) << "the top dialog takes it";
    }

    NUQ_UnregisterDialog(&outer, &inner);
    NUQ_UnregisterDialog(&owner, &outer);
    activate(owner);
    EXPECT_EQ(QApplication::activeWindow(), &owner) << "an enabled window keeps it";
}

// A toolbar button's menu item that opens a dialog: the button was under the
// mouse when its menu opened, and the mouse went on to the menu while the
// dialog switched the window off. Once the dialog closes, the button must not
// go on drawing itself hovered; the widget still under the pointer stays so.
TEST_F(DialogRegistryTest, ClosingTheDialogEndsTheHoverOfWidgetsThePointerLeft)
{
    QMainWindow owner;
    auto *left = new QToolButton(&owner);
    auto *under = new QToolButton(&owner);
    left->setGeometry(0, 0, 40, 30);
    under->setGeometry(100, 0, 40, 30);
    owner.resize(300, 200);
    owner.show();
    QWidget dialog(&owner, Qt::Dialog);
    test_support::EventCounter leaves(left, QEvent::Leave);

    NUQ_RegisterDialog(&owner, &dialog);
    left->setAttribute(Qt::WA_UnderMouse);
    under->setAttribute(Qt::WA_UnderMouse);
    const QPoint pointer = QCursor::pos();
    QCursor::setPos(under->mapToGlobal(QPoint(20, 15)));
    NUQ_UnregisterDialog(&owner, &dialog);
    QCursor::setPos(pointer);

    EXPECT_FALSE(left->underMouse());
    EXPECT_EQ(leaves.count, 1) << "the button is told, so it draws itself plain";
    EXPECT_TRUE(under->underMouse());
}

// A dispatcher working with the keyboard opens a dialog from a field and
// closes it again: the keyboard is back in that field, in the main window as
// in a dialog that opened another one.
TEST_F(DialogRegistryTest, ClosingTheDialogGivesTheKeyboardBackWhereItWas)
{
    QMainWindow owner;
    auto *area = new QWidget(&owner);
    new QLineEdit(area);
    auto *grid = new QLineEdit(area);
    grid->move(0, 40);
    owner.setCentralWidget(area);
    owner.show();
    Settle(owner);
    grid->setFocus();
    QWidget outer(&owner, Qt::Dialog);
    new QLineEdit(&outer);
    auto *outerField = new QLineEdit(&outer);
    outerField->move(0, 40);
    QWidget inner(&outer, Qt::Dialog);
    new QLineEdit(&inner);

    NUQ_RegisterDialog(&owner, &outer);
    Settle(outer);
    outerField->setFocus();
    NUQ_RegisterDialog(&outer, &inner);
    Settle(inner);
    NUQ_UnregisterDialog(&outer, &inner);
    Settle(outer);
    EXPECT_EQ(QApplication::focusWidget(), outerField);

    NUQ_UnregisterDialog(&owner, &outer);
    Settle(owner);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(owner.focusWidget(), grid);
}

TEST_F(DialogRegistryTest, ADialogKeepsTheFieldItGaveTheKeyboardWhenShown)
{
    // A dialog that puts the keyboard on one of its fields while it is shown
    // (as the setup dialog does with its port) still has it there once it
    // holds its owner: switching the owner off must not take it away.
    QMainWindow owner;
    owner.setCentralWidget(new QLineEdit(&owner));
    owner.show();
    Settle(owner);
    QWidget dialog(&owner, Qt::Dialog);
    new QLineEdit(&dialog);
    auto *second = new QLineEdit(&dialog);
    second->move(0, 40);
    dialog.show();
    second->setFocus();

    NUQ_RegisterDialog(&owner, &dialog);
    EXPECT_EQ(dialog.focusWidget(), second);
    Settle(dialog);
    EXPECT_EQ(QApplication::focusWidget(), second);
    NUQ_UnregisterDialog(&owner, &dialog);
}

TEST_F(DialogRegistryTest, MenusOfTheOwnerKeepTheirCommandsState)
{
    // A menu is a window of its owner too; switching it would switch its
    // command, which shows the menu on the menu bar and toolbars.
    QMainWindow owner;
    auto *disabled = new QMenu(QStringLiteral("New"), &owner);
    auto *enabled = new QMenu(QStringLiteral("Search"), &owner);
    disabled->menuAction()->setEnabled(false);
    // Hidden for now (a popup offers them on one page only): each keeps the
    // state it has for when it is shown again.
    auto *hiddenDisabled = new QMenu(QStringLiteral("Schedule"), &owner);
    auto *hiddenEnabled = new QMenu(QStringLiteral("Geography"), &owner);
    hiddenDisabled->menuAction()->setEnabled(false);
    for (QMenu *hidden : {hiddenDisabled, hiddenEnabled})
        hidden->menuAction()->setVisible(false);
    QWidget dialog(&owner, Qt::Dialog);

    NUQ_RegisterDialog(&owner, &dialog);
    NUQ_UnregisterDialog(&owner, &dialog);
    EXPECT_FALSE(disabled->menuAction()->isEnabled());
    EXPECT_TRUE(enabled->menuAction()->isEnabled());
    for (QMenu *hidden : {hiddenDisabled, hiddenEnabled}) {
        EXPECT_FALSE(hidden->menuAction()->isVisible());
        hidden->menuAction()->setVisible(true);
    }
    EXPECT_FALSE(hiddenDisabled->menuAction()->isEnabled());
    EXPECT_TRUE(hiddenEnabled->menuAction()->isEnabled());
}

TEST_F(DialogRegistryTest, CloseOtherFormsKeepsTheGivenOnes)
{
    QWidget keep;
    QPointer<QWidget> other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    QWidget third;
    keep.show();
    other->show();
    third.show();

    NUQ_CloseOtherForms(&keep, nullptr);
    EXPECT_TRUE(keep.isVisible());
    EXPECT_FALSE(third.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
}

TEST_F(DialogRegistryTest, ADestroyedDialogLeavesTheStack)
{
    QMainWindow owner;
    auto *dialog = new QWidget(&owner, Qt::Dialog);
    NUQ_RegisterDialog(&owner, dialog);
    ASSERT_EQ(ModalForms->Count(), 1);
    delete dialog;
    EXPECT_EQ(ModalForms->Count(), 0);
}

} // namespace
