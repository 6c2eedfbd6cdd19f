// Map view descriptors as a hostile server could send them at the head of a
// map picture reply: the decoder reads only the bytes it is given (the
// address sanitizer watches a heap copy of exactly the input's size), writes
// back the very bytes it read, and the projection of whatever view they
// describe stays defined.

#include "fuzz_check.h"

#include "tessaly/model/geo_map_descriptor.h"
#include "tessaly/model/geo_projection.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const auto bytes = fuzz::OwnedCopy(data, size);

    const auto decoded = GeoMapDescriptor::Decode(bytes.get(), static_cast<std::int64_t>(size));
    FUZZ_CHECK(decoded.has_value() == (size >= GeoMapDescriptor::Size),
               "a descriptor is read exactly when its 29 bytes are there");
    if (!decoded)
        return 0;
    const QByteArray written = decoded->Encode();
    FUZZ_CHECK(written.size() == GeoMapDescriptor::Size, "a descriptor writes 29 bytes");
    FUZZ_CHECK(std::memcmp(written.constData(), bytes.get(), GeoMapDescriptor::Size) == 0,
               "a descriptor writes back the bytes it was read from");
    FUZZ_CHECK(decoded->SameView(*GeoMapDescriptor::Decode(written)),
               "a written descriptor reads back as the same view");

    for (const double factor :
         {GeoProjection::BaseLongitudeFactor, GeoProjection::ServerLongitudeFactor}) {
        const GeoProjection projection(*decoded, factor);
        double longitude = 0;
        double latitude = 0;
        projection.ScreenToGeo(decoded->Width / 2, decoded->Height / 2, longitude, latitude);
        int x = -1;
        int y = -1;
        const bool placed =
            projection.GeoToScreen(decoded->Longitude, decoded->Latitude, false, x, y);
        const bool hasPosition =
            !(std::fabs(decoded->Longitude) < 0.1) && !(std::fabs(decoded->Latitude) < 0.1);
        FUZZ_CHECK(placed == (hasPosition && decoded->Scale > 0),
                   "a view's centre is placed when it has a position and the view a scale");
        if (placed && std::isfinite(decoded->Longitude) && std::isfinite(decoded->Latitude)) {
            FUZZ_CHECK(x == decoded->Width / 2 && y == decoded->Height / 2,
                       "a view's centre is placed at the picture's middle");
        }
        projection.GeoToScreen(decoded->Longitude, decoded->Latitude, true, x, y);
    }
    return 0;
}
