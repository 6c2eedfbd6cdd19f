#pragma once
// The trip on show: the points of one schedule-map row collected into the
// trips book, and the text that describes it leg by leg with the totals.
//
// A row book: item 0 is the row header (value 4 its staff_id, value 7 the
// leg from the home point), items 1.. its orders in order (value 0 the
// record id, value 7 the leg to the next point, values 9 and 10 the first
// and last column of the order). The trips book: item 0 the title (text 3
// the title, text 4 person and date), items 1.. the points (text 3 the
// point's description, value 1 the order id of an order, value 7 the leg to
// the next point).

#include <cstdint>
#include <functional>
#include <string>

class NUQ_RoundsList;
class TABook;

struct TTripCollect
{
    const TABook *Row = nullptr;
    bool OneTrip = false;       // only the leg under the current column
    bool UseHomePoints = false; // the person's home point starts and ends the day
    int CurrentCol = 0;
    int ColCount = 0;
    std::string PersonName;
    std::string DateText;
    // The description and order id of the order with this record id; false
    // when the order is not in the cache.
    std::function<bool(std::int64_t recordId, std::string &text, std::intptr_t &orderId)> FindOrder;
};

// Empties the book and collects the row's points into it, the title first.
// True when the book holds more than two items (at least one leg).
bool NUQ_CollectTripPoints(TABook &book, const TTripCollect &collect);

// The description window's lines after its header (the title's text 3,
// " :\r\n" and its text 4, between two lines of 56 asterisks): each point
// and the leg to the next with its distance and time, then the totals.
std::string NUQ_TripDescriptionHeader(const TABook &book);
std::string NUQ_TripDescriptionText(const TABook &book, const NUQ_RoundsList &legs);
