/*
 * Turns a draw grid with one fixed row and one fixed column into a time grid. It adds a date
 * picker in the corner cell, a splitter that resizes the tree column by dragging, a header button
 * on the current row, a movable marker cell and auto-scroll at the edges during drags. Axis
 * changes go through FCreateRowGrid, which resizes the column count and announces through
 * DoChageParams. Layout goes through SetDrawFrame, which asks the axis for the column widths. A
 * resize locks painting until a single-shot timer lays the columns out once. The splitter moves
 * from None to Hover over the edge zone, to Dragging on a left press, and back to Hover on
 * release.
 */
#include "tessaly/views/custom_schedule_grid.h"

#include "tessaly/common/date_time.h"

#include <QDateEdit>
#include <QDragMoveEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <array>

namespace {

// The tree glyph strip, four 8 x 8 arrows: down, up, left, right. Only the
// right-pointing one (four pixels wide, seven high) is drawn.
constexpr std::array<const char *, 8> GlyphPattern = {
    ".....................#....#.....", //
    "#######.....#.......##....##....", //
    ".#####.....###.....###....###...", //
    "..###.....#####...####....####..", //
    "...#.....#######...###....###...", //
    "....................##....##....", //
    ".....................#....#.....", //
    "................................", //
};

// Renders GlyphPattern into a 32 x 8 mono image, '#' as colour index 1 (black) and every other
// character as index 0 (white), then makes the bitmap from it.
QBitmap MakeTreeGlyph()
{
    QImage image(32, 8, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, GlyphPattern[static_cast<std::size_t>(y)][x] == '#' ? 1 : 0);
    return QBitmap::fromImage(image);
}

} // namespace

TNUQCustomScheduleGrid::TNUQCustomScheduleGrid(QWidget *parent) : platform::DrawGrid(parent)
{
    // Row headers are filled with the palette's base colour until an owner sets FixedColor.
    FixedColor = palette().color(QPalette::Base);
    Glyph = MakeTreeGlyph();

    Picker = new QDateEdit(viewport());
    Picker->setObjectName(QStringLiteral("DatePicker"));
    Picker->setCalendarPopup(true);
    Picker->setDate(QDate::currentDate());
    Picker->setFrame(false);
    Picker->setFocusPolicy(Qt::StrongFocus);
    // A date the user picks is announced as a parameter change; FSetMainDate blocks this signal
    // and announces on its own.
    connect(Picker, &QDateEdit::dateChanged, this, [this] { DoChageParams(); });

    // Rows only are ruled; the time columns meet without a line.
    SetGridLines(true, false);
    SetFixedCols(1);
    SetFixedRows(1);
    setAcceptDrops(true);
    // The splitter's hover zone follows the pointer without a button held.
    viewport()->setMouseTracking(true);

    // What a window handle's creation does elsewhere: the row height follows
    // the font, and the axis starts at 06:00 to 21:00 in quarter hours.
    SetDefaultRowHeight(std::max(fontMetrics().height() + 6, 18));
    // Row 0, the ruler, is four pixels taller than the data rows.
    SetRowHeight(0, DefaultRowHeight() + 4);
    // Takes the column count from the default axis; if it already matches, nothing is announced.
    FCreateRowGrid();
    SetColWidth(0, InitialTreeWidth);
    // The picker covers cell (0,0) and is placed again each time SetDrawFrame sets the tree width.
    PlacePicker();

    DrawLockTimer.setSingleShot(true);
    connect(&DrawLockTimer, &QTimer::timeout, this, &TNUQCustomScheduleGrid::DrawUnlock);
    HeldButtons = [] { return QGuiApplication::mouseButtons(); };
    AutoScrollTimer.setSingleShot(true);
    connect(&AutoScrollTimer, &QTimer::timeout, this, &TNUQCustomScheduleGrid::AutoScrollStep);
}

TNUQCustomScheduleGrid::~TNUQCustomScheduleGrid()
{
    // Deletes the splitter's drag line if one is left.
    ResetSplitter();
}

