/*
 * Check TFocusFrames, which watches controls through an event filter: the focused grid of
 * FocusFrameControls gets a sunken edge and is kept in FocusFrameControl, focus changes are
 * reported through OnEnter and OnExit, and wheel turns act only on what holds the focus. The
 * FocusWindow fixture builds two listed grids and an unlisted edit in one shown window and resets
 * the shared globals and handlers when it is destroyed, since every test reuses the single
 * instance. Focus waits up to two seconds for the focus to arrive before anything is read.
 */
#include "tessaly/widgets/focus_frame.h"

#include "tessaly/cache/global_vars.h"
#include "tests/support/wait_for.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Two listed grids and an edit that is not listed, in one shown window.
struct FocusWindow
{
    FocusWindow() : model(30, 2)
    {
        // The globals are set up first, since the grids are appended to FocusFrameControls below.
        AInitGlobalVars();
        TFocusFrames::Instance();
        auto *layout = new QHBoxLayout(&window);
        for (QTableView **grid : {&orders, &staff}) {
            *grid = new QTableView(&window);
            (*grid)->setModel(&model);
            layout->addWidget(*grid);
            FocusFrameControls->append(*grid);
            TFocusFrames::Prepare(*grid);
        }
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        // Row 10 of 30 is current in both grids, so wheel steps have room both ways and the rows
        // overflow into a vertical scroll bar.
        orders->setCurrentIndex(model.index(10, 0));
        staff->setCurrentIndex(model.index(10, 0));
    }
    ~FocusWindow()
    {
        // The globals and handlers outlive the fixture, so they are reset here; otherwise a later
        // test would see destroyed grids or handlers capturing destroyed locals.
        FocusFrameControls->clear();
        FocusFrameControl = nullptr;
        TFocusFrames::Instance().OnEnter = nullptr;
        TFocusFrames::Instance().OnExit = nullptr;
    }

    void Focus(QWidget *widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        test_support::WaitFor([widget] { return widget->hasFocus(); }, 2000);
    }

    // A wheel turn over the grid's rows, or over its vertical scroll bar.
    void Wheel(QTableView *grid, int delta, bool overScrollBar = false)
    {
        QWidget *target =
            overScrollBar ? static_cast<QWidget *>(grid->verticalScrollBar()) : grid->viewport();
        const QPointF at(5, 20);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    QStandardItemModel model;
    QWidget window;
    QTableView *orders = nullptr;
    QTableView *staff = nullptr;
    QLineEdit *edit = nullptr;
};

QColor OuterPixel(QWidget *widget)
{
    // Column 0 at half height lies on the frame's outer edge, which differs from the Button colour
    // only while the sunken edge is drawn.
    return widget->grab().toImage().pixelColor(0, widget->height() / 2);
}

TEST(TFocusFrames, TheFrameFollowsTheFocus)
{
    FocusWindow w;
    EXPECT_EQ(w.orders->frameWidth(), 2);
    const QRect viewport = w.orders->viewport()->geometry();
    w.Focus(w.orders);
    EXPECT_EQ(FocusFrameControl, w.orders);
    const QColor button = w.orders->palette().color(QPalette::Button);
    EXPECT_NE(OuterPixel(w.orders), button) << "sunken while focused";
    EXPECT_EQ(OuterPixel(w.staff), button) << "plain otherwise";

    w.Focus(w.staff);
    EXPECT_EQ(FocusFrameControl, w.staff);
    EXPECT_EQ(OuterPixel(w.orders), button) << "no old sunken edge stays";
    EXPECT_NE(OuterPixel(w.staff), button);
    // Only the drawn edge changes with focus; the viewport keeps the geometry it had before any
    // focus was given.
    EXPECT_EQ(w.orders->viewport()->geometry(), viewport) << "the content never moves";

    w.Focus(w.edit);
    EXPECT_EQ(FocusFrameControl, w.staff) << "kept when the focus leaves the list";
    EXPECT_EQ(OuterPixel(w.staff), button);
}

TEST(TFocusFrames, GridsReportEveryFocusChangeOthersNotActivationOrPopups)
{
    FocusWindow w;
    QStringList seen;
    TFocusFrames::Instance().OnEnter = [&](QWidget *c) {
        seen << QStringLiteral("in ") + c->metaObject()->className();
    };
    TFocusFrames::Instance().OnExit = [&](QWidget *c) {
        seen << QStringLiteral("out ") + c->metaObject()->className();
    };
    // Each control gets an activation leave and enter, a popup leave and a tab enter, fed straight
    // to eventFilter with no real focus change. The grid reports all four; the edit reports only
    // the tab enter.
    const std::pair<QEvent::Type, Qt::FocusReason> events[] = {
        {QEvent::FocusOut, Qt::ActiveWindowFocusReason},
        {QEvent::FocusIn, Qt::ActiveWindowFocusReason},
        {QEvent::FocusOut, Qt::PopupFocusReason},
        {QEvent::FocusIn, Qt::TabFocusReason},
    };
    for (QWidget *control : {static_cast<QWidget *>(w.orders), static_cast<QWidget *>(w.edit)})
        for (const auto &[type, reason] : events) {
            QFocusEvent event(type, reason);
            TFocusFrames::Instance().eventFilter(control, &event);
        }
    EXPECT_EQ(seen, (QStringList{"out QTableView", "in QTableView", "out QTableView",
                                 "in QTableView", "in QLineEdit"}));
}

TEST(TFocusFrames, WheelMovesTheFocusedGridARecordPerNotch)
{
    struct Case
    {
        std::vector<int> deltas;
        int row;
    };
    // A delta of 120 is one record, negative going down: -120 moves row 10 to 11 and 360 moves it
    // up to 7. Part notches add up first: one 60 stays at 10, two make 9, and -60, -30, -30 make
    // 11.
    const Case cases[] = {
        {{-120}, 11}, {{360}, 7}, {{60}, 10}, {{60, 60}, 9}, {{-60, -30, -30}, 11}, {{-240}, 12},
    };
    // The scroll bars belong to the grid: a turn over them is the grid's.
    for (const bool overScrollBar : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(overScrollBar ? "over the scroll bar" : "over the rows");
            FocusWindow w;
            // Checked on staff because its scroll value is compared afterwards; a hidden bar would
            // make that check say nothing.
            ASSERT_TRUE(w.staff->verticalScrollBar()->isVisible());
            w.Focus(w.orders);
            const int scroll = w.staff->verticalScrollBar()->value();
            for (int delta : c.deltas) {
                w.Wheel(w.orders, delta, overScrollBar);
                w.Wheel(w.staff, delta, overScrollBar);
            }
            EXPECT_EQ(w.orders->currentIndex().row(), c.row) << c.deltas.front();
            EXPECT_EQ(w.staff->currentIndex().row(), 10) << "an unfocused grid stays";
            EXPECT_EQ(w.staff->verticalScrollBar()->value(), scroll) << "and does not scroll";
        }
    }
}

