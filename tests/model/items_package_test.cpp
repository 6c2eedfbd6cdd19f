/*
 * Tests the binary items package through WriteItemsPackage and TNUQ_Items::LoadFromStream. Blob
 * builds the layout by hand: an item count, then per item a field count, then per field a name and
 * a value, each as a 32-bit little-endian length followed by its bytes and a trailing zero.
 * Reading is all or nothing, replaces what the package held before and keeps values as raw bytes,
 * so a read followed by a write gives back the same blob.
 */
#include "tessaly/model/items_package.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <limits>

namespace {

// Blob bytes, piece by piece.
struct Blob
{
    // Always writes 4 little-endian bytes, whatever the host's byte order.
    Blob &I32(std::int32_t value)
    {
        char b[4];
        qToLittleEndian<qint32>(value, b);
        Bytes.append(b, 4);
        return *this;
    }
    Blob &Raw(const QByteArray &bytes)
    {
        Bytes += bytes;
        return *this;
    }
    // A field as the writer puts it.
    Blob &Field(const QByteArray &name, const QByteArray &value)
    {
        // Each length counts the trailing zero, so the name "a" is written as length 2 followed by
        // 'a' and a zero byte.
        return I32(static_cast<std::int32_t>(name.size() + 1))
            .Raw(name + '\0')
            .I32(static_cast<std::int32_t>(value.size() + 1))
            .Raw(value + '\0');
    }
    QByteArray Bytes;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Gathers every item's fields in stored order, so tests can compare a whole package at once.
std::vector<Fields> Content(const TNUQ_Items &items)
{
    std::vector<Fields> out;
    for (int i = 0; i < items.Count(); ++i) {
        Fields fields;
        for (int f = 0; f < items[i]->Count(); ++f)
            fields.emplace_back(items[i]->Item(f)->name, items[i]->Item(f)->value);
        out.push_back(fields);
    }
    return out;
}

// The package of one item (item_no "A1", item_name "") and its exact bytes.
const QByteArray ExampleBytes = QByteArray::fromHex("01000000"
                                                    "02000000"
                                                    "08000000"
                                                    "6974656d5f6e6f00"
                                                    "03000000"
                                                    "413100"
                                                    "0a000000"
                                                    "6974656d5f6e616d6500"
                                                    "01000000"
                                                    "00");

} // namespace

// The write must match ExampleBytes byte for byte, so any change to the layout fails here before
// reading is checked.
TEST(ItemsPackage, ExampleWritesItsExactBytesAndReadsBack)
{
    TNUQ_Items package;
    auto *item = new TNUQ_Item;
    item->AddField("item_no", "A1");
    item->AddField("item_name", "");
    package.Add(item);

    QByteArray written;
    ASSERT_TRUE(WriteItemsPackage(&package, &written));
    EXPECT_EQ(written.toHex(), ExampleBytes.toHex());

    TNUQ_Items read;
    ASSERT_TRUE(read.LoadFromStream(&written));
    EXPECT_EQ(Content(read), (std::vector<Fields>{{{"item_no", "A1"}, {"item_name", ""}}}));
    // FindField matches the name without regard to case, and returns nullptr for a field the item
    // does not hold.
    ASSERT_NE(read[0]->FindField("ITEM_NO"), nullptr);
    EXPECT_EQ(read[0]->FindField("ITEM_NO")->value, "A1");
    EXPECT_EQ(read[0]->FindField("item_price"), nullptr);
}

TEST(ItemsPackage, ValuesStayBytesThroughAReadAndAWrite)
{
    // Not UTF-8, a zero inside, a high byte: all of it comes back as it was.
    const QByteArray odd("\xe9t\xe9\0x\xff", 6);
    const QByteArray blob = Blob().I32(1).I32(1).Field("item_dsc", odd).Bytes;
    TNUQ_Items package;
    ASSERT_TRUE(package.LoadFromStream(&blob));
    // toStdString keeps all six bytes, zero included, so this checks the value byte for byte.
    EXPECT_EQ(package[0]->Item(0)->value, odd.toStdString());
    QByteArray again;
    ASSERT_TRUE(WriteItemsPackage(&package, &again));
    EXPECT_EQ(again, blob);
}

TEST(ItemsPackage, ReaderIsAllOrNothing)
{
    const QByteArray good =
        Blob().I32(2).I32(1).Field("item_no", "A1").I32(1).Field("x", "y").Bytes;
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool read;
        std::vector<Fields> content;
    } cases[] = {
        {"empty blob", {}, false, {}},
        {"three bytes", QByteArray(3, '\0'), false, {}},
        {"no items", Blob().I32(0).Bytes, true, {}},
        {"negative count", Blob().I32(-1).Bytes, true, {}},
        {"item without fields", Blob().I32(1).I32(0).Bytes, true, {{}}},
        {"negative field count", Blob().I32(1).I32(-4).Bytes, true, {{}}},
        {"name length 0 after a good item",
         Blob().I32(2).I32(1).Field("item_no", "A1").I32(1).I32(0).Bytes,
         false,
         {}},
        {"value length 0",
         Blob().I32(1).I32(1).I32(2).Raw(QByteArray("a\0", 2)).I32(0).Bytes,
         false,
         {}},
        {"cut in the last value", good.left(good.size() - 1), false, {}},
        {"trailing bytes", good + "junk", true, {{{"item_no", "A1"}}, {{"x", "y"}}}},
        {"items 2^31-1 in 8 bytes",
         Blob().I32(std::numeric_limits<std::int32_t>::max()).I32(0).Bytes,
         false,
         {}},
        {"length 2^31-1 in 8 bytes",
         Blob().I32(1).I32(1).I32(std::numeric_limits<std::int32_t>::max()).Bytes.left(8),
         false,
         {}},
        {"name length 2^31-1",
         Blob().I32(1).I32(1).I32(std::numeric_limits<std::int32_t>::max()).Bytes,
         false,
         {}},
        {"fields 2^31-1",
         Blob().I32(1).I32(std::numeric_limits<std::int32_t>::max()).Bytes,
         false,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TNUQ_Items package;
        // A package read before is replaced, never merged.
        ASSERT_TRUE(package.LoadFromStream(&good));
        // A failed read leaves the package empty rather than holding the earlier items. A negative
        // count reads as zero items or fields and succeeds. Trailing bytes after the last item are
        // ignored. Fewer than 4 bytes fails, and so does a length of 0, since every length must at
        // least count its zero. A count or length that the remaining bytes cannot hold fails as
        // well.
        EXPECT_EQ(package.LoadFromStream(&c.bytes), c.read);
        EXPECT_EQ(Content(package), c.content);
    }
    TNUQ_Items package;
    // A null blob fails the read, and a null output fails the write.
    EXPECT_FALSE(package.LoadFromStream(nullptr));
    EXPECT_FALSE(WriteItemsPackage(&package, nullptr));
}

TEST(ItemsPackage, ReadsFromTheGivenPosition)
{
    const QByteArray blob = "xyz" + Blob().I32(1).I32(1).Field("a", "b").Bytes;
    TNUQ_Items package;
    // The second argument is the byte offset to start from: 3 skips "xyz". An offset at the end of
    // the blob or below zero fails.
    ASSERT_TRUE(package.LoadFromStream(&blob, 3));
    EXPECT_EQ(Content(package), (std::vector<Fields>{{{"a", "b"}}}));
    EXPECT_FALSE(package.LoadFromStream(&blob, blob.size()));
    EXPECT_FALSE(package.LoadFromStream(&blob, -1));
}

TEST(ItemsPackage, AddEventsFireForEachItemAndDestroyingFiresNone)
{
    // Two items with no fields each, so each add event should fire twice.
    const QByteArray blob = Blob().I32(2).I32(0).I32(0).Bytes;
    int before = 0, after = 0, deleted = 0;
    {
        TNUQ_Items package;
        package.OnBeforeAdd = [&](AClassesList<TNUQ_Item> &, TNUQ_Item *) { ++before; };
        package.OnAfterAdd = [&](AClassesList<TNUQ_Item> &, TNUQ_Item *) { ++after; };
        package.OnBeforeDelete = [&](AClassesList<TNUQ_Item> &, TNUQ_Item *) { ++deleted; };
        // The package is destroyed at the end of this block, and OnBeforeDelete must not fire
        // then.
        ASSERT_TRUE(package.LoadFromStream(&blob));
    }
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(deleted, 0);
}
