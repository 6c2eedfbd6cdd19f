/*
 * Checks that NUQ_StoreGeoMapReply finds the requested view that a reply block describes, stores
 * the block's picture in that view and returns the view's index, or returns -1 when it stores
 * nothing. The fixture's list holds the base view plus three requested server views. Block lays
 * out a block as the encoded descriptor, one byte the function passes over, then the picture.
 * Store hands such a block to the function.
 */
#include "tessaly/model/geo_map_reply.h"

#include "support/geo_views.h"
#include "tessaly/model/geo_maps_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GeoMapReplyTest : public ::testing::Test
{
protected:
    GeoMapReplyTest() : maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903)
    {
        // The base view is index 0, so these views become 1, 2 and 3, centred at -97, -98 and -99
        // degrees.
        for (const double longitude : {-97.0, -98.0, -99.0}) {
            auto view = std::make_unique<OrvCGeoMapItem>();
            view->Descriptor = GeoView(1256, 1004, 1000, longitude, 35.5, 1);
            view->Requested = true;
            maps.Add(std::move(view));
        }
    }

    // A reply block for `d`: the description, the unread byte, the picture.
    static QByteArray Block(const GeoMapDescriptor &d, const QByteArray &picture)
    {
        return d.Encode() + QByteArray(1, '\x7f') + picture;
    }

    int Store(const QByteArray &block)
    {
        return NUQ_StoreGeoMapReply(maps, block.constData(), block.size());
    }

    OrvCGeoMapsList maps;
};

} // namespace

TEST_F(GeoMapReplyTest, ShortestBlockGivesAOneBytePictureAndOneLessIsSkipped)
{
    const GeoMapDescriptor d = maps.GetItem(1)->Descriptor;
    const QByteArray thirty = Block(d, {});
    // 30 bytes is the descriptor's 29 plus the passed-over byte, with no picture, so a block needs
    // at least 31 bytes to be stored.
    ASSERT_EQ(thirty.size(), 30);
    EXPECT_EQ(Store(thirty), -1);
    EXPECT_TRUE(maps.GetItem(1)->Requested) << "a skipped block leaves the view waiting";
    EXPECT_TRUE(maps.GetItem(1)->Picture.isEmpty());

    EXPECT_EQ(Store(Block(d, "G")), 1);
    EXPECT_FALSE(maps.GetItem(1)->Requested);
    EXPECT_EQ(maps.GetItem(1)->Picture, QByteArray("G"));
    EXPECT_EQ(maps.GetItem(1)->PictureSize(), 1);
}

TEST_F(GeoMapReplyTest, BlocksAreMatchedByViewNotByKind)
{
    // Matching compares the view's size, scale and centre but not its kind byte: kind 7 still
    // fills view 2, while scale 999 or a centre of -96 finds no view.
    const struct
    {
        const char *name;
        GeoMapDescriptor descriptor;
        int stored;
    } cases[] = {
        {"the third view", GeoView(1256, 1004, 1000, -99.0, 35.5, 1), 3},
        {"another kind byte", GeoView(1256, 1004, 1000, -98.0, 35.5, 7), 2},
        {"an unknown view", GeoView(1256, 1004, 1000, -96.0, 35.5, 1), -1},
        {"another scale", GeoView(1256, 1004, 999, -97.0, 35.5, 1), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Store(Block(c.descriptor, "GIF89a")), c.stored);
    }
    EXPECT_EQ(maps.GetItem(3)->Picture, QByteArray("GIF89a"));
    EXPECT_TRUE(maps.GetItem(1)->Requested) << "no block was for the first view";
}

TEST_F(GeoMapReplyTest, ANewPictureReplacesTheOld)
{
    const GeoMapDescriptor d = maps.GetItem(2)->Descriptor;
    ASSERT_EQ(Store(Block(d, "first")), 2);
    ASSERT_EQ(Store(Block(d, "second picture")), 2);
    EXPECT_EQ(maps.GetItem(2)->Picture, QByteArray("second picture"));
    // A null block returns -1 even with a size of 40.
    EXPECT_EQ(NUQ_StoreGeoMapReply(maps, nullptr, 40), -1);
}
