#pragma once
// The order in which selected orders are worked through when a schedule is
// optimised: the westernmost first, then always the nearest of the rest.

#include <cstdint>
#include <vector>

// A position in degrees; 0 in any coordinate means "no position".
struct RoutePoint
{
    double Longitude = 0;
    double Latitude = 0;
};

// Distance units between two points: 30 when any coordinate is 0, 0 for the
// same point, else the great-circle kilometres x 1.2 rounded to an integer.
// -1 (never chosen) when the result is not a finite number.
std::int32_t RouteDistance(const RoutePoint &a, const RoutePoint &b);

// The route order of `points` as indexes into it. The westernmost comes first
// (the first of equal longitudes); then each next position takes the nearest
// of the remaining points (the first of equal distances). Where a scan meets
// successive strict minima, the later ones come first and the rest keep their
// order, as the dispatcher has always seen it. O(n^2) distances.
std::vector<int> RouteOrder(const std::vector<RoutePoint> &points);
