// The notification object: building it through its setters, moving and
// deleting parameters, its text both ways, copying and reference counting.
#include "tessaly/link/server_notification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Reads the parameters only through NUQ_UserNotify, so the tests go through the reading interface.
std::vector<std::string> Params(const NUQ_UserNotify &notify)
{
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < notify.GetParamCount(); ++i)
        out.push_back(notify.GetParam(i));
    return out;
}

// The buffer is exactly GetBufferSize bytes because SaveToBuffer refuses a smaller one. The '?'
// filler would show any byte left unwritten.
std::string Saved(const NUQ_AdminNotify &notify)
{
    std::string bytes(static_cast<std::size_t>(notify.GetBufferSize()), '?');
    EXPECT_EQ(notify.SaveToBuffer(reinterpret_cast<std::uint8_t *>(bytes.data()),
                                  static_cast<std::int64_t>(bytes.size())),
              S_OK);
    return bytes;
}

} // namespace

TEST(ServerNotification, SettersBuildTheTextAndRefuseWhatIsOutOfRange)
{
    NUQ_AdminNotify_impl notify;
    EXPECT_EQ(notify.SetSender(42), S_OK);
    EXPECT_EQ(notify.SetKind(3), S_OK);
    // AddParam returns the new parameter's index. A null string returns -1 and adds nothing, which
    // is why the count stays 3.
    EXPECT_EQ(notify.AddParam("0"), 0);
    EXPECT_EQ(notify.AddParam("disp_order"), 1);
    EXPECT_EQ(notify.AddParamInt(-17), 2);
    EXPECT_EQ(notify.AddParam(nullptr), -1);
    EXPECT_EQ(notify.SetParam(0, "x"), 0);
    // Index 3 equals the count, so it is out of range, like -1. The setters return the index on
    // success and -1 on refusal.
    EXPECT_EQ(notify.SetParam(3, "x"), -1);
    EXPECT_EQ(notify.SetParam(-1, "x"), -1);
    EXPECT_EQ(notify.SetParam(1, nullptr), -1);
    EXPECT_EQ(notify.SetParamInt(2, 9), 2);
    EXPECT_EQ(notify.SetParamInt(3, 9), -1);
    EXPECT_EQ(notify.GetSender(), 42);
    EXPECT_EQ(notify.GetKind(), 3);
    EXPECT_EQ(Params(notify), (std::vector<std::string>{"x", "disp_order", "9"}));
    EXPECT_EQ(notify.GetParamInt(2), 9);

    EXPECT_EQ(notify.Clear(), S_OK);
    EXPECT_EQ(notify.GetParamCount(), 0);
    // Clear also resets the sender and kind lines to 0. The saved text is then two CRLF-ended
    // zeros and a terminating NUL byte.
    EXPECT_EQ(Saved(notify), "0\r\n0\r\n\0"s);
}

