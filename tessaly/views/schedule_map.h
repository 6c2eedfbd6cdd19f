#pragma once
// The schedule map: personnel rows against days of 15-minute slots, on which
// orders are planned. Placeholder of the schedule subsystem: an empty page
// widget with the settings and switches the main window reads and writes.

#include "tessaly/cache/record_book.h"
#include "tessaly/model/rounds_list.h"

#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

// Fills the Schedule page; owned by that page.
class TKT_ScheduleMap : public QWidget
{
public:
    explicit TKT_ScheduleMap(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ScheduleMap"));
        Selection.SetTableName("disp_order");
    }

    // Updates are collected between BeginUpdate and EndUpdate (which redraws).
    void BeginUpdate() { ++UpdateDepth; }
    void EndUpdate()
    {
        if (UpdateDepth > 0 && --UpdateDepth == 0)
            update();
    }
    bool Updating() const { return UpdateDepth > 0; }

    // Days shown, kept within 1..30.
    void SetDays(int days) { Days = std::clamp(days, 1, 30); }
    int GetDays() const { return Days; }
    // Width of the row-header (tree) column in pixels.
    void SetTreeWidth(int width) { TreeWidth = std::max(0, width); }
    int GetTreeWidth() const { return TreeWidth; }
    // Whether trips between orders are shown.
    void SetUseRounds(bool on) { UseRounds = on; }
    bool GetUseRounds() const { return UseRounds; }
    // Switched on while a session is open.
    void SetActive(bool on) { Active = on; }
    bool IsActive() const { return Active; }
    // Whether the Schedule page is the one shown.
    void SetShown(bool shown) { Shown = shown; }
    bool IsShown() const { return Shown; }

    // The selected orders; its post and delete events are the main window's.
    TABook &GetSelection() { return Selection; }
    // Dirty flags of Refresh.
    static constexpr int RefreshOrders = 1;
    static constexpr int RefreshTrips = 2;
    static constexpr int RefreshRows = 4;
    // Marks what must be reloaded; the map reloads it when it is shown.
    void Refresh(int flags) { DirtyFlags |= flags; }
    int GetDirtyFlags() const { return DirtyFlags; }
    // Makes the map's selection follow the given orders (by order id).
    void SetSelection(const TABook *book)
    {
        Selection.Clear();
        if (book)
            Selection.AddCopies(*book);
    }
    // Repaints the gaps of the trip (every trip for none).
    void InvalidateTrips(const NUQ_RoundItem *trip)
    {
        Q_UNUSED(trip);
        update();
    }
    // The trip legs of the rows, shared with the geographic map.
    NUQ_RoundsList Trips;
    // The Trips switch: trips between the orders of each row; switching off
    // also frees the trips.
    void SetShowTrips(bool on)
    {
        UseRounds = on;
        if (!on)
            Trips.Clear();
    }
    bool GetShowTrips() const { return UseRounds; }
    // The trip at a cell; none where there is none.
    const NUQ_RoundItem *TripAtCell(int col, int row) const
    {
        Q_UNUSED(col);
        Q_UNUSED(row);
        return nullptr;
    }
    // The book of a row: item 0 the row header (value slot 3 its area_id,
    // slot 4 its staff_id), then the row's orders; none outside the rows.
    TABook *GetRowBook(int row)
    {
        Q_UNUSED(row);
        return nullptr;
    }
    // 1: personnel rows of one day, grouped by area; 0: the days of one person.
    int Layout() const { return 1; }
    // The current cell.
    int GetCol() const { return 0; }
    int GetRow() const { return TopRow; }
    // The map's own filters: an area id (0 none) and a state (empty none).
    std::int32_t GetAreaFilter() const { return 0; }
    std::string GetStateFilter() const { return {}; }

    // The order item (value slot 1 the order id, slot 11 its grid row) of an
    // order shown on the map; none for id 0 or an order not shown. The map
    // fills Orders when it loads its rows.
    const TABookItem *FindOrder(std::intptr_t orderId) const
    {
        const int at = orderId != 0 ? Orders.IndexOfValue(1, orderId) : -1;
        return at >= 0 ? Orders.Item(at) : nullptr;
    }
    TABook Orders;
    // Rows: the first shown below the fixed rows, how many fit, the fixed ones.
    int GetTopRow() const { return TopRow; }
    void SetTopRow(int row) { TopRow = std::max(row, FixedRows); }
    int GetVisibleRowCount() const { return VisibleRows; }
    int GetFixedRows() const { return FixedRows; }
    // The trip hint at a point of the map; empty where there is no trip.
    QString GetTripHint(const QPoint &at) const
    {
        Q_UNUSED(at);
        return {};
    }

    std::function<void()> OnChangeParams;
    std::function<void()> OnSelectionChange;
    std::function<void()> OnTripsNeeded;

private:
    TABook Selection;
    int DirtyFlags = 0;
    int TopRow = 1;
    int VisibleRows = 20;
    int FixedRows = 1;
    int UpdateDepth = 0;
    int Days = 5;
    int TreeWidth = 150;
    bool UseRounds = true;
    bool Active = false;
    bool Shown = false;
};
