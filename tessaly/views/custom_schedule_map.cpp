// The schedule board's rows, reloading, filters and selection.
#include "tessaly/views/custom_schedule_map.h"

#include "tessaly/common/global_error.h"
#include "tessaly/model/schedule_rows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <unordered_map>

using namespace ScheduleSlots;

TNUQCustomScheduleMap::TNUQCustomScheduleMap(QWidget *parent) : TNUQCustomScheduleGrid(parent)
{
    setObjectName(QStringLiteral("ScheduleMap"));
    // Each row gets a book from the start; NewRowBook gives each a placeholder item at index 0.
    SetRowBookCount(RowCount());
    // Creating the books sets DirtyFlags; the map starts clean until it is activated.
    DirtyFlags = 0;
    // The selection's hooks repaint the orders' cells and mark the selection changed;
    // SelectionChanged reports it later.
    Selection.OnAfterAdd = [this](AClassesList<TABookItem> &, TABookItem *item) {
        RowItemAdded(Selection, item);
    };
    Selection.OnBeforeDelete = [this](AClassesList<TABookItem> &, TABookItem *item) {
        RowItemDeleting(item);
    };
    Selection.OnAfterDelete = [this](AClassesList<TABookItem> &, TABookItem *) {
        SelectionDirty = true;
        ++BoardEditCount;
    };
}

TNUQCustomScheduleMap::~TNUQCustomScheduleMap()
{
    // The hooks capture this, so they are cleared before the lists are destroyed with the members.
    Selection.OnAfterAdd = nullptr;
    Selection.OnBeforeDelete = nullptr;
    Selection.OnAfterDelete = nullptr;
    for (auto &book : RowBooks) {
        book->OnAfterAdd = nullptr;
        book->OnBeforeDelete = nullptr;
    }
}

void TNUQCustomScheduleMap::SetActive(bool active)
{
    if (active == Active)
        return;
    Active = active;
    ++BoardEditCount;
    // Either way the board shrinks to the ruler row and one data row, and each book keeps only its
    // first item.
    SetFixedRows(1);
    SetRowCount(2);
    for (auto &book : RowBooks)
        while (book->Count() > 1)
            book->Delete(book->Count() - 1);
    if (Active) {
        // Activation asks for a full fill; deactivation drops the pending flags and clears Trips.
        DirtyFlags = RefreshAll;
    } else {
        DirtyFlags = 0;
        Trips.Clear();
    }
    UpdateData();
}

void TNUQCustomScheduleMap::SetShown(bool shown)
{
    if (shown == Shown)
        return;
    Shown = shown;
    if (Shown)
        UpdateData();
}

void TNUQCustomScheduleMap::UpdateData()
{
    // Nothing happens when nothing is pending or during an update lock.
    if (DirtyFlags == 0 || UpdateLocked)
        return;
    // Flags clear only while shown: a hidden map keeps them for SetShown(true), and an inactive
    // map that is shown drops them without filling.
    if (Active && Shown)
        FillData(DirtyFlags);
    if (Shown)
        DirtyFlags = 0;
}

void TNUQCustomScheduleMap::Refresh(int flags)
{
    // Rebuilt rows may hold other people than before (a person renamed,
    // added, or gaining or losing an area): the orders are placed again, or
    // they would stay under whoever now has their old row.
    if (flags & RefreshRows)
        flags |= RefreshOrders;
    DirtyFlags |= flags;
    UpdateData();
}

void TNUQCustomScheduleMap::EndUpdate()
{
    // The lock is a flag, not a count: the first EndUpdate ends it and fills whatever is pending.
    if (!UpdateLocked)
        return;
    UpdateLocked = false;
    UpdateData();
}

void TNUQCustomScheduleMap::internal_ChangeParams()
{
    // The owner's handler runs under the lock, so its setter calls only gather flags and a single
    // fill follows in EndUpdate. An exception is reported, and the lock still ends.
    BeginUpdate();
    try {
        TNUQCustomScheduleGrid::DoChageParams();
    } catch (const std::exception &) {
        AReportCaught("TNUQCustomScheduleMap::internal_ChangeParams");
    }
    EndUpdate();
}

void TNUQCustomScheduleMap::DoChageParams()
{
    // Every parameter change asks for a full refill, including the date and axis changes the base
    // grid announces.
    DirtyFlags = RefreshAll;
    ++BoardEditCount;
    internal_ChangeParams();
}

