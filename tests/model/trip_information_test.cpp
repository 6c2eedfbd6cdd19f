/*
 * Checks how a row of placed orders becomes a list of trip points and then a printed trip
 * description. Row builds a book whose header holds the staff and home leg, and whose orders hold
 * a record id, leg and column span. Collect wraps it in a TTripCollect whose FindOrder fails for
 * record 13 and names every other record. NUQ_CollectTripPoints fills a book that opens with a
 * title item. NUQ_TripDescriptionText turns such a book, with legs from a NUQ_RoundsList, into
 * text.
 */
#include "tessaly/model/trip_information.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/rounds_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A row: the header (staff 3, leg 100 from home), then orders with record
// ids 11, 12, ... each over columns [10 i, 10 i + 4] and leg 100 + i.
std::unique_ptr<TABook> Row(int orders)
{
    auto row = std::make_unique<TABook>();
    auto *header = new TABookItem;
    header->SetValue(4, 3);
    header->SetValue(7, 100);
    row->Add(header);
    for (int i = 1; i <= orders; ++i) {
        auto *order = new TABookItem;
        order->SetValue(0, 10 + i);
        order->SetValue(7, 100 + i);
        // Order i spans columns 10i to 10i + 4, so order 2 covers 20..24 and order 3 starts at 30.
        order->SetValue(9, 10 * i);
        order->SetValue(10, 10 * i + 4);
        row->Add(order);
    }
    return row;
}

TTripCollect Collect(const TABook &row, bool oneTrip, bool home, int col = 0)
{
    TTripCollect c;
    c.Row = &row;
    c.OneTrip = oneTrip;
    c.UseHomePoints = home;
    c.CurrentCol = col;
    c.ColCount = 61;
    c.PersonName = "Ann";
    c.DateText = "12.14.2026";
    // Record 13 is the one that cannot be found; others get their record id times ten as the order
    // id.
    c.FindOrder = [](std::int64_t id, std::string &text, std::intptr_t &orderId) {
        if (id == 13)
            return false;
        text = "Order " + std::to_string(id);
        orderId = id * 10;
        return true;
    };
    return c;
}

std::vector<std::string> Texts(const TABook &book)
{
    std::vector<std::string> out;
    for (int i = 0; i < book.Count(); ++i)
        out.push_back(book.Item(i)->GetText(3));
    return out;
}

} // namespace

TEST(TripInformationTest, OneTripTakesTheTwoOrdersAroundTheCursor)
{
    const auto row = Row(4);
    TABook book;
    // Column 25 lies between the second order (20..24) and the third (30..).
    ASSERT_TRUE(NUQ_CollectTripPoints(book, Collect(*row, true, false, 25)));
    EXPECT_EQ(Texts(book), (std::vector<std::string>{"One trip between two orders", "Order 12",
                                                     "Order is not found"}));
    // Record 12 maps to order id 120 through FindOrder.
    EXPECT_EQ(book.Item(1)->GetValue(1), 120);
    EXPECT_EQ(book.Item(1)->GetValue(7), 102) << "the leg from the second order";
    EXPECT_EQ(book.Item(0)->GetText(4), "Personnel : Ann \r\nDate : 12.14.2026");
}

TEST(TripInformationTest, HomePointsStartAndEndTheDay)
{
    const auto row = Row(1);
    TABook book;
    ASSERT_TRUE(NUQ_CollectTripPoints(book, Collect(*row, false, true)));
    const std::string home = "Registered 'Home area' point for : Ann";
    EXPECT_EQ(Texts(book),
              (std::vector<std::string>{"Day trip information", home, "Order 11", home}));
    EXPECT_EQ(book.Item(1)->GetValue(7), 100);
    // The closing home point has no leg of its own.
    EXPECT_EQ(book.Item(3)->GetValue(7), 0);

    // The description has the two legs; one of them is known.
    NUQ_RoundsList legs;
    auto *leg = new NUQ_RoundItem;
    legs.AddRound(leg);
    leg->Points.Time = 75;
    leg->Points.Distance = 3210;
    leg->Points.Description = "1. North on Main";
    // The first point now refers to this leg's id, so its distance and time are printed as 2 miles
    // and 01:15.
    book.Item(1)->SetValue(7, leg->RoundId);
    const std::string text = NUQ_TripDescriptionText(book, legs);
    EXPECT_NE(text.find(std::string(56, '*') + "\r\nDay trip information :\r\nPersonnel : Ann"),
              std::string::npos);
    EXPECT_NE(text.find("_________________( 1 )_________________\r\n" + home +
                        "\r\n\r\nTrip to "
                        "next order : Distance : 2 miles | Time : 01:15\r\n\r\n1. North on Main"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("( 2 )_________________\r\nOrder 11\r\n\r\nTrip to next order :Description "
                        "is not available or time is zero."),
              std::string::npos);
    EXPECT_NE(text.find("( 3 )"), std::string::npos);
    // One empty line parts the last point from the totals.
    EXPECT_NE(text.find(home + "\r\n\r\n************************( Total )**********************"
                               "\r\n DISTANCE : 2 miles | TIME : 01:15"),
              std::string::npos)
        << text;
}

TEST(TripInformationTest, FewerThanTwoPointsLeaveTheBookEmpty)
{
    const auto row = Row(1);
    TABook book;
    EXPECT_FALSE(NUQ_CollectTripPoints(book, Collect(*row, false, false)));
    EXPECT_EQ(book.Count(), 0);
    TTripCollect none;
    // A default TTripCollect with no row also yields false.
    EXPECT_FALSE(NUQ_CollectTripPoints(book, none));
    const std::string empty = NUQ_TripDescriptionText(TABook(), NUQ_RoundsList());
    // The empty text's message begins after two 56-star widths and six more characters.
    EXPECT_EQ(empty.find("Description is empty.\r\n************************( Total )"),
              std::string(56, '*').size() * 2 + 6)
        << empty;
}
