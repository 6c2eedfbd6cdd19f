/*
 * Refills the schedule map and gives drag feedback over it. FillData runs FillTimeMasks,
 * FillOrderMatrix and the trip build as its flags ask, unless the inputs read by InputsNow equal
 * those recorded after the last whole refill from the same cache; in that case KeepBoard runs
 * instead. FillTimeMasks writes Layout, which FillOrderMatrix and DragOver then read, so rows are
 * filled before orders. Both fills set FillFailed when they cannot read what they need, and a
 * failed refill is never recorded. DragOver and DragDrop move and colour the mouse marker around
 * the base map's own drag handling.
 */
#include "tessaly/views/schedule_map.h"

#include "tessaly/common/global_error.h"
#include "tessaly/model/schedule_cells.h"
#include "tessaly/views/end_move_form.h"

#include <exception>

using namespace ScheduleSlots;

TKT_ScheduleMap::TKT_ScheduleMap(QWidget *parent) : TNUQCustomScheduleMap(parent) {}

TKT_ScheduleMap::~TKT_ScheduleMap() = default;

void TKT_ScheduleMap::SetActive(bool active)
{
    TNUQCustomScheduleMap::SetActive(active);
}

bool TKT_ScheduleMap::SelectCell(int col, int row)
{
    // {0, 0} is the no-marker value; selecting a cell drops any marker left by a drag.
    FSetMouseMarker({0, 0});
    return TNUQCustomScheduleMap::SelectCell(col, row);
}

void TKT_ScheduleMap::FillData(int flags)
{
    std::shared_ptr<platform::LocalDatabase> database;
    const std::optional<FillInputs> before = InputsNow(database);
    // The weak pointer locks to null once the recorded cache is gone, so a cache opened anew never
    // matches; a missing database also forces a refill.
    if (before && LastFill && *before == *LastFill && database &&
        LastFillDatabase.lock() == database) {
        KeepBoard(flags);
        return;
    }
    // Forgotten first, so a refill that fails or is partial leaves nothing a later call could
    // match.
    LastFill.reset();
    FillFailed = false;
    if (flags & RefreshRows)
        FillTimeMasks();
    if (flags & (RefreshOrders | RefreshTrips)) {
        // Without a rows refresh the trips are invalidated before and after they change; with one,
        // the grid is invalidated once at the end instead.
        if (!(flags & RefreshRows))
            InvalidateTrips(0);
        if (flags & RefreshOrders)
            FillOrderMatrix();
        if (GetShowTrips()) {
            BuildTrips();
            if (!(flags & RefreshRows))
                InvalidateTrips(0);
        } else {
            Trips.Clear();
        }
    }
    if (flags & RefreshRows)
        InvalidateGrid();
    // Only a whole refill (rows, orders and their trips) makes a board that
    // equal inputs give again; the cache must not have moved while it ran.
    constexpr int Whole = RefreshRows | RefreshOrders;
    // RefreshRows | RefreshOrders is recorded, RefreshOrders | RefreshTrips alone is not, nor is a
    // refill whose inputs could not be read before it ran.
    if ((flags & Whole) != Whole || FillFailed || !before)
        return;
    std::shared_ptr<platform::LocalDatabase> after;
    // Read again and recorded as they stand after the fill, so the row shape it set is what the
    // next call compares; equal table versions show nothing wrote to the cache meanwhile.
    std::optional<FillInputs> now = InputsNow(after);
    if (now && after == database && now->Versions == before->Versions) {
        LastFill = std::move(now);
        LastFillDatabase = database;
    }
}

ScheduleFilters TKT_ScheduleMap::CurrentFilters() const
{
    ScheduleFilters filters;
    filters.Staff = GetStaffFilter();
    filters.Area = GetAreaFilter();
    filters.Type = GetTypeFilter();
    filters.State = GetStateFilter();
    filters.Days = GetDays();
    filters.MainDate = FGetMainDate();
    return filters;
}

