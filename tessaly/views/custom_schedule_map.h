#pragma once
// The planning board under the schedule map: the time-axis grid whose every
// row owns a record book. Item 0 of a row book describes the row (a person on
// a day, a day of one person, or a served-area group row); the further items
// are the orders placed in that row, each over the time columns its
// appointment and duration cover (slots in tessaly/model/schedule_rows.h).
//
// The board keeps a selection book of orders that follows clicks and range
// selections, records what must be reloaded in dirty flags held back by an
// update lock (a flag, not a counter), holds the filters that decide which
// rows and orders a derived class loads, owns the trip legs between the
// orders of a row, paints the cells and handles the drag and drop of the
// selected orders. Loading and moving are the derived class's (FillData,
// MoveSelectionsTo).
//
// Drags: Qt's drag events call DragOver and DragDrop with viewport points;
// tests call them directly, without a real drag loop.
//
// Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/views/custom_schedule_grid.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QMimeData;

class TNUQCustomScheduleMap : public TNUQCustomScheduleGrid
{
    Q_OBJECT

public:
    // DirtyFlags: what must be reloaded.
    static constexpr int RefreshOrders = 1;
    static constexpr int RefreshTrips = 2;
    static constexpr int RefreshRows = 4;
    static constexpr int RefreshAll = 0x0FFFFFFF;
    // A drop moves the orders only after this much movement from the press.
    static constexpr int DropDistance = 5;

    // How a drag event reached the map.
    enum class DragPhase { Enter, Move, Leave };

    explicit TNUQCustomScheduleMap(QWidget *parent = nullptr);
    ~TNUQCustomScheduleMap() override;

    // ---- state and reloading ----
    virtual void SetActive(bool active);
    bool IsActive() const { return Active; }
    void SetShown(bool shown);
    bool IsShown() const { return Shown; }
    // Reloads what the dirty flags name when unlocked; only while active and
    // shown, and the flags stay set while the page is hidden.
    virtual void UpdateData();
    // Marks the flags dirty and reloads; rebuilt rows (4) always take the
    // orders (1) with them.
    void Refresh(int flags);
    void BeginUpdate() { UpdateLocked = true; }
    void EndUpdate();
    bool IsUpdating() const { return UpdateLocked; }
    int GetDirtyFlags() const { return DirtyFlags; }
    // Grows whenever the rows change outside the placing of orders (activated,
    // rows counted, fixed or deleted, the axis or a parameter changed) or the
    // selection is set: equal counts at two moments mean none of that
    // happened in between.
    std::uint64_t BoardEdits() const { return BoardEditCount; }

    // ---- filters ----
    void SetStaffFilter(std::intptr_t staff);
    void SetAreaFilter(std::intptr_t area);
    void SetTypeFilter(const std::string &type);
    void SetStateFilter(const std::string &state);
    // Kept within 1..30.
    void SetDays(int days);
    void SetShowTrips(bool show);
    std::intptr_t GetStaffFilter() const { return StaffFilter; }
    std::intptr_t GetAreaFilter() const { return AreaFilter; }
    const std::string &GetTypeFilter() const { return TypeFilter; }
    const std::string &GetStateFilter() const { return StateFilter; }
    int GetDays() const { return Days; }
    bool GetShowTrips() const { return ShowTrips; }
    bool GetUseHomePoints() const { return UseHomePoints; }

    // ---- rows ----
    // The current cell.
    int GetCol() const { return Col(); }
    int GetRow() const { return Row(); }
    int GetRowCount() const { return RowCount(); }
    int GetFixedRows() const { return FixedRows(); }
    // Clamped to 0..RowCount-1.
    void SetFixedRows(int n);
    // Grows the books before the grid, shrinks them after; everything dirty.
    void SetRowCount(int n);
    virtual void DeleteRow(int row);
    // The row's book, or none outside the books.
    TABook *GetRowBook(int row) const;
    int RowBookCount() const { return static_cast<int>(RowBooks.size()); }
    int DurationToCols(std::int64_t minutes) const;
    // The first order item with that id over the rows from row 0 down; none
    // while inactive, locked or for id 0.
    TABookItem *FindOrder(std::intptr_t orderId) const;
    void InvalidateOrderCells(const TABookItem *item);

    // ---- selection ----
    TABook &GetSelection() { return Selection; }
    const TABook &GetSelection() const { return Selection; }
    // Makes the selection the map's items of the book's orders (orders not
    // on the map are kept with columns 0 and 0); no OnSelectionChange.
    void SetSelection(const TABook *book);
    // Recomputes the selection from the grid's selected range.
    void SelectOrdersInRange(Qt::KeyboardModifiers shift);
    QRect GetSelectedRange() const { return SelectedRange; }
    // The grid's selected cells (the selection book hides the grid's name).
    QRect GridSelection() const { return platform::DrawGrid::Selection(); }
    QPoint GetMouseDownPoint() const { return MouseDownPoint; }

