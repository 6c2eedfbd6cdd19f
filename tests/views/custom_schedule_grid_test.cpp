/*
 * Tests the schedule grid through a fixture that builds a ten-row grid, shows it, ends its resize
 * lock and only then counts OnChangeParams calls, so each test starts from zero announcements. The
 * tests drive the grid through its setters, through mouse events sent straight to its viewport,
 * and through renders into images. They check the column layout for the time step and end hour,
 * the conversions between columns and times, the splitter drag between the tree column and the
 * time columns, marker clamping, auto scroll, route hints and owner drawing.
 */
#include "tessaly/views/custom_schedule_grid.h"
#include "tessaly/views/schedule_grid.h"

#include "support/wait_for.h"
#include "tessaly/common/date_time.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <map>

namespace {

// Converts a time of day to a fraction of a day, the unit ColToTime and EndTime use: At(6, 0) is
// 360 / 1440 = 0.25, and At(20, 45) is 1245 / 1440.
double At(int hour, int minute)
{
    return (hour * 60 + minute) / (24.0 * 60);
}

// A grid of ten rows, laid out for its size with the resize lock ended.
struct GridFixture : ::testing::Test
{
    GridFixture()
    {
        grid.SetRowCount(10);
        grid.resize(840, 300);
        grid.show();
        Settle();
        // The hook is set after Settle, so the row count, resize and unlock above are not counted
        // in `changes`.
        grid.OnChangeParams = [this] { ++changes; };
    }