// Each filter setter works the same way: an unchanged value does nothing, and a new one asks for a
// full refill through the locked change handler.
void TNUQCustomScheduleMap::SetStaffFilter(std::intptr_t staff)
{
    if (staff == StaffFilter)
        return;
    StaffFilter = staff;
    DirtyFlags = RefreshAll;
    ++BoardEditCount;
    internal_ChangeParams();
}

void TNUQCustomScheduleMap::SetAreaFilter(std::intptr_t area)
{
    if (area == AreaFilter)
        return;
    AreaFilter = area;
    DirtyFlags = RefreshAll;
    ++BoardEditCount;
    internal_ChangeParams();
}

void TNUQCustomScheduleMap::SetTypeFilter(const std::string &type)
{
    if (type == TypeFilter)
        return;
    TypeFilter = type;
    DirtyFlags = RefreshAll;
    ++BoardEditCount;
    internal_ChangeParams();
}

void TNUQCustomScheduleMap::SetStateFilter(const std::string &state)
{
    if (state == StateFilter)
        return;
    StateFilter = state;
    DirtyFlags = RefreshAll;
    ++BoardEditCount;
    internal_ChangeParams();
}

void TNUQCustomScheduleMap::SetDays(int days)
{
    // Days are kept between 1 and 30: 0 becomes 1 and 45 becomes 30, and a value that clamps to
    // the current count does nothing.
    days = std::clamp(days, 1, 30);
    if (days == Days)
        return;
    Days = days;
    DirtyFlags = RefreshAll;
    ++BoardEditCount;
    internal_ChangeParams();
}

void TNUQCustomScheduleMap::SetShowTrips(bool show)
{
    if (show == ShowTrips)
        return;
    ShowTrips = show;
    // Hiding trips drops them at once; only the trip part is added to the pending flags.
    if (!ShowTrips)
        Trips.Clear();
    DirtyFlags |= RefreshTrips;
    ++BoardEditCount;
    internal_ChangeParams();
}

void TNUQCustomScheduleMap::SetFixedRows(int n)
{
    ++BoardEditCount;
    // At least one row stays non-fixed: with 5 rows, n is clamped to 0 through 4.
    TNUQCustomScheduleGrid::SetFixedRows(std::clamp(n, 0, std::max(RowCount() - 1, 0)));
}

void TNUQCustomScheduleMap::SetRowCount(int n)
{
    // Counts of zero or less are refused.
    if (n == RowCount() || n <= 0)
        return;
    if (n < FixedRows() + 1)
        SetFixedRows(n);
    // Books grow before the grid and shrink after it, so every grid row has its book throughout
    // the change.
    if (n > RowCount()) {
        SetRowBookCount(n);
        TNUQCustomScheduleGrid::SetRowCount(n);
    } else {
        TNUQCustomScheduleGrid::SetRowCount(n);
        SetRowBookCount(n);
    }
    ++BoardEditCount;
    DirtyFlags = RefreshAll;
}

void TNUQCustomScheduleMap::SetRowBookCount(int n)
{
    // Any change in the number of books asks for a full refill.
    while (static_cast<int>(RowBooks.size()) > n) {
        RowBooks.pop_back();
        DirtyFlags = RefreshAll;
    }
    while (static_cast<int>(RowBooks.size()) < n) {
        RowBooks.push_back(std::unique_ptr<TABook>(NewRowBook()));
        DirtyFlags = RefreshAll;
    }
}

TABook *TNUQCustomScheduleMap::NewRowBook()
{
    auto *book = new TABook;
    // The placeholder at index 0 is not an order; SelectOrdersInRange looks at orders from index
    // 1.
    book->Add(new TABookItem);
    HookBook(*book);
    return book;
}

void TNUQCustomScheduleMap::HookBook(TABook &book)
{
    // The add hook captures its book to tell row books apart from the selection in RowItemAdded.
    book.OnAfterAdd = [this, &book](AClassesList<TABookItem> &, TABookItem *item) {
        RowItemAdded(book, item);
    };
    book.OnBeforeDelete = [this](AClassesList<TABookItem> &, TABookItem *item) {
        RowItemDeleting(item);
    };
}

void TNUQCustomScheduleMap::DeleteRow(int row)
{
    // Row 0 is the ruler, and rows past the end are ignored.
    if (row <= 0 || row > RowCount() - 1)
        return;
    ++BoardEditCount;
    // Data rows share one height, so the grid loses its last row and the
    // books close up behind the deleted one.
    TNUQCustomScheduleGrid::SetRowCount(RowCount() - 1);
    // The book of the deleted row goes, so the books below move up one.
    if (row < static_cast<int>(RowBooks.size()))
        RowBooks.erase(RowBooks.begin() + row);
}

