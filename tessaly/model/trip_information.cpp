/*
 * Builds a book of the points of a person's day trip, or of the one trip around the current
 * column, then writes it out as text with each leg's distance, time and their totals. Item 0 is a
 * title; each later item holds a point's text and the leg it starts from. NUQ_TripDescriptionText
 * reads a book filled by NUQ_CollectTripPoints.
 */
#include "tessaly/model/trip_information.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/display_format.h"
#include "tessaly/model/rounds_list.h"

#include <algorithm>

namespace {

constexpr int RecordIdSlot = 0;
constexpr int OrderIdSlot = 1;
constexpr int LegSlot = 7;
constexpr int FirstColSlot = 9;
constexpr int LastColSlot = 10;
constexpr int TextSlot = 3;

std::string HomePoint(const std::string &name)
{
    return "Registered 'Home area' point for : " + name;
}

} // namespace

// Clears the book first and returns true only when at least two points follow the title; otherwise
// the book is left empty.
bool NUQ_CollectTripPoints(TABook &book, const TTripCollect &collect)
{
    book.Clear();
    auto *title = new TABookItem;
    title->SetText(TextSlot,
                   collect.OneTrip ? "One trip between two orders" : "Day trip information");
    title->SetText(4, "Personnel : " + collect.PersonName + " \r\nDate : " + collect.DateText);
    book.Add(title);
    const TABook *row = collect.Row;
    const int count = row ? row->Count() : 0;
    // Row item 0 stands for the home point and is read only when home points are used; the orders
    // start at item 1.
    for (int i = collect.UseHomePoints ? 0 : 1; i < count; ++i) {
        if (collect.OneTrip && book.Count() > 2)
            break;
        const TABookItem &item = *row->Item(i);
        // The first point of one trip is the item whose free columns hold the current column: from
        // just after its last column up to before the next item's first column, or up to the last
        // column. For example, an item ending at 8 followed by one starting at 13 covers 9..12.
        if (collect.OneTrip && book.Count() == 1) {
            const std::intptr_t first = item.GetValue(LastColSlot) + 1;
            const std::intptr_t last =
                (i + 1 < count ? row->Item(i + 1)->GetValue(FirstColSlot) : collect.ColCount) - 1;
            if (collect.CurrentCol < first || collect.CurrentCol > last)
                continue;
        }
        auto *point = new TABookItem;
        if (i == 0) {
            point->SetText(TextSlot, HomePoint(collect.PersonName));
        } else {
            std::string text;
            std::intptr_t orderId = 0;
            if (collect.FindOrder &&
                collect.FindOrder(item.GetValue(RecordIdSlot), text, orderId)) {
                point->SetText(TextSlot, text);
                point->SetValue(OrderIdSlot, orderId);
            } else {
                point->SetText(TextSlot, "Order is not found");
            }
        }
        point->SetValue(LegSlot, item.GetValue(LegSlot));
        book.Add(point);
        // After the last item the home point is added again to close the day; for one trip, only
        // while the book holds no more than a title and one point.
        if (collect.UseHomePoints && i == count - 1 && (!collect.OneTrip || book.Count() <= 2)) {
            auto *home = new TABookItem;
            home->SetText(TextSlot, HomePoint(collect.PersonName));
            book.Add(home);
        }
    }
    if (book.Count() > 2)
        return true;
    book.Clear();
    return false;
}

std::string NUQ_TripDescriptionHeader(const TABook &book)
{
    if (book.Count() == 0)
        return {};
    return book.Item(0)->GetText(TextSlot) + " :\r\n" + book.Item(0)->GetText(4);
}

std::string NUQ_TripDescriptionText(const TABook &book, const NUQ_RoundsList &legs)
{
    const std::string stars(56, '*');
    std::string text = stars + "\r\n" + NUQ_TripDescriptionHeader(book) + "\r\n" + stars + "\r\n";
    std::string body;
    std::int64_t time = 0;
    double distance = 0;
    const int last = book.Count() - 1;
    // Every point except the last is followed by the leg that leaves it, found by the round id
    // kept in its leg slot.
    for (int i = 1; i <= last; ++i) {
        const TABookItem &point = *book.Item(i);
        body += "_________________( " + std::to_string(i) + " )_________________\r\n" +
                point.GetText(TextSlot) + "\r\n\r\n";
        if (i == last)
            continue;
        body += "Trip to next order :";
        const NUQ_RoundItem *leg =
            legs.GetItem(legs.IndexOfRoundId(static_cast<std::int32_t>(point.GetValue(LegSlot))));
        if (leg) {
            body += " Distance : " + NUQ_DistanceToStr(leg->GetDistance()) +
                    " miles | Time : " + NUQ_TimeToStr(leg->GetTime()) + "\r\n\r\n" +
                    leg->GetDescription() + "\r\n\r\n";
            // Negative times and distances count as zero in the totals.
            time += std::max<std::int64_t>(leg->GetTime(), 0);
            distance += std::max<double>(leg->GetDistance(), 0);
        } else {
            body += "Description is not available or time is zero.\r\n\r\n";
        }
    }
    if (body.empty())
        body = "Description is empty.";
    text += body;
    // The totals are lines of their own under the body: a body that ends its
    // last line (every point's text does) gets no further empty line.
    if (!text.ends_with("\r\n"))
        text += "\r\n";
    text += "************************( Total )**********************\r\n DISTANCE : " +
            NUQ_DistanceToStr(distance) + " miles | TIME : " + NUQ_TimeToStr(time);
    return text;
}
