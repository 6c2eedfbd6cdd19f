// The "Please wait..." window: construction, layout around the message, and
// the tick and cancel closures in both running modes.
#include "support/wait_for.h"
#include "tessaly/widgets/progress_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <stdexcept>

namespace {

// Serves the event loop until `done` holds or five seconds pass.
void flushDeletes()
{
    // Delivers only the queued deferred deletions, so a window freed by deleteLater is destroyed
    // before the following checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ProgressFormTest, NeedsAnOwner)
{
    // A null owner must throw std::invalid_argument from the constructor; FAIL is reached only if
    // nothing was thrown.
    try {
        TNUQProgressForm form(nullptr, {}, QStringLiteral("message"), {});
        FAIL() << "no exception";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "Owner can not be NULL for progress form");
    }
}

TEST(ProgressFormTest, EmptyCaptionsKeepTheStoredOnes)
{
    QWidget owner;
    struct Case
    {
        QString caption, cancel;
        QString shownCaption, shownCancel;
    };
    // Empty texts keep the stored title and button text, while given texts replace them.
    const Case cases[] = {
        {{}, {}, "Please wait...", "Cancel"},
        {"Background server operations", "Stop now", "Background server operations", "Stop now"},
    };
    for (const Case &c : cases) {
        auto *form = new TNUQProgressForm(&owner, c.caption, QStringLiteral("m"), c.cancel);
        EXPECT_EQ(form->windowTitle(), c.shownCaption);
        EXPECT_EQ(form->btCancel->text(), c.shownCancel);
        // A new form starts with mrOk and with no handlers set.
        EXPECT_EQ(form->GetModalResult(), TNUQProgressForm::mrOk);
        EXPECT_FALSE(form->OnTick);
        EXPECT_FALSE(form->OnCancel);
        delete form;
    }
}

TEST(ProgressFormTest, LaysOutMessageBarAndButton)
{
    QWidget owner;
    const QString message =
        QStringLiteral("Please wait for finishing of the background server operations.\r\nWARNING: "
                       "Cancellation of this operations may cause database damage! <b>plain</b>");
    auto *form = new TNUQProgressForm(&owner, {}, message, {});
    const QRect text = form->stMess->geometry();
    EXPECT_EQ(form->stMess->text(), message);
    EXPECT_EQ(form->stMess->textFormat(), Qt::PlainText);
    // The message starts 12 pixels down; the window is the wider of the message and the button,
    // plus 40.
    EXPECT_EQ(text.top(), 12);
    EXPECT_GT(text.height(), form->stMess->fontMetrics().height()); // two lines
    EXPECT_EQ(form->width(), std::max(text.width(), form->btCancel->width()) + 40);
    EXPECT_LE(std::abs(text.center().x() - form->width() / 2), 1);

    const StatusImageBounds bar = form->BusyIndicator->GetBounds();
    const int textBottom = text.top() + text.height();
    // The bar is inset 10 on each side and runs from 3 to 23 below the message; a message ending
    // at 50 gives (10, 53, width - 10, 73) and puts the button at 76.
    EXPECT_EQ(bar, (StatusImageBounds{10, textBottom + 3, form->width() - 10, textBottom + 23}));
    EXPECT_EQ(form->btCancel->y(), textBottom + 26);
    EXPECT_EQ(form->height(), form->btCancel->y() + form->btCancel->height() + 10);
    EXPECT_LE(std::abs(form->btCancel->geometry().center().x() - form->width() / 2), 1);

    // A short message: the button decides the width.
    form->SetMessage(QStringLiteral("x"));
    // "x" is narrower than the button, so the window is the button's width plus 40.
    EXPECT_EQ(form->width(), form->btCancel->width() + 40);
    delete form;
}

TEST(ProgressFormTest, TimerModeTicksUntilCancelledThenCallsCancelOnce)
{
    QWidget owner;
    owner.show();
    QPointer<TNUQProgressForm> form =
        new TNUQProgressForm(&owner, {}, QStringLiteral("Working"), {});
    int ticks = 0, cancels = 0;
    form->OnTick = [&](TNUQProgressForm *sender) {
        EXPECT_EQ(sender, form.data());
        ++ticks;
    };
    form->OnCancel = [&](TNUQProgressForm *sender) {
        ++cancels;
        EXPECT_FALSE(sender->isVisible());
        EXPECT_FALSE(sender->BusyIndicator->IsActive());
        // Closing is what frees the form; the QPointer then turns null.
        sender->close(); // as the owner does: closing frees it
    };

    // With false, Execute returns at once and the ticks come from a timer that WaitFor's event
    // loop serves.
    form->Execute(false);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->BusyIndicator->IsActive());
    ASSERT_TRUE(test_support::WaitFor([&] { return ticks >= 3; }));