TABook *TNUQCustomScheduleMap::GetRowBook(int row) const
{
    return row >= 0 && row < static_cast<int>(RowBooks.size())
               ? RowBooks[static_cast<std::size_t>(row)].get()
               : nullptr;
}

int TNUQCustomScheduleMap::DurationToCols(std::int64_t minutes) const
{
    return NUQ_DurationToCols(minutes, TimeStep());
}

TABookItem *TNUQCustomScheduleMap::FindOrder(std::intptr_t orderId) const
{
    // Returns null while inactive, for id 0, or during an update lock.
    if (!Active || orderId == 0 || UpdateLocked)
        return nullptr;
    // While SetSelection's id map is set, it replaces the scan of all books.
    if (BoardIndex) {
        const auto found = BoardIndex->find(orderId);
        return found == BoardIndex->end() ? nullptr : found->second;
    }
    // Otherwise it returns the first match in row order, placeholders included.
    for (const auto &book : RowBooks)
        for (int i = 0; i < book->Count(); ++i)
            if (book->Item(i)->GetValue(OrderId) == orderId)
                return book->Item(i);
    return nullptr;
}

void TNUQCustomScheduleMap::InvalidateOrderCells(const TABookItem *item)
{
    if (!item)
        return;
    const int row = static_cast<int>(item->GetValue(ScheduleSlots::Row));
    // Inside a batch, rows below the last one in view are skipped.
    if (BatchDepth > 0 && row > BatchLastRow)
        return;
    const int first = static_cast<int>(item->GetValue(FirstCol));
    const int last = static_cast<int>(item->GetValue(LastCol));
    // Row 0, rows past the end and first columns outside the time columns repaint nothing; the
    // last column is cut to the grid.
    if (row <= 0 || row >= RowCount() || first <= 0 || first >= ColCount())
        return;
    // A row scrolled above the view is skipped.
    if (row < TopRow() && row >= FixedRows())
        return;
    const QRect cells(QPoint(first, row), QPoint(std::min(last, ColCount() - 1), row));
    // Within a batch, the cells grow one bounding rectangle, which is repainted when the outermost
    // batch ends.
    if (BatchDepth > 0)
        BatchCells |= cells;
    else
        InvalidateCells(cells);
}

TNUQCustomScheduleMap::CellBatch::CellBatch(TNUQCustomScheduleMap &map) : Map(map)
{
    // Only the outermost batch sets the row limit and empties the rectangle, so batches can nest.
    if (Map.BatchDepth++ == 0) {
        // The last row wholly in view and the one cut by the bottom edge.
        Map.BatchLastRow = Map.TopRow() + Map.VisibleRowCount();
        Map.BatchCells = QRect();
    }
}

TNUQCustomScheduleMap::CellBatch::~CellBatch()
{
    if (--Map.BatchDepth == 0 && !Map.BatchCells.isEmpty()) {
        Map.InvalidateCells(Map.BatchCells);
        Map.BatchCells = QRect();
    }
}

void TNUQCustomScheduleMap::RowItemAdded(TABook &book, TABookItem *item)
{
    // Row 0 is never a board row, so InvalidateOrderCells skips such an item unless Assign gives
    // it the board item's row.
    if (&book == &Selection && item->GetValue(ScheduleSlots::Row) == 0) {
        // An order from outside the map takes the map's own item's data.
        if (const TABookItem *own = FindOrder(item->GetValue(OrderId)))
            item->Assign(*own);
    }
    InvalidateOrderCells(item);
    if (&book == &Selection) {
        SelectionDirty = true;
        ++BoardEditCount;
    }
}

void TNUQCustomScheduleMap::RowItemDeleting(TABookItem *item)
{
    InvalidateOrderCells(item);
}

void TNUQCustomScheduleMap::SelectionChanged()
{
    // Fires OnSelectionChange at most once per batch of changes and clears the flag after the
    // handler.
    if (!SelectionDirty)
        return;
    if (OnSelectionChange)
        OnSelectionChange();
    SelectionDirty = false;
}

void TNUQCustomScheduleMap::ClearSelectionQuietly()
{
    ++BoardEditCount;
    Selection.Clear();
}

