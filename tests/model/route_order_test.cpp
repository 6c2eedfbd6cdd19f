#include "tessaly/model/route_order.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The order worked out move by move, as a dispatcher's screen has always
// shown it: every strict minimum is moved in front and the scan goes on after
// it. Up to cubic; the reference for the quadratic version.
std::vector<int> LiteralRouteOrder(const std::vector<RoutePoint> &points)
{
    std::vector<int> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const auto move = [&](std::size_t from, std::size_t to) {
        const int item = order[from];
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), item);
    };
    if (order.empty())
        return order;
    double best = points[0].Longitude;
    for (std::size_t i = 0; i < order.size();) {
        const double lon = points[static_cast<std::size_t>(order[i])].Longitude;
        if (lon < best) {
            best = lon;
            move(i, 0);
            i = 1;
        } else {
            ++i;
        }
    }
    for (std::size_t p = 0; p < order.size(); ++p) {
        std::int32_t nearest = 0x0FFFFFFF;
        for (std::size_t q = p + 1; q < order.size();) {
            const std::int32_t h = RouteDistance(points[static_cast<std::size_t>(order[p])],
                                                 points[static_cast<std::size_t>(order[q])]);
            if (h >= 0 && h < nearest) {
                nearest = h;
                move(q, p + 1);
                q = p + 2;
            } else {
                ++q;
            }
        }
    }
    return order;
}

} // namespace

TEST(RouteOrder, Distances)
{
    // Dallas to Houston is about 362 km along the great circle.
    EXPECT_NEAR(RouteDistance({-96.797, 32.7767}, {-95.3698, 29.7604}), 362 * 1.2, 6);
    EXPECT_EQ(RouteDistance({-96.0, 32.0}, {-96.0, 32.0}), 0);
    EXPECT_EQ(RouteDistance({0, 32.0}, {-96.0, 32.0}), 30);
    EXPECT_EQ(RouteDistance({-96.0, 32.0}, {-96.0, 0}), 30);
    // Near points whose cosine rounds past 1: a distance, never NaN.
    EXPECT_EQ(RouteDistance({-96.0, 32.0}, {-96.0 + 1e-12, 32.0}), 0);
    EXPECT_EQ(RouteDistance({std::nan(""), 32.0}, {-96.0, 32.0}), -1);
    // Antipodes: the arccos argument at -1 stays a number.
    EXPECT_GT(RouteDistance({-90.0, 45.0}, {90.0, -45.0}), 23000);
}

TEST(RouteOrder, EdgeCases)
{
    const struct
    {
        const char *name;
        std::vector<RoutePoint> points;
        std::vector<int> order;
    } cases[] = {
        {"empty", {}, {}},
        {"one", {{-96, 32}}, {0}},
        {"first of equal west longitudes, then by distance",
         {{-90, 30}, {-97, 33}, {-97, 31}, {-97, 32.1}},
         {1, 3, 2, 0}},
        {"a point twice follows itself",
         {{-96, 32}, {-95, 30}, {-97, 31}, {-95, 30}},
         {2, 0, 1, 3}},
        {"zero coordinates are 30 from all",
         {{-96, 32}, {0, 0}, {-96.1, 32}, {-95, 32}},
         {2, 0, 1, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RouteOrder(c.points), c.order);
        EXPECT_EQ(LiteralRouteOrder(c.points), c.order);
    }
}

TEST(RouteOrder, MatchesTheMoveByMoveOrderOnRandomSetsWithTies)
{
    std::mt19937 random(20261214);
    for (int set = 0; set < 500; ++set) {
        const int size = std::uniform_int_distribution<int>(0, 40)(random);
        // A coarse grid makes equal longitudes, equal points and equal distances
        // common; some points have no position.
        std::uniform_int_distribution<int> cell(0, 5);
        std::bernoulli_distribution unplaced(0.1);
        std::vector<RoutePoint> points;
        for (int i = 0; i < size; ++i) {
            if (unplaced(random))
                points.push_back({0, 0});
            else
                points.push_back({-100 + cell(random) * 0.5, 30 + cell(random) * 0.5});
        }
        SCOPED_TRACE(set);
        ASSERT_EQ(RouteOrder(points), LiteralRouteOrder(points));
    }
}

TEST(RouteOrder, MatchesTheMoveByMoveOrderOnCloseFinePoints)
{
    // Points a few hundred metres apart: most distances round to the same few
    // units, so the nearest so far is often beaten or tied by a hair.
    std::mt19937 random(4091);
    for (int set = 0; set < 200; ++set) {
        const int size = std::uniform_int_distribution<int>(2, 60)(random);
        std::uniform_real_distribution<double> lon(-97.01, -97.0), lat(32.5, 32.51);
        std::vector<RoutePoint> points;
        for (int i = 0; i < size; ++i)
            points.push_back({lon(random), lat(random)});
        SCOPED_TRACE(set);
        ASSERT_EQ(RouteOrder(points), LiteralRouteOrder(points));
    }
}
