#pragma once
// The rows of the schedule map as the local cache gives them, and the orders
// placed in them. Two layouts: one day of every person by served area (the
// personnel layout, no staff filter) or the days of one person (the days
// layout). The widget applies what these compute to its row books; nothing
// here knows a widget, and every filter value reaches SQLite bound, never as
// SQL text.
//
// Main thread only (the cache is used only there).

#include "tessaly/cache/record_book.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ScheduleTimeAxis;

// What decides the rows and the orders of the map.
struct ScheduleFilters
{
    std::intptr_t Staff = 0; // 0: personnel layout
    std::intptr_t Area = 0;  // 0: every area
    std::string Type;        // xtype, empty: both
    std::string State;       // served-area state, empty: every state
    int Days = 5;            // rows of the days layout
    double MainDate = 0;     // the first (or only) day, 00:00
    bool operator==(const ScheduleFilters &) const = default;
};

// The header item of one row (item 0 of its book).
struct ScheduleRowHead
{
    std::intptr_t Area = 0;       // value 3
    std::intptr_t Staff = 0;      // value 4; 0 for a served-area group row
    std::intptr_t MaskLo = 0;     // value 12: bit n set = column n + 1 not available
    std::intptr_t MaskHi = 0;     // value 13
    double Date = 0;              // number 0; 0 for group rows
    std::array<double, 4> Home{}; // numbers 1..4: homelat, homelon, homelat2, homelon2
    std::string Type;             // text 2
    std::string Caption;          // text 3
    bool WriteHome = false;       // numbers 1..4 are written
};

// The rows of one fill. Rows[i] describes grid row FirstRow + i.
struct ScheduleRowsPlan
{
    // False when a source the layout cannot do without failed: the rows keep
    // what they hold (RowCount and FixedRows may still apply, see Resize).
    bool Ok = false;
    int Layout = 0;      // 1 personnel, 0 days
    bool Resize = false; // RowCount and FixedRows apply even when !Ok
    int RowCount = 2;
    int FixedRows = 1;
    int FirstRow = 1;
    std::vector<ScheduleRowHead> Rows;
    // Rows whose order items are removed (the days layout's two fixed rows,
    // the group rows).
    std::vector<int> EmptiedRows;
};

// The rows for the filters (the days layout when a staff filter is set).
// The personnel layout gives a person a row under every listed area he
// serves, so the rows are counted from the pairs, never assumed one per
// person.
ScheduleRowsPlan NUQ_PlanScheduleRows(const ScheduleFilters &filters);

// Clears the item and writes the head into its slots.
void NUQ_WriteRowHead(TABookItem &item, const ScheduleRowHead &head);

// The scheduled and completed orders of the filters from `mainDate` up to
// (not including) `endDate`, in appointment order (ties in table order), as
// order items
// (NUQ_FillOrderBookItem). False, with nothing read, when the query fails.
bool NUQ_LoadScheduleOrders(const ScheduleFilters &filters, double endDate,
                            std::vector<std::unique_ptr<TABookItem>> &orders);

// The same orders handed to `each` one at a time, in table order: `each`
// may take the item (leave the pointer empty); an item it leaves is reused
// for the next order. False when the query fails, possibly after some
// orders were handed on.
bool NUQ_ReadScheduleOrders(const ScheduleFilters &filters, double endDate,
                            const std::function<void(std::unique_ptr<TABookItem> &order)> &each);

// Places the orders into the row books (rows[r] is grid row r; row 0 is the
// time ruler) and reconciles what the rows held: an order whose row, columns
// and status did not change keeps its item (updated in place); any other is
// removed and appended anew; items of orders no longer loaded are removed.
// Adding and removing go through the books, so their handlers run.
// The selection's copies of placed orders are updated. The personnel layout
// finds an order's row by (staff, area), failing that by staff alone; the
// days layout by the day. Orders outside the time axis are left out.
struct SchedulePlacement
{
    int Layout = 0;
    int FixedRows = 1;
    double MainDate = 0;
    double EndDate = 0;
};
void NUQ_PlaceScheduleOrders(const std::vector<TABook *> &rows, const SchedulePlacement &where,
                             const ScheduleTimeAxis &axis,
                             std::vector<std::unique_ptr<TABookItem>> orders, TABook &selection);

// NUQ_PlaceScheduleOrders one order at a time: construct, Place every order
// (in any order: the items added to a row join it in appointment order,
// ties in the order placed), then Finish; Abandon instead when the orders could
// not all be read (what was placed stays, nothing more is removed). The
// rows, the axis and the selection must outlive the placer.
class NUQ_ScheduleOrderPlacer
{
public:
    NUQ_ScheduleOrderPlacer(const std::vector<TABook *> &rows, const SchedulePlacement &where,
                            const ScheduleTimeAxis &axis, TABook &selection);

    // An order whose row, columns and status did not change updates its
    // item in place and stays the caller's; any other is taken into its row
    // (the pointer is left empty). Orders without a row or column are left.
    void Place(std::unique_ptr<TABookItem> &order);
    // Removes the items of the orders not placed again.
    void Finish();
    void Abandon();

private:
    struct PairHash
    {
        std::size_t operator()(const std::pair<std::intptr_t, std::intptr_t> &p) const
        {
            return std::hash<std::intptr_t>()(p.first) * 1000003u ^
                   std::hash<std::intptr_t>()(p.second);
        }
    };
    // The row of a placed order; -1 for none.
    int RowOf(const TABookItem &order, double at);

    // An order that gets a new item, added to its row by Finish; its index
    // in Pending is its place in the reading order.
    struct Added
    {
        int Row = 0;
        double At = 0; // its appointment
        std::intptr_t Id = 0;
        std::unique_ptr<TABookItem> Item; // empty when a later reading replaced it
    };

    const std::vector<TABook *> &Rows;
    SchedulePlacement Where;
    const ScheduleTimeAxis &Axis;
    std::unordered_map<std::pair<std::intptr_t, std::intptr_t>, int, PairHash> ByPair;
    std::unordered_map<std::intptr_t, int> ByStaff;
    // The (staff, area) pair RowOf looked up last, and its row.
    std::optional<std::pair<std::pair<std::intptr_t, std::intptr_t>, int>> LastPair;
    std::unordered_map<std::intptr_t, TABookItem *> Selected;
    std::vector<Added> Pending;
    // Per row: the items from before not placed again (yet).
    std::vector<int> Stale;
    // Per row: the order items it held when the placing began.
    std::vector<int> Held;
};

// The columns an order of `minutes` covers: max(1, minutes / step).
int NUQ_DurationToCols(std::int64_t minutes, int timeStep);

// Order item slots the map adds to those of an order item.
namespace ScheduleSlots {
inline constexpr int Area = 3;
inline constexpr int Staff = 4;
inline constexpr int Duration = 8;
inline constexpr int OrderId = 1;
inline constexpr int Trip = 7;
inline constexpr int FirstCol = 9;
inline constexpr int LastCol = 10;
inline constexpr int Row = 11;
inline constexpr int MaskLo = 12;
inline constexpr int MaskHi = 13;
inline constexpr int Mark = 17;
inline constexpr int Date = 0;      // number
inline constexpr int Latitude = 1;  // number
inline constexpr int Longitude = 2; // number
inline constexpr int Status = 1;    // text
inline constexpr int Type = 2;      // text
inline constexpr int Caption = 3;   // text
} // namespace ScheduleSlots
