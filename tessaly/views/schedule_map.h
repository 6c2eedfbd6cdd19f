#pragma once
// The schedule map of the main window's Schedule page: decides which rows
// exist, fills every row header with a person, a day and an availability mask
// from the local cache, places the orders of the shown period into the rows,
// and moves the selected orders on a drop after the dispatcher confirmed the
// change in the move window.
//
// Two layouts, chosen by the staff filter: the personnel layout (no staff
// filter: one day, a group row per served area followed by the people who
// serve it, Sales before Delivery, by name) and the days layout (one person,
// Days rows from MainDate on).
//
// Main thread only.

#include "tessaly/model/schedule_rows.h"
#include "tessaly/views/custom_schedule_map.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class LocalDatabase;
}
class TSMEndMoveForm;

class TKT_ScheduleMap : public TNUQCustomScheduleMap
{
    Q_OBJECT

public:
    explicit TKT_ScheduleMap(QWidget *parent = nullptr);
    ~TKT_ScheduleMap() override;

    void SetActive(bool active) override;
    // Builds the rows and their header items.
    void FillTimeMasks();
    // Places the orders into the rows.
    void FillOrderMatrix();

    // The marker follows the pointer, coloured by how many dragged orders
    // belong to another served area.
    bool DragOver(const QPoint &at, DragPhase phase, const QObject *source) override;
    // The target stays marked until the queued move has run.
    void DragDrop(const QPoint &at) override;

    // 1 personnel layout, 0 days layout; written by every rows fill.
    std::uint8_t Layout = 0;
    // The move confirmation window: made by the first move, kept and reused
    // (its ticks stay from one move to the next).
    std::unique_ptr<TSMEndMoveForm> MoveForm;

protected:
    void FillData(int flags) override;
    void MoveSelectionsTo(int col, int row) override;
    bool SelectCell(int col, int row) override;

private:
    // Everything a refill's result depends on: the cache and the write
    // counts of the tables it reads, the filters, the time axis, the rows'
    // shape, the selection's and the trip legs' edits. A refill whose inputs
    // equal those of the last whole refill would give the same board, so it
    // keeps the board instead.
    struct FillInputs
    {
        std::string Alias;
        std::array<std::int64_t, 6> Versions{};
        ScheduleFilters Filters;
        bool ShowTrips = false;
        bool UseHomePoints = false;
        double StartTime = 0;
        double EndTime = 0;
        int TimeStep = 0;
        int ColCount = 0;
        int RowCount = 0;
        int FixedRows = 0;
        std::uint64_t BoardEdits = 0;
        std::uint64_t TripEdits = 0;
        bool operator==(const FillInputs &) const = default;
    };

    // The map's filters as the rows and orders fills read them.
    ScheduleFilters CurrentFilters() const;
    // The inputs now, with held-back posts written first (as a refill
    // does); none when the cache cannot tell.
    std::optional<FillInputs> InputsNow(std::shared_ptr<platform::LocalDatabase> &database) const;
    // What a refill with unchanged inputs still does besides its statements:
    // asks for the times of trip legs that have none yet.
    void KeepBoard(int flags);

    // The inputs of the last whole refill that succeeded, and its cache.
    std::optional<FillInputs> LastFill;
    std::weak_ptr<platform::LocalDatabase> LastFillDatabase;
    // Set by a fill that could not read what it needed.
    bool FillFailed = false;
};