void TNUQCustomScheduleMap::SelectOrdersInRange(Qt::KeyboardModifiers shift)
{
    if (!Active) {
        ClearSelectionQuietly();
        return;
    }
    const QRect r = GridSelection();
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    const bool withShift = shift.testFlag(Qt::ShiftModifier);
    // The same range again does nothing, except with Ctrl, which toggles each time.
    if (r == SelectedRange && !ctrl)
        return;
    ++BoardEditCount;
    try {
        SelectedRange = r;
        // Resetting the flag lets only the changes made below decide whether OnSelectionChange
        // fires.
        SelectionDirty = false;
        const bool toggle = ctrl && !withShift;
        // Mark 1 flags a selected order to be dropped at the end unless the range keeps it; a Ctrl
        // toggle leaves the existing selection unmarked.
        if (!toggle)
            for (int i = 0; i < Selection.Count(); ++i)
                Selection.Item(i)->SetValue(Mark, 1);
        for (int row = r.top(); row <= r.bottom(); ++row) {
            TABook *book = GetRowBook(row);
            if (!book)
                continue;
            // Every item in a row of the range is unmarked, so copies made from them by Assign
            // carry Mark 0 and survive the sweep.
            for (int i = 0; i < book->Count(); ++i)
                book->Item(i)->SetValue(Mark, 0);
            for (int i = 1; i < book->Count(); ++i) {
                const TABookItem &order = *book->Item(i);
                // Orders lying wholly left or right of the range's columns are skipped.
                if (order.GetValue(LastCol) < r.left() || order.GetValue(FirstCol) > r.right())
                    continue;
                const int k = Selection.IndexOfValue(OrderId, order.GetValue(OrderId));
                // Without Ctrl, only the first order in each row that meets the range is added or
                // refreshed, and Shift takes all of them. Ctrl alone adds unselected orders and
                // removes selected ones.
                if (!toggle) {
                    if (k < 0) {
                        InvalidateOrderCells(Selection.Last());
                        auto *copy = new TABookItem;
                        copy->Assign(order);
                        Selection.Add(copy);
                    } else {
                        // Assign copies the board item's Mark 0, so the order is kept.
                        Selection.Item(k)->Assign(order);
                    }
                    if (!withShift)
                        break;
                } else if (k < 0) {
                    InvalidateOrderCells(Selection.Last());
                    auto *copy = new TABookItem;
                    copy->Assign(order);
                    Selection.Add(copy);
                } else {
                    Selection.Delete(k);
                }
            }
        }
        // The loop runs backward, so a deletion does not shift the indexes still to be visited.
        for (int i = Selection.Count() - 1; i >= 0; --i)
            if (Selection.Item(i)->GetValue(Mark) == 1)
                Selection.Delete(i);
        SelectionChanged();
    } catch (const std::exception &) {
        // The selection stays as far as it got.
    }
}

void TNUQCustomScheduleMap::SetSelection(const TABook *book)
{
    ++BoardEditCount;
    SelectionDirty = false;
    // The board's orders by id, the first of each as FindOrder meets them:
    // a large book is matched without searching the board for each order.
    std::unordered_map<std::intptr_t, TABookItem *> board;
    // The map is built under the same conditions in which FindOrder answers; otherwise it stays
    // empty and FindOrder returns null before using it.
    if (Active && !UpdateLocked)
        for (const auto &row : RowBooks)
            for (int i = 0; i < row->Count(); ++i)
                if (const std::intptr_t id = row->Item(i)->GetValue(OrderId); id != 0)
                    board.try_emplace(id, row->Item(i));
    BoardIndex = &board;
    // The guard also clears BoardIndex when an exception leaves the function, so FindOrder never
    // reaches the local map after it is gone.
    const auto unindex = qScopeGuard([this] { BoardIndex = nullptr; });
    // Where each order first stands in the selection: a large book is
    // matched without searching the whole selection for each of its orders.
    std::unordered_map<std::intptr_t, int> where;
    where.reserve(static_cast<std::size_t>(Selection.Count()));
    for (int i = 0; i < Selection.Count(); ++i) {
        Selection.Item(i)->SetValue(Mark, 1);
        where.try_emplace(Selection.Item(i)->GetValue(OrderId), i);
    }
    if (book) {
        for (int i = 0; i < book->Count(); ++i) {
            TABookItem *x = book->Item(i);
            const TABookItem *y = FindOrder(x->GetValue(OrderId));
            TABookItem outside;
            // An order missing from the board is selected as a copy with columns 0, which
            // InvalidateOrderCells skips.
            if (!y) {
                outside.Assign(*x);
                outside.SetValue(FirstCol, 0);
                outside.SetValue(LastCol, 0);
                y = &outside;
            }
            const auto found = where.find(y->GetValue(OrderId));
            const int k = found == where.end() ? -1 : found->second;
            if (k < 0) {
                InvalidateOrderCells(Selection.Last());
                auto *copy = new TABookItem;
                copy->Assign(*y);
                copy->SetValue(Mark, 0);
                // The copy is then entered in the position map, so a later item in the book with
                // the same id updates it instead of adding another.
                Selection.Add(copy);
                where.try_emplace(copy->GetValue(OrderId), Selection.Count() - 1);
            } else {
                Selection.Item(k)->Assign(*y);
                Selection.Item(k)->SetValue(Mark, 0);
            }
        }
    }
    BoardIndex = nullptr;
    for (int i = Selection.Count() - 1; i >= 0; --i)
        if (Selection.Item(i)->GetValue(Mark) == 1)
            Selection.Delete(i);
    // The selection hooks set the flag during this call; the grid's range is then repainted and
    // collapsed to the current cell.
    if (SelectionDirty) {
        const QRect r = GridSelection();
        for (int row = r.top(); row <= r.bottom(); ++row)
            for (int col = r.left(); col <= r.right(); ++col)
                InvalidateCell(col, row);
        SelectRange(QRect(Col(), Row(), 1, 1));
        SelectionDirty = false;
    }
}

