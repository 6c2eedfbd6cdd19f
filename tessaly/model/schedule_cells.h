#pragma once
// What the schedule map paints in a time cell and a trip label, and the hint
// of a trip, as values: colours as 0xRRGGBB, texts as they are shown. The
// widget only draws what these give. Main thread only; nothing throws.

#include <cstdint>
#include <string>

class NUQ_RoundItem;

namespace ScheduleColors {
inline constexpr std::uint32_t FreeSlot = 0xDFEFA0; // RGB(223, 239, 160)
inline constexpr std::uint32_t PastSlot = 0xCFDFC0; // RGB(207, 223, 192): before the working date
inline constexpr std::uint32_t Unavailable = 0x000000; // a set mask bit
inline constexpr std::uint32_t Completed = 0xC3FFAE;   // RGB(195, 255, 174)
inline constexpr std::uint32_t Order = 0xBABA6E;       // RGB(186, 186, 110): any other status
inline constexpr std::uint32_t Conflict = 0xFF0000;    // a second order, or an unavailable slot
inline constexpr std::uint32_t RouteFits = 0xD8FCFB;   // RGB(216, 252, 251)
inline constexpr std::uint32_t RouteLate = 0xFFDCDC;   // RGB(255, 220, 220): unknown or too long
inline constexpr std::uint32_t RouteZero = 0x00FF00;   // a route of no time
inline constexpr std::uint32_t SelectedFrame = 0x0000FF;
inline constexpr std::uint32_t Cursor = 0x0000FF;
inline constexpr std::uint32_t CursorUnfocused = 0xC0C0C0;
// Drop marker: no dragged order of another served area, all of them, some.
inline constexpr std::uint32_t MarkerSameArea = 0x00FF00;
inline constexpr std::uint32_t MarkerOtherArea = 0xFF0000;
inline constexpr std::uint32_t MarkerMixedAreas = 0xFF00FF;
} // namespace ScheduleColors

// The availability of a time column from a row's 64-bit mask (low and high
// words): 1 when the column's bit is set (not available), else 0. Columns
// outside 1..64 have no bit and count as available.
int NUQ_MaskState(std::intptr_t maskLo, std::intptr_t maskHi, int col);

// A cell colour moved halfway to white: each byte b becomes 127 + b - b / 2.
std::uint32_t NUQ_LightenCellColor(std::uint32_t rgb);

// The label of a trip over the gap of columns g1..g2 after an order. The
// text: empty when g2 = g1; "???" when the route cannot be known (state -2,
// or a received route the server refused, time -1); "h:mm" of a received
// route; "..." while it is new or asked. The colour: RouteLate for an unknown
// route or one longer than the gap (15 minutes a column, 7 to spare), else
// RouteZero for no time, else RouteFits.
struct ScheduleTripLabel
{
    std::string Text;
    std::uint32_t Color = ScheduleColors::RouteFits;
};
ScheduleTripLabel NUQ_TripLabel(std::int32_t state, std::int32_t minutes, int g1, int g2);

// The hint of a trip: "Trip : " and "Unknown" (no coordinates, or a refused
// route), "<miles> miles | Time : <hh:mm>" (route received) or
// "Searching..."; empty for no trip.
std::string NUQ_TripHint(const NUQ_RoundItem *trip);