TEST(ServerNotification, MoveAndDeleteParameters)
{
    struct Case
    {
        const char *name;
        std::int32_t from;
        std::int32_t to;
        std::int32_t result;
        std::vector<std::string> after;
    };
    // MoveParam returns the destination index, or -1 if either index is out of range, in which
    // case the list is unchanged. Forward 0 to 2 removes "a" and inserts it at index 2 of b, c, d,
    // giving b, c, a, d.
    const Case moves[] = {
        {"forward", 0, 2, 2, {"b", "c", "a", "d"}},
        {"backward", 3, 1, 1, {"a", "d", "b", "c"}},
        {"in place", 1, 1, 1, {"a", "b", "c", "d"}},
        {"from out of range", 4, 0, -1, {"a", "b", "c", "d"}},
        {"to out of range", 0, -1, -1, {"a", "b", "c", "d"}},
    };
    for (const Case &c : moves) {
        SCOPED_TRACE(c.name);
        NUQ_AdminNotify_impl notify;
        for (const char *p : {"a", "b", "c", "d"})
            notify.AddParam(p);
        EXPECT_EQ(notify.MoveParam(c.from, c.to), c.result);
        EXPECT_EQ(Params(notify), c.after);
        EXPECT_EQ(notify.GetKind(), 0) << "the sender and kind lines never move";
    }

    NUQ_AdminNotify_impl notify;
    for (const char *p : {"a", "b", "c"})
        notify.AddParam(p);
    // DeleteParam returns the count left, or -1 for an index out of range. From three parameters,
    // deleting index 1 leaves 2, so index 2 is then refused.
    EXPECT_EQ(notify.DeleteParam(1), 2);
    EXPECT_EQ(Params(notify), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(notify.DeleteParam(2), -1);
    EXPECT_EQ(notify.DeleteParam(-1), -1);
    EXPECT_EQ(notify.DeleteParam(0), 1);
    EXPECT_EQ(notify.DeleteParam(0), 0);
    EXPECT_EQ(notify.DeleteParam(0), -1);
}

TEST(ServerNotification, SavedTextLoadsBackAsTheSameNotification)
{
    NUQ_AdminNotify_impl original;
    original.SetSender(7);
    original.SetKind(3);
    for (const char *p : {"0", "disp_staff", "UPDATE", "update disp_staff set name='A'", ""})
        original.AddParam(p);

    const std::string text = Saved(original);
    // Every line, including the empty last parameter, ends in CRLF, and the text ends with one NUL
    // byte. GetBufferSize counts that byte.
    EXPECT_EQ(text,
              "7\r\n3\r\n0\r\ndisp_staff\r\nUPDATE\r\nupdate disp_staff set name='A'\r\n\r\n\0"s);
    EXPECT_EQ(original.GetBufferSize(), static_cast<std::int64_t>(text.size()));

    NUQ_AdminNotify_impl loaded;
    EXPECT_EQ(loaded.LoadFromBuffer(reinterpret_cast<const std::uint8_t *>(text.data()),
                                    static_cast<std::int64_t>(text.size())),
              S_OK);
    EXPECT_EQ(loaded.GetSender(), 7);
    EXPECT_EQ(loaded.GetKind(), 3);
    EXPECT_EQ(Params(loaded), Params(original));
    EXPECT_EQ(Saved(loaded), text);

    // Only a buffer of exactly the size is written.
    std::string small(text.size() - 1, '?');
    EXPECT_EQ(original.SaveToBuffer(reinterpret_cast<std::uint8_t *>(small.data()),
                                    static_cast<std::int64_t>(small.size())),
              E_INVALIDARG);
    // A refused save writes nothing into the buffer.
    EXPECT_EQ(small, std::string(text.size() - 1, '?'));
    EXPECT_EQ(original.SaveToBuffer(nullptr, original.GetBufferSize()), E_INVALIDARG);

    // Loading refuses no bytes and a single line, and is cleared after either.
    EXPECT_EQ(loaded.LoadFromBuffer(nullptr, 5), E_INVALIDARG);
    EXPECT_EQ(loaded.GetParamCount(), 0);
    const std::uint8_t oneLine[] = {'1', '2'};
    EXPECT_EQ(loaded.LoadFromBuffer(oneLine, 2), E_FAIL);
    EXPECT_EQ(loaded.GetSender(), 0);
}

TEST(ServerNotification, AssignCopiesThroughTheReadingInterface)
{
    NUQ_AdminNotify_impl source;
    source.SetSender(5);
    source.SetKind(2);
    source.AddParam("Table is locked");
    const NUQ_UserNotify &reader = source;

    NUQ_AdminNotify_impl copy;
    copy.AddParam("old");
    // Assign replaces the existing "old" parameter rather than appending to it. A null source is
    // refused and leaves the content, and assigning from itself keeps it intact.
    EXPECT_EQ(copy.Assign(&reader), S_OK);
    EXPECT_EQ(copy.GetSender(), 5);
    EXPECT_EQ(copy.GetKind(), 2);
    EXPECT_EQ(Params(copy), (std::vector<std::string>{"Table is locked"}));
    EXPECT_EQ(copy.Assign(nullptr), E_INVALIDARG);
    EXPECT_EQ(Params(copy), (std::vector<std::string>{"Table is locked"}));
    EXPECT_EQ(copy.Assign(&copy), S_OK);
    EXPECT_EQ(Saved(copy), Saved(source));
}

TEST(ServerNotification, ReleaseAtZeroDeletesTheObject)
{
    // Release returns the new count. At 0 the object is deleted, so notify must not be used
    // afterwards.
    NUQ_UserNotify *notify = new NUQ_AdminNotify_impl; // count 1
    EXPECT_EQ(notify->AddRef(), 2);
    EXPECT_EQ(notify->Release(), 1);
    EXPECT_EQ(notify->Release(), 0); // deleted: the sanitizer build sees a leak or a double free
}
