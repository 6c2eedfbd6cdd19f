#include "tessaly/model/rounds_list.h"

#include <QtGlobal>

// Least behaviour for the main window's trips list: legs keep their routes
// and points; the route is not decoded yet.

void NUQ_MapPointsBuffer::Reset()
{
    Time = -1;
    Distance = -1;
    Description = "Description is not available or time is zero";
    PointCount = 0;
    Points.clear();
}

bool NUQ_RoundItem::SetData(std::unique_ptr<char[]> &bytes, std::int32_t length, bool freeOld)
{
    // The leg owns its route, so the old one goes whatever `freeOld` says.
    Q_UNUSED(freeOld);
    Route.reset();
    RouteLength = 0;
    bool taken = false;
    if (!bytes || length >= 12) {
        Route = std::move(bytes);
        RouteLength = Route ? length : 0;
        taken = true;
    }
    DecodeRoute();
    return taken;
}

std::int32_t NUQ_RoundItem::RouteTime() const
{
    return -1;
}

std::int32_t NUQ_RoundItem::RouteDistance() const
{
    return -1;
}

void NUQ_RoundItem::DecodeRoute()
{
    Points.Reset();
}

NUQ_RoundItem *NUQ_RoundsList::GetItem(int index) const
{
    return index >= 0 && index < Items.Count() ? Items.Item(index) : nullptr;
}

void NUQ_RoundsList::AddRound(NUQ_RoundItem *leg)
{
    if (!leg)
        return;
    if (++LastRoundId == 0)
        ++LastRoundId;
    leg->RoundId = LastRoundId;
    Items.Add(leg);
}

int NUQ_RoundsList::IndexOfRoundId(std::int32_t id) const
{
    for (int i = 0; i < Items.Count(); ++i)
        if (Items.Item(i)->RoundId == id)
            return i;
    return -1;
}

void NUQ_RoundsList::DeleteRound(int index)
{
    if (index >= 0 && index < Items.Count())
        Items.Delete(index);
}

void NUQ_RoundsList::Clear()
{
    Items.Clear();
}

void NUQ_RoundsList::PackRounds() {}

NUQ_RoundItem *NUQ_RoundsList::FindRoundItemByPoint(const double *from, const double *to) const
{
    if (!from || !to)
        return nullptr;
    for (int i = 0; i < Items.Count(); ++i) {
        NUQ_RoundItem *leg = Items.Item(i);
        if (leg->FromLongitude == from[0] && leg->FromLatitude == from[1] &&
            leg->ToLongitude == to[0] && leg->ToLatitude == to[1])
            return leg;
    }
    return nullptr;
}
