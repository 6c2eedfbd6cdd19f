// Map picture reply blocks as a hostile server could send them: a block is
// stored only in the view its description names, only when it holds at least
// one picture byte, and the stored picture is exactly the block's tail; the
// decoder reads nothing beyond the block (a heap copy of exactly its size).

#include "fuzz_check.h"

#include "tessaly/model/geo_map_descriptor.h"
#include "tessaly/model/geo_map_reply.h"
#include "tessaly/model/geo_maps_list.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const auto bytes = fuzz::OwnedCopy(data, size);

    OrvCGeoMapsList maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903);
    // The block's own description is a view of the list half the time, so
    // both the stored and the unknown paths run.
    const auto own = GeoMapDescriptor::Decode(bytes.get(), static_cast<std::int64_t>(size));
    if (own && (size % 2) == 0) {
        auto view = std::make_unique<OrvCGeoMapItem>();
        view->Descriptor = *own;
        view->Requested = true;
        maps.Add(std::move(view));
    }
    const int before = maps.GetCount();
    const int index = NUQ_StoreGeoMapReply(maps, bytes.get(), static_cast<std::int64_t>(size));
    FUZZ_CHECK(maps.GetCount() == before, "storing a picture never adds or drops a view");
    if (size < 31) {
        FUZZ_CHECK(index == -1, "a block without a picture byte is skipped");
        return 0;
    }
    if (index < 0)
        return 0;
    const OrvCGeoMapItem *view = maps.GetItem(index);
    FUZZ_CHECK(view != nullptr, "the index names a view");
    FUZZ_CHECK(view->Descriptor.SameView(*own), "the picture goes to the view the block names");
    FUZZ_CHECK(!view->Requested || index == 0, "a stored view is no longer requested");
    FUZZ_CHECK(view->PictureSize() == static_cast<std::int32_t>(size - 30),
               "the picture is the block's tail");
    FUZZ_CHECK(std::memcmp(view->Picture.constData(), bytes.get() + 30, size - 30) == 0,
               "the picture is copied byte for byte");
    return 0;
}
