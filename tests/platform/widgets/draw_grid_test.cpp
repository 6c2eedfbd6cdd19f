// The drawing grid: cell rectangles with fixed rows and columns and scrolling,
// the veto on moves, keyboard moves, invalidation and the order of drawing.
#include "platform/widgets/draw_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <tuple>
#include <vector>

using platform::DrawGrid;

namespace {

// 6 columns of 50 and 20 rows of 20 (one fixed of each), no lines, in a
// viewport of 200 x 100: four columns and five rows at a time.
struct Grid : ::testing::Test
{
    void SetUp() override
    {
        grid.SetGridLines(false, false);
        grid.SetDefaultColWidth(50);
        grid.SetDefaultRowHeight(20);
        grid.SetColCount(6);
        grid.SetRowCount(20);
        // With no scroll bars and no frame the whole 200 x 100 widget is viewport, which fits four
        // columns of 50 and five rows of 20.
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setFrameShape(QFrame::NoFrame);
        grid.resize(200, 100);
        // Records each cell the grid paints, in paint order, so tests can compare what was
        // repainted.
        grid.OnDrawCell = [this](QPainter &, const QRect &, int col, int row, DrawGrid::DrawState) {
            drawn.emplace_back(col, row);
        };
        grid.show();
        QApplication::processEvents();
        // Cleared after the first full paint so that a test sees only what its own actions
        // repaint.
        drawn.clear();
    }
    // Only a key press is sent, straight to the grid; no release follows.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&grid, &press);
    }

    DrawGrid grid;
    std::vector<std::pair<int, int>> drawn;
};

} // namespace

