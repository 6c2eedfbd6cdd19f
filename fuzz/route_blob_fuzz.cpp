// Route blobs as a hostile server could send them: the leg decodes any bytes
// without reading outside them (the address sanitizer watches a heap copy of
// exactly the input's size) and keeps the decoded route's own promises.

#include "tessaly/model/rounds_list.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    const auto length = static_cast<std::int32_t>(size);
    auto bytes = std::make_unique<char[]>(size);
    if (size)
        std::memcpy(bytes.get(), data, size);
    const char *given = bytes.get();

    NUQ_RoundItem leg;
    const bool taken = leg.SetData(bytes, length, true);

    // Bytes of 12 or more become the route; shorter ones stay the caller's.
    Require(taken == (length >= 12));
    Require(taken ? (!bytes && leg.Route.get() == given && leg.RouteLength == length)
                  : (bytes.get() == given && !leg.Route && leg.RouteLength == 0));

    const NUQ_MapPointsBuffer &points = leg.GetPoints();
    Require(points.PointCount >= 0);
    Require(static_cast<std::size_t>(points.PointCount) == points.Points.size());
    // A segment's points lie inside it, 16 bytes each.
    Require(static_cast<std::size_t>(points.PointCount) <= size / 16);
    for (const NUQ_MapPointsBuffer::Point &p : points.Points) {
        for (const double c : {p.Longitude, p.Latitude})
            Require(c == 0 || (std::isfinite(c) && std::fabs(c) >= 0.1));
    }
    Require(leg.GetTime() == leg.RouteTime());
    Require(leg.GetDistance() == leg.RouteDistance());
    Require(taken || (leg.GetTime() == -1 && leg.GetDistance() == -1));
    // Every description is whole lines.
    const std::string &description = leg.GetDescription();
    Require(!taken || (description.size() >= 2 &&
                       description.compare(description.size() - 2, 2, "\r\n") == 0));
    Require(description.size() <= size + 64);
    return 0;
}
