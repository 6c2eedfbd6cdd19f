/*
 * Tests the setup dialog. The fixture builds a form with a valid port and host, routes every
 * message box into a list and counts OnApply calls. The tests then check the start layout, how the
 * days field is clamped, when an empty host is refused (by focus reason and on Enter), the port
 * range on OK, and that cancel, the close box or destruction fire OnClose without applying.
 */
#include "tessaly/shell/setup_form.h"

#include "platform/widgets/message_box.h"
#include "tests/support/artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

struct SetupFormFixture : ::testing::Test
{
    SetupFormFixture()
        : hook([this](const QString &text, const QString &caption, unsigned) {
              boxes << caption + QLatin1Char('|') + text;
              return platform::IDOK;
          })
    {
        // Port and host start valid, so a test that changes one field sees only that field's
        // error.
        form = new TNUQSetupForm(nullptr);
        form->OnApply = [this](TNUQSetupForm *) { ++applied; };
        form->EdPort->setText(QStringLiteral("8025"));
        form->EdHost->setText(QStringLiteral("dispatch.example"));
    }
    // form is a QPointer, so it is already null if the dialog freed itself. Deleting null does
    // nothing.
    ~SetupFormFixture() override { delete form.data(); }

    QStringList boxes;
    // Members are destroyed in reverse order and the destructor body runs first, so the hook and
    // the boxes list still exist while the form is deleted.
    platform::ScopedMessageBoxHook hook;
    QPointer<TNUQSetupForm> form;
    int applied = 0;
};

TEST_F(SetupFormFixture, LayoutAndStartState)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Qel Scheduler - Setup"));
    EXPECT_EQ(form->size(), QSize(401, 446));
    EXPECT_EQ(form->EdPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->EdHost->maxLength(), 250);
    EXPECT_TRUE(form->SaveSetupC->isChecked());
    EXPECT_EQ(form->GetModalResult(), TNUQSetupForm::mrCancel);
    // Index 1 is chosen before showing, yet tsConnection is expected afterwards, so showing
    // returns the dialog to the connection page.
    form->pcSetup->setCurrentIndex(1);
    form->show();
    EXPECT_FALSE(form->CbAConnect->isEnabled());
    EXPECT_FALSE(form->CbALoad->isEnabled());
    EXPECT_EQ(form->pcSetup->currentWidget(), form->tsConnection);
    // One image is saved per tab.
    test_support::SaveArtefact(form, QStringLiteral("setup_connection"));
    form->pcSetup->setCurrentWidget(form->tsProperty);
    test_support::SaveArtefact(form, QStringLiteral("setup_settings"));
}

TEST_F(SetupFormFixture, DaysAreTakenWithinOneToThirty)
{
    // Each pair is typed text and the value kept after leaving the field. For example "45" becomes
    // 30, "-3" becomes 1, and non-numbers or empty become 5; surrounding spaces are trimmed.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "1"}, {"45", "30"}, {"abc", "5"}, {"", "5"}, {"7", "7"}, {"-3", "1"}, {" 12 ", "12"}};
    for (const auto &[typed, kept] : cases) {
        form->CMDays->setText(QLatin1String(typed));
        form->CMDaysExit();
        EXPECT_EQ(form->CMDays->text(), QLatin1String(kept)) << typed;
    }
}

