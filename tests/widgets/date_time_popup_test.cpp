// The date-and-time popup: its start values, the result of each way of
// closing it, one callback, and freeing itself.
#include "tessaly/widgets/date_time_popup.h"

#include "tessaly/common/date_time.h"

#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// What the owner saw in its callback.
struct Closing
{
    int calls = 0;
    int result = 0;
    double day = 0;
    double time = 0;
};

// A popup of an owner window, shown and active, that records its callback.
struct Popup
{
    // The owner is shown before the popup is built at the given point. The callback records what
    // the popup returns and checks that the popup is already hidden when the callback runs.
    Popup(double time, double date, QPoint at = QPoint(40, 30))
    {
        owner.show();
        popup = new TNUQDateTimeDlg(
            &owner,
            [this](TNUQDateTimeDlg *sender) {
                ++seen.calls;
                seen.result = sender->GetModalResult();
                seen.day = sender->GetSelected(true);
                seen.time = sender->GetSelected(false);
                EXPECT_FALSE(sender->isVisible());
            },
            time, date, at.x(), at.y());
    }
    // Lets the closed popup free itself; true when it is gone.
    bool gone()
    {
        // The closed popup frees itself through deferred deletion, so those events have to be
        // delivered before the QPointer reads as null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return popup.isNull();
    }
    void key(int key)
    {
        // Keys go to whichever widget has the focus, or to the popup itself when none does.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : popup.data();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // Members are destroyed in reverse order, so the owner and its popup go before this record
    // does.
    Closing seen; // outlives the windows
    QWidget owner;
    QPointer<TNUQDateTimeDlg> popup;
};

// Dates and times are doubles, with whole days plus a fraction of a day: 14:30 is 14.5 / 24.
const double March15 = ADateToDouble(QDate(2004, 3, 15));
const double HalfPastTwo = ATimeToDouble(QTime(14, 30));

TEST(TNUQDateTimeDlg, OpensAtItsPlaceWithTheValue)
{
    Popup p(March15 + HalfPastTwo, March15 + HalfPastTwo);
    ASSERT_TRUE(p.popup->isVisible());
    EXPECT_EQ(p.popup->pos(), QPoint(40, 30));
    EXPECT_EQ(p.popup->size(), QSize(158, 108));
    EXPECT_TRUE(p.popup->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(p.popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(p.popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(p.popup->SetDate->calendarPopup());
    // The buttons carry no text.
    EXPECT_TRUE(p.popup->BtOk->text().isEmpty());
    EXPECT_TRUE(p.popup->BtCancel->text().isEmpty());
    // Until the popup is closed, its result reads as Cancel.
    EXPECT_EQ(p.popup->GetModalResult(), TNUQDateTimeDlg::mrCancel);

    EXPECT_EQ(p.popup->SetDate->date(), QDate(2004, 3, 15));
    EXPECT_EQ(p.popup->SetTime->time(), QTime(14, 30));
    // The date part comes back as the whole day, even though the value passed in also held a time.
    EXPECT_EQ(p.popup->GetSelected(true), March15);
    EXPECT_NEAR(p.popup->GetSelected(false), 14.5 / 24, 1e-9);
    ASSERT_TRUE(test_support::WaitFor([&] { return p.popup->SetDate->hasFocus(); }));
}

TEST(TNUQDateTimeDlg, ACellNearTheScreenEdgeStillGetsTheWholePopupOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        QPoint at, expected;
    };
    const Case cases[] = {
        {{area.right() - 20, area.top() + 10}, {area.right() + 1 - 158, area.top() + 10}},
        {{area.left() + 10, area.bottom() - 5}, {area.left() + 10, area.bottom() + 1 - 108}},
        {{area.left() - 30, area.top() - 30}, area.topLeft()},
    };
    for (const Case &c : cases) {
        Popup p(0, 0, c.at);
        EXPECT_EQ(p.popup->pos(), c.expected) << c.at.x() << "," << c.at.y();
        EXPECT_TRUE(area.contains(p.popup->geometry()));
    }
}

TEST(TNUQDateTimeDlg, ZeroShowsTheCurrentDateAndTime)
{
    const QDateTime before = QDateTime::currentDateTime();
    Popup p(0, 0);
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime shown(p.popup->SetDate->date(), p.popup->SetTime->time());
    // The time editor shows whole seconds or minutes, depending on the locale.
    EXPECT_GE(shown, before.addSecs(-60));
    EXPECT_LE(shown, after);
}

TEST(TNUQDateTimeDlg, EachWayOfClosingCallsBackOnceAndFreesThePopup)
{
    struct Case
    {
        const char *name;
        std::function<void(Popup &)> close;
        int result;
    };
    const Case cases[] = {
        {"OK button", [](Popup &p) { p.popup->BtOk->click(); }, TNUQDateTimeDlg::mrOk},
        {"Cancel button", [](Popup &p) { p.popup->BtCancel->click(); }, TNUQDateTimeDlg::mrCancel},
        {"Enter", [](Popup &p) { p.key(Qt::Key_Return); }, TNUQDateTimeDlg::mrOk},
        {"Escape", [](Popup &p) { p.key(Qt::Key_Escape); }, TNUQDateTimeDlg::mrCancel},
        {"another window activated",
         [](Popup &p) {
             // Activating a separate window deactivates the popup, which closes it as Cancel. The
             // callback then comes from the event loop, so the test has to wait for it.
             auto *other = new QWidget(&p.owner, Qt::Window);
             other->show();
             other->activateWindow();
             ASSERT_TRUE(test_support::WaitFor([&] { return p.seen.calls > 0; }));
         },
         TNUQDateTimeDlg::mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Popup p(March15 + HalfPastTwo, March15 + HalfPastTwo);
        ASSERT_TRUE(test_support::WaitFor([&] { return p.popup->isActiveWindow(); }));
        // Every case changes the day to 16 March before closing.
        p.popup->SetDate->setDate(QDate(2004, 3, 16));
        c.close(p);
        EXPECT_EQ(p.seen.calls, 1);
        EXPECT_EQ(p.seen.result, c.result);
        // Even on a Cancel close, the callback sees the edited day.
        EXPECT_EQ(p.seen.day, March15 + 1);
        EXPECT_NEAR(p.seen.time, 14.5 / 24, 1e-9);
        EXPECT_TRUE(p.gone());
        // Whatever comes after the close reaches nobody.
        test_support::WaitFor([] { return false; }, 50);
        EXPECT_EQ(p.seen.calls, 1);
    }
}

TEST(TNUQDateTimeDlg, OpeningItsOwnCalendarIsNotLeavingIt)
{
    Popup p(0, March15);
    ASSERT_TRUE(test_support::WaitFor([&] { return p.popup->isActiveWindow(); }));
    QDateEdit *date = p.popup->SetDate;
    const QPointF arrow(date->width() - 5, date->height() / 2.0);
    // The press lands near the right end of the date editor, where its drop-down arrow is.
    QMouseEvent press(QEvent::MouseButtonPress, arrow, date->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(date, &press);
    QWidget *calendar = date->calendarWidget()->window();
    ASSERT_TRUE(calendar->isVisible());
    test_support::WaitFor([] { return false; }, 100);
    // The calendar window taking activation does not close the popup.
    EXPECT_EQ(p.seen.calls, 0);
    ASSERT_FALSE(p.popup.isNull());

    // Closing the calendar does not close the popup either, and the day is unchanged.
    calendar->hide();
    test_support::WaitFor([] { return false; }, 100);
    EXPECT_EQ(p.seen.calls, 0);
    ASSERT_FALSE(p.popup.isNull());
    p.popup->BtOk->click();
    EXPECT_EQ(p.seen.calls, 1);
    EXPECT_EQ(p.seen.day, March15);
}

TEST(TNUQDateTimeDlg, AltArrowsAndF4DropTheCalendarDownWithoutChangingTheDay)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Down, Qt::AltModifier},
                {Qt::Key_Up, Qt::AltModifier},
                {Qt::Key_F4, Qt::NoModifier}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.key);
        Popup p(0, March15);
        ASSERT_TRUE(test_support::WaitFor([&] { return p.popup->isActiveWindow(); }));
        QDateEdit *date = p.popup->SetDate;
        // Alt+Down, Alt+Up and F4 each open the calendar while keeping 15 March.
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QApplication::sendEvent(date, &press);
        QWidget *calendar = date->calendarWidget()->window();
        EXPECT_TRUE(calendar->isVisible());
        EXPECT_EQ(date->date(), QDate(2004, 3, 15));
        calendar->hide();
        test_support::WaitFor([] { return false; }, 50);
        ASSERT_FALSE(p.popup.isNull());
        EXPECT_EQ(p.seen.calls, 0);
        p.popup->BtOk->click();
        EXPECT_EQ(p.seen.day, March15);
    }
}

TEST(TNUQDateTimeDlg, APopupDestroyedWithItsOwnerCallsNobody)
{
    int calls = 0;
    QPointer<TNUQDateTimeDlg> popup;
    {
        QWidget owner;
        owner.show();
        // The popup is a child of the owner, so it is destroyed when the owner leaves the scope.
        popup = new TNUQDateTimeDlg(
            &owner, [&](TNUQDateTimeDlg *) { ++calls; }, 0, 0, 0, 0);
    }
    EXPECT_TRUE(popup.isNull());
    // Destroying the popup along with its owner does not call the callback.
    EXPECT_EQ(calls, 0);
}

} // namespace
