#include "tessaly/model/route_order.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The first scan value that nothing reaches.
constexpr std::int32_t NoDistance = 0x0FFFFFFF;
constexpr double EarthRadiusKm = 6366.707019493708;
constexpr double RoadFactor = 1.2;

double Radians(double degrees)
{
    return degrees * std::numbers::pi * (1.0 / 180.0);
}

// Reorders order[first..] so that the positions `minima` (successive strict
// minima of one scan, in scan order) stand first, the last found first, and
// the rest keep their order. What stands after the last minimum keeps its
// place, so only the part up to it is rewritten, through `scratch` (kept by
// the caller so that a route does not allocate at every position).
void MoveMinimaToFront(std::vector<int> &order, std::size_t first,
                       const std::vector<std::size_t> &minima, std::vector<int> &scratch)
{
    if (minima.empty())
        return;
    scratch.clear();
    for (auto m = minima.rbegin(); m != minima.rend(); ++m)
        scratch.push_back(order[*m]);
    const std::size_t end = minima.back() + 1;
    std::size_t next = 0;
    for (std::size_t i = first; i < end; ++i) {
        if (next < minima.size() && minima[next] == i) {
            ++next;
            continue;
        }
        scratch.push_back(order[i]);
    }
    std::copy(scratch.begin(), scratch.end(), order.begin() + static_cast<std::ptrdiff_t>(first));
}

// A point with the sines and cosines the distance needs, worked out once.
struct PreparedPoint
{
    explicit PreparedPoint(const RoutePoint &p)
        : Point(p), Longitude(Radians(p.Longitude)), SinLatitude(std::sin(Radians(p.Latitude))),
          CosLatitude(std::cos(Radians(p.Latitude))), SinLongitude(std::sin(Longitude)),
          CosLongitude(std::cos(Longitude)), NoPosition(p.Longitude == 0 || p.Latitude == 0)
    {}
    RoutePoint Point;
    double Longitude;
    double SinLatitude;
    double CosLatitude;
    double SinLongitude;
    double CosLongitude;
    // A coordinate is 0: the distance to it is the fixed 30.
    bool NoPosition;
};

bool SpecialPair(const PreparedPoint &a, const PreparedPoint &b)
{
    return a.NoPosition || b.NoPosition ||
           (a.Point.Longitude == b.Point.Longitude && a.Point.Latitude == b.Point.Latitude);
}

std::int32_t Distance(const PreparedPoint &a, const PreparedPoint &b)
{
    if (a.NoPosition || b.NoPosition)
        return 30;
    if (a.Point.Longitude == b.Point.Longitude && a.Point.Latitude == b.Point.Latitude)
        return 0;
    const double cosine = a.CosLatitude * b.CosLatitude * std::cos(b.Longitude - a.Longitude) +
                          a.SinLatitude * b.SinLatitude;
    // Rounding can take the cosine of two near points just past 1.
    const double km = std::acos(std::clamp(cosine, -1.0, 1.0)) * EarthRadiusKm;
    const double units = km * RoadFactor + 0.5;
    if (!std::isfinite(units) || units >= NoDistance)
        return -1;
    return static_cast<std::int32_t>(units);
}

// The great-circle cosine of two ordinary points without a cosine of their
// own: a few units in the last place off the one Distance() works out.
double QuickCosine(const PreparedPoint &a, const PreparedPoint &b)
{
    return a.CosLatitude * b.CosLatitude *
               (a.CosLongitude * b.CosLongitude + a.SinLongitude * b.SinLongitude) +
           a.SinLatitude * b.SinLatitude;
}

// A cosine below which two ordinary points are surely not nearer than
// `best` units. Its margin in the cosine stands for more than a
// micro-unit of distance, far beyond what rounding moves, so that a pair
// skipped by it would never have won. Below -1 when any pair may win.
double CosineBound(std::int32_t best)
{
    const double angle = (static_cast<double>(best) - 0.5) / (EarthRadiusKm * RoadFactor);
    if (angle >= std::numbers::pi)
        return -2;
    if (angle <= 0)
        return 2; // no distance of ordinary points comes under 0 or 1
    return std::cos(angle) - 1e-9;
}

} // namespace

std::int32_t RouteDistance(const RoutePoint &a, const RoutePoint &b)
{
    return Distance(PreparedPoint(a), PreparedPoint(b));
}

std::vector<int> RouteOrder(const std::vector<RoutePoint> &points)
{
    std::vector<int> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    if (order.empty())
        return order;

    std::vector<std::size_t> minima;
    double west = points[0].Longitude;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (points[static_cast<std::size_t>(order[i])].Longitude < west) {
            west = points[static_cast<std::size_t>(order[i])].Longitude;
            minima.push_back(i);
        }
    }
    std::vector<int> scratch;
    scratch.reserve(order.size());
    MoveMinimaToFront(order, 0, minima, scratch);

    std::vector<PreparedPoint> prepared(points.begin(), points.end());
    for (std::size_t p = 0; p + 1 < order.size(); ++p) {
        const PreparedPoint &from = prepared[static_cast<std::size_t>(order[p])];
        std::int32_t best = NoDistance;
        double bound = CosineBound(best);
        minima.clear();
        for (std::size_t q = p + 1; q < order.size(); ++q) {
            const PreparedPoint &to = prepared[static_cast<std::size_t>(order[q])];
            // Most points lie farther than the nearest so far: a cheap cosine
            // passes them by without the exact distance.
            if (!SpecialPair(from, to) && QuickCosine(from, to) < bound)
                continue;
            const std::int32_t h = Distance(from, to);
            if (h >= 0 && h < best) {
                best = h;
                bound = CosineBound(best);
                minima.push_back(q);
            }
        }
        MoveMinimaToFront(order, p + 1, minima, scratch);
    }
    return order;
}
