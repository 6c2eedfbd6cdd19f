#pragma once
// A custom-drawn grid of cells: the base of the property grid, the schedule
// grid and the time table. It knows nothing of what the cells hold; it lays
// out rows and columns, keeps the current cell and the selected range, scrolls
// by whole rows and columns and asks its owner to draw each cell.
//
// Layout: the first FixedCols columns and FixedRows rows stay in place; the
// others scroll. Cell rectangles are in viewport coordinates and exclude the
// grid lines: with HorzLines a 1-pixel line follows every row, with VertLines
// one follows every column. Scrolling moves TopRow and LeftCol, the first
// scrollable row and column shown.
//
// The current cell (Col, Row) never lies in a fixed row or column while the
// grid has scrollable ones; every move asks SelectCell first, which may refuse
// it. With RangeSelect, Shift with the arrow keys or a drag of the mouse
// extends the selection from the current cell.
//
// Main thread only.

#include <QAbstractScrollArea>
#include <QFlags>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;

namespace platform {

class DrawGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum DrawStateFlag {
        Selected = 0x1, // inside the selection (the current cell included)
        Focused = 0x2,  // the current cell while the grid has the focus
        Fixed = 0x4,    // in a fixed row or column
    };
    Q_DECLARE_FLAGS(DrawState, DrawStateFlag)

    // Draws one cell completely; the painter is clipped to the cell.
    using DrawCellEvent = std::function<void(QPainter &painter, const QRect &rect, int col, int row,
                                             DrawState state)>;
    // May the cell become current? False refuses the move.
    using SelectCellEvent = std::function<bool(int col, int row)>;
    using Event = std::function<void()>;

    explicit DrawGrid(QWidget *parent = nullptr);
    ~DrawGrid() override;

    int ColCount() const { return static_cast<int>(ColWidths.size()); }
    int RowCount() const { return static_cast<int>(RowHeights.size()); }
    // New columns and rows get the default size; the current cell and the
    // scroll position are kept inside the new shape.
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return FixedColCount; }
    int FixedRows() const { return FixedRowCount; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    int DefaultColWidth() const { return DefaultWidth; }
    int DefaultRowHeight() const { return DefaultHeight; }
    // Sets the size of every column (row) to the new default, as it does for
    // columns (rows) added later.
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);

    bool HorzLines() const { return HorzLineOn; }
    bool VertLines() const { return VertLineOn; }
    void SetGridLines(bool horizontal, bool vertical);
    bool RangeSelect() const { return RangeSelectOn; }
    void SetRangeSelect(bool on);

    int Col() const { return CurCol; }
    int Row() const { return CurRow; }
    // Moves the current cell when SelectCell allows it, selects it alone and
    // scrolls it into view; false when refused or outside the scrollable
    // cells.
    bool SetCurrent(int col, int row);
    bool SetCol(int col) { return SetCurrent(col, CurRow); }
    bool SetRow(int row) { return SetCurrent(CurCol, row); }
    // The selected range in cell coordinates (columns left..right, rows
    // top..bottom); the current cell alone unless a range was extended.
    QRect Selection() const { return SelectionRect; }
    // Makes the cells the selection as they stand (clamped into the grid);
    // the current cell does not move and nothing is asked.
    void SelectRange(const QRect &cells);

    int TopRow() const { return Top; }
    int LeftCol() const { return Left; }
    // Scrolls; clamped so that the last row (column) is as far up (left) as it
    // can go.
    void SetTopRow(int row);
    void SetLeftCol(int col);
    // Scrollable rows (columns) that fit wholly in the viewport from TopRow
    // (LeftCol); at least 1 when there are any.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The cell's rectangle in the viewport; empty when it is scrolled out of
    // view or does not exist.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false outside every cell.
    bool CellAt(const QPoint &point, int &col, int &row) const;
    // Height of all rows and their lines (the grid's rows, not the viewport).
    int GridHeight() const;
    int GridWidth() const;

    void InvalidateCell(int col, int row);
    // Repaints the part in view of a range of cells (columns left..right,
    // rows top..bottom) as one rectangle, found in one walk over the cells
    // in view.
    void InvalidateCells(const QRect &cells);
    void InvalidateRow(int row);
    void InvalidateGrid();

    DrawCellEvent OnDrawCell;
    SelectCellEvent OnSelectCell;
    Event OnTopLeftChanged;

protected:
    // Hooks for subclasses; by default they call the events above.
    virtual void DrawCell(QPainter &painter, const QRect &rect, int col, int row, DrawState state);
    virtual bool SelectCell(int col, int row);
    virtual void TopLeftChanged();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int LineWidth(bool horizontal) const;
    // Moves to (col, row), or extends the selection to it; clamped into the
    // scrollable cells.
    void MoveTo(int col, int row, bool extend);
    void ScrollIntoView(int col, int row);
    void ClampCurrent();
    void UpdateScrollBars();
    int MaxTopRow() const;
    int MaxLeftCol() const;

    std::vector<int> ColWidths;
    std::vector<int> RowHeights;
    int FixedColCount = 0;
    int FixedRowCount = 0;
    int DefaultWidth = 64;
    int DefaultHeight = 24;
    bool HorzLineOn = true;
    bool VertLineOn = true;
    bool RangeSelectOn = false;
    int CurCol = 0;
    int CurRow = 0;
    QRect SelectionRect;
    int Top = 0;
    int Left = 0;
    bool SyncingScrollBars = false;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::DrawGrid::DrawState)
