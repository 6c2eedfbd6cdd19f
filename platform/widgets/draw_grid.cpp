/*
 * Draws a scrollable grid of cells, leaving painting, selection veto and scroll notice to the
 * OnDrawCell, OnSelectCell and OnTopLeftChanged hooks. Each column and row has its own size. The
 * first FixedColCount columns and FixedRowCount rows always show, and the rest show from Left and
 * Top on. Pixel positions are summed from the sizes each time, with one pixel after each cell when
 * lines are on. Keys and mouse go through MoveTo, which either makes a cell current or stretches
 * SelectionRect from it. Every size or count change ends in ClampCurrent.
 */
#include "platform/widgets/draw_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace platform {

DrawGrid::DrawGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Five columns and rows, the first of each fixed, so (1, 1) is the first cell that can be
    // current.
    ColWidths.assign(5, DefaultWidth);
    RowHeights.assign(5, DefaultHeight);
    FixedColCount = 1;
    FixedRowCount = 1;
    CurCol = 1;
    CurRow = 1;
    Top = 1;
    Left = 1;
    SelectionRect = QRect(CurCol, CurRow, 1, 1);
    UpdateScrollBars();
}

DrawGrid::~DrawGrid() = default;

void DrawGrid::SetColCount(int count)
{
    count = std::max(count, 0);
    // New columns take the default width, and the fixed count shrinks if it no longer fits.
    // ClampCurrent pulls the current cell, selection and scroll position back inside.
    ColWidths.resize(static_cast<std::size_t>(count), DefaultWidth);
    FixedColCount = std::min(FixedColCount, count);
    ClampCurrent();
}

void DrawGrid::SetRowCount(int count)
{
    count = std::max(count, 0);
    RowHeights.resize(static_cast<std::size_t>(count), DefaultHeight);
    FixedRowCount = std::min(FixedRowCount, count);
    ClampCurrent();
}

// New fixed columns or rows start the view again at the first scrollable
// one, as the class library's grids do: a column or row that stops being
// fixed comes into view instead of staying scrolled away.
void DrawGrid::SetFixedCols(int count)
{
    const int old = FixedColCount;
    FixedColCount = std::clamp(count, 0, ColCount());
    // ClampCurrent runs first, so the current cell leaves any columns that have just become fixed
    // before the view resets.
    ClampCurrent();
    if (FixedColCount != old)
        SetLeftCol(FixedColCount);
}

void DrawGrid::SetFixedRows(int count)
{
    const int old = FixedRowCount;
    FixedRowCount = std::clamp(count, 0, RowCount());
    ClampCurrent();
    if (FixedRowCount != old)
        SetTopRow(FixedRowCount);
}

int DrawGrid::ColWidth(int col) const
{
    return col >= 0 && col < ColCount() ? ColWidths[static_cast<std::size_t>(col)] : 0;
}

int DrawGrid::RowHeight(int row) const
{
    return row >= 0 && row < RowCount() ? RowHeights[static_cast<std::size_t>(row)] : 0;
}

void DrawGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    // A zero-width column takes no space of its own but still takes its line's pixel.
    ColWidths[static_cast<std::size_t>(col)] = std::max(width, 0);
    ClampCurrent();
}

void DrawGrid::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    RowHeights[static_cast<std::size_t>(row)] = std::max(height, 0);
    ClampCurrent();
}

void DrawGrid::SetDefaultColWidth(int width)
{
    DefaultWidth = std::max(width, 0);
    std::fill(ColWidths.begin(), ColWidths.end(), DefaultWidth);
    ClampCurrent();
}

void DrawGrid::SetDefaultRowHeight(int height)
{
    DefaultHeight = std::max(height, 0);
    std::fill(RowHeights.begin(), RowHeights.end(), DefaultHeight);
    ClampCurrent();
}

void DrawGrid::SetGridLines(bool horizontal, bool vertical)
{
    HorzLineOn = horizontal;
    VertLineOn = vertical;
    ClampCurrent();
}

// Range selection only decides whether a move extends the selection; the
// range already selected stays until the current cell moves.
void DrawGrid::SetRangeSelect(bool on)
{
    RangeSelectOn = on;
}

int DrawGrid::LineWidth(bool horizontal) const
{
    // One pixel after every row or column while its lines are on. Every position sum here adds it.
    return (horizontal ? HorzLineOn : VertLineOn) ? 1 : 0;
}