    // Executing a shown window again changes nothing.
    const int position = form->BusyIndicator->GetPosition();
    // A second Execute on a window already shown leaves the indicator where it stood.
    form->Execute(false);
    EXPECT_EQ(form->BusyIndicator->GetPosition(), position);

    form->btCancel->click();
    // The click sets mrCancel and disables the button at once, but OnCancel comes later, so the
    // test waits for the form to be freed.
    EXPECT_EQ(form->GetModalResult(), TNUQProgressForm::mrCancel);
    EXPECT_FALSE(form->btCancel->isEnabled());
    ASSERT_TRUE(test_support::WaitFor([&] { return form.isNull(); }));
    EXPECT_EQ(cancels, 1);
}

TEST(ProgressFormTest, PumpModeReturnsAfterTheOwnerCancels)
{
    QWidget owner;
    owner.show();
    QPointer<TNUQProgressForm> form =
        new TNUQProgressForm(&owner, {}, QStringLiteral("Working"), {});
    int ticks = 0, cancels = 0;
    form->OnTick = [&](TNUQProgressForm *sender) {
        // The third tick cancels from inside the pump.
        if (++ticks == 3)
            sender->Cancel();
    };
    form->OnCancel = [&](TNUQProgressForm *sender) {
        ++cancels;
        sender->close();
    };
    // With true, Execute runs its own loop and returns only after the cancel, so exactly three
    // ticks have run.
    form->Execute(true);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(cancels, 1);
    // The close queued a deletion, which needs delivering before isNull is checked.
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST(ProgressFormTest, PumpModeSeesAWindowHiddenFromOutside)
{
    QWidget owner;
    owner.show();
    auto *form = new TNUQProgressForm(&owner, {}, QStringLiteral("Working"), {});
    int ticks = 0;
    form->OnTick = [&](TNUQProgressForm *sender) {
        // Hiding the window from outside ends the pump loop after one further tick, so three ticks
        // run in all.
        if (++ticks == 2)
            sender->hide();
    };
    form->Execute(true);
    // The loop ended because the window was hidden; one more poll ran.
    EXPECT_EQ(ticks, 3);
    delete form;
}

TEST(ProgressFormTest, ClosingFreesTheWindow)
{
    QWidget owner;
    owner.show();
    QPointer<TNUQProgressForm> form =
        new TNUQProgressForm(&owner, {}, QStringLiteral("Working"), {});
    int cancels = 0;
    // This OnCancel does not close the form, so the form is left alive but hidden.
    form->OnCancel = [&](TNUQProgressForm *) { ++cancels; };
    form->Execute(false);
    form->Cancel();
    ASSERT_TRUE(test_support::WaitFor([&] { return cancels == 1; }));
    ASSERT_FALSE(form.isNull()) << "without a closing OnCancel the window stays, hidden";
    EXPECT_FALSE(form->isVisible());

    form->close();
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST(ProgressFormTest, ShowsAboveAListThatStaysOnTop)
{
    // The owner is disabled while the window waits: hidden behind the
    // notifications list, its Cancel button could not be reached.
    QWidget owner;
    owner.show();
    // The form takes the stay-on-top flag only while such a list is showing over the owner.
    for (const bool listShows : {false, true}) {
        SCOPED_TRACE(listShows);
        QWidget list(&owner, Qt::Window | Qt::WindowStaysOnTopHint);
        list.setVisible(listShows);
        auto *form = new TNUQProgressForm(&owner, {}, QStringLiteral("Working"), {});
        form->Execute(false);
        EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), listShows);
        EXPECT_TRUE(form->isVisible());
        delete form;
    }
}

} // namespace
