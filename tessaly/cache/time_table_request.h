#pragma once
// The request for the free-time table of one or more orders (message 108).
// Main thread only.

#include <cstdint>
#include <memory>

class NetBufferList;
class TABook;

// The parameters of a free-time request, filled by the caller.
struct NUQ_TimeTableQuery
{
    std::int32_t StaffId = 0;     // one person to look at, 0 anyone
    std::int32_t AreaId = 0;      // served area of the order(s)
    double FromDate = 0.0;        // first day, days since 1899-12-30
    double ToDate = 0.0;          // last day
    std::int32_t StaffCount = -1; // persons to consider: -1 the time table window, 1..100
    std::int32_t Options = 0;     // bit 0 work level, bit 1 loading
    std::int32_t HomePoints = 0;  // 1 use the personnel's home points
};

// The text blocks of the request (each text and its zero byte): area, first
// and last day ("yyyy-mm-dd"), the first order's type (text slot 2), the
// status condition, staff, options, home points, staff count, then the order
// id (value slot 1) of every order of the book in book order. Null for an
// empty book.
std::unique_ptr<NetBufferList> NUQ_TimeTableBlocks(const TABook &book,
                                                   const NUQ_TimeTableQuery &query);
