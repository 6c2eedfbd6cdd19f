/*
 * Tests a rights object that keeps a tree of named nodes (a root, its sections, and their keys),
 * each holding an integer mask and a description, and that loads from and saves to a little-endian
 * blob. Blob builds these blobs by hand: a length-prefixed opaque data block, then nodes written
 * depth first as name, description, value and child count. The tests trace how GetAccess narrows
 * an answer from the main mask to a section and then to a key. They check that short or odd blobs
 * load as empty rights, and that malformed ones return E_INVALIDARG with every part cleared. They
 * also cover saving and reloading, argument checks on the building calls, reference counting, and
 * a scrambling loop that bounds how many nodes any blob can create.
 */
#include "tessaly/link/access_rights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds rights blobs as the server writes them.
struct Blob
{
    // Bytes written so far; each builder call appends here and returns *this, so a whole blob is
    // one chained expression.
    Bytes Out;

    // Writes the low byte first, so 258 becomes 02 01 00 00; negative values keep their
    // two's-complement bits.
    Blob &Int(std::int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            Out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        return *this;
    }
    // The length counts the terminating zero, so "abc" becomes 4, a, b, c, 0 and an empty text is
    // the length 1 and a single zero byte.
    Blob &Text(const std::string &text)
    {
        Int(static_cast<std::int32_t>(text.size() + 1));
        Out.insert(Out.end(), text.begin(), text.end());
        Out.push_back(0);
        return *this;
    }
    // Unlike Text, no terminator is added, so Data("") is just four zero bytes.
    Blob &Data(const std::string &data)
    {
        Int(static_cast<std::int32_t>(data.size()));
        Out.insert(Out.end(), data.begin(), data.end());
        return *this;
    }
    Blob &Node(const std::string &name, std::int32_t value, std::int32_t children,
               const std::string &description = "")
    {
        // A node's children must follow it directly in the blob, so callers write a parent and
        // then its children in order.
        return Text(name).Text(description).Int(value).Int(children);
    }
};

// Rights with main mask 15, default 1, and "disp_order" 3 narrowed to 1 on
// its field "appointment".
Bytes sampleRights()
{
    // The root "dispatcher" promises three sections and disp_order promises one key; the root's
    // name is what GetName reports after loading.
    return Blob()
        .Data("")
        .Node("dispatcher", 0, 3)
        .Node("USER_MAIN_ACCESS", 15, 0)
        .Node("USER_DEFAULT_ACCESS", 1, 0)
        .Node("disp_order", 3, 1)
        .Node("appointment", 1, 0)
        .Out;
}

std::int32_t load(NUQ_Access_impl &rights, const Bytes &blob)
{
    return rights.LoadFromBuffer(blob.data(), static_cast<std::int64_t>(blob.size()));
}

// Leaves something in every part of the object, so a test can see it cleared.
void fill(NUQ_Access_impl &rights)
{
    rights.SetName("old");
    rights.SetData("xy", 2);
    rights.SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
    rights.SetAccess(0, "USER_DEFAULT_ACCESS", nullptr, 15);
    rights.SetAccess(0, "disp_staff", "name", 15);
}

// Checks each part that fill sets: the tree, both masks, the name, the data, and a section and key
// lookup.
void expectCleared(NUQ_Access_impl &rights)
{
    EXPECT_EQ(rights.Root.Children.Count(), 0);
    EXPECT_EQ(rights.MainAccess, 0);
    EXPECT_EQ(rights.DefaultAccess, 0);
    EXPECT_STREQ(rights.GetName(), "");
    EXPECT_EQ(rights.GetData(), nullptr);
    EXPECT_EQ(rights.GetAccess(0, "disp_staff"), 0);
    EXPECT_EQ(rights.GetAccess(0, "disp_order", "status"), 0);
}

