/*
 * Tests a dock widget that adds its own resize strip: how its setters clamp, where the strip sits
 * when docked on the right, and what dragging, floating and docking do to its size and its kept
 * floating rectangle. DockedWindow builds the shared setup, a 900 by 500 main window with the tool
 * docked on the right at 240 wide. Its Drag presses the strip, moves it and releases, the same
 * order the tool's strip handlers are called in by the tests that drive them directly. Each
 * geometry change is followed by Settle, because the main window's layout and painting only catch
 * up once events have run.
 */
#include "tessaly/widgets/tool_window.h"

#include "tests/support/wait_for.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// Values out of range are pulled back in: a splitter size of 80 becomes 50 and -3 becomes 0, a
// resize step of 0 becomes 1 and 500 becomes 100, a maximum width of 10 is raised to 32, and
// negative heights and widths become 0.
TEST(TTAToolWindow, SettersClamp)
{
    TTAToolWindow window(QString{});
    EXPECT_EQ(window.GetResizeStyle(), TTAToolWindow::rsUpdate);
    EXPECT_EQ(window.GetSplitterSize(), 3);
    EXPECT_EQ(window.GetResizeStep(), 4);
    window.FSetSplitterSize(80);
    EXPECT_EQ(window.GetSplitterSize(), 50);
    window.FSetSplitterSize(-3);
    EXPECT_EQ(window.GetSplitterSize(), 0);
    window.FSetResizeStep(0);
    EXPECT_EQ(window.GetResizeStep(), 1);
    window.FSetResizeStep(500);
    EXPECT_EQ(window.GetResizeStep(), 100);
    window.FSetMaxWidth(10);
    EXPECT_EQ(window.GetMaxDockWidth(), 32);
    window.FSetMaxHeight(-5);
    EXPECT_EQ(window.GetMaxDockHeight(), 0);
    window.FSetMinWidth(-1);
    EXPECT_EQ(window.GetMinDockWidth(), 0);
}

// A tool window docked on the right of a main window, 240 wide.
struct DockedWindow
{
    explicit DockedWindow(TTAToolWindow::TResizeStyle style, int step = 4)
    {
        main.resize(900, 500);
        // The main window is the parent and destroys the tool, so this raw pointer needs no delete
        // of its own.
        tool = new TTAToolWindow(QString{}, &main);
        auto *title = new QWidget(tool);
        title->setMinimumSize(4, 4); // no buttons to widen the dock
        tool->setTitleBarWidget(title);
        tool->setWidget(new QWidget(tool));
        tool->SetResizeStyle(style);
        tool->FSetSplitterSize(4);
        tool->FSetResizeStep(step);
        main.setCentralWidget(new QWidget(&main));
        main.addDockWidget(Qt::RightDockWidgetArea, tool);
        main.show();
        // The width asked for here is the 240 that the drag tests start from.
        main.resizeDocks({tool}, {240}, Qt::Horizontal);
        Settle();
    }

    void Settle()
    {
        // The condition never holds, so WaitFor always waits out its whole limit of 30, and queued
        // layout and paint events run meanwhile.
        test_support::WaitFor([] { return false; }, 30);
    }

    // Drags the strip by dx pixels, moving through the given steps.
    void Drag(std::initializer_list<int> moves, bool release = true)
    {
        // Strip handlers take global points; the press is one pixel inside the strip and 10 down.
        const QPoint start = tool->Splitter()->mapToGlobal(QPoint(1, 10));
        tool->StripPress(start);
        for (int dx : moves) {
            // Each dx is measured from the press point and does not add to the previous one, so
            // {50, 100} ends 100 away from the start.
            tool->StripMove(start + QPoint(dx, 0));
            Settle();
        }
        // With release false the drag stays open, so a test can look at the pending state before
        // calling StripRelease itself.
        if (release) {
            tool->StripRelease();
            Settle();
        }
    }

    QMainWindow main;
    TTAToolWindow *tool = nullptr;
};

