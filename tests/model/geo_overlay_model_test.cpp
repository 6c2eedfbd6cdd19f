/*
 * Tests the overlay helpers the map draws with: the marker kind of an order status, the route pen
 * width, the text and box of a stop circle, the frames around orders or a trip, widening a region
 * to the screen's shape, the position of a trip's stop, and what a click hits. AddOrder puts an
 * order row with an id, a position and a label into a TABook. Trip builds a book of stop rows and,
 * beside it, a NUQ_RoundsList of legs, each row tied to its leg by GeoTripIdSlot.
 */
#include "tessaly/model/geo_overlay_model.h"

#include "support/geo_views.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/rounds_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TABookItem *AddOrder(TABook &book, std::intptr_t orderId, double longitude, double latitude,
                     const std::string &label = {})
{
    auto *item = new TABookItem;
    item->SetValue(GeoOrderIdSlot, orderId);
    item->SetNumber(GeoLongitudeSlot, longitude);
    item->SetNumber(GeoLatitudeSlot, latitude);
    item->SetText(GeoLabelSlot, label);
    book.Add(item);
    return item;
}

// A trips book over `points`: row 0 the title, then one row per point; row i
// names the trip from point i to point i + 1.
struct Trip
{
    explicit Trip(const std::vector<std::pair<double, double>> &points,
                  const std::vector<std::intptr_t> &orders = {})
    {
        book.Add(new TABookItem);
        for (std::size_t i = 0; i < points.size(); ++i) {
            auto *row = new TABookItem;
            // Rows without a given order id get 0.
            row->SetValue(GeoOrderIdSlot, i < orders.size() ? orders[i] : 0);
            row->SetText(GeoLabelSlot, "stop " + std::to_string(i + 1));
            // The last point starts no leg, so its row carries no trip id.
            if (i + 1 < points.size()) {
                auto *leg = new NUQ_RoundItem;
                leg->FromLongitude = points[i].first;
                leg->FromLatitude = points[i].second;
                leg->ToLongitude = points[i + 1].first;
                leg->ToLatitude = points[i + 1].second;
                trips.AddRound(leg);
                row->SetValue(GeoTripIdSlot, leg->RoundId);
            }
            book.Add(row);
        }
    }
    TABook book;
    NUQ_RoundsList trips;
};

} // namespace

// Statuses must match exactly, case included; anything else gives -1.
TEST(GeoOverlayModelTest, MarkerKindsFollowTheStatusExactly)
{
    EXPECT_EQ(NUQ_GeoMarkerKind("Ordered"), 0);
    EXPECT_EQ(NUQ_GeoMarkerKind("Hold"), 1);
    EXPECT_EQ(NUQ_GeoMarkerKind("Completed"), 2);
    EXPECT_EQ(NUQ_GeoMarkerKind("Scheduled"), 3);
    EXPECT_EQ(NUQ_GeoMarkerKind("scheduled"), -1);
    EXPECT_EQ(NUQ_GeoMarkerKind("Deleted"), -1);
}

// Below 30 the width follows 12 + (30 - scale), so 25 gives 17 and 5 gives 37; from 30 up it stays
// 12.
TEST(GeoOverlayModelTest, RoutePenWidensBelowScaleThirty)
{
    EXPECT_EQ(NUQ_GeoRoutePenWidth(25), 17);
    EXPECT_EQ(NUQ_GeoRoutePenWidth(30), 12);
    EXPECT_EQ(NUQ_GeoRoutePenWidth(7000), 12);
    EXPECT_EQ(NUQ_GeoRoutePenWidth(5), 37);
}

TEST(GeoOverlayModelTest, StopCirclesNumberStopsAndWidenHomePointsOfLongTrips)
{
    // An order circle is a 20-pixel square centred on the point, with the stop number as its text.
    const GeoStopCircle order = NUQ_GeoStopCircle(100, 50, 2, 3, true);
    EXPECT_EQ(order.Text, "2");
    EXPECT_EQ(order.Box, QRect(90, 40, 20, 20));
    const GeoStopCircle shortHome = NUQ_GeoStopCircle(100, 50, 1, 3, false);
    EXPECT_EQ(shortHome.Text, "1");
    EXPECT_EQ(shortHome.Box.width(), 20);
    // Home point 4 of a five-stop trip reads "1,4" and its box grows by 10 pixels, 5 on each side;
    // home point 1 of a three-stop trip stays "1" at 20 pixels.
    const GeoStopCircle home = NUQ_GeoStopCircle(100, 50, 4, 5, false);
    EXPECT_EQ(home.Text, "1,4");
    EXPECT_EQ(home.Box, QRect(85, 40, 30, 20)) << "10 pixels wider, same centre";
}