double TNUQCustomScheduleGrid::FGetMainDate() const
{
    return ADateToDouble(Picker->date());
}

void TNUQCustomScheduleGrid::FSetMainDate(double date)
{
    // Only the date part counts: an invalid date or the day already shown changes nothing and
    // announces nothing.
    const QDate day = ADoubleToDate(date);
    if (!day.isValid() || day == Picker->date())
        return;
    {
        // The blocker keeps dateChanged from announcing, so DoChageParams runs just once below.
        const QSignalBlocker quiet(Picker);
        Picker->setDate(day);
    }
    DoChageParams();
}

bool TNUQCustomScheduleGrid::FGetPV() const
{
    // isHidden reads back the setting itself, even while the grid is not shown.
    return !Picker->isHidden();
}

void TNUQCustomScheduleGrid::FSetPV(bool visible)
{
    Picker->setVisible(visible);
}

int TNUQCustomScheduleGrid::FGetTreeWidth() const
{
    return FixedRows() > 0 ? ColWidth(0) : 0;
}

void TNUQCustomScheduleGrid::FSetTreeWidth(int width)
{
    // An unchanged width neither lays out again nor fires OnTreeResize.
    if (width == ColWidth(0))
        return;
    // A grid not laid out yet (its page hidden) has no width to keep the
    // column inside: the width waits, and the first layout clamps it.
    if (!isVisible())
        SetColWidth(0, std::max(width, ScheduleTimeAxis::TreeMargin));
    else
        SetDrawFrame(width);
    if (OnTreeResize)
        OnTreeResize();
}

void TNUQCustomScheduleGrid::FSetStartTime(double t)
{
    // The column count is rebuilt only when the axis accepts the new start.
    if (Axis.SetStartTime(t))
        FCreateRowGrid();
}

void TNUQCustomScheduleGrid::FSetEndTime(double t)
{
    // The result is not checked here; FCreateRowGrid compares the counts itself and does nothing
    // when they still match.
    Axis.SetEndTime(t);
    FCreateRowGrid();
}

void TNUQCustomScheduleGrid::FSetTimeStep(int minutes)
{
    // A rejected step changes nothing. With the base DoChageParams, an accepted step fires
    // OnChangeParams twice when the count changes: once from FCreateRowGrid and once below.
    if (!Axis.SetTimeStep(minutes))
        return;
    FCreateRowGrid();
    if (OnChangeParams)
        OnChangeParams();
}

void TNUQCustomScheduleGrid::FCreateRowGrid()
{
    // Only a change of the count resizes the grid and announces.
    if (Axis.ColCount() == ColCount())
        return;
    SetColCount(Axis.ColCount());
    DoChageParams();
}

void TNUQCustomScheduleGrid::DoChageParams()
{
    // The base version only forwards to OnChangeParams.
    if (OnChangeParams)
        OnChangeParams();
}

void TNUQCustomScheduleGrid::DoDrawCell(QPainter &painter, const QRect &rect, int col, int row,
                                        DrawState state)
{
    if (OnDrawCell)
        OnDrawCell(painter, rect, col, row, state);
}

bool TNUQCustomScheduleGrid::IsTimeCell(TAGridCoord cell) const
{
    // Leaves out the ruler row, the tree column and anything outside the grid, so a marker clamped
    // to a fixed cell is never drawn.
    return cell.Col >= FixedCols() && cell.Row >= FixedRows() && cell.Col < ColCount() &&
           cell.Row < RowCount();
}

void TNUQCustomScheduleGrid::FSetMouseMarker(TAGridCoord cell)
{
    if (cell == Marker)
        return;
    QRegion repaint;
    if (IsTimeCell(Marker))
        repaint += CellRect(Marker.Col, Marker.Row);
    // With 10 columns, Col -3 becomes 0 and 14 becomes 9; an empty grid clamps to 0 through the
    // max with 0.
    Marker.Col = std::clamp(cell.Col, 0, std::max(ColCount() - 1, 0));
    Marker.Row = std::clamp(cell.Row, 0, std::max(RowCount() - 1, 0));
    if (IsTimeCell(Marker))
        repaint += CellRect(Marker.Col, Marker.Row);
    // When neither the old cell nor the new one is a time cell, the region is empty and nothing
    // repaints.
    if (!repaint.isEmpty())
        viewport()->repaint(repaint);
}

