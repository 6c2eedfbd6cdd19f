#pragma once
// The rules that tie a map view's pixels to degrees, as a small value: a copy
// of the view's description and how much its picture compresses longitudes.
// Pixels run right and down from the picture's top-left corner.

#include "tessaly/model/geo_map_descriptor.h"

class GeoProjection
{
public:
    // The base map picture draws longitudes at 0.8 of the latitude scale; the
    // server's pictures draw both alike.
    static constexpr double BaseLongitudeFactor = 0.8;
    static constexpr double ServerLongitudeFactor = 1.0;

    GeoProjection() = default;
    GeoProjection(const GeoMapDescriptor &view, double longitudeFactor)
        : View(view), LongitudeFactor(longitudeFactor)
    {}

    // Degrees at pixel (x, y), taken at the nearest point of the band
    // [0, width + 10] x [0, height + 10]. Uses scale x 10^-6 degrees per
    // pixel.
    void ScreenToGeo(int x, int y, double &longitude, double &latitude) const;

    // Pixel of a point, with a whole number of pixels per degree (1000000 div
    // scale), so a round trip lands up to about 1% of the distance from the
    // centre away. False, with x and y untouched, for a point without a
    // position (|longitude| or |latitude| below 0.1). Otherwise x and y start
    // at 0 and the result is false when `clip` is set and the point lies
    // outside the picture, or when the view has no scale (0 or less: nothing
    // can be placed on it). Pixels beyond the int32 range are held at its
    // ends.
    bool GeoToScreen(double longitude, double latitude, bool clip, int &x, int &y) const;

    // GeoToScreen with `clip` set, for many points of one view: the view's
    // bounds in degrees and its pixels per degree are worked out once. Lives
    // no longer than its projection.
    class ClippedPlacer
    {
    public:
        explicit ClippedPlacer(const GeoProjection &projection);
        bool operator()(double longitude, double latitude, int &x, int &y) const;

    private:
        const GeoProjection &Projection;
        double Left = 0;
        double Top = 0;
        double Right = 0;
        double Bottom = 0;
        int PixelsPerDegree = 0;
    };

    const GeoMapDescriptor &Descriptor() const { return View; }
    double Factor() const { return LongitudeFactor; }

private:
    void ScreenToGeo64(long long x, long long y, double &longitude, double &latitude) const;
    // The pixel of a point with a position; false when the view has no scale.
    bool ToPixels(double longitude, double latitude, int pixelsPerDegree, int &x, int &y) const;

    GeoMapDescriptor View;
    double LongitudeFactor = ServerLongitudeFactor;
};
