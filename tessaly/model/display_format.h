#pragma once
// Durations, travel times and distances as the grids, the record editor and
// the trip texts show them.

#include <QRect>

#include <cstdint>
#include <string>

// "hh:mm" with at least two digits each; hours of 100 or more show more
// digits; "Unknown" for a negative count.
std::string NUQ_TimeToStr(std::int64_t minutes);
// Metres as the client's miles (metres / 1605), at most two decimals, none
// when whole.
std::string NUQ_DistanceToStr(double metres);

// True when the two closed ranges meet.
bool NUQ_RangesIntersect(std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2);
// True when the cell lies in the grid rectangle (bounds included).
bool NUQ_CellInGridRect(int column, int row, const QRect &rect);