    // Ends the resize lock at once; a layout that hides the horizontal scroll
    // bar resizes the viewport once more.
    void Settle()
    {
        // At most three rounds, because each hidden scroll bar can resize the viewport and lock
        // again; the bound keeps a lock that keeps returning from hanging the fixture.
        for (int i = 0; i < 3 && grid.IsDrawLocked(); ++i)
            grid.DrawUnlock();
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The global position is mapped from the same local point so both agree; sendEvent
        // delivers at once, so the grid has handled the event when Mouse returns.
        QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    // Hovers over the splitter, presses, drags to x and releases there.
    void DragSplitterTo(int x)
    {
        // Row 2 is a tree row below the ruler row 0; the point 2 pixels left of the tree column's
        // right edge lies on the splitter.
        const int y = grid.CellRect(0, 2).center().y();
        const QPoint zone(grid.ColWidth(0) - 2, y);
        // The hover move comes first: the press starts a drag only once hovering has put the grid
        // in its tree-resizing state.
        Mouse(QEvent::MouseMove, zone, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, zone, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
    }
    int ClientWidth() const { return grid.viewport()->width(); }

    TNUQScheduleGrid grid;
    int changes = 0;
};

TEST_F(GridFixture, StartsWithADayOfQuarterHoursFromSix)
{
    // 61 columns are the tree column and 60 quarter hours: (21 - 6) hours times 4.
    EXPECT_EQ(grid.ColCount(), 61);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_TRUE(grid.HorzLines());
    EXPECT_FALSE(grid.VertLines());
    EXPECT_EQ(grid.StartHour(), 6);
    EXPECT_EQ(grid.EndHour(), 21);
    EXPECT_EQ(grid.TimeStep(), 15);
    EXPECT_GE(grid.DefaultRowHeight(), 18);
    EXPECT_EQ(grid.RowHeight(0), grid.DefaultRowHeight() + 4);
    EXPECT_EQ(grid.MarkerColor(), QColor(0, 255, 0));
    EXPECT_EQ(grid.MouseMarker(), TAGridCoord{});
    EXPECT_EQ(grid.FGetTreeWidth(), 150);
    EXPECT_DOUBLE_EQ(grid.ColToTime(1), At(6, 0));
    // Column 60 is 59 steps after 6:00: 6:00 + 59 × 15 min = 20:45. Column 61 lies past the end
    // and gives 0.
    EXPECT_DOUBLE_EQ(grid.ColToTime(60), At(20, 45));
    EXPECT_DOUBLE_EQ(grid.ColToTime(61), 0);
    // 21:30 is 15.5 hours after 6:00, that is 62 quarters, and 1 + 62 = 63 even though it lies
    // beyond the last column.
    EXPECT_EQ(grid.TimeToCol(At(21, 30)), 63);
    // The date picker sits on the corner cell and holds today.
    QDateEdit *picker = grid.findChild<QDateEdit *>(QStringLiteral("DatePicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->calendarPopup());
    EXPECT_EQ(picker->geometry(), grid.CellRect(0, 0));
    EXPECT_DOUBLE_EQ(grid.FGetMainDate(), ADateToDouble(QDate::currentDate()));
    EXPECT_TRUE(grid.FGetPV());
    grid.FSetPV(false);
    EXPECT_FALSE(grid.FGetPV());
}

TEST_F(GridFixture, TimeStepChangesRebuildTheColumnsAndAreAnnounced)
{
    // Setting the step it already has announces nothing.
    grid.FSetTimeStep(15);
    EXPECT_EQ(changes, 0);
    grid.FSetTimeStep(7);
    // A step of 7 is taken as 5, which gives 15 × 12 + 1 = 181 columns; below, 45 is taken as 30,
    // which gives 15 × 2 + 1 = 31.
    EXPECT_EQ(grid.TimeStep(), 5);
    EXPECT_EQ(grid.ColCount(), 181);
    // Once for the new column count, once for the new step.
    EXPECT_EQ(changes, 2);
    changes = 0;
    grid.FSetTimeStep(45);
    EXPECT_EQ(grid.TimeStep(), 30);
    EXPECT_EQ(grid.ColCount(), 31);
    EXPECT_EQ(changes, 2);
}

TEST_F(GridFixture, EndTimeIsAtLeastOneHourAfterTheStart)
{
    // 5:00 lies before the 6:00 start, so the end becomes 7:00, one hour later: 4 quarter-hour
    // columns plus the tree column make 5.
    grid.FSetEndTime(At(5, 0));
    EXPECT_DOUBLE_EQ(grid.EndTime(), At(7, 0));
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(changes, 1);
    // Applying the same end again changes no column, so nothing is announced.
    grid.FSetEndTime(At(5, 0));
    EXPECT_EQ(changes, 1);
}

TEST_F(GridFixture, MainDateTakesTheDayAndAnnouncesOnlyAChange)
{
    const double day = ADateToDouble(QDate(2026, 3, 14));
    // The time of day is dropped. 11:00 on the same day is therefore no change and is not
    // announced.
    grid.FSetMainDate(day + At(9, 30));
    EXPECT_DOUBLE_EQ(grid.FGetMainDate(), day);
    EXPECT_EQ(changes, 1);
    grid.FSetMainDate(day + At(11, 0));
    EXPECT_EQ(changes, 1);
    // The user picking a day announces it too.
    grid.DatePicker()->setDate(QDate(2026, 3, 15));
    EXPECT_EQ(changes, 2);
}

TEST_F(GridFixture, ColumnsFillTheWidthOrScrollWhenTooNarrow)
{
    int total = 0;
    for (int c = 0; c < grid.ColCount(); ++c)
        total += grid.ColWidth(c);
    // The columns share the viewport's width less one pixel, so no sideways scroll bar is needed.
    EXPECT_EQ(total, ClientWidth() - 1);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    grid.FSetTimeStep(5);
    grid.resize(300, 300);
    Settle();
    // The smallest column width: for a row height of 18, 18 / 3 = 6, 6 / 6 = 1, max gives 1, plus
    // 1 gives 2. At 5 minutes, 180 time columns of 2 pixels need more than 300, so the scroll bar
    // is allowed.
    const int narrow = std::max(1, (grid.DefaultRowHeight() / 3) / 6) + 1;
    for (int c = 1; c < grid.ColCount(); ++c)
        ASSERT_EQ(grid.ColWidth(c), narrow) << c;
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(GridFixture, ResizingHoldsPaintingUntilFiftyMillisecondsAfterTheLast)
{
    grid.resize(600, 300);
    // The resize takes the lock at once; the wait then gives the delayed unlock up to two seconds.
    EXPECT_TRUE(grid.IsDrawLocked());
    const int oldTree = grid.ColWidth(0);
    ASSERT_TRUE(test_support::WaitFor([this] { return !grid.IsDrawLocked(); }, 2000));
    // The tree column keeps its width; only the time columns are refitted to the new width.
    EXPECT_EQ(grid.ColWidth(0), oldTree);
    int total = 0;
    for (int c = 0; c < grid.ColCount(); ++c)
        total += grid.ColWidth(c);
    EXPECT_EQ(total, ClientWidth() - 1);
}

TEST_F(GridFixture, SplitterDragIsKeptTwentyPixelsFromTheEdges)
{
    int resized = 0;
    grid.OnTreeResize = [&resized] { ++resized; };
    // Dragging far past the left edge: the drag line stops at 19 and the width becomes 19 + 3.
    // Past the right edge, it stops 20 pixels short of the client width.
    DragSplitterTo(0);
    // The line stops with its left edge at 19; the width is that edge + 3.
    EXPECT_EQ(grid.FGetTreeWidth(), 22);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(grid.SplitterShape(), nullptr);
    EXPECT_TRUE(grid.FGetTreeResizing()); // still hovering

    // Moving away from the splitter with no button held ends the hover that outlasted the release.
    Mouse(QEvent::MouseMove, QPoint(400, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(grid.FGetTreeResizing());
    DragSplitterTo(5000);
    EXPECT_EQ(grid.FGetTreeWidth(), ClientWidth() - 20);
    EXPECT_EQ(resized, 2);
}

TEST_F(GridFixture, SplitterShowsADragLineOnlyWhileDragging)
{
    const int y = grid.CellRect(0, 2).center().y();
    // With a tree width of 150, x 149 is on the splitter.
    Mouse(QEvent::MouseMove, QPoint(149, y), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(grid.FGetTreeResizing());
    Mouse(QEvent::MouseButtonPress, QPoint(149, y), Qt::LeftButton, Qt::LeftButton);
    ASSERT_NE(grid.SplitterShape(), nullptr);
    // The drag line is drawn 2 pixels left of the pointer: 149 gives 147 and 300 gives 299. The
    // release then sets the width to 299 + 3 = 302, the same edge + 3 rule as above.
    EXPECT_EQ(grid.SplitterShape()->x(), 147);
    Mouse(QEvent::MouseMove, QPoint(300, y), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(grid.SplitterShape()->x(), 299);
    Mouse(QEvent::MouseButtonRelease, QPoint(300, y), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid.FGetTreeWidth(), 302);
    // A right press while hovering ends the hover instead.
    Mouse(QEvent::MouseMove, QPoint(300, y), Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, QPoint(300, y), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(grid.FGetTreeResizing());
    EXPECT_EQ(grid.SplitterShape(), nullptr);
}

TEST_F(GridFixture, TreeButtonClickReportsTheCurrentRow)
{
    std::vector<std::pair<int, int>> clicks;
    grid.OnTreeButtonClick = [&clicks](int col, int row) { clicks.emplace_back(col, row); };
    const QRect header = grid.CellRect(0, 3);
    // The button sits at the header cell's right end, so 8 pixels in from the right lands on it.
    const QPoint button(header.right() - 8, header.center().y());
    // The first press makes the row current; the release on its button clicks.
    Mouse(QEvent::MouseButtonPress, button, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(grid.Row(), 3);
    Mouse(QEvent::MouseButtonRelease, button, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(0, 3));
    // A release on the caption side of the header clicks nothing.
    const QPoint caption(header.left() + 10, header.center().y());
    Mouse(QEvent::MouseButtonPress, caption, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, caption, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks.size(), 1u);
    // Calling TreeButtonClick directly reports the current cell, column 0 and row 3, just as a
    // click does.
    grid.TreeButtonClick();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1], std::make_pair(0, 3));
}

TEST_F(GridFixture, SelectionCanBeRefusedByTheOwner)
{
    // The owner refuses column 5 only. SetCurrent returns false for it and leaves the current cell
    // alone; column 6 is accepted.
    grid.OnSelectCell = [](int col, int) { return col != 5; };
    EXPECT_FALSE(grid.SetCurrent(5, 2));
    EXPECT_TRUE(grid.SetCurrent(6, 2));
    EXPECT_EQ(grid.Col(), 6);
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(GridFixture, MarkerIsClampedIntoTheGrid)
{
    // Each coordinate is clamped on its own: -3 becomes column 0 and 500 becomes row 9, the last
    // of ten rows; 70 becomes 60, the last of 61 columns.
    grid.FSetMouseMarker({-3, 500});
    EXPECT_EQ(grid.MouseMarker(), (TAGridCoord{0, 9}));
    grid.FSetMouseMarker({70, 4});
    EXPECT_EQ(grid.MouseMarker(), (TAGridCoord{60, 4}));
}

TEST_F(GridFixture, MarkerCellIsFramedInTheMarkerColour)
{
    grid.FSetMouseMarker({3, 2});
    const QRect cell = grid.CellRect(3, 2);
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    grid.viewport()->render(&image);
    // The frame's top edge sits DefaultRowHeight / 3 below the cell top. It is drawn black with
    // green inside; the pixel just above it is not green.
    const int inset = grid.DefaultRowHeight() / 3;
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.center().y()), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.top() + inset), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(cell.center().x(), cell.top() + inset - 1), QColor(0, 255, 0));
}

TEST_F(GridFixture, TheEndHourGetsNoNumberOnTheRuler)
{
    // Hour 5 lies before the 6:00 start and 21 is the end hour, so neither gets a number.
    EXPECT_TRUE(grid.CalcHourTextRect(21).isEmpty());
    EXPECT_TRUE(grid.CalcHourTextRect(5).isEmpty());
    // The start hour is centred on its first column, clear of the tree column.
    const QRect six = grid.CalcHourTextRect(6);
    const QRect first = grid.CellRect(1, 0);
    EXPECT_NEAR(six.center().x(), first.left() + first.width() / 2 + 2, 1);
    const QRect eight = grid.CalcHourTextRect(8);
    // Hour 8 starts column 1 + (8 - 6) × 4 = 9. Only the start hour's number is shifted, by 2
    // pixels, to keep it clear of the tree column.
    const QRect ninth = grid.CellRect(9, 0);
    EXPECT_NEAR(eight.center().x(), ninth.left() + ninth.width() / 2, 1);
}

TEST_F(GridFixture, DragNearTheEdgesScrollsTheRowsWhereTheyCanMove)
{
    grid.SetRowCount(40);
    const int rowHeight = grid.DefaultRowHeight();
    // Two row heights from the top asks for scrolling up, one from the bottom for scrolling down,
    // and the middle for none.
    EXPECT_EQ(grid.AutoScrollDirectionAt(2 * rowHeight), -1);
    EXPECT_EQ(grid.AutoScrollDirectionAt(grid.height() - rowHeight), 1);
    EXPECT_EQ(grid.AutoScrollDirectionAt(grid.height() / 2), 0);

    // At the top there is nothing to scroll up to.
    grid.SetAutoScroll(-1);
    EXPECT_EQ(grid.AutoScrollDirection(), 0);
    grid.SetAutoScroll(1);
    EXPECT_EQ(grid.AutoScrollDirection(), 1);
    // Without a held button the first step stops it.
    ASSERT_TRUE(test_support::WaitFor([this] { return grid.AutoScrollDirection() == 0; }, 2000));
    // TopRow stays at 1, the first row below the fixed ruler.
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(GridFixture, RouteHintIsABalloonOverItsCells)
{
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Columns 10 to 20 of row 2, given as x = column and y = row, the same form the marker uses.
    const QRect cells(QPoint(10, 2), QPoint(20, 2));
    const QRect left = grid.CellRect(10, 2);
    const QRect right = grid.CellRect(20, 2);
    const QRect clip = left.united(right);
    grid.DrawRouteHint(painter, clip, cells, QColor(255, 0, 0), QStringLiteral("12 mi"));
    painter.end();
    const int middle = left.top() + grid.DefaultRowHeight() / 2;
    // Just inside the left cell, above the middle, the balloon leaves the background white.
    EXPECT_EQ(image.pixelColor(left.left() + 1, middle - 4), QColor(Qt::white));

    bool red = false;
    for (int x = left.left(); x <= right.right(); ++x)
        red = red || image.pixelColor(x, middle + 2) == QColor(255, 0, 0);
    EXPECT_TRUE(red);

    // Outside the grid's time columns nothing is drawn.
    QImage blank(grid.viewport()->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter other(&blank);
    // Columns 70 to 80 lie past the last column, 60, so the image must stay all white.
    grid.DrawRouteHint(other, clip, QRect(QPoint(70, 2), QPoint(80, 2)), Qt::red, "x");
    other.end();
    QImage white(blank.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(blank, white);
}

TEST_F(GridFixture, RouteHintKeepsItsPlaceWhenItsEndsAreScrolledOutOfView)
{
    // Narrow enough for fixed columns and a sideways scroll.
    grid.resize(320, 300);
    Settle();
    // Scrolling to column 10 takes columns 5 and 60 out of view, so their cell rectangles are
    // empty. This is what the cases below need.
    grid.SetLeftCol(10);
    ASSERT_EQ(grid.LeftCol(), 10);
    ASSERT_TRUE(grid.CellRect(5, 2).isEmpty());
    ASSERT_TRUE(grid.CellRect(60, 2).isEmpty());

    struct Case
    {
        int first, last; // the balloon's columns
        int from, to;    // the painted cells, in view
    };
    const Case cases[] = {
        {5, 40, 15, 30},  // begins left of the view
        {20, 60, 20, 40}, // ends past the right edge
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        const QRect clip = grid.CellRect(c.from, 2).united(grid.CellRect(c.to, 2));
        ASSERT_FALSE(clip.isEmpty());
        QImage image(grid.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid.DrawRouteHint(painter, clip, QRect(QPoint(c.first, 2), QPoint(c.last, 2)),
                           QColor(255, 0, 0), QStringLiteral("12 mi"));
        painter.end();
        const int middle = clip.top() + grid.DefaultRowHeight() / 2;
        // The leg's line runs through the painted cells and the balloon
        // shows where its middle is in view.
        EXPECT_EQ(image.pixelColor(clip.left(), middle), grid.palette().color(QPalette::Button));
        bool red = false;
        for (int x = clip.left(); x <= clip.right(); ++x)
            red = red || image.pixelColor(x, middle + 2) == QColor(255, 0, 0);
        EXPECT_TRUE(red);
    }
}

TEST_F(GridFixture, OwnerDrawsTimeCellsAndRowCaptionsClearOfTheButton)
{
    std::map<std::pair<int, int>, QRect> drawn;
    grid.OnDrawCell = [&drawn](QPainter &, const QRect &rect, int col, int row,
                               platform::DrawGrid::DrawState) {
        drawn[{col, row}] = rect;
    };
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    grid.viewport()->render(&image);
    // The ruler is the grid's own.
    EXPECT_EQ(drawn.count({0, 0}), 0u);
    EXPECT_EQ(drawn.count({5, 0}), 0u);
    ASSERT_EQ(drawn.count({0, 2}), 1u);
    const QRect header = grid.CellRect(0, 2);
    // Tree captions reach the owner narrowed by DefaultRowHeight + 4 on the right, which is the
    // button's room. Time cells, such as column 7 in row 3, come whole.
    EXPECT_EQ((drawn[{0, 2}]), header.adjusted(0, 0, -(grid.DefaultRowHeight() + 4), 0));
    EXPECT_EQ((drawn[{7, 3}]), grid.CellRect(7, 3));
}

TEST_F(GridFixture, TreeButtonShowsTheRightArrowInTheCurrentRowOnly)
{
    // The fourth glyph of the strip is a right-pointing triangle four pixels
    // wide and seven high.
    const QImage glyph = grid.TreeGlyph().toImage().copy(24, 0, 8, 8);
    QRect ink;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (glyph.pixelColor(x, y) == QColor(Qt::black))
                ink |= QRect(x, y, 1, 1);
    EXPECT_EQ(ink.size(), QSize(4, 7));

    grid.SetCurrent(1, 2);
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    grid.viewport()->render(&image);
    const QColor text = grid.palette().color(QPalette::WindowText);
    const auto inkIn = [&image, &text](const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y) == text ? 1 : 0;
        return count;
    };
    const auto buttonOf = [this](int row) {
        const QRect cell = grid.CellRect(0, row);
        const int right = cell.left() + cell.width();
        // The button area: it starts DefaultRowHeight + 2 left of the cell's right end and is
        // DefaultRowHeight - 3 wide, over the full cell height.
        return QRect(right - grid.DefaultRowHeight() - 2, cell.top(), grid.DefaultRowHeight() - 3,
                     cell.height());
    };
    // Only the current row, 2, shows the arrow: 16 pixels in the window-text colour, and none in
    // row 3.
    EXPECT_EQ(inkIn(buttonOf(2)), 16);
    EXPECT_EQ(inkIn(buttonOf(3)), 0);
}

TEST_F(GridFixture, AutoScrollRunsWhileTheLeftButtonIsHeldUntilTheEnd)
{
    grid.SetRowCount(20);
    Qt::MouseButtons held = Qt::LeftButton;
    // The hook replaces the real button state with `held`, so the test decides which buttons count
    // as pressed.
    grid.HeldButtons = [&held] { return held; };
    // The last top row that still fills the view; the assert makes sure there is room to scroll
    // down.
    const int lastTop = grid.RowCount() - grid.VisibleRowCount();
    ASSERT_GT(lastTop, grid.FixedRows());
    grid.SetAutoScroll(1);
    ASSERT_TRUE(test_support::WaitFor([this] { return grid.AutoScrollDirection() == 0; }, 5000));
    EXPECT_EQ(grid.TopRow(), lastTop);

    // Back up; a right press stops it at the next step.
    grid.SetAutoScroll(-1);
    EXPECT_EQ(grid.AutoScrollDirection(), -1);
    // Adding the right button stops the upward run before it moves, so TopRow is still at the
    // bottom.
    held = Qt::LeftButton | Qt::RightButton;
    ASSERT_TRUE(test_support::WaitFor([this] { return grid.AutoScrollDirection() == 0; }, 5000));
    EXPECT_EQ(grid.TopRow(), lastTop);
}

} // namespace