// The largest first scrollable row that still fills the viewport: the rows
// from it to the last one fit below the fixed rows.
int DrawGrid::MaxTopRow() const
{
    // Example: a 100-pixel viewport with one fixed row of 20 pixels plus a line leaves 79.
    // Counting back from the last of 10 rows, three rows use 63 and a fourth 84, so the walk stops
    // at row 6 and row 7 is returned.
    int space = viewport()->height();
    for (int r = 0; r < FixedRowCount; ++r)
        space -= RowHeight(r) + LineWidth(true);
    int top = RowCount() - 1;
    int used = 0;
    while (top >= FixedRowCount) {
        used += RowHeight(top) + LineWidth(true);
        if (used > space)
            break;
        --top;
    }
    // Never below FixedRowCount, so clamps using this as the upper bound stay ordered. If even the
    // last row does not fit, that row is returned.
    return std::max(std::min(top + 1, RowCount() - 1), FixedRowCount);
}

int DrawGrid::MaxLeftCol() const
{
    int space = viewport()->width();
    for (int c = 0; c < FixedColCount; ++c)
        space -= ColWidth(c) + LineWidth(false);
    int left = ColCount() - 1;
    int used = 0;
    while (left >= FixedColCount) {
        used += ColWidth(left) + LineWidth(false);
        if (used > space)
            break;
        --left;
    }
    return std::max(std::min(left + 1, ColCount() - 1), FixedColCount);
}

void DrawGrid::ClampCurrent()
{
    // With every column fixed, the first allowed column is the last one, so the current cell sits
    // in a fixed column. With no columns it is 0.
    const int firstCol = std::min(FixedColCount, std::max(ColCount() - 1, 0));
    const int firstRow = std::min(FixedRowCount, std::max(RowCount() - 1, 0));
    CurCol = std::clamp(CurCol, firstCol, std::max(ColCount() - 1, firstCol));
    CurRow = std::clamp(CurRow, firstRow, std::max(RowCount() - 1, firstRow));
    SelectionRect = SelectionRect.intersected(QRect(0, 0, ColCount(), RowCount()));
    // A selection clipped away from the current cell falls back to that cell alone.
    if (!SelectionRect.contains(CurCol, CurRow))
        SelectionRect = QRect(CurCol, CurRow, 1, 1);
    UpdateScrollBars();
    viewport()->update();
}

void DrawGrid::UpdateScrollBars()
{
    const int oldTop = Top;
    const int oldLeft = Left;
    // Clamped first because a resize or size change can lower the largest allowed Top and Left.
    Top = std::clamp(Top, FixedRowCount, MaxTopRow());
    Left = std::clamp(Left, FixedColCount, MaxLeftCol());
    // Setting a bar's range or value can make the scroll area call scrollContentsBy; the flag
    // makes those calls return. The bars count only scrollable rows and columns, so value 0 is the
    // first of them.
    SyncingScrollBars = true;
    verticalScrollBar()->setRange(0, MaxTopRow() - FixedRowCount);
    verticalScrollBar()->setPageStep(std::max(VisibleRowCount(), 1));
    verticalScrollBar()->setValue(Top - FixedRowCount);
    horizontalScrollBar()->setRange(0, MaxLeftCol() - FixedColCount);
    horizontalScrollBar()->setPageStep(std::max(VisibleColCount(), 1));
    horizontalScrollBar()->setValue(Left - FixedColCount);
    SyncingScrollBars = false;
    if (oldTop != Top || oldLeft != Left)
        TopLeftChanged();
}

bool DrawGrid::SetCurrent(int col, int row)
{
    if (col < FixedColCount || col >= ColCount() || row < FixedRowCount || row >= RowCount())
        return false;
    // OnSelectCell is asked only when the cell changes, and it can refuse. The same cell still
    // resets the selection to itself and scrolls into view.
    if (col != CurCol || row != CurRow) {
        if (!SelectCell(col, row))
            return false;
        CurCol = col;
        CurRow = row;
    }
    SelectionRect = QRect(CurCol, CurRow, 1, 1);
    ScrollIntoView(CurCol, CurRow);
    viewport()->update();
    return true;
}