TEST(GeoOverlayModelTest, OrdersFrameKeepsItsStartValuesAndMargin)
{
    TABook book;
    GeoFrame frame;
    // An empty book, a null book or a null frame each give false.
    EXPECT_FALSE(NUQ_CalcOrdersGeoFrame(&book, &frame));
    EXPECT_FALSE(NUQ_CalcOrdersGeoFrame(nullptr, &frame));
    EXPECT_FALSE(NUQ_CalcOrdersGeoFrame(&book, nullptr));

    AddOrder(book, 1, -96.8, 32.78);
    // Longitude 0.05 counts as having no position, so this order leaves the frame alone.
    AddOrder(book, 2, 0.05, 40.0); // no position
    ASSERT_TRUE(NUQ_CalcOrdersGeoFrame(&book, &frame));
    EXPECT_DOUBLE_EQ(frame.West, -96.8);
    EXPECT_DOUBLE_EQ(frame.East, -96.8);
    // North starts at 0, not at -90: the one order's latitude raises it.
    EXPECT_DOUBLE_EQ(frame.North, 32.78);
    EXPECT_DOUBLE_EQ(frame.South, 32.78);

    // With two orders, each side moves out by a margin of 0.8 degrees; with the single order
    // above, there was no margin.
    AddOrder(book, 3, -95.8, 33.28);
    ASSERT_TRUE(NUQ_CalcOrdersGeoFrame(&book, &frame));
    EXPECT_DOUBLE_EQ(frame.West, -96.8 - 0.8);
    EXPECT_DOUBLE_EQ(frame.East, -95.8 + 0.8);
    EXPECT_NEAR(frame.North, 33.28 + 0.8, 1e-9);
    EXPECT_NEAR(frame.South, 32.78 - 0.8, 1e-9);
}

TEST(GeoOverlayModelTest, OneOrderZoomsToTheSmallestScale)
{
    TABook book;
    AddOrder(book, 1, -96.8, 32.78);
    GeoFrame frame;
    ASSERT_TRUE(NUQ_CalcOrdersGeoFrame(&book, &frame));
    OrvCGeoMapsList maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903);
    OrvCGeoMapItem view;
    // The single order's frame has no width, so fitting it gives the smallest scale, 5, centred on
    // the order.
    EXPECT_TRUE(maps.FitFrame(&view, &frame));
    EXPECT_EQ(view.Descriptor.Scale, 5);
    EXPECT_DOUBLE_EQ(view.Descriptor.Longitude, -96.8);
}

TEST(GeoOverlayModelTest, TripFrameTakesBothEndsOfEveryLegWithTheWiderMargin)
{
    // The last leg ends at (0, 0), which is left out, so the frame spans -97 to -96 plus the trip
    // margin of 1.5 degrees.
    Trip trip({{-97.0, 33.0}, {-96.0, 33.5}, {0.0, 0.0}});
    GeoFrame frame;
    ASSERT_TRUE(NUQ_CalcTripGeoFrame(trip.book, trip.trips, frame));
    EXPECT_DOUBLE_EQ(frame.West, -97.0 - 1.5);
    EXPECT_DOUBLE_EQ(frame.East, -96.0 + 1.5);
    // A trip whose points all lack a position gives false.
    Trip none({{0.0, 0.0}, {0.0, 0.0}});
    EXPECT_FALSE(NUQ_CalcTripGeoFrame(none.book, none.trips, frame));
}