void TNUQCustomScheduleGrid::FSetMColor(const QColor &color)
{
    if (color == MarkerFill)
        return;
    MarkerFill = color;
    // Only a marker standing on a time cell needs repainting for the new fill.
    if (IsTimeCell(Marker))
        InvalidateCell(Marker.Col, Marker.Row);
}

void TNUQCustomScheduleGrid::TreeButtonClick()
{
    if (OnTreeButtonClick)
        OnTreeButtonClick(0, Row());
}

void TNUQCustomScheduleGrid::PlacePicker()
{
    Picker->setGeometry(CellRect(0, 0));
}

void TNUQCustomScheduleGrid::SetDrawFrame(int w)
{
    // The axis gets the viewport width, the wanted tree width, the row height and one pixel per
    // vertical line. It returns the time column widths, whether horizontal scrolling is needed,
    // and the tree width to use.
    const ScheduleTimeAxis::Frame frame =
        Axis.LayoutColumns(viewport()->width(), w, DefaultRowHeight(), VertLines() ? 1 : 0);
    for (std::size_t i = 0; i < frame.TimeColWidths.size(); ++i)
        SetColWidth(static_cast<int>(i) + 1, frame.TimeColWidths[i]);
    setHorizontalScrollBarPolicy(frame.HorizontalScroll ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
    SetColWidth(0, frame.TreeWidth);
    PlacePicker();
}

void TNUQCustomScheduleGrid::DrawUnlock()
{
    // Stopping the timer lets a direct call end the lock early; a timeout after it would find
    // DrawLocked false and do nothing.
    DrawLockTimer.stop();
    if (!DrawLocked)
        return;
    DrawLocked = false;
    // Keeps the current tree width and recomputes the time columns for the new viewport size.
    SetDrawFrame(ColWidth(0));
    viewport()->update();
}

void TNUQCustomScheduleGrid::paintEvent(QPaintEvent *event)
{
    // While locked, the paint event is dropped; DrawUnlock requests the repaint.
    if (DrawLocked)
        return;
    platform::DrawGrid::paintEvent(event);
}

void TNUQCustomScheduleGrid::resizeEvent(QResizeEvent *event)
{
    platform::DrawGrid::resizeEvent(event);
    // Painting waits for the end of a resize; the layout is computed once.
    DrawLock();
    // Each resize restarts the single-shot timer, so a run of resizes lays out once, 50 ms after
    // the last one.
    DrawLockTimer.start(DrawLockDelayMs);
}

bool TNUQCustomScheduleGrid::SelectCell(int col, int row)
{
    // The ruler marks the current column and the button follows the row.
    if (col != Col()) {
        // The old and new columns' ruler cells repaint, since the ruler draws a wider tick at the
        // current column.
        InvalidateCell(Col(), 0);
        InvalidateCell(col, 0);
    }
    if (row != Row()) {
        // The old and new rows' headers repaint, since only the current row shows the button.
        InvalidateCell(0, row);
        InvalidateCell(0, Row());
    }
    return platform::DrawGrid::SelectCell(col, row);
}

void TNUQCustomScheduleGrid::focusInEvent(QFocusEvent *event)
{
    platform::DrawGrid::focusInEvent(event);
    // The current row's header repaints whenever focus comes or goes; focusOutEvent does the same.
    InvalidateCell(0, Row());
}

void TNUQCustomScheduleGrid::focusOutEvent(QFocusEvent *event)
{
    platform::DrawGrid::focusOutEvent(event);
    InvalidateCell(0, Row());
}

void TNUQCustomScheduleGrid::EndHover()
{
    // Only a hover is ended; a drag in progress keeps its state and cursor.
    if (SplitterState != Splitter::Hover)
        return;
    SplitterState = Splitter::None;
    viewport()->unsetCursor();
}

void TNUQCustomScheduleGrid::SetSplitter()
{
    // Any earlier line is removed first, so at most one exists.
    ResetSplitter();
    auto *shape = new QFrame(viewport());
    shape->setObjectName(QStringLiteral("SplitterShape"));
    shape->setAutoFillBackground(true);
    QPalette look = shape->palette();
    // A diagonal cross hatch in the text colour makes the line look dotted.
    look.setBrush(QPalette::Window,
                  QBrush(palette().color(QPalette::WindowText), Qt::DiagCrossPattern));
    shape->setPalette(look);
    // The line runs from below the ruler down to the end of the grid or the viewport, whichever
    // comes first; a grid no taller than the ruler gives it zero height.
    const int top = RowHeight(0) + 1;
    const int bottom = std::min(GridHeight(), viewport()->height());
    // The line is three pixels wide and ends at the tree column's right edge; mouseReleaseEvent
    // adds those 3 pixels back to get the new width.
    shape->setGeometry(ColWidth(0) - 3, top, 3, std::max(bottom - top, 0));
    shape->show();
    Shape = shape;
    SplitterState = Splitter::Dragging;
}

void TNUQCustomScheduleGrid::ResetSplitter()
{
    // With no line, delete gets null and does nothing.
    delete Shape.data();
    Shape = nullptr;
    // A drag ends in Hover, so the cursor clears only when a later move leaves the zone.
    if (SplitterState == Splitter::Dragging)
        SplitterState = Splitter::Hover;
}

void TNUQCustomScheduleGrid::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    const Qt::MouseButtons buttons = event->buttons();
    LastMouse = event->position().toPoint();
    // With neither left nor right held, a pointer strictly inside the 5 pixels left of the tree
    // column's edge arms the splitter; a width of 150 gives x 146 to 149.
    if (!(buttons & (Qt::LeftButton | Qt::RightButton))) {
        if (ColWidth(0) - SplitterZone < x && x < ColWidth(0)) {
            if (SplitterState == Splitter::None) {
                SplitterState = Splitter::Hover;
                viewport()->setCursor(Qt::SplitHCursor);
            }
            // A move inside the hover zone is not passed to the base grid.
            return;
        }
        EndHover();
    } else if (buttons == Qt::LeftButton && SplitterState == Splitter::Dragging && Shape) {
        const int left = std::clamp(x, ScheduleTimeAxis::TreeMargin,
                                    viewport()->width() - ScheduleTimeAxis::TreeMargin) -
                         1;
        Shape->move(left, Shape->y());
    }
    // While the tree button is held, each move repaints the header, so the button shows pressed
    // only while the pointer is over it.
    if (TreeButtonDown)
        InvalidateCell(0, Row());
    // The base grid sees moves only while the splitter is idle, so a hover or drag leaves the
    // selection alone.
    if (SplitterState == Splitter::None)
        platform::DrawGrid::mouseMoveEvent(event);
}