bool TNUQCustomScheduleMap::IsDataCell(int col, int row) const
{
    return col >= FixedCols() && row >= FixedRows() && col < ColCount() && row < RowCount();
}

bool TNUQCustomScheduleMap::SelectCell(int col, int row)
{
    // No cell can be selected during an update lock.
    if (UpdateLocked)
        return false;
    if (!TNUQCustomScheduleGrid::SelectCell(col, row))
        return false;
    // A fixed cell selects no orders and reports false, even though the base grid accepted it.
    if (col < FixedCols() || row < FixedRows())
        return false;
    const QRect range = GridSelection();
    // A click inside a range of several cells keeps the range, so it can be dragged.
    if ((range.width() > 1 || range.height() > 1) && range.contains(col, row))
        return false;
    SelectRange(QRect(col, row, 1, 1));
    // Only Shift and Ctrl from the last input event reach the order selection.
    SelectOrdersInRange(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
    return true;
}

void TNUQCustomScheduleMap::CollapseSelectionTo(int col, int row)
{
    SelectRange(QRect(col, row, 1, 1));
    // A move goes through the grid's own selection; on the current cell, SelectCell is called
    // directly and the range is set again.
    if (col != Col() || row != Row()) {
        SetCurrent(col, row);
    } else if (SelectCell(col, row)) {
        SelectRange(QRect(col, row, 1, 1));
    }
    InvalidateCell(col, row);
}

void TNUQCustomScheduleMap::keyPressEvent(QKeyEvent *event)
{
    Modifiers = event->modifiers();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (event->key() == Qt::Key_Shift)
        SetRangeSelect(true);
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Escape or an arrow key without Shift first cuts a selection of several orders down to
        // the current cell's. Clearing SelectedRange keeps SelectOrdersInRange from taking the
        // range as unchanged.
        if (!shift && Selection.Count() > 1) {
            Dragging = false;
            const int col = Col();
            const int row = Row();
            SelectRange(QRect(col, row, 1, 1));
            SelectedRange = QRect();
            SelectCell(col, row);
        }
        break;
    default:
        break;
    }
    // A handler returning true takes the key: the grid does not move and no range selection
    // follows.
    if (OnKeyDown && OnKeyDown(*event))
        return;
    if (!shift && RangeSelect() && event->key() != Qt::Key_Shift)
        SetRangeSelect(false);
    TNUQCustomScheduleGrid::keyPressEvent(event);
    // After a Shift move, the orders in the enlarged range are selected.
    if (shift && event->key() != Qt::Key_Shift)
        SelectOrdersInRange(Modifiers);
}

void TNUQCustomScheduleMap::keyReleaseEvent(QKeyEvent *event)
{
    Modifiers = event->modifiers();
    if (event->key() == Qt::Key_Shift)
        SetRangeSelect(false);
    if (OnKeyUp)
        OnKeyUp(*event);
    TNUQCustomScheduleGrid::keyReleaseEvent(event);
}