void TKT_ScheduleMap::FillTimeMasks()
{
    if (!IsActive())
        return;
    try {
        const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(CurrentFilters());
        // Written before the Ok check, so even a failed plan sets the layout the orders fill and
        // the drag marker use.
        Layout = static_cast<std::uint8_t>(plan.Layout);
        if (plan.Resize && (RowCount() != plan.RowCount || FixedRows() != plan.FixedRows)) {
            SetRowCount(plan.RowCount);
            SetFixedRows(plan.FixedRows);
        }
        if (!plan.Ok) {
            FillFailed = true;
            return;
        }
        // Item 0 of a row is its header; an emptied row keeps it and loses every item after it.
        for (int row : plan.EmptiedRows) {
            if (TABook *book = GetRowBook(row))
                while (book->Count() > 1)
                    book->Delete(book->Count() - 1);
        }
        for (std::size_t i = 0; i < plan.Rows.size(); ++i) {
            TABook *book = GetRowBook(plan.FirstRow + static_cast<int>(i));
            if (book && book->Count() > 0)
                NUQ_WriteRowHead(*book->Item(0), plan.Rows[i]);
        }
        // Rows past the planned ones go, never below the fixed rows: FirstRow 1 with 5 planned
        // rows gives 6, so of 9 rows, rows 8, 7 and 6 are deleted.
        const int used = plan.FirstRow + static_cast<int>(plan.Rows.size());
        while (RowCount() > std::max(used, FixedRows()))
            DeleteRow(RowCount() - 1);
    } catch (const std::exception &) {
        FillFailed = true;
        AReportCaught("TKT_ScheduleMap::FillTimeMasks");
    }
}

void TKT_ScheduleMap::FillOrderMatrix()
{
    if (!IsActive())
        return;
    try {
        const ScheduleFilters filters = CurrentFilters();
        SchedulePlacement where;
        where.Layout = Layout;
        where.FixedRows = FixedRows();
        where.MainDate = filters.MainDate;
        where.EndDate = filters.MainDate + (Layout == 1 ? 1 : GetDays());
        std::vector<TABook *> rows;
        rows.reserve(static_cast<std::size_t>(RowBookCount()));
        for (int r = 0; r < RowBookCount(); ++r)
            rows.push_back(GetRowBook(r));
        // The orders are placed as they are read; the cells of the items
        // added and removed are repainted together at the end.
        const CellBatch batch(*this);
        NUQ_ScheduleOrderPlacer placer(rows, where, TimeAxis(), GetSelection());
        if (!NUQ_ReadScheduleOrders(
                filters, where.EndDate,
                [&placer](std::unique_ptr<TABookItem> &order) { placer.Place(order); })) {
            // A partial read is abandoned rather than finished, and FillFailed keeps this refill
            // from being recorded.
            placer.Abandon();
            FillFailed = true;
            AGlobalError("The orders of the schedule map cannot be read\n"
                         "TKT_ScheduleMap::FillOrderMatrix");
            return;
        }
        placer.Finish();
    } catch (const std::exception &) {
        FillFailed = true;
        AReportCaught("TKT_ScheduleMap::FillOrderMatrix");
    }
}

bool TKT_ScheduleMap::DragOver(const QPoint &at, DragPhase phase, const QObject *source)
{
    Q_UNUSED(source);
    if (IsUpdating())
        return false;
    const bool accept = TNUQCustomScheduleMap::DragOver(at, phase, source);
    int col = 0;
    int row = 0;
    if (!CellAt(at, col, row)) {
        col = 0;
        row = 0;
    }
    const TAGridCoord cell{col, row};
    if (phase == DragPhase::Move && cell == MouseMarker())
        return accept;
    // The marker goes when the drag is refused or not moving, or the pointer is on the fixed
    // corner; it is reset only while one is shown.
    if (!accept || phase != DragPhase::Move || (col < FixedCols() && row < FixedRows())) {
        if (MouseMarker().Col != 0)
            FSetMouseMarker({0, 0});
        return accept;
    }
    FSetMouseMarker({std::max(0, col), std::max(0, row)});
    int others = 0;
    const TABook *book = GetRowBook(row);
    // Only the personnel layout compares areas, against the row header's area; in the days layout
    // others stays 0.
    if (Layout == 1 && book && book->Count() > 0) {
        const std::intptr_t area = book->Item(0)->GetValue(Area);
        const TABook &selection = GetSelection();
        for (int i = 0; i < selection.Count(); ++i)
            if (selection.Item(i)->GetValue(Area) != area)
                ++others;
    }
    const int selected = GetSelection().Count();
    // With 3 orders dragged, 0 of another area gives the same-area colour, 3 the other-area one,
    // and 1 or 2 the mixed one.
    const std::uint32_t color = others == 0          ? ScheduleColors::MarkerSameArea
                                : others == selected ? ScheduleColors::MarkerOtherArea
                                                     : ScheduleColors::MarkerMixedAreas;
    FSetMColor(QColor::fromRgb(static_cast<QRgb>(color)));
    return accept;
}

void TKT_ScheduleMap::DragDrop(const QPoint &at)
{
    int col = 0;
    int row = 0;
    // The target is marked before the base handles the drop, so it is marked while the drop is
    // handled.
    if (CellAt(at, col, row))
        FSetMouseMarker({col, row});
    TNUQCustomScheduleMap::DragDrop(at);
    if (!IsDropQueued())
        FSetMouseMarker({0, 0});
}