TEST(NUQ_Access_impl, AnswersNarrowFromMainToTableToField)
{
    NUQ_Access_impl rights;
    ASSERT_EQ(load(rights, sampleRights()), S_OK);
    EXPECT_STREQ(rights.GetName(), "dispatcher");
    struct Case
    {
        const char *Section;
        const char *Key;
        std::int32_t Expected;
    };
    // Section and key names match without regard to case. A missing key falls back to its
    // section's 3, and a missing or null section falls back to the default mask, 1.
    const Case cases[] = {
        {"DISP_ORDER", nullptr, 3},  {"disp_order", "appointment", 1},
        {"disp_order", "status", 3}, {"disp_order", "APPOINTMENT", 1},
        {"disp_cust", nullptr, 1},   {"disp_cust", "name", 1},
        {nullptr, nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Section ? c.Section : "(none)") + "/" +
                     (c.Key ? c.Key : "(none)"));
        EXPECT_EQ(rights.GetAccess(0, c.Section, c.Key), c.Expected);
    }
    // Creating asks for every bit; only reading and changing are granted.
    EXPECT_NE(rights.GetAccess(0, "disp_order") & NUQ_ACCESS_CREATE, NUQ_ACCESS_CREATE);

    rights.Clear();
    expectCleared(rights);
}

TEST(NUQ_Access_impl, MaskSectionsAreMatchedWithCase)
{
    NUQ_Access_impl rights;
    // The mask section is written in lower case here, so it is not taken as the main mask; with
    // MainAccess 0, even disp_order's stored 3 reads as 0.
    const Bytes blob =
        Blob().Data("").Node("", 0, 2).Node("user_main_access", 15, 0).Node("disp_order", 3, 0).Out;
    ASSERT_EQ(load(rights, blob), S_OK);
    EXPECT_EQ(rights.MainAccess, 0);
    EXPECT_EQ(rights.GetAccess(0, "disp_order"), 0);
    EXPECT_EQ(rights.GetAccess(0, "USER_MAIN_ACCESS"), 0); // an ordinary section

    EXPECT_EQ(rights.SetAccess(0, "user_main_access", nullptr, 7), S_OK);
    EXPECT_EQ(rights.MainAccess, 0); // the stored name is not the exact one
    EXPECT_EQ(rights.SetAccess(0, "USER_MAIN_ACCESS", nullptr, 7), S_OK);
    EXPECT_EQ(rights.MainAccess, 0); // found the lower-case section again
}

