// Search replies: one record set handed to the find module as the dispatcher
// hands it, once or twice as two sets of one reply (first byte, bit 0), with
// or without a request number (bit 1). The item's ids are the set's non-zero
// ids once each in order of first appearance exactly when its entries tile
// the area; otherwise there are none and the result is false; a second set
// of the same reply adds nothing new; the page is always a slice of the ids.
#include "fuzz_check.h"

#include "tessaly/cache/record_set.h"
#include "tessaly/model/find_module.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace {

const char *const Tables[] = {"disp_order", "disp_staff", "disp_owner", "disp_cust", "disp_item",
                              "disp_area",  "disp_serv",  "disp_time",  "disp_round"};

// The ids as the find item should hold them; false when the entries do not
// tile the area.
bool ExpectedIds(const IntJUBSetStruct &set, std::vector<std::int32_t> &ids)
{
    std::unordered_set<std::int32_t> seen;
    std::int64_t i = 0;
    const std::int64_t size = set.Records.Data ? set.Records.Length : 0;
    while (i < size) {
        if (size - i < 12)
            return false;
        const std::int32_t id = ReadInt32(set.Records.Data + i);
        const std::int64_t value = ReadInt32(set.Records.Data + i + 8);
        if (value < 0 || value > size - i - 12)
            return false;
        i += 12 + value;
        if (id != 0 && seen.insert(id).second)
            ids.push_back(id);
    }
    return true;
}

void CheckPage(const TKT_FindItem &item)
{
    FUZZ_CHECK((item.Page == -1) == (item.GetCount() == 0), "no page exactly without ids");
    const auto &all = item.Records.List();
    const auto &page = item.PageRecords.List();
    FUZZ_CHECK(page.size() <= static_cast<std::size_t>(item.PageSize), "a page holds PageSize");
    for (std::size_t k = 0; k < page.size(); ++k) {
        const std::size_t at = static_cast<std::size_t>(item.Page) * item.PageSize + k;
        FUZZ_CHECK(at < all.size() && all[at] == page[k], "the page is a slice of the ids");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool twice = (data[0] & 1) != 0;
    const std::int32_t request = (data[0] & 2) != 0 ? 0 : 17;
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const auto length = static_cast<std::int32_t>(size - 1);

    TKT_FindModule module;
    for (const char *table : Tables)
        module.AddItem(table);
    const bool loaded = module.LoadResult(bytes, length, request);
    const std::unique_ptr<IntJUBSetStruct> set = DecodeJubSet(bytes, length);
    TKT_FindItem *item = set ? module.FindItem(set->TableName) : nullptr;
    if (!item) {
        FUZZ_CHECK(!loaded, "a set without a search is dropped");
        for (int i = 0; i < module.Items.Count(); ++i)
            FUZZ_CHECK(module.Items[i]->GetCount() == 0, "a dropped set leaves every search");
        return 0;
    }
    std::vector<std::int32_t> want;
    const bool fits = ExpectedIds(*set, want);
    FUZZ_CHECK(loaded == fits, "a set is taken exactly when its entries fit");
    if (!fits)
        want.clear();
    FUZZ_CHECK(item->Records.List() == want, "the ids once each in the server's order");
    CheckPage(*item);
    if (twice) {
        const bool again = module.LoadResult(bytes, length, request);
        FUZZ_CHECK(again == fits, "the same set gives the same answer");
        FUZZ_CHECK(item->Records.List() == want, "a repeated set adds nothing new");
        CheckPage(*item);
    }
    return 0;
}