void TNUQCustomScheduleMap::mousePressEvent(QMouseEvent *event)
{
    if (UpdateLocked)
        return;
    Modifiers = event->modifiers();
    const bool shift = Modifiers.testFlag(Qt::ShiftModifier);
    SetRangeSelect(shift);
    // The grid asks for a cell only when the current cell moves: a press on
    // the current cell itself selects its orders here, as a press on any
    // other cell does (after the orders list chose others, or with Ctrl). A
    // range stays whole for a drag, as it does for its other cells.
    int col = 0;
    int row = 0;
    const QRect range = GridSelection();
    // Worked out before the base press can change the current cell: a plain left press on the
    // single selected cell, which is the current data cell.
    const bool again = event->button() == Qt::LeftButton && !shift && range.width() == 1 &&
                       range.height() == 1 && CellAt(event->position().toPoint(), col, row) &&
                       col == Col() && row == Row() && IsDataCell(col, row);
    TNUQCustomScheduleGrid::mousePressEvent(event);
    if (again)
        SelectCell(col, row);
    if (event->button() == Qt::LeftButton) {
        MouseDownPoint = event->position().toPoint();
        // Shift extends the order selection over the range the base press made.
        if (shift)
            SelectOrdersInRange(Modifiers);
    }
    if (OnMouseDown)
        OnMouseDown(*event);
}

void TNUQCustomScheduleMap::mouseMoveEvent(QMouseEvent *event)
{
    if (UpdateLocked)
        return;
    Modifiers = event->modifiers();
    const QPoint at = event->position().toPoint();
    const bool left = event->buttons().testFlag(Qt::LeftButton);
    const bool shift = Modifiers.testFlag(Qt::ShiftModifier);
    // Range selection follows the Shift key, also while the pointer merely
    // passes over the board: Shift held for the keys keeps it on.
    SetRangeSelect(shift);
    TNUQCustomScheduleGrid::mouseMoveEvent(event);
    // A left drag with Shift grows the range and selects its orders; no drag-and-drop starts.
    if (left && shift) {
        SelectOrdersInRange(Modifiers);
        return;
    }
    if (left && !event->buttons().testFlag(Qt::RightButton) &&
        !Modifiers.testFlag(Qt::ControlModifier) && !Modifiers.testFlag(Qt::AltModifier) &&
        !Dragging && !FGetTreeResizing()) {
        int col = 0;
        int row = 0;
        if (Selection.Count() == 0 || !CellAt(at, col, row) || col < FixedCols() ||
            row < FixedRows())
            return;
        const QPoint moved = at - MouseDownPoint;
        // Two or more selected orders start a drag after DropDistance pixels on either axis. One
        // order needs more than a quarter of the cell's width or height, more than 15 pixels
        // across a 60-pixel column.
        if (Selection.Count() >= 2) {
            if (std::abs(moved.x()) >= DropDistance || std::abs(moved.y()) >= DropDistance)
                StartDrag();
            return;
        }
        const int dx = std::max(1, ColWidth(col) / 4);
        const int dy = std::max(1, RowHeight(row) / 4);
        if (std::abs(moved.x()) > dx || std::abs(moved.y()) > dy)
            StartDrag();
        return;
    }
    // When no drag can begin, the press point follows the pointer, so the distance is measured
    // from where one could start.
    MouseDownPoint = at;
}

void TNUQCustomScheduleMap::mouseReleaseEvent(QMouseEvent *event)
{
    if (UpdateLocked)
        return;
    Modifiers = event->modifiers();
    TNUQCustomScheduleGrid::mouseReleaseEvent(event);
    const QRect range = GridSelection();
    int col = 0;
    int row = 0;
    // A plain left release on a data cell collapses a range of several cells to that cell.
    if (event->button() == Qt::LeftButton && !Modifiers.testFlag(Qt::ShiftModifier) &&
        (range.width() > 1 || range.height() > 1) &&
        CellAt(event->position().toPoint(), col, row) && IsDataCell(col, row))
        CollapseSelectionTo(col, row);
}

void TNUQCustomScheduleMap::mouseDoubleClickEvent(QMouseEvent *event)
{
    TNUQCustomScheduleGrid::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick();
}

void TNUQCustomScheduleMap::focusOutEvent(QFocusEvent *event)
{
    // Losing focus forgets the press point and the last range, so the next range selection starts
    // fresh.
    MouseDownPoint = QPoint();
    SelectedRange = QRect();
    TNUQCustomScheduleGrid::focusOutEvent(event);
}
