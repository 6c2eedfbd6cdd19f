/*
 * Converts between a map view's pixels and degrees. ScreenToGeo64 clamps the pixel, measures it
 * from the picture's centre and turns that into degrees at scale x 10^-6 per pixel. GeoToScreen
 * goes the other way through ToPixels, which uses whole pixels per degree. With clipping it builds
 * a ClippedPlacer, which first turns the corner pixels into the view's bounds in degrees and then
 * turns away any point outside them. TruncToInt keeps every computed pixel inside the int32 range.
 */
#include "tessaly/model/geo_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Below this magnitude a longitude or latitude means "no position".
constexpr double NoPosition = 0.1;

// Truncates toward zero into the int32 range; the ends hold what lies
// beyond, and a value that is not a number gives 0.
int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

void GeoProjection::ScreenToGeo(int x, int y, double &longitude, double &latitude) const
{
    ScreenToGeo64(x, y, longitude, latitude);
}

// 64-bit pixels: a picture size read from the wire may sit at the int32 ends.
void GeoProjection::ScreenToGeo64(long long x, long long y, double &longitude,
                                  double &latitude) const
{
    const long long w = View.Width;
    const long long h = View.Height;
    // Clamps to the band [0, w + 10]: on a 1280-wide view, x = -5 becomes 0 and x = 2000 becomes
    // 1290.
    x = std::min(std::max(x, 0LL), w + 10);
    y = std::min(std::max(y, 0LL), h + 10);
    // Only the horizontal offset is divided by the longitude factor, and it is cut to whole
    // pixels. With factor 0.8 and x = 740 on a 1280-wide view, 100 / 0.8 = 125. At scale 1000
    // (0.001 degrees per pixel) that adds 0.125 degrees of longitude.
    const double dx = std::trunc(static_cast<double>(x - w / 2) / LongitudeFactor);
    const double dy = static_cast<double>(y - h / 2);
    const double degreesPerPixel = View.Scale * 0.000001;
    // Pixels grow downward, so a point below the centre has a lower latitude.
    latitude = View.Latitude - dy * degreesPerPixel;
    longitude = View.Longitude + dx * degreesPerPixel;
}

bool GeoProjection::GeoToScreen(double longitude, double latitude, bool clip, int &x, int &y) const
{
    if (clip)
        return ClippedPlacer(*this)(longitude, latitude, x, y);
    // This check comes before x and y are reset, so a point without a position leaves them as the
    // caller set them.
    if (std::fabs(longitude) < NoPosition || std::fabs(latitude) < NoPosition)
        return false;
    x = 0;
    y = 0;
    // Integer division: scale 3000 gives 333 pixels per degree, not 333.33. A scale of 0 or less
    // passes 0, and ToPixels then returns false.
    return ToPixels(longitude, latitude, View.Scale > 0 ? 1000000 / View.Scale : 0, x, y);
}

bool GeoProjection::ToPixels(double longitude, double latitude, int pixelsPerDegree, int &x,
                             int &y) const
{
    if (View.Scale <= 0)
        return false;
    // Example: at 1000 pixels per degree, a point 0.1 degrees south of the centre lies 100 pixels
    // below the middle row.
    y = TruncToInt(pixelsPerDegree * (View.Latitude - latitude) + View.Height / 2);
    // Here longitudes are multiplied by the factor, the reverse of the division in ScreenToGeo64.
    x = TruncToInt(View.Width / 2 -
                   pixelsPerDegree * (View.Longitude - longitude) * LongitudeFactor);
    return true;
}

GeoProjection::ClippedPlacer::ClippedPlacer(const GeoProjection &projection)
    : Projection(projection),
      PixelsPerDegree(projection.View.Scale > 0 ? 1000000 / projection.View.Scale : 0)
{
    // The top-left pixel gives Left and Top, and the pixel (width - 1, height - 1) gives Right and
    // Bottom. The 64-bit form keeps width - 1 from overflowing at the int32 ends.
    projection.ScreenToGeo64(0, 0, Left, Top);
    projection.ScreenToGeo64(static_cast<long long>(projection.View.Width) - 1,
                             static_cast<long long>(projection.View.Height) - 1, Right, Bottom);
}

bool GeoProjection::ClippedPlacer::operator()(double longitude, double latitude, int &x,
                                              int &y) const
{
    if (std::fabs(longitude) < NoPosition || std::fabs(latitude) < NoPosition)
        return false;
    x = 0;
    y = 0;
    // The bounds themselves count as inside. Latitude above Top or below Bottom lies off the
    // picture vertically.
    if (latitude > Top || latitude < Bottom || longitude < Left || longitude > Right)
        return false;
    return Projection.ToPixels(longitude, latitude, PixelsPerDegree, x, y);
}
