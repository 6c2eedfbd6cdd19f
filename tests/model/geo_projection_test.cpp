/*
 * Tests GeoProjection, which turns degrees into pixels of one view and back, given the view's
 * descriptor and a factor applied to longitudes. Base is the shipped map with the base factor, 0.8
 * going by the numbers below. Server is a view at scale 7000 with the server factor, 1.0 going by
 * the numbers. The cases cover known points, clipping, points treated as having no position,
 * clamped back conversion, round-trip drift, and views with odd sizes or scales.
 */
#include "tessaly/model/geo_projection.h"

#include "support/geo_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The shipped base map and a server view at the largest server scale.
const GeoProjection Base(GeoView(1269, 903, 33000, -97.3, 36.195),
                         GeoProjection::BaseLongitudeFactor);
// Scale 7000 is 0.007 degrees a pixel, taken as 142 whole pixels a degree around the centre pixel
// (628, 502).
const GeoProjection Server(GeoView(1256, 1004, 7000, -99.0, 39.0),
                           GeoProjection::ServerLongitudeFactor);

} // namespace

TEST(GeoProjectionTest, KnownPointsToPixels)
{
    struct Case
    {
        const char *name;
        const GeoProjection &projection;
        double longitude;
        double latitude;
        bool clip;
        bool placed;
        int x;
        int y;
    };
    // One degree east of the base centre moves 24 pixels, and one degree north moves 30 up.
    // Unclipped, -130 lies 32.7 degrees west: 32.7 × 24 = 784.8, and 634 - 784.8 is kept as -150.
    // Five degrees east on the server view is 5 × 142 = 710 pixels, giving 1338.
    const std::vector<Case> cases = {
        {"base centre", Base, -97.3, 36.195, true, true, 634, 451},
        // 30 whole pixels per degree, longitudes at 0.8 of that.
        {"base, 1 degree east", Base, -96.3, 36.195, true, true, 658, 451},
        {"base, 1 degree west", Base, -98.3, 36.195, true, true, 610, 451},
        {"base, 1 degree north", Base, -97.3, 37.195, true, true, 634, 421},
        {"base, Seattle", Base, -122.33, 47.61, true, true, 33, 108},
        {"base, Miami", Base, -80.19, 25.77, true, true, 1044, 763},
        {"server centre", Server, -99.0, 39.0, true, true, 628, 502},
        {"server, 1 degree east and south", Server, -98.0, 38.0, true, true, 770, 644},
        {"base, west of the picture, clipped", Base, -130.0, 36.195, true, false, 0, 0},
        {"base, west of the picture, not clipped", Base, -130.0, 36.195, false, true, -150, 451},
        {"base, north of the picture, clipped", Base, -97.3, 52.0, true, false, 0, 0},
        {"server, south of the picture, clipped", Server, -99.0, 35.0, true, false, 0, 0},
        {"server, east of the picture, not clipped", Server, -94.0, 39.0, false, true, 1338, 502},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Outputs start at -7, so the clipped cases show that a point outside the picture resets x
        // and y to 0.
        int x = -7;
        int y = -7;
        EXPECT_EQ(c.projection.GeoToScreen(c.longitude, c.latitude, c.clip, x, y), c.placed);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(GeoProjectionTest, PointsWithoutAPositionAreNeverPlaced)
{
    // Each point has a longitude or latitude this close to 0, which marks it as having no
    // position, clipped or not.
    const double points[][2] = {{-0.05, 36.0}, {-97.0, 0.05}, {0.0, 0.0}, {0.099, -0.099}};
    for (const auto &p : points) {
        for (bool clip : {false, true}) {
            int x = 11;
            int y = 12;
            EXPECT_FALSE(Base.GeoToScreen(p[0], p[1], clip, x, y)) << p[0] << " " << p[1];
            // Unlike a clipped point, an unplaced one leaves x and y as they were.
            EXPECT_EQ(x, 11);
            EXPECT_EQ(y, 12);
        }
    }
}

TEST(GeoProjectionTest, KnownPixelsToDegrees)
{
    struct Case
    {
        const char *name;
        const GeoProjection &projection;
        int x;
        int y;
        double longitude;
        double latitude;
    };
    // Y 99999 clamps to 913, which is 462 pixels below the centre. X of the largest int clamps to
    // 1279, which is 645 pixels right, and 645 / 0.8 truncates to 806. Server pixels are 0.007
    // degrees, so 100 of them make 0.7.
    const std::vector<Case> cases = {
        {"base centre", Base, 634, 451, -97.3, 36.195},
        // dx = trunc(-634 / 0.8) = -792 pixels of 0.033 degrees.
        {"base top-left", Base, 0, 0, -97.3 - 792 * 0.033, 36.195 + 451 * 0.033},
        {"base bottom-right", Base, 1268, 902, -97.3 + 792 * 0.033, 36.195 - 451 * 0.033},
        // Far outside: the nearest point of [0, W + 10] x [0, H + 10].
        {"base far left and below", Base, -5000, 99999, -97.3 - 792 * 0.033, 36.195 - 462 * 0.033},
        {"base far right and above", Base, std::numeric_limits<int>::max(),
         std::numeric_limits<int>::min(), -97.3 + 806 * 0.033, 36.195 + 451 * 0.033},
        {"server centre", Server, 628, 502, -99.0, 39.0},
        {"server, 100 pixels right and down", Server, 728, 602, -98.3, 38.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double longitude = 0;
        double latitude = 0;
        c.projection.ScreenToGeo(c.x, c.y, longitude, latitude);
        EXPECT_NEAR(longitude, c.longitude, 1e-9);
        EXPECT_NEAR(latitude, c.latitude, 1e-9);
    }
}

// Pixels per degree are whole going to pixels and exact coming back, so a
// round trip drifts up to about 1% of the distance from the centre.
TEST(GeoProjectionTest, RoundTripsStayWithinOnePercentOfTheDistanceFromTheCentre)
{
    // At scale 33000 the exact 30.3 pixels a degree become 30, about 1% fewer, which is where the
    // allowance comes from; two more pixels' worth of degrees cover the truncation to whole
    // pixels.
    struct Case
    {
        const char *name;
        GeoProjection projection;
    };
    const std::vector<Case> cases = {
        {"base map", Base},
        {"server 7000", Server},
        {"server 1749", GeoProjection(GeoView(1256, 1004, 1749, -73.98, 40.75), 1.0)},
        {"server 53", GeoProjection(GeoView(1256, 1004, 53, -118.24, 34.05), 1.0)},
        {"server 5", GeoProjection(GeoView(1256, 1004, 5, -87.63, 41.88), 1.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GeoMapDescriptor &v = c.projection.Descriptor();
        const double pixel = v.Scale * 0.000001;
        for (int fx : {1, 3, 5, 7}) {
            for (int fy : {1, 4, 7}) {
                double longitude = 0;
                double latitude = 0;
                // Sample points lie at eighths of the width and height, away from both the centre
                // and the edges.
                c.projection.ScreenToGeo(v.Width * fx / 8, v.Height * fy / 8, longitude, latitude);
                int x = 0;
                int y = 0;
                ASSERT_TRUE(c.projection.GeoToScreen(longitude, latitude, false, x, y));
                double backLongitude = 0;
                double backLatitude = 0;
                c.projection.ScreenToGeo(x, y, backLongitude, backLatitude);
                const double fromCentre =
                    std::hypot(longitude - v.Longitude, latitude - v.Latitude);
                EXPECT_LE(std::fabs(backLongitude - longitude), 0.01 * fromCentre + 2 * pixel)
                    << fx << "/8, " << fy << "/8";
                EXPECT_LE(std::fabs(backLatitude - latitude), 0.01 * fromCentre + 2 * pixel)
                    << fx << "/8, " << fy << "/8";
            }
        }
    }
}

TEST(GeoProjectionTest, ViewsNoViewOfOursHasPlaceNothingAndStayDefined)
{
    // A new view has no scale: points cannot be placed on it.
    const GeoProjection empty(GeoMapDescriptor(), 1.0);
    // GeoToScreen refuses a view with no scale and writes 0 to both outputs, unlike its handling
    // of a point without a position.
    int x = 5;
    int y = 5;
    EXPECT_FALSE(empty.GeoToScreen(-97.0, 36.0, false, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // Sizes and scales at the int32 ends, as hostile bytes could give them.
    const int ends[] = {std::numeric_limits<int>::min(), -1, 0, 1, std::numeric_limits<int>::max()};
    for (int w : ends) {
        for (int s : ends) {
            // Width and height take the same value here, crossing every end value with every
            // scale.
            const GeoProjection odd(GeoView(w, w, s, -97.0, 36.0), 1.0);
            double longitude = 0;
            double latitude = 0;
            odd.ScreenToGeo(std::numeric_limits<int>::max(), 0, longitude, latitude);
            EXPECT_FALSE(std::isnan(longitude));
            const bool placed = odd.GeoToScreen(-97.0, 36.0, false, x, y);
            // In these cases placement depends only on the scale being positive, whatever the
            // size.
            EXPECT_EQ(placed, s > 0) << w << " " << s;
            // Degrees far beyond any map are only run through, to show that the call returns.
            odd.GeoToScreen(1e300, -1e300, false, x, y);
        }
    }
}