TEST(NUQ_Access_impl, SmallAndOddBlobsLoadAsEmptyRights)
{
    struct Case
    {
        const char *Name;
        Bytes Blob;
    };
    // Each case loads with S_OK yet keeps no sections. Starting from a filled object shows that
    // loading replaced the old state.
    Bytes farRoot = Blob().Data("").Node("root", 0, 1).Out;
    // The padding is all zero bytes after the root node.
    farRoot.resize(4 + 2'097'153); // the root starts too far from the end
    const Case cases[] = {
        {"four zero bytes", Bytes(4, 0)},
        {"empty root", Blob().Data("").Node("", 0, 0).Out},
        {"root after data", Blob().Data("opaque").Node("", 0, 0).Out},
        {"root far from the end", farRoot},
        {"trailing bytes",
         [] {
             Bytes b = Blob().Data("").Node("", 0, 0).Out;
             b.insert(b.end(), 7, 0xFF);
             return b;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NUQ_Access_impl rights;
        fill(rights);
        EXPECT_EQ(load(rights, c.Blob), S_OK);
        EXPECT_EQ(rights.Root.Children.Count(), 0);
        EXPECT_EQ(rights.GetAccess(0, "disp_order"), 0);
        EXPECT_EQ(rights.GetAccess(0, "disp_staff", "name"), 0);
    }
}

TEST(NUQ_Access_impl, MalformedBlobsAreRefusedAndLeaveNothing)
{
    struct Case
    {
        const char *Name;
        Bytes Blob;
    };
    // Each blob is refused outright. The child-count cases use 2'097'153, one more than the
    // 2'097'152 that the hostile blob below loads with.
    const Case cases[] = {
        {"too short", Bytes(3, 0)},
        {"negative data length", Blob().Int(-1).Node("", 0, 0).Out},
        {"data beyond the end", Blob().Int(100).Node("", 0, 0).Out},
        {"data length near the limit", Blob().Int(0x7FFFFFFF).Node("", 0, 0).Out},
        {"negative name length", Blob().Data("").Int(-5).Text("").Int(0).Int(0).Int(0).Out},
        {"name beyond the end", Blob().Data("").Int(1000).Text("").Int(0).Int(0).Out},
        {"description beyond the end",
         Blob().Data("").Text("r").Int(0x7FFFFFFF).Int(0).Int(0).Int(0).Out},
        {"negative child count", Blob().Data("").Node("", 0, -1).Out},
        {"child count too large at the root", Blob().Data("").Node("", 0, 2'097'153).Out},
        {"child count too large in a section",
         Blob().Data("").Node("", 0, 1).Node("disp_order", 3, 2'097'153).Out},
        {"child count too large in a key",
         Blob().Data("").Node("", 0, 1).Node("disp_order", 3, 1).Node("status", 1, 2'097'153).Out},
        {"section cut inside a text",
         [] {
             // With a 20-character name, the last 20 bytes are the child count (4), the value (4),
             // the empty description (4 + 1), and then 7 bytes of the 21-byte name text.
             Bytes b = Blob().Data("").Node("", 0, 1).Node("disp_order_long_name", 3, 0).Out;
             b.resize(b.size() - 20);
             return b;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NUQ_Access_impl rights;
        fill(rights);
        EXPECT_EQ(load(rights, c.Blob), E_INVALIDARG);
        expectCleared(rights);
    }
    NUQ_Access_impl rights;
    // A null buffer with a nonzero size is refused before anything is read.
    EXPECT_EQ(rights.LoadFromBuffer(nullptr, 100), E_INVALIDARG);
}

TEST(NUQ_Access_impl, ShortBlobsBuildOnlyTheNodesTheyHold)
{
    // The root promises three sections; the blob holds two. The third is built
    // empty, as the remaining bytes could hold it, and changes no answer.
    NUQ_Access_impl rights;
    const Bytes blob =
        Blob().Data("").Node("", 0, 3).Node("USER_MAIN_ACCESS", 15, 0).Node("disp_order", 3, 0).Out;
    ASSERT_EQ(load(rights, blob), S_OK);
    ASSERT_EQ(rights.Root.Children.Count(), 3);
    // The promised third section exists, but with an empty name and value 0.
    EXPECT_EQ(rights.Root.Children[2]->Name, "");
    EXPECT_EQ(rights.Root.Children[2]->Value, 0);
    EXPECT_EQ(rights.GetAccess(0, "disp_order"), 3);

    // A few hundred bytes asking for the most children at every level build at
    // most one node per 16 bytes; a key's children are never in the blob.
    Blob hostile;
    // Every count here is the largest that loads: a root, one section, and 16 keys that each claim
    // 2'097'152 children.
    hostile.Data("").Node("", 0, 2'097'152).Node("disp_order", 3, 2'097'152);
    for (int i = 0; i < 16; ++i)
        hostile.Node("k", 1, 2'097'152);
    NUQ_Access_impl capped;
    ASSERT_EQ(load(capped, hostile.Out), S_OK);
    // The node count is bounded by the bytes actually present, not by the counts the blob claims.
    EXPECT_LE(capped.Root.Children.Count(), static_cast<int>(hostile.Out.size() / 16));
    const NUQ_AccessNode &order = *capped.Root.Children[0];
    EXPECT_LE(order.Children.Count(), static_cast<int>(hostile.Out.size() / 16));
    for (int k = 0; k < order.Children.Count(); ++k)
        EXPECT_EQ(order.Children[k]->Children.Count(), 0);
    EXPECT_EQ(capped.GetAccess(0, "disp_order", "k"), 0); // no main mask
}

TEST(NUQ_Access_impl, KeyChildCountsDoNotShiftTheFollowingSections)
{
    NUQ_Access_impl rights;
    const Bytes blob = Blob()
                           .Data("")
                           .Node("", 0, 2)
                           .Node("USER_MAIN_ACCESS", 15, 1)
                           .Node("stray", 0, 4) // a key stating children: none follow it
                           .Node("disp_order", 3, 0)
                           .Out;
    // If the stray key's four children had been read, disp_order would have been taken as one of
    // them and its answer of 3 lost.
    ASSERT_EQ(load(rights, blob), S_OK);
    EXPECT_EQ(rights.GetAccess(0, "disp_order"), 3);
}

TEST(NUQ_Access_impl, SaveAndLoadReproduceEverything)
{
    NUQ_Access_impl source;
    source.SetName("dispatcher");
    source.SetValue(42);
    const char data[] = {'\x01', '\0', '\x7F'};
    ASSERT_EQ(source.SetData(data, 3), S_OK);
    source.SetAccess(0, "USER_MAIN_ACCESS", nullptr, 11);
    source.SetAccess(0, "USER_DEFAULT_ACCESS", nullptr, 1);
    source.SetAccess(0, "disp_order", nullptr, 3);
    source.SetAccess(0, "disp_order", "appointment", 1);
    source.SetAccess(0, "disp_order", "status", 2);
    source.SetDescription("disp_order", "Orders");

    // GetBufferSize is the exact size needed; a null buffer or one a single byte short is refused.
    const std::int64_t size = source.GetBufferSize();
    Bytes saved(static_cast<std::size_t>(size));
    EXPECT_EQ(source.SaveToBuffer(nullptr, size), E_INVALIDARG);
    EXPECT_EQ(source.SaveToBuffer(saved.data(), size - 1), E_INVALIDARG);
    ASSERT_EQ(source.SaveToBuffer(saved.data(), size), S_OK);

    // The blob starts with the data length 3. The three data bytes fill offsets 4 to 6, so the
    // node tree starts at offset 7.
    const Bytes expected = Blob().Int(3).Out;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), saved.begin()));
    // The root carries the name and the SetValue value. Sections follow in the order they were
    // set, and only disp_order has a description.
    const Bytes tail = Blob()
                           .Node("dispatcher", 42, 3)
                           .Node("USER_MAIN_ACCESS", 11, 0)
                           .Node("USER_DEFAULT_ACCESS", 1, 0)
                           .Node("disp_order", 3, 2, "Orders")
                           .Node("appointment", 1, 0)
                           .Node("status", 2, 0)
                           .Out;
    EXPECT_EQ(Bytes(saved.begin() + 7, saved.end()), tail);

    NUQ_Access_impl copy;
    ASSERT_EQ(load(copy, saved), S_OK);
    EXPECT_STREQ(copy.GetName(), "dispatcher");
    EXPECT_EQ(copy.GetValue(), 42);
    std::int32_t dataSize = 0;
    const void *copied = copy.GetData(&dataSize);
    ASSERT_EQ(dataSize, 3);
    EXPECT_EQ(std::memcmp(copied, data, 3), 0);
    EXPECT_EQ(copy.MainAccess, 11);
    EXPECT_EQ(copy.DefaultAccess, 1);
    EXPECT_STREQ(copy.GetDescription(0, "DISP_ORDER"), "Orders");
    EXPECT_EQ(copy.GetAccess(0, "disp_order", "status"), 2);
    // Reloaded rights give the same size as the original, so a save after a load reproduces the
    // same length.
    EXPECT_EQ(copy.GetBufferSize(), size);
}

TEST(NUQ_Access_impl, BuildingOperationsCheckTheirArguments)
{
    NUQ_Access_impl rights;
    EXPECT_EQ(rights.SetName(nullptr), E_INVALIDARG);
    EXPECT_EQ(rights.SetAccess(0, nullptr, "x", 1), E_INVALIDARG);
    // SetDescription needs an existing section; on an empty object it fails, and GetDescription
    // returns null.
    EXPECT_EQ(rights.SetDescription("disp_order", "x"), E_INVALIDARG);
    EXPECT_EQ(rights.GetDescription(0, "disp_order"), nullptr);

    ASSERT_EQ(rights.SetData("abc", 3), S_OK);
    // A failed SetData still drops the old data, as the null result shows.
    EXPECT_EQ(rights.SetData(nullptr, 5), E_INVALIDARG);
    EXPECT_EQ(rights.GetData(), nullptr); // the old data went first
    ASSERT_EQ(rights.SetData("abc", 3), S_OK);
    EXPECT_EQ(rights.SetData("abc", -1), E_INVALIDARG);
    EXPECT_EQ(rights.GetData(), nullptr);
    // Null data with a zero length is accepted and simply clears the data.
    EXPECT_EQ(rights.SetData(nullptr, 0), S_OK);

    rights.SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
    rights.SetAccess(0, "disp_order", "status", 1);
    EXPECT_EQ(rights.GetAccess(0, "disp_order", "status"), 0); // table value still 0
    rights.SetAccess(0, "disp_order", nullptr, 3);
    EXPECT_EQ(rights.GetAccess(0, "disp_order", "status"), 1);
    // A section created by SetAccess has an empty description, not a null one.
    EXPECT_STREQ(rights.GetDescription(0, "disp_order"), "");
    EXPECT_EQ(rights.SetDescription("disp_order", nullptr), S_OK);

    EXPECT_EQ(rights.DeleteAccess(0, "disp_order", "status"), S_OK);
    // With the key gone, the lookup falls back to the section's value, 3.
    EXPECT_EQ(rights.GetAccess(0, "disp_order", "status"), 3);
    // Deleting a section that does not exist still reports S_OK.
    EXPECT_EQ(rights.DeleteAccess(0, "disp_none"), S_OK);
    EXPECT_EQ(rights.DeleteAccess(0, "USER_MAIN_ACCESS"), S_OK);
    EXPECT_EQ(rights.MainAccess, 15); // the masks stay
    // Section names match without case here as well; after this and the mask section are deleted,
    // the tree is empty.
    EXPECT_EQ(rights.DeleteAccess(0, "DISP_ORDER"), S_OK);
    EXPECT_EQ(rights.Root.Children.Count(), 0);

    rights.SetName("kept");
    rights.SetAccess(0, "disp_order", nullptr, 3);
    // Unlike Clear, ClearAccess keeps the name and only empties the tree and the masks.
    EXPECT_EQ(rights.ClearAccess(), S_OK);
    EXPECT_EQ(rights.Root.Children.Count(), 0);
    EXPECT_EQ(rights.MainAccess, 0);
    EXPECT_STREQ(rights.GetName(), "kept");
}

// Counts its destructions to show when Release frees the object.
class CountedRights : public NUQ_Access_impl
{
public:
    explicit CountedRights(int *destroyed) : Destroyed(destroyed) {}
    ~CountedRights() override { ++*Destroyed; }

private:
    int *Destroyed;
};

TEST(NUQ_Access_impl, ReleaseAtZeroFreesTheObject)
{
    int destroyed = 0;
    // A new object starts with one reference, since the first AddRef returns 2.
    auto *rights = new CountedRights(&destroyed);
    EXPECT_EQ(rights->AddRef(), 2);
    EXPECT_EQ(rights->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(rights->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(NUQ_Access_impl, NeverCrashesOnCutOrScrambledBlobs)
{
    const Bytes good = sampleRights();
    // Every prefix of the good blob is tried, from no bytes to all of them.
    for (std::size_t length = 0; length <= good.size(); ++length) {
        NUQ_Access_impl rights;
        const std::int32_t result =
            rights.LoadFromBuffer(good.data(), static_cast<std::int64_t>(length));
        EXPECT_TRUE(result == S_OK || result == E_INVALIDARG) << length;
        if (result == E_INVALIDARG)
            expectCleared(rights);
        // No prefix can produce an answer above the 3 stored for disp_order.
        EXPECT_LE(rights.GetAccess(0, "disp_order"), 3);
    }
    // A fixed seed makes each run scramble the same bytes.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        Bytes blob = good;
        // Four random bytes are overwritten, then the blob is cut to a random length from 0 up to
        // its full size.
        for (int flips = 0; flips < 4; ++flips)
            blob[random() % blob.size()] = static_cast<std::uint8_t>(random());
        blob.resize(random() % (blob.size() + 1));
        NUQ_Access_impl rights;
        const std::int32_t result = load(rights, blob);
        EXPECT_TRUE(result == S_OK || result == E_INVALIDARG);
        // Root, sections promised by the root, keys read, and the empty keys
        // of the one section whose keys ran out: each at most one per 16 bytes.
        int nodes = 1 + rights.Root.Children.Count();
        for (int s = 0; s < rights.Root.Children.Count(); ++s)
            nodes += rights.Root.Children[s]->Children.Count();
        EXPECT_LE(nodes, 1 + 3 * (static_cast<int>(blob.size()) / 16 + 1));
    }
}

} // namespace