void TNUQCustomScheduleGrid::mousePressEvent(QMouseEvent *event)
{
    LastMouse = event->position().toPoint();
    // A left press while hovering starts the drag; the base grid still receives the press below.
    if (SplitterState == Splitter::Hover && event->button() == Qt::LeftButton) {
        SetSplitter();
    } else {
        EndHover();
        int col = 0;
        int row = 0;
        // A left press anywhere on a data row's header moves the current row there, or repaints
        // the header if it is already the current row.
        if (event->button() == Qt::LeftButton && CellAt(LastMouse, col, row) && col == 0 &&
            row >= FixedRows()) {
            TreeButtonDown = true;
            if (row != Row())
                SetRow(row);
            else
                InvalidateCell(0, row);
        }
    }
    platform::DrawGrid::mousePressEvent(event);
}

void TNUQCustomScheduleGrid::mouseReleaseEvent(QMouseEvent *event)
{
    LastMouse = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        TreeButtonDown = false;
        InvalidateCell(0, Row());
        if (SplitterState == Splitter::Dragging && Shape) {
            // The line's left edge plus its 3-pixel width is the new tree width, laid out at once.
            SetDrawFrame(Shape->x() + 3);
            if (OnTreeResize)
                OnTreeResize();
            ResetSplitter();
        } else {
            int col = 0;
            int row = 0;
            const int x = LastMouse.x();
            // A click counts only when the release is on the current row's header between the
            // button area's left edge and the splitter zone; row height 18 and tree width 150 give
            // x 131 to 144.
            if (CellAt(LastMouse, col, row) && col == 0 && row == Row() &&
                ColWidth(0) - DefaultRowHeight() - 2 < x && x < ColWidth(0) - SplitterZone &&
                OnTreeButtonClick)
                OnTreeButtonClick(0, row);
        }
    }
    platform::DrawGrid::mouseReleaseEvent(event);
}

