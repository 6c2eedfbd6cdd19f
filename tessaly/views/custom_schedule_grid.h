#pragma once
// A grid whose columns are the time steps of one day: the base of the
// schedule map and of the time table's grid. Column 0 is the tree column, a
// row header with a draggable splitter at its right edge and a push button in
// the current row's header; row 0 is an hour ruler; cell (0,0) holds a date
// picker that carries the grid's day (MainDate). The grid paints the ruler,
// the row-header chrome and a framed marker cell (the drop target) itself and
// leaves every other cell to its owner through DoDrawCell / OnDrawCell. While
// something is dragged over it, it scrolls its rows near the top and bottom
// edges. The time axis itself is a ScheduleTimeAxis value.
//
// Main thread only.

#include "platform/widgets/draw_grid.h"
#include "tessaly/model/schedule_time_axis.h"

#include <QBitmap>
#include <QColor>
#include <QPointer>
#include <QTimer>

#include <functional>

class QDateEdit;
class QFrame;

// A cell of the grid: column, then row.
struct TAGridCoord
{
    int Col = 0;
    int Row = 0;
    friend bool operator==(const TAGridCoord &, const TAGridCoord &) = default;
};

class TNUQCustomScheduleGrid : public platform::DrawGrid
{
    Q_OBJECT

public:
    // Painting waits this long after the last resize.
    static constexpr int DrawLockDelayMs = 50;
    // Auto-scroll starts after the first delay and repeats at the second.
    static constexpr int AutoScrollStartMs = 200;
    static constexpr int AutoScrollRepeatMs = 50;
    // Width of the splitter's hover zone at the tree column's right edge.
    static constexpr int SplitterZone = 5;
    static constexpr int InitialTreeWidth = 150;

    using TreeButtonEvent = std::function<void(int col, int row)>;

    explicit TNUQCustomScheduleGrid(QWidget *parent = nullptr);
    ~TNUQCustomScheduleGrid() override;

    // The day shown, a date-time double with the time 00:00.
    double FGetMainDate() const;
    // Changes the day (its date part) and announces it through DoChageParams.
    void FSetMainDate(double date);
    bool FGetPV() const;
    void FSetPV(bool visible);
    // Width of the tree column; 0 while there is no fixed row.
    int FGetTreeWidth() const;
    void FSetTreeWidth(int width);

    const ScheduleTimeAxis &TimeAxis() const { return Axis; }
    double StartTime() const { return Axis.StartTime(); }
    double EndTime() const { return Axis.EndTime(); }
    int StartHour() const { return Axis.StartHour(); }
    int EndHour() const { return Axis.EndHour(); }
    int TimeStep() const { return Axis.TimeStep(); }
    void FSetStartTime(double t);
    void FSetEndTime(double t);
    void FSetTimeStep(int minutes);

    TAGridCoord MouseMarker() const { return Marker; }
    // Moves the framed marker; the cell is clamped into the grid and both
    // cells are repainted at once so that the drop target follows the
    // pointer.
    void FSetMouseMarker(TAGridCoord cell);
    QColor MarkerColor() const { return MarkerFill; }
    void FSetMColor(const QColor &color);
    // Fill of the row headers.
    QColor FixedColor;

    double ColToTime(int col) const { return Axis.ColToTime(col); }
    int TimeToCol(double t) const { return Axis.TimeToCol(t); }
    int ColFromTime(double t) const { return Axis.ColFromTime(t); }

    // Fires OnTreeButtonClick for the current row, as a click on its button.
    void TreeButtonClick();
    // Draws a label balloon over the columns cells.left()..cells.right() of
    // row cells.top(), clipped to the cell being painted (clipRect).
    void DrawRouteHint(QPainter &painter, const QRect &clipRect, const QRect &cells,
                       const QColor &color, const QString &text);
    void DrawLock() { DrawLocked = true; }
    // Ends a resize's painting lock: lays the columns out once and repaints.
    void DrawUnlock();
    bool IsDrawLocked() const { return DrawLocked; }
    // Lays the columns out for a tree column `w` pixels wide.
    void SetDrawFrame(int w);
    // The splitter's dotted drag line; none while not dragging.
    void SetSplitter();
    void ResetSplitter();
    // -1 up, 0 off, +1 down; refused (off) when the rows cannot move that way.
    void SetAutoScroll(int direction);
    int AutoScrollDirection() const { return ScrollDirection; }
    // The direction a drag at viewport height `y` asks for.
    int AutoScrollDirectionAt(int y) const;
    // Where the ruler writes `hour`; empty when it has no column.
    QRect CalcHourTextRect(int hour) const;
    // True while the splitter is hovered or dragged.
    bool FGetTreeResizing() const { return SplitterState != Splitter::None; }
    // The splitter's drag line, for the owner's tests; null when not dragging.
    QFrame *SplitterShape() const { return Shape; }
    QDateEdit *DatePicker() const { return Picker; }
    // The 32 x 8 glyph strip: down, up, left and right arrows.
    const QBitmap &TreeGlyph() const { return Glyph; }

    // The mouse buttons held now (the application's by default); auto-scroll
    // runs only while the left one alone is. Tests put their own in its place.
    std::function<Qt::MouseButtons()> HeldButtons;

    Event OnTreeResize;
    Event OnChangeParams;
    TreeButtonEvent OnTreeButtonClick;

protected:
    virtual void DoDrawCell(QPainter &painter, const QRect &rect, int col, int row,
                            DrawState state);
    // Sets the column count from the time axis; announces a change.
    virtual void FCreateRowGrid();
    virtual void DoChageParams();

    void DrawCell(QPainter &painter, const QRect &rect, int col, int row, DrawState state) override;
    bool SelectCell(int col, int row) override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Splitter { None, Hover, Dragging };

    void DrawRuler(QPainter &painter, const QRect &rect, int col);
    void DrawRowHeader(QPainter &painter, const QRect &rect, int row, DrawState state);
    QRect TreeButtonRect(const QRect &cell) const;
    // The left edge of a column in the viewport, also of one scrolled out of
    // view (left of the first scrollable column in view, or past the edge).
    int ColumnLeft(int col) const;
    bool IsTimeCell(TAGridCoord cell) const;
    void PlacePicker();
    void EndHover();
    void AutoScrollStep();

    ScheduleTimeAxis Axis;
    Splitter SplitterState = Splitter::None;
    QPointer<QFrame> Shape;
    bool DrawLocked = false;
    QBitmap Glyph;
    QDateEdit *Picker = nullptr; // child of the viewport
    TAGridCoord Marker;
    QColor MarkerFill = QColor(0, 255, 0);
    int ScrollDirection = 0;
    // The left button went down on the current row's header and is still
    // down: its button shows pressed while the pointer is on it.
    bool TreeButtonDown = false;
    QPoint LastMouse;
    QTimer DrawLockTimer;
    QTimer AutoScrollTimer;
};
