// The access-rights blob of the log-in reply. A blob that loads saves to the
// size it announces, and what it saves loads again into the same rights: the
// same masks for every table and field, the same names, descriptions and data,
// and the same bytes when saved once more. A blob that does not load leaves
// every answer at 0.
#include "fuzz_check.h"

#include "tessaly/link/access_rights.h"

#include <cstdint>
#include <vector>

namespace {

// A node with more bytes than this ahead of it is not read at all (see
// NUQ_ReadAccessNode), so only saved blobs below it can load back.
constexpr std::int64_t MaxReadableBlob = 0x200000;

std::vector<std::uint8_t> Save(NUQ_Access_impl &rights)
{
    const std::int64_t size = rights.GetBufferSize();
    FUZZ_CHECK(size >= 22, "a blob holds at least its data length and the root");
    std::vector<std::uint8_t> blob(static_cast<std::size_t>(size));
    FUZZ_CHECK(rights.SaveToBuffer(blob.data(), size) == S_OK,
               "rights save into the size they announce");
    FUZZ_CHECK(rights.SaveToBuffer(blob.data(), size - 1) == E_INVALIDARG,
               "rights refuse a buffer that is one byte short");
    return blob;
}

void CheckSameRights(NUQ_Access_impl &a, NUQ_Access_impl &b)
{
    FUZZ_CHECK(a.MainAccess == b.MainAccess && a.DefaultAccess == b.DefaultAccess,
               "the main and default masks load back");
    FUZZ_CHECK(a.Root.Name == b.Root.Name && a.GetValue() == b.GetValue() && a.Data == b.Data,
               "the root and the data load back");
    FUZZ_CHECK(a.Root.Children.Count() == b.Root.Children.Count(), "every table loads back");
    FUZZ_CHECK(a.GetAccess(0, "no_such_table_here") == b.GetAccess(0, "no_such_table_here"),
               "the mask of a missing table loads back");
    for (int s = 0; s < a.Root.Children.Count(); ++s) {
        const NUQ_AccessNode &ta = *a.Root.Children[s];
        const NUQ_AccessNode &tb = *b.Root.Children[s];
        FUZZ_CHECK(ta.Name == tb.Name && ta.Description == tb.Description && ta.Value == tb.Value &&
                       ta.Children.Count() == tb.Children.Count(),
                   "a table's node loads back");
        const char *table = ta.Name.c_str();
        FUZZ_CHECK(a.GetAccess(0, table) == b.GetAccess(0, table), "a table's mask loads back");
        for (int k = 0; k < ta.Children.Count(); ++k) {
            const NUQ_AccessNode &ka = *ta.Children[k];
            const NUQ_AccessNode &kb = *tb.Children[k];
            FUZZ_CHECK(ka.Name == kb.Name && ka.Value == kb.Value && kb.Children.Count() == 0,
                       "a field's node loads back");
            FUZZ_CHECK(a.GetAccess(0, table, ka.Name.c_str()) ==
                           b.GetAccess(0, table, ka.Name.c_str()),
                       "a field's mask loads back");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    NUQ_Access_impl rights;
    if (rights.LoadFromBuffer(data, static_cast<std::int64_t>(size)) != S_OK) {
        FUZZ_CHECK(rights.Root.Children.Count() == 0 && rights.MainAccess == 0 &&
                       rights.DefaultAccess == 0 && rights.GetData() == nullptr &&
                       rights.GetAccess(0, "disp_order") == 0,
                   "a blob that does not load leaves the rights cleared");
        return 0;
    }
    for (int s = 0; s < rights.Root.Children.Count(); ++s)
        FUZZ_CHECK(rights.Root.Children[s]->OwnerList == &rights.Root.Children,
                   "a table belongs to the root's list");

    const std::vector<std::uint8_t> saved = Save(rights);
    if (static_cast<std::int64_t>(saved.size()) > MaxReadableBlob)
        return 0;
    NUQ_Access_impl again;
    FUZZ_CHECK(again.LoadFromBuffer(saved.data(), static_cast<std::int64_t>(saved.size())) == S_OK,
               "saved rights load");
    CheckSameRights(rights, again);
    FUZZ_CHECK(Save(again) == saved, "loaded rights save to the same bytes");
    return 0;
}