int TNUQCustomScheduleGrid::AutoScrollDirectionAt(int y) const
{
    const int rowHeight = DefaultRowHeight();
    const int lineWidth = HorzLines() ? 1 : 0;
    // No auto-scroll when the widget is shorter than the fixed rows plus one row, or when the
    // vertical scroll bar is always off.
    if (height() < (FixedRows() + 1) * rowHeight ||
        verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return 0;
    // The top zone spans the fixed rows plus one row, lines included; row height 18 with lines
    // gives y below 38.
    if (y < (FixedRows() + 1) * (rowHeight + lineWidth))
        return -1;
    // The bottom zone is one row height plus 4 pixels, measured up from the widget's height.
    if (y > height() - rowHeight - 4)
        return 1;
    return 0;
}

void TNUQCustomScheduleGrid::dragMoveEvent(QDragMoveEvent *event)
{
    platform::DrawGrid::dragMoveEvent(event);
    // Each drag move picks the direction again; SetAutoScroll ignores a repeat of the current one.
    SetAutoScroll(AutoScrollDirectionAt(event->position().toPoint().y()));
}

void TNUQCustomScheduleGrid::dragLeaveEvent(QDragLeaveEvent *event)
{
    platform::DrawGrid::dragLeaveEvent(event);
    // Leaving the grid stops the scroll, as a drop does below.
    SetAutoScroll(0);
}

void TNUQCustomScheduleGrid::dropEvent(QDropEvent *event)
{
    platform::DrawGrid::dropEvent(event);
    SetAutoScroll(0);
}

void TNUQCustomScheduleGrid::SetAutoScroll(int direction)
{
    // An unchanged direction leaves the running timer alone, so the steps keep their pace.
    if (direction == ScrollDirection)
        return;
    AutoScrollTimer.stop();
    // lastTop is the top row at which the last row is in view; a direction the rows cannot move in
    // is stored as 0.
    const int lastTop = RowCount() - VisibleRowCount();
    const bool possible =
        (direction < 0 && TopRow() > FixedRows()) || (direction > 0 && TopRow() < lastTop);
    if (possible) {
        ScrollDirection = direction;
        // The first step waits longer than each later one.
        AutoScrollTimer.start(AutoScrollStartMs);
    } else {
        ScrollDirection = 0;
    }
}

void TNUQCustomScheduleGrid::AutoScrollStep()
{
    // The buttons are read at each step; anything other than the left button without the right one
    // stops the scroll.
    const Qt::MouseButtons buttons = HeldButtons ? HeldButtons() : Qt::NoButton;
    if (!(buttons & Qt::LeftButton) || (buttons & Qt::RightButton)) {
        SetAutoScroll(0);
        return;
    }
    // The max with FixedRows keeps the clamp range valid when all rows fit; then top equals TopRow
    // and the scroll stops.
    const int lastTop = std::max(RowCount() - VisibleRowCount(), FixedRows());
    const int top = std::clamp(TopRow() + ScrollDirection, FixedRows(), lastTop);
    if (top == TopRow()) {
        SetAutoScroll(0);
        return;
    }
    SetTopRow(top);
    // Repeats every 50 ms until an edge or a change of buttons stops it.
    AutoScrollTimer.start(AutoScrollRepeatMs);
}
