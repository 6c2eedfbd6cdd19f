/*
 * Puts the picture of a map reply block, the bytes after its description and the unread byte, into
 * the view that description names.
 */
#include "tessaly/model/geo_map_reply.h"

#include "tessaly/model/geo_map_descriptor.h"
#include "tessaly/model/geo_maps_list.h"

int NUQ_StoreGeoMapReply(OrvCGeoMapsList &maps, const char *block, std::int64_t length)
{
    if (!block || length < GeoMapReplyMinBlock)
        return -1;
    const auto descriptor = GeoMapDescriptor::Decode(block, length);
    if (!descriptor)
        return -1;
    // No match gives -1, for which GetItem returns null, so one check covers both cases.
    const int index = maps.IndexOf(*descriptor);
    OrvCGeoMapItem *view = maps.GetItem(index);
    if (!view)
        return -1;
    view->Requested = false;
    view->Picture = QByteArray(block + GeoMapReplyPictureOffset,
                               static_cast<qsizetype>(length - GeoMapReplyPictureOffset));
    return index;
}
