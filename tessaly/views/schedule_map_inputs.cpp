// What decides a refill of the schedule map, and what a refill with
// unchanged inputs still does.
#include "tessaly/views/schedule_map.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "tessaly/cache/global_vars.h"

#include <exception>

using namespace ScheduleSlots;

namespace {

// The tables the rows, the orders and the trips of a refill are read from.
constexpr std::array<const char *, 6> FillTables = {"disp_area", "disp_staff", "disp_serv",
                                                    "disp_time", "disp_order", "disp_round"};

} // namespace

std::optional<TKT_ScheduleMap::FillInputs>
TKT_ScheduleMap::InputsNow(std::shared_ptr<platform::LocalDatabase> &database) const
{
    FillInputs inputs;
    try {
        inputs.Alias = CacheAliasName;
        database = platform::LocalSession::Database(QString::fromStdString(inputs.Alias));
        if (!database)
            return std::nullopt;
        database->FlushPendingPosts();
        for (std::size_t i = 0; i < FillTables.size(); ++i)
            inputs.Versions[i] = database->TableVersion(FillTables[i]);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    inputs.Filters = CurrentFilters();
    inputs.ShowTrips = GetShowTrips();
    inputs.UseHomePoints = GetUseHomePoints();
    inputs.StartTime = TimeAxis().StartTime();
    inputs.EndTime = TimeAxis().EndTime();
    inputs.TimeStep = TimeAxis().TimeStep();
    inputs.ColCount = ColCount();
    inputs.RowCount = RowCount();
    inputs.FixedRows = FixedRows();
    inputs.BoardEdits = BoardEdits();
    inputs.TripEdits = Trips.Edits();
    return inputs;
}

void TKT_ScheduleMap::KeepBoard(int flags)
{
    // The trips a refill builds are the legs the board's orders point to
    // already; the times of those still without them are asked for again.
    if (!(flags & (RefreshOrders | RefreshTrips)) || !GetShowTrips() || !OnTripsNeeded)
        return;
    for (int row = 1; row < RowCount(); ++row) {
        const TABook *book = GetRowBook(row);
        for (int i = 0; book && i < book->Count(); ++i) {
            const auto id = static_cast<std::int32_t>(book->Item(i)->GetValue(Trip));
            const NUQ_RoundItem *leg = id != 0 ? Trips.FindRoundId(id) : nullptr;
            if (leg && leg->State == 0) {
                OnTripsNeeded();
                return;
            }
        }
    }
}