void DrawGrid::MoveTo(int col, int row, bool extend)
{
    // With no scrollable column or row there is no cell to move to, and the clamps below would get
    // their bounds reversed.
    if (ColCount() <= FixedColCount || RowCount() <= FixedRowCount)
        return;
    col = std::clamp(col, FixedColCount, ColCount() - 1);
    row = std::clamp(row, FixedRowCount, RowCount() - 1);
    if (!extend || !RangeSelectOn) {
        SetCurrent(col, row);
        return;
    }
    // The current cell is the anchor and stays put. From (2, 3) to (5, 1) the selection runs from
    // column 2, row 1 to column 5, row 3.
    const QPoint anchor(CurCol, CurRow);
    SelectionRect = QRect(QPoint(std::min(anchor.x(), col), std::min(anchor.y(), row)),
                          QPoint(std::max(anchor.x(), col), std::max(anchor.y(), row)));
    ScrollIntoView(col, row);
    viewport()->update();
}

void DrawGrid::ScrollIntoView(int col, int row)
{
    // Example: with Top 1 and ten rows in view, moving to row 15 sets Top to 6, so row 15 is the
    // last one shown.
    if (row >= FixedRowCount) {
        if (row < Top)
            SetTopRow(row);
        else if (row >= Top + VisibleRowCount())
            SetTopRow(row - VisibleRowCount() + 1);
    }
    if (col >= FixedColCount) {
        if (col < Left)
            SetLeftCol(col);
        else if (col >= Left + VisibleColCount())
            SetLeftCol(col - VisibleColCount() + 1);
    }
}

void DrawGrid::SetTopRow(int row)
{
    row = std::clamp(row, FixedRowCount, MaxTopRow());
    // Returning here keeps OnTopLeftChanged from firing when nothing moves.
    if (row == Top)
        return;
    Top = row;
    SyncingScrollBars = true;
    verticalScrollBar()->setValue(Top - FixedRowCount);
    SyncingScrollBars = false;
    viewport()->update();
    TopLeftChanged();
}

void DrawGrid::SetLeftCol(int col)
{
    col = std::clamp(col, FixedColCount, MaxLeftCol());
    if (col == Left)
        return;
    Left = col;
    SyncingScrollBars = true;
    horizontalScrollBar()->setValue(Left - FixedColCount);
    SyncingScrollBars = false;
    viewport()->update();
    TopLeftChanged();
}

int DrawGrid::VisibleRowCount() const
{
    int y = 0;
    for (int r = 0; r < FixedRowCount; ++r)
        y += RowHeight(r) + LineWidth(true);
    int count = 0;
    for (int r = Top; r < RowCount(); ++r) {
        y += RowHeight(r) + LineWidth(true);
        if (y > viewport()->height())
            break;
        ++count;
    }
    // At least one whenever a scrollable row exists, so page steps are never zero. Partly shown
    // rows are not counted.
    return std::max(count, RowCount() > FixedRowCount ? 1 : 0);
}

int DrawGrid::VisibleColCount() const
{
    int x = 0;
    for (int c = 0; c < FixedColCount; ++c)
        x += ColWidth(c) + LineWidth(false);
    int count = 0;
    for (int c = Left; c < ColCount(); ++c) {
        x += ColWidth(c) + LineWidth(false);
        if (x > viewport()->width())
            break;
        ++count;
    }
    return std::max(count, ColCount() > FixedColCount ? 1 : 0);
}

QRect DrawGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    // A cell scrolled away above or left of the view has no rectangle.
    if ((col >= FixedColCount && col < Left) || (row >= FixedRowCount && row < Top))
        return {};
    // The sums stop at the viewport's edge: a cell beyond it has no
    // rectangle, however far down the grid it lies.
    const int width = viewport()->width();
    const int height = viewport()->height();
    int x = 0;
    for (int c = 0; c < col && x < width; ++c) {
        if (c >= FixedColCount && c < Left)
            continue;
        x += ColWidth(c) + LineWidth(false);
    }
    int y = 0;
    for (int r = 0; r < row && y < height; ++r) {
        // Jumping to Top - 1 lets the loop's ++r land on Top, skipping every hidden row at once.
        if (r >= FixedRowCount && r < Top)
            r = Top - 1;
        else
            y += RowHeight(r) + LineWidth(true);
    }
    if (x >= width || y >= height)
        return {};
    return QRect(x, y, ColWidth(col), RowHeight(row));
}

bool DrawGrid::CellAt(const QPoint &point, int &col, int &row) const
{
    col = -1;
    row = -1;
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        if (c >= FixedColCount && c < Left)
            continue;
        const int next = x + ColWidth(c) + LineWidth(false);
        if (point.x() >= x && point.x() < next) {
            col = c;
            break;
        }
        x = next;
    }
    int y = 0;
    for (int r = 0; r < RowCount(); ++r) {
        if (r >= FixedRowCount && r < Top)
            continue;
        const int next = y + RowHeight(r) + LineWidth(true);
        if (point.y() >= y && point.y() < next) {
            row = r;
            break;
        }
        y = next;
    }
    // A point past the last column or row leaves that index -1 and the result false.
    return col >= 0 && row >= 0;
}