// A filter combo and a spin box in a panel: a turn over them steps their
// value only while they hold the focus; otherwise they leave the turn to
// their container (a real turn then goes on to it and scrolls the panel).
TEST(TFocusFrames, WheelStepsACombosValueOnlyWhileItHoldsTheFocus)
{
    AInitGlobalVars();
    TFocusFrames::Instance();
    QWidget panel;
    auto *layout = new QHBoxLayout(&panel);
    auto *combo = new QComboBox(&panel);
    combo->addItems({"All", "Ordered", "Hold"});
    auto *spin = new QSpinBox(&panel);
    spin->setRange(-5, 5);
    auto *edit = new QLineEdit(&panel);
    for (QWidget *control : {static_cast<QWidget *>(combo), static_cast<QWidget *>(spin),
                             static_cast<QWidget *>(edit)})
        layout->addWidget(control);
    panel.show();
    QApplication::setActiveWindow(&panel);
    // True when the control took the turn for itself.
    const auto turn = [](QWidget *target) {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        return wheel.isAccepted();
    };
    for (QWidget *control : {static_cast<QWidget *>(combo), static_cast<QWidget *>(spin)}) {
        SCOPED_TRACE(control->metaObject()->className());
        // StrongFocus takes focus from tab and click but not from the wheel, so a turn cannot make
        // the control focused first.
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "a turn gives it no focus";
        edit->setFocus(Qt::TabFocusReason);
        test_support::WaitFor([edit] { return edit->hasFocus(); }, 2000);
        EXPECT_FALSE(turn(control)) << "left to the container";
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(spin->value(), 0);

        control->setFocus(Qt::TabFocusReason);
        test_support::WaitFor([control] { return control->hasFocus(); }, 2000);
        EXPECT_TRUE(turn(control));
        // With -120 exactly one of the two moved one step: the combo's index or the spin box's
        // value, whichever is the focused control.
        EXPECT_EQ(combo->currentIndex() + std::abs(spin->value()), 1) << "a focused one steps";
        // Reset so the next control starts from index 0 and value 0, which the unfocused checks
        // expect.
        combo->setCurrentIndex(0);
        spin->setValue(0);
    }
}

// The page tabs of a tab control: a turn over them, focused or not, leaves
// the page as it is.
TEST(TFocusFrames, WheelNeverTurnsThePagesOfATabControl)
{
    AInitGlobalVars();
    TFocusFrames::Instance();
    QTabWidget pages;
    for (const char *name : {"Orders", "Schedule", "Geography"})
        pages.addTab(new QWidget, name);
    pages.show();
    QApplication::setActiveWindow(&pages);
    QTabBar *tabs = pages.tabBar();
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        if (focused) {
            tabs->setFocus(Qt::TabFocusReason);
            test_support::WaitFor([tabs] { return tabs->hasFocus(); }, 2000);
        }
        for (const int delta : {-120, 120, -360}) {
            const QPointF at(5, 5);
            QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(tabs, &wheel);
            EXPECT_FALSE(wheel.isAccepted());
            EXPECT_EQ(pages.currentIndex(), 0) << delta;
        }
    }
}

} // namespace
