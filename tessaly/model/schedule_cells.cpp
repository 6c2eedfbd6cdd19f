/*
 * Turns schedule state into what the map paints: the availability bit of a time column, a colour
 * moved toward white, and the text and colour of a trip's label and hint. The label and the hint
 * share one test for a route whose time cannot be known, so both show such a route the same way.
 */
#include "tessaly/model/schedule_cells.h"

#include "tessaly/model/display_format.h"
#include "tessaly/model/rounds_list.h"

#include <cstdio>

namespace {

// A received route whose time the server could not work out.
bool RouteUnknown(std::int32_t state, std::int32_t minutes)
{
    // State -2, or a received route (state above 0) with a negative time.
    return state == -2 || (state > 0 && minutes < 0);
}

} // namespace

int NUQ_MaskState(std::intptr_t maskLo, std::intptr_t maskHi, int col)
{
    // Bit n is column n + 1; the index stays inside the 64 bits.
    const int bit = col - 1;
    if (bit < 0 || bit > 63)
        return 0;
    // Each word goes through uint32 first, so a negative low word does not sign-fill the high
    // half; column 33 reads bit 0 of maskHi.
    const std::uint64_t mask =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(maskHi)) << 32) |
        static_cast<std::uint32_t>(maskLo);
    return (mask >> bit) & 1u ? 1 : 0;
}

std::uint32_t NUQ_LightenCellColor(std::uint32_t rgb)
{
    std::uint32_t result = rgb & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t b = (rgb >> shift) & 0xFFu;
        // b 0 gives 127, b 255 gives 255, b 100 gives 177; the top byte was kept as it was.
        result |= (127u + b - b / 2u) << shift;
    }
    return result;
}

ScheduleTripLabel NUQ_TripLabel(std::int32_t state, std::int32_t minutes, int g1, int g2)
{
    ScheduleTripLabel label;
    const bool unknown = RouteUnknown(state, minutes);
    if (g2 - g1 > 0) {
        if (unknown) {
            label.Text = "???";
        } else if (state > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
            label.Text = text;
        } else {
            label.Text = "...";
        }
    }
    // 15 minutes a column whatever the time step, 7 minutes to spare.
    const long long room = static_cast<long long>(g2 - g1) * 15 + 7;
    if (unknown || (state > 0 && room < minutes))
        label.Color = ScheduleColors::RouteLate;
    else if (state > 0 && minutes == 0)
        label.Color = ScheduleColors::RouteZero;
    return label;
}

std::string NUQ_TripHint(const NUQ_RoundItem *trip)
{
    if (!trip)
        return {};
    std::string text = "Trip : ";
    if (RouteUnknown(trip->State, trip->GetTime()))
        text += "Unknown";
    else if (trip->State > 0)
        text += NUQ_DistanceToStr(trip->GetDistance()) +
                " miles | Time : " + NUQ_TimeToStr(trip->GetTime());
    else
        text += "Searching...";
    return text;
}