TEST(GeoOverlayModelTest, RegionWidensToTheScreenRoundItsCentre)
{
    // The screen is 1024 / 1280 = 0.8 as tall as it is wide, so a region 200 wide wants a height
    // of 160 and gains 110.
    const QRect wide = NUQ_WidenGeoRegion(QRect(100, 100, 200, 50), 1280, 1024);
    EXPECT_EQ(wide, QRect(100, 45, 200, 160)) << "dh 110: 55 above and below";
    // A region taller than the screen's shape keeps its height and grows in width around the same
    // centre.
    const QRect tall = NUQ_WidenGeoRegion(QRect(100, 100, 50, 200), 1280, 1024);
    EXPECT_EQ(tall.height(), 200);
    EXPECT_EQ(tall.width(), 50 + 2 * 100) << "dw = trunc(200 / 0.8 - 50) = 200";
    EXPECT_EQ(tall.center().x(), QRect(100, 100, 50, 200).center().x());
}

TEST(GeoOverlayModelTest, StopPositionsAreTheLegStartsAndTheLastLegsEnd)
{
    Trip trip({{-97.0, 33.0}, {-96.0, 33.5}, {-95.0, 34.0}});
    double longitude = 0;
    double latitude = 0;
    // Stop 1 is the start of row 1's leg; stop 3, the last row, which has no leg, is the end of
    // row 2's leg.
    ASSERT_TRUE(NUQ_TripStopPosition(trip.book, trip.trips, 1, longitude, latitude));
    EXPECT_EQ(longitude, -97.0);
    ASSERT_TRUE(NUQ_TripStopPosition(trip.book, trip.trips, 3, longitude, latitude));
    EXPECT_EQ(longitude, -95.0);
    EXPECT_EQ(latitude, 34.0);
    // Row 0 is the title and row 4 is past the end, so neither has a position.
    EXPECT_FALSE(NUQ_TripStopPosition(trip.book, trip.trips, 0, longitude, latitude));
    EXPECT_FALSE(NUQ_TripStopPosition(trip.book, trip.trips, 4, longitude, latitude));
    trip.trips.Clear();
    EXPECT_FALSE(NUQ_TripStopPosition(trip.book, trip.trips, 1, longitude, latitude))
        << "a row whose leg is gone has no position";
}

TEST(GeoOverlayModelTest, ClicksHitStopsWithinTenPixelsElseOrderMarkers)
{
    OrvCGeoMapsList maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903);
    OrvCGeoMapItem view;
    view.Descriptor = GeoView(1000, 800, 1000, -97.0, 35.0, 1);
    // 1000 pixels a degree: the centre is pixel (500, 400).
    Trip trip({{-97.0, 35.0}, {-96.9, 35.0}}, {41, 0});
    TABook orders;
    AddOrder(orders, 7, -97.25, 35.125, "Order ID\t: 7"); // pixel (250, 275)
    AddOrder(orders, 8, -97.25, 35.125, "Order ID\t: 8");

    // A stop is hit within 10 pixels along either axis. An order marker is hit to the right of and
    // above its point, reaching at least 20 pixels each way, and every order at that point is
    // returned.
    const struct
    {
        const char *name;
        int x, y;
        std::size_t hits;
        bool stops;
    } cases[] = {
        {"stop centre", 500, 400, 1, true},
        {"10 pixels right", 510, 400, 1, true},
        {"11 pixels right", 511, 400, 0, false},
        {"10 pixels up", 500, 390, 1, true},
        {"both orders' marker", 255, 265, 2, false},
        {"marker's far corner", 270, 255, 2, false},
        {"5 pixels left of the orders", 245, 275, 0, false},
        {"below the orders' point", 255, 276, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set to the opposite of the expected value, so each case shows that the call writes the
        // flag.
        bool stops = !c.stops;
        const auto hits =
            NUQ_GeoObjectsAtPoint(maps, view, &trip.book, &trip.trips, &orders, c.x, c.y, &stops);
        EXPECT_EQ(hits.size(), c.hits);
        EXPECT_EQ(stops, c.stops);
    }
    // A null flag pointer is accepted. The hit's caption joins the stop number and the row's
    // label, and OrderId comes from the row.
    const auto stop =
        NUQ_GeoObjectsAtPoint(maps, view, &trip.book, &trip.trips, &orders, 500, 400, nullptr);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].Caption, "( 1 )\r\nstop 1");
    EXPECT_EQ(stop[0].OrderId, 41);
}