int DrawGrid::GridHeight() const
{
    int height = 0;
    for (int r = 0; r < RowCount(); ++r)
        height += RowHeight(r) + LineWidth(true);
    return height;
}

int DrawGrid::GridWidth() const
{
    int width = 0;
    for (int c = 0; c < ColCount(); ++c)
        width += ColWidth(c) + LineWidth(false);
    return width;
}

void DrawGrid::InvalidateCell(int col, int row)
{
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

namespace {

// The pixel span [first, last) that the lines or columns `from` to `to`
// cover in view along one axis: `fixed` leading ones always shown, then the
// scrolled ones from `scrolled` on, each `size(i)` wide and followed by a
// line of `line` pixels, within `extent` pixels. {-1, -1} when none shows.
template <typename Size>
std::pair<int, int> SpanInView(int from, int to, int fixed, int scrolled, int extent, int line,
                               Size size)
{
    int first = -1;
    int last = -1;
    // Example: column 0 is fixed and 64 wide, Left is 3, lines are 1 pixel, and the columns are 3
    // to 4. Column 0 moves `at` to 65, and columns 1 and 2 are skipped. Column 3 starts at 65 and
    // column 4 ends at 194, so the span is [65, 194), with the line between them in and the line
    // after out.
    for (int i = 0, at = 0; i <= to && at < extent; ++i) {
        if (i >= fixed && i < scrolled)
            continue;
        if (i >= from) {
            if (first < 0)
                first = at;
            last = at + size(i);
        }
        at += size(i) + line;
    }
    return {first, last};
}

} // namespace

void DrawGrid::InvalidateCells(const QRect &cells)
{
    // normalized() accepts a rectangle given from either corner. Clipping to the grid keeps
    // SpanInView within the sizes.
    const QRect range = cells.normalized() & QRect(0, 0, ColCount(), RowCount());
    if (range.isEmpty())
        return;
    const auto [left, right] =
        SpanInView(range.left(), range.right(), FixedColCount, Left, viewport()->width(),
                   LineWidth(false), [this](int col) { return ColWidth(col); });
    const auto [top, bottom] =
        SpanInView(range.top(), range.bottom(), FixedRowCount, Top, viewport()->height(),
                   LineWidth(true), [this](int row) { return RowHeight(row); });
    if (left >= 0 && top >= 0 && right > left && bottom > top)
        viewport()->update(QRect(left, top, right - left, bottom - top));
}

void DrawGrid::InvalidateRow(int row)
{
    for (int c = 0; c < ColCount(); ++c)
        InvalidateCell(c, row);
}

void DrawGrid::InvalidateGrid()
{
    viewport()->update();
}

void DrawGrid::DrawCell(QPainter &painter, const QRect &rect, int col, int row, DrawState state)
{
    if (OnDrawCell)
        OnDrawCell(painter, rect, col, row, state);
}

bool DrawGrid::SelectCell(int col, int row)
{
    return OnSelectCell ? OnSelectCell(col, row) : true;
}

void DrawGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void DrawGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    // The dirty area is cleared to Base first, so a cell whose DrawCell draws nothing shows the
    // background.
    painter.fillRect(dirty, palette().color(QPalette::Base));
    const QColor lineColor = palette().color(QPalette::Mid);
    // Only the cells in view are visited: the positions are summed once, and
    // the walk stops at the viewport's edges, so a grid of thousands of rows
    // paints as fast as a small one.
    const int width = viewport()->width();
    const int height = viewport()->height();
    std::vector<std::pair<int, int>> cols; // column, left
    for (int col = 0, x = 0; col < ColCount() && x < width; ++col) {
        if (col >= FixedColCount && col < Left)
            continue;
        cols.emplace_back(col, x);
        x += ColWidth(col) + LineWidth(false);
    }
    for (int row = 0, y = 0; row < RowCount() && y < height; ++row) {
        if (row >= FixedRowCount && row < Top)
            continue;
        const int top = y;
        y += RowHeight(row) + LineWidth(true);
        for (const auto &[col, left] : cols) {
            const QRect rect(left, top, ColWidth(col), RowHeight(row));
            if (rect.isEmpty())
                continue;
            // A cell's lines lie just right of and below it, so the region test includes them.
            // Cells wholly outside the dirty region are skipped.
            const QRect withLines = rect.adjusted(0, 0, LineWidth(false), LineWidth(true));
            if (!event->region().intersects(withLines))
                continue;
            if (HorzLineOn)
                painter.fillRect(rect.left(), rect.bottom() + 1, withLines.width(), 1, lineColor);
            if (VertLineOn)
                painter.fillRect(rect.right() + 1, rect.top(), 1, withLines.height(), lineColor);
            DrawState state;
            if (row < FixedRowCount || col < FixedColCount)
                state |= Fixed;
            if (SelectionRect.contains(col, row))
                state |= Selected;
            // The focus handlers repaint, so this mark appears and goes with focus.
            if (col == CurCol && row == CurRow && hasFocus())
                state |= Focused;
            painter.save();
            // The clip keeps DrawCell inside its cell, and save/restore keeps its painter changes
            // from reaching the next cell.
            painter.setClipRect(rect);
            DrawCell(painter, rect, col, row, state);
            painter.restore();
        }
    }
}