TEST_F(Grid, CellRectsFollowFixedCellsAndScrolling)
{
    EXPECT_EQ(grid.CellRect(0, 0), QRect(0, 0, 50, 20));
    EXPECT_EQ(grid.CellRect(2, 3), QRect(100, 60, 50, 20));
    // Row 5 would start at y = 100, the viewport's height, so it has no visible rectangle.
    EXPECT_TRUE(grid.CellRect(1, 5).isEmpty()) << "below the viewport";
    // Five rows fit, but one is fixed, so four scrollable rows are visible.
    EXPECT_EQ(grid.VisibleRowCount(), 4);

    grid.SetTopRow(5);
    grid.SetLeftCol(2);
    EXPECT_EQ(grid.CellRect(0, 0), QRect(0, 0, 50, 20)) << "fixed cells stay";
    // With top row 5, row 5 is drawn right under fixed row 0 at y = 20; likewise column 2 follows
    // fixed column 0 at x = 50.
    EXPECT_EQ(grid.CellRect(0, 5), QRect(0, 20, 50, 20));
    EXPECT_EQ(grid.CellRect(2, 5), QRect(50, 20, 50, 20));
    EXPECT_TRUE(grid.CellRect(1, 4).isEmpty()) << "scrolled out";
    int col = -1, row = -1;
    // x = 60 lies in the second column slot, which is column 2 after left column 2; y = 45 lies in
    // the third row slot (40 to 60), which is row 6.
    ASSERT_TRUE(grid.CellAt(QPoint(60, 45), col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(2, 6));

    // With 20 rows and four scrollable ones visible, the highest top row is 20 - 4 = 16, showing
    // rows 16 to 19.
    grid.SetTopRow(100);
    EXPECT_EQ(grid.TopRow(), 16) << "the last row ends the view";

    grid.SetGridLines(true, true);
    grid.SetTopRow(1);
    grid.SetLeftCol(1);
    // Each line adds one pixel after a cell: two cells before column 2 give 2 * 51 = 102, three
    // rows before row 3 give 3 * 21 = 63.
    EXPECT_EQ(grid.CellRect(2, 3), QRect(102, 63, 50, 20)) << "a line after every cell";
}

// The schedule board keeps two fixed rows while it shows one group and one
// when it shows several: the group row that stops being fixed must come into
// view, not stay scrolled away above the new first scrollable row.
TEST_F(Grid, NewFixedRowsAndColsStartTheViewAtTheFirstScrollableCell)
{
    grid.SetFixedRows(2);
    grid.SetFixedCols(2);
    // Adding fixed rows and columns moves the view to the first scrollable one, here 2.
    EXPECT_EQ(grid.TopRow(), 2);
    EXPECT_EQ(grid.LeftCol(), 2);

    int changes = 0;
    grid.OnTopLeftChanged = [&] { ++changes; };
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    EXPECT_EQ(grid.TopRow(), 1) << "row 1 is no longer fixed and shows again";
    EXPECT_EQ(grid.LeftCol(), 1);
    // One change per call: the row call and the column call each fire once.
    EXPECT_EQ(changes, 2);
    int col = -1, row = -1;
    // y = 25 lies in the second row slot, which after one fixed row is row 1 again; x = 60
    // likewise gives column 1.
    ASSERT_TRUE(grid.CellAt(QPoint(60, 25), col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(1, 1));

    grid.SetTopRow(5);
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.TopRow(), 5) << "the same fixed rows keep the view";
    grid.SetFixedRows(3);
    // Three fixed rows push the top row from 1 up to the first scrollable row, 3.
    EXPECT_EQ(grid.TopRow(), 3);
}

TEST_F(Grid, TopLeftChangedOnEveryScroll)
{
    int changes = 0;
    grid.OnTopLeftChanged = [&] { ++changes; };
    grid.SetTopRow(3);
    grid.SetTopRow(3);
    key(Qt::Key_End, Qt::ControlModifier); // scrolls the last row into view
    // The second SetTopRow(3) changes nothing and is not counted, so only the first call and the
    // Ctrl+End scroll count.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(grid.Row(), 19);
    EXPECT_EQ(grid.TopRow(), 16);
}

TEST_F(Grid, VetoKeepsTheCurrentCell)
{
    std::vector<std::pair<int, int>> asked;
    grid.OnSelectCell = [&](int col, int row) {
        asked.emplace_back(col, row);
        return row != 3;
    };
    EXPECT_TRUE(grid.SetRow(2));
    EXPECT_FALSE(grid.SetRow(3));
    EXPECT_EQ(grid.Row(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2) << "the key is refused too";
    EXPECT_FALSE(grid.SetCurrent(0, 5)) << "fixed column";
    // The current column starts at 1, the first scrollable one; the refused Down key asks for row
    // 3 a second time, and the fixed column 0 is refused without asking.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 3}}));
}

TEST_F(Grid, KeyboardMoves)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        int col, row;
    };
    grid.SetCurrent(2, 2);
    // Up stops at row 1 and Left at column 1 because row 0 and column 0 are fixed; PageDown moves
    // by the four visible rows, 1 to 5; Ctrl+End reaches row 19 and Down stays there.
    const Case cases[] = {
        {Qt::Key_Up, Qt::NoModifier, 2, 1},        {Qt::Key_Up, Qt::NoModifier, 2, 1},
        {Qt::Key_Left, Qt::NoModifier, 1, 1},      {Qt::Key_Left, Qt::NoModifier, 1, 1},
        {Qt::Key_End, Qt::NoModifier, 5, 1},       {Qt::Key_Right, Qt::NoModifier, 5, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 5, 5},  {Qt::Key_Home, Qt::NoModifier, 1, 5},
        {Qt::Key_End, Qt::ControlModifier, 1, 19}, {Qt::Key_Down, Qt::NoModifier, 1, 19},
        {Qt::Key_Home, Qt::ControlModifier, 1, 1},
    };
    for (const Case &c : cases) {
        key(c.key, c.mods);
        EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(c.col, c.row))
            << "key " << c.key;
    }
    // Ctrl+Home scrolls the view back so row 1 is the top row again.
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(Grid, ShiftExtendsTheSelectionOnlyWithRangeSelect)
{
    grid.SetCurrent(2, 2);
    key(Qt::Key_Down, Qt::ShiftModifier);
    // Without range select Shift only moves, and the selection is just the new current cell.
    EXPECT_EQ(grid.Selection(), QRect(2, 3, 1, 1));
    grid.SetRangeSelect(true);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    // With range select the current cell stays at 2,3 while the selection grows from it to 3,4.
    EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(2, 3));
    EXPECT_EQ(grid.Selection(), QRect(QPoint(2, 3), QPoint(3, 4)));
    key(Qt::Key_Down);
    // A plain move collapses the selection onto the new current cell.
    EXPECT_EQ(grid.Selection(), QRect(2, 4, 1, 1));
}