TEST_F(SetupFormFixture, EmptyHostIsRefusedInTheDialog)
{
    form->EdHost->clear();
    form->EdHostExit();
    // A refused host is replaced by the placeholder text as well as reported in a box.
    EXPECT_EQ(form->EdHost->text(), QStringLiteral("is_not_entered"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error..|Enter value please!")});
    boxes.clear();
    form->EdHost->setText(QStringLiteral("x"));
    form->EdHostExit();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SetupFormFixture, OnlyMovingOnFromAnEmptyAddressIsRefused)
{
    // Escape, the close box or another window taking the focus leave the
    // dialog, not the field: no message while the user cancels.
    const std::pair<Qt::FocusReason, bool> cases[] = {
        {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
        {Qt::TabFocusReason, true},           {Qt::BacktabFocusReason, true},
        {Qt::MouseFocusReason, true},         {Qt::OtherFocusReason, true},
    };
    // The field and the box list are reset each round, so every focus reason starts from an empty
    // address.
    for (const auto &[reason, refused] : cases) {
        form->EdHost->clear();
        boxes.clear();
        // The FocusOut event is sent directly, so the reason is exactly the one under test rather
        // than whatever real focus movement would give.
        QFocusEvent leaving(QEvent::FocusOut, reason);
        QApplication::sendEvent(form->EdHost, &leaving);
        EXPECT_EQ(boxes.size(), refused ? 1 : 0) << reason;
        EXPECT_EQ(form->EdHost->text(), refused ? QStringLiteral("is_not_entered") : QString())
            << reason;
    }
}

TEST_F(SetupFormFixture, EnterInAnEmptyAddressIsRefusedAsLeavingIt)
{
    // Enter confirms the dialog without the address field losing the focus.
    form->show();
    form->EdHost->clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->EdHost, &enter);
    // Nothing is applied, the result stays Cancel and the dialog stays open.
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(form->GetModalResult(), TNUQSetupForm::mrCancel);
    EXPECT_EQ(form->EdHost->text(), QStringLiteral("is_not_entered"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error..|Enter value please!")});
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible()) << "the dialog stays for the address";
}

TEST_F(SetupFormFixture, OkTakesOnlyAPortFromOneTo65535)
{
    const QString range =
        QStringLiteral("Error..|The server port must be a number from 1 to 65535.");
    const std::pair<const char *, QString> cases[] = {
        {"0", range}, {"70000", range}, {"", QStringLiteral("Error..|Enter value please!")}};
    for (const auto &[bad, message] : cases) {
        form->EdPort->setText(QLatin1String(bad));
        form->btOkClick();
        EXPECT_EQ(applied, 0) << bad;
        EXPECT_EQ(form->GetModalResult(), TNUQSetupForm::mrCancel) << bad;
        EXPECT_EQ(boxes, QStringList{message}) << bad;
        boxes.clear();
    }
    form->EdPort->setText(QStringLiteral("40123"));
    int port = 0;
    // PortValue reports success through its return value and writes the number through the
    // reference.
    ASSERT_TRUE(form->PortValue(port));
    EXPECT_EQ(port, 40123) << "five digits are kept whole";
    form->show();
    form->btOkClick();
    EXPECT_EQ(applied, 1);
    // The close posts a deferred delete. Processing posted events runs it, which nulls the
    // QPointer.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "the dialog frees itself on close";
}

TEST_F(SetupFormFixture, CancelAndTheCloseBoxApplyNothing)
{
    int closed = 0;
    form->OnClose = [&](TNUQSetupForm *) { ++closed; };
    form->show();
    form->btCancelClick();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(closed, 1);

    // This frees the first form before the pointer is replaced. The fixture destructor then
    // deletes the second form.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form = new TNUQSetupForm(nullptr);
    form->OnApply = [this](TNUQSetupForm *) { ++applied; };
    form->OnClose = [&](TNUQSetupForm *) { ++closed; };
    form->show();
    // close() takes the close-box path, so it must also fire OnClose without applying.
    form->close();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(closed, 2);
}

TEST_F(SetupFormFixture, DestroyedUnclosedItLeavesTheWorkDialogsOnce)
{
    int closed = 0;
    form->OnClose = [&](TNUQSetupForm *) { ++closed; };
    // Deleting the form without closing it still fires OnClose exactly once. The pointer is then
    // null, so the fixture destructor deletes nothing more.
    delete form.data();
    EXPECT_EQ(closed, 1);
}

} // namespace