void DrawGrid::SelectRange(const QRect &cells)
{
    const QRect clamped = cells.normalized().intersected(QRect(0, 0, ColCount(), RowCount()));
    // A range wholly outside the grid selects the current cell alone. The current cell never moves
    // here.
    SelectionRect = clamped.isEmpty() ? QRect(CurCol, CurRow, 1, 1) : clamped;
    viewport()->update();
}

void DrawGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes how many rows and columns fit, and with it the scroll ranges and
    // the largest Top and Left.
    UpdateScrollBars();
}

void DrawGrid::scrollContentsBy(int, int)
{
    // Only the user's own scroll bar moves get past this. The deltas are ignored and the bar
    // values are read instead, offset by the fixed counts.
    if (SyncingScrollBars)
        return;
    const int top = FixedRowCount + verticalScrollBar()->value();
    const int left = FixedColCount + horizontalScrollBar()->value();
    if (top == Top && left == Left)
        return;
    Top = top;
    Left = left;
    viewport()->update();
    TopLeftChanged();
}

void DrawGrid::keyPressEvent(QKeyEvent *event)
{
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // An extended range moves its far corner; otherwise the current cell moves.
    const int col = extend && RangeSelectOn && SelectionRect.left() < CurCol ? SelectionRect.left()
                    : extend && RangeSelectOn                                ? SelectionRect.right()
                                                                             : CurCol;
    const int row = extend && RangeSelectOn && SelectionRect.top() < CurRow ? SelectionRect.top()
                    : extend && RangeSelectOn                               ? SelectionRect.bottom()
                                                                            : CurRow;
    const int page = std::max(VisibleRowCount(), 1);
    switch (event->key()) {
    case Qt::Key_Up:
        MoveTo(col, row - 1, extend);
        break;
    case Qt::Key_Down:
        MoveTo(col, row + 1, extend);
        break;
    case Qt::Key_Left:
        MoveTo(col - 1, row, extend);
        break;
    case Qt::Key_Right:
        MoveTo(col + 1, row, extend);
        break;
    case Qt::Key_PageUp:
        MoveTo(col, row - page, extend);
        break;
    case Qt::Key_PageDown:
        MoveTo(col, row + page, extend);
        break;
    case Qt::Key_Home:
        if (ctrl)
            MoveTo(col, FixedRowCount, extend);
        else
            MoveTo(FixedColCount, row, extend);
        break;
    case Qt::Key_End:
        if (ctrl)
            MoveTo(col, RowCount() - 1, extend);
        else
            MoveTo(ColCount() - 1, row, extend);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DrawGrid::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken before the button is checked, so any click focuses when the policy allows it.
    // Left clicks on fixed cells select nothing.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    int col = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), col, row) && col >= FixedColCount &&
        row >= FixedRowCount)
        MoveTo(col, row, event->modifiers().testFlag(Qt::ShiftModifier));
}

void DrawGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!RangeSelectOn || !event->buttons().testFlag(Qt::LeftButton))
        return;
    int col = 0;
    int row = 0;
    // A drag over a fixed cell still extends, since MoveTo clamps it to the nearest scrollable
    // cell.
    if (CellAt(event->position().toPoint(), col, row))
        MoveTo(col, row, true);
}

void DrawGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void DrawGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace platform