TEST_F(Grid, InvalidationRepaintsOnlyThatCell)
{
    grid.InvalidateCell(2, 3);
    // Row 10 is beyond the visible rows 1 to 4, so nothing is drawn for it.
    grid.InvalidateCell(1, 10); // scrolled out: nothing
    QApplication::processEvents();
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{2, 3}}));
}

TEST_F(Grid, RangeInvalidationRepaintsTheRangesCellsInView)
{
    using Cells = std::vector<std::pair<int, int>>;
    const struct
    {
        const char *name;
        int top;  // scrolled to row
        int left; // and column
        QRect range;
        Cells repainted;
    } cases[] = {
        {"inside the view",
         1,
         1,
         QRect(QPoint(2, 1), QPoint(3, 2)),
         {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {"over the bottom right edge", 1, 1, QRect(QPoint(3, 4), QPoint(5, 12)), {{3, 4}}},
        {"below the view", 1, 1, QRect(QPoint(1, 8), QPoint(2, 10)), {}},
        {"partly scrolled out",
         6,
         3,
         QRect(QPoint(1, 5), QPoint(4, 7)),
         {{3, 6}, {4, 6}, {3, 7}, {4, 7}}},
        {"a fixed column and scrolled-out ones",
         6,
         3,
         QRect(QPoint(0, 6), QPoint(3, 6)),
         {{0, 6}, {3, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetTopRow(c.top);
        grid.SetLeftCol(c.left);
        // The scroll's own repaint is processed before clearing, so only the invalidated cells are
        // recorded.
        QApplication::processEvents();
        drawn.clear();
        grid.InvalidateCells(c.range);
        QApplication::processEvents();
        EXPECT_EQ(drawn, c.repainted);
    }
}

TEST_F(Grid, PaintsRowByRowLeftToRightWithState)
{
    std::vector<std::tuple<int, int, int>> cells;
    grid.SetCurrent(2, 1);
    grid.OnDrawCell = [&](QPainter &, const QRect &, int col, int row, DrawGrid::DrawState s) {
        // Only the first three rows are kept; with left column 1 the view shows columns 0 to 3.
        if (row < 3)
            cells.emplace_back(col, row, static_cast<int>(s));
    };
    grid.viewport()->repaint();
    const int fixed = DrawGrid::Fixed;
    // Focused is added only when the grid really has focus, which the test does not force.
    const int selected = DrawGrid::Selected | (grid.hasFocus() ? DrawGrid::Focused : 0);
    const std::vector<std::tuple<int, int, int>> expected = {
        {0, 0, fixed},    {1, 0, fixed}, {2, 0, fixed}, {3, 0, fixed}, {0, 1, fixed}, {1, 1, 0},
        {2, 1, selected}, {3, 1, 0},     {0, 2, fixed}, {1, 2, 0},     {2, 2, 0},     {3, 2, 0},
    };
    EXPECT_EQ(cells, expected);
}

TEST_F(Grid, MouseSelectsScrollableCellsAndDragsARange)
{
    auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, grid.viewport()->mapToGlobal(pos), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, grid.CellRect(0, 3).center(), Qt::LeftButton);
    // A press on fixed column 0 leaves the current row at its start, row 1.
    EXPECT_EQ(grid.Row(), 1) << "a fixed cell is not selected";
    mouse(QEvent::MouseButtonPress, grid.CellRect(2, 3).center(), Qt::LeftButton);
    EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(2, 3));
    grid.SetRangeSelect(true);
    mouse(QEvent::MouseMove, grid.CellRect(3, 4).center(), Qt::LeftButton);
    EXPECT_EQ(grid.Selection(), QRect(QPoint(2, 3), QPoint(3, 4)));
    EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(2, 3));

    // Shrinking to three rows clamps the current row to 2 and resets the selection to that single
    // cell.
    grid.SetRowCount(3); // the current cell stays inside the shape
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Selection(), QRect(2, 2, 1, 1));
}