    // ---- trips ----
    void BuildTrips();
    NUQ_RoundItem *TripAtCell(int col, int row) const;
    // The trip hint at a viewport point: only over the current cell, while
    // trips are shown and no drag runs.
    QString GetTripHint(const QPoint &at) const;
    void InvalidateTrips(std::int32_t tripId);
    // The availability of a time cell: -1 no person or no date, 1 not
    // available, 0 available.
    int GetTimeMaskState(int col, int row) const;

    // ---- dragging ----
    // The drop side: accepts the selected orders over a time cell of a
    // person's row dated today or later.
    virtual bool DragOver(const QPoint &at, DragPhase phase, const QObject *source);
    virtual void DragDrop(const QPoint &at);
    bool IsDragging() const { return Dragging; }
    // A drop waits to move the orders once the drag has returned.
    bool IsDropQueued() const { return DropQueued; }

    // The trip legs of the rows, shared with the geographic map.
    NUQ_RoundsList Trips;

    std::function<void()> OnTripsNeeded;
    std::function<void()> OnSelectionChange;
    // The window's handlers of the control's own events. OnKeyDown returns
    // true when it used the key up, so the grid does not move on it.
    std::function<bool(QKeyEvent &event)> OnKeyDown;
    std::function<void(QKeyEvent &event)> OnKeyUp;
    std::function<void(QMouseEvent &event)> OnMouseDown;
    std::function<void()> OnDblClick;
    // Starts the drag of the selected orders (the window's record drag);
    // without one the map starts a drag of its own.
    std::function<void()> OnStartDrag;

protected:
    // While one lives, InvalidateOrderCells gathers the cells in view and
    // they are repainted together when it goes: a refill that places
    // thousands of orders asks for one repaint.
    class CellBatch
    {
    public:
        explicit CellBatch(TNUQCustomScheduleMap &map);
        ~CellBatch();
        CellBatch(const CellBatch &) = delete;
        CellBatch &operator=(const CellBatch &) = delete;

    private:
        TNUQCustomScheduleMap &Map;
    };

    // Rebuilds what the flags name (4 rows, 1 orders, 1 or 2 trips).
    virtual void FillData(int flags) = 0;
    // Moves the selected orders to the time cell.
    virtual void MoveSelectionsTo(int col, int row) = 0;
    virtual void SelectionChanged();
    void internal_ChangeParams();
    // Counts a change the board's fills cannot see (BoardEdits).
    void NoteBoardEdit() { ++BoardEditCount; }

    void DoChageParams() override;
    void DoDrawCell(QPainter &painter, const QRect &rect, int col, int row,
                    DrawState state) override;
    bool SelectCell(int col, int row) override;
    void DrawTripLabel(QPainter &painter, const QRect &cell, std::int32_t tripId, const QRect &gap);
    // The grid's drop handling ran; a real drop then moves the orders.
    void DropSelection(const QPoint &at);
    void StartDrag();

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    Qt::KeyboardModifiers Modifiers; // of the last key or mouse event

private:
    void SetRowBookCount(int n);
    TABook *NewRowBook();
    void HookBook(TABook &book);
    void RowItemAdded(TABook &book, TABookItem *item);
    void RowItemDeleting(TABookItem *item);
    // Removes selection items without their handlers.
    void ClearSelectionQuietly();
    void CollapseSelectionTo(int col, int row);
    bool IsDataCell(int col, int row) const;
    // The gap after item `index` of a row: columns slot 10 .. next slot 9.
    int GapEnd(const TABook &book, int index) const;
    // Whether the order is in the selection; while painting, from a sorted
    // copy of its ids made once for the whole paint.
    bool IsSelectedOrder(std::intptr_t orderId) const;

    TABook Selection;
    bool SelectionDirty = false;
    std::vector<std::intptr_t> PaintSelectedIds; // valid while PaintingCells
    // The board's orders by id while SetSelection runs; FindOrder reads it.
    const std::unordered_map<std::intptr_t, TABookItem *> *BoardIndex = nullptr;
    bool PaintingCells = false;
    std::vector<std::unique_ptr<TABook>> RowBooks;
    QRect SelectedRange; // zero after focus loss
    QPoint MouseDownPoint;
    std::string TypeFilter;
    std::intptr_t AreaFilter = 0;
    std::intptr_t StaffFilter = 0;
    int Days = 5;
    int DirtyFlags = 0;
    std::uint64_t BoardEditCount = 0;
    bool UpdateLocked = false;
    bool ShowTrips = true;
    bool Active = false;
    bool Shown = false;
    bool UseHomePoints = true;
    std::string StateFilter;
    bool Dragging = false;
    bool DropQueued = false;
    // The open cell batch: its depth, the last row in view when it opened,
    // and the cells gathered.
    int BatchDepth = 0;
    int BatchLastRow = 0;
    QRect BatchCells;
};