TEST(TTAToolWindow, RightDockStripSitsOnTheLeftEdge)
{
    DockedWindow w(TTAToolWindow::rsPattern);
    ASSERT_EQ(w.tool->width(), 240);
    ASSERT_NE(w.tool->Splitter(), nullptr);
    EXPECT_EQ(w.tool->DockSide(), 1);
    // The strip starts where the content does, and the content keeps a left margin equal to the
    // splitter size of 4 so the two do not overlap.
    EXPECT_EQ(w.tool->Splitter()->x(), w.tool->widget()->x());
    EXPECT_EQ(w.tool->Splitter()->width(), 4);
    EXPECT_EQ(w.tool->Splitter()->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(w.tool->widget()->contentsMargins().left(), 4) << "the content leaves the strip";
}

TEST(TTAToolWindow, DraggingTheEdgeWithinTheLimits)
{
    struct Case
    {
        TTAToolWindow::TResizeStyle style;
        std::initializer_list<int> moves;
        int width;
    };
    // On a right dock, moving the strip right narrows it: 240 - 100 = 140, 240 - 300 stops at 32,
    // and -60 widens it to 300. In pattern style only the last move of {50, 100} counts, giving
    // 140 as well.
    const Case cases[] = {
        {TTAToolWindow::rsUpdate, {100}, 140},
        {TTAToolWindow::rsUpdate, {300}, 32},
        {TTAToolWindow::rsPattern, {50, 100}, 140},
        {TTAToolWindow::rsUpdate, {-60}, 300},
    };
    for (const Case &c : cases) {
        DockedWindow w(c.style);
        w.Drag(c.moves);
        EXPECT_EQ(w.tool->width(), c.width) << c.style;
    }
}

TEST(TTAToolWindow, PatternMovesOnlyTheLineUntilRelease)
{
    DockedWindow w(TTAToolWindow::rsPattern);
    w.Drag({100}, false);
    EXPECT_EQ(w.tool->width(), 240);
    ASSERT_NE(w.tool->SplitterLine(), nullptr);
    EXPECT_EQ(w.tool->GetSplitterPos(), 140);
    const QRect line = w.tool->SplitterLine()->geometry();
    EXPECT_EQ(line.width(), 4);
    // The line marks the left edge the dock would have at width 140 with its right edge fixed:
    // right - 140 + 1.
    EXPECT_EQ(line.left(), w.tool->geometry().right() - 140 + 1);
    w.tool->StripRelease();
    w.Settle();
    EXPECT_EQ(w.tool->width(), 140);
    EXPECT_EQ(w.tool->SplitterLine(), nullptr);
}

TEST(TTAToolWindow, StepsBelowTheResizeStepChangeNothing)
{
    // With a resize step of 3, a 2 pixel move leaves the width at 240; a 3 pixel move from the
    // same press point reaches the step and the width becomes 237.
    DockedWindow w(TTAToolWindow::rsUpdate, 3);
    w.Drag({2}, false);
    EXPECT_EQ(w.tool->width(), 240);
    w.tool->StripMove(w.tool->Splitter()->mapToGlobal(QPoint(1, 10)) + QPoint(3, 0));
    w.Settle();
    EXPECT_EQ(w.tool->width(), 237);
    w.tool->StripRelease();
}

TEST(TTAToolWindow, FloatingTakesAtLeastTheMinimums)
{
    DockedWindow w(TTAToolWindow::rsPattern);
    w.tool->FSetMinWidth(150);
    w.tool->FSetMinHeight(120);
    // Floating takes the larger of each minimum and the kept rectangle: the width is 150 from the
    // minimum, the height 300 from the rectangle.
    w.tool->FSetNoDockRect(QRect(10, 10, 100, 300));
    w.tool->setFloating(true);
    w.Settle();
    EXPECT_EQ(w.tool->size(), QSize(150, 300));
    EXPECT_EQ(w.tool->DockSide(), 0);
    EXPECT_FALSE(w.tool->Splitter() && w.tool->Splitter()->isVisible());
}

// Restoring a layout floats the window and then gives it its stored
// rectangle before Qt has finished floating it.
TEST(TTAToolWindow, RectangleSetWhileFloatingIsKept)
{
    DockedWindow w(TTAToolWindow::rsPattern);
    w.tool->FSetNoDockRect(QRect(10, 10, 200, 200));
    w.tool->setFloating(true);
    // Set again before Settle, while Qt is still floating the window; this second rectangle, 400
    // by 300, is the one that must remain.
    w.tool->FSetNoDockRect(QRect(40, 50, 400, 300));
    w.Settle();
    EXPECT_EQ(w.tool->size(), QSize(400, 300));
    EXPECT_EQ(w.tool->GetNoDockRect().size(), QSize(400, 300));
}

// Docking by a drag, the main window's layout first moves the floating window
// onto its place in the dock at the docked size; the floating rectangle kept
// for the next float is the one the user left it at.
TEST(TTAToolWindow, DockingKeepsTheFloatingRectangle)
{
    DockedWindow w(TTAToolWindow::rsPattern);
    w.tool->FSetNoDockRect(QRect(30, 40, 300, 200));
    w.tool->setFloating(true);
    w.Settle();
    w.tool->move(60, 70); // dragged by the user
    w.Settle();
    ASSERT_EQ(w.tool->GetNoDockRect(), QRect(60, 70, 300, 200));
    // This places the window on its dock spot at the docked size, as the layout does during a
    // docking drag; the kept rectangle must not pick up this geometry.
    w.tool->setGeometry(QRect(w.main.mapToGlobal(QPoint(600, 0)), QSize(240, 480)));
    w.Settle();
    w.tool->setFloating(false);
    w.Settle();
    EXPECT_EQ(w.tool->GetNoDockRect(), QRect(60, 70, 300, 200));
}

} // namespace
