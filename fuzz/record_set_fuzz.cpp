// The record-set packet: decoded, and applied to a real cache through the data
// module as the client applies the server's record sets. Every decoded area
// lies inside the packet, in order and to its end; an apply either writes the
// whole set or reports a failure; and no table but the one the packet names
// changes (the schema neither).
#include "cache_snapshot.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/record_set.h"

#include <cstdint>
#include <cstring>

namespace {

struct Harness
{
    Harness()
    {
        module.DatabaseName = QString::fromLatin1(fuzz::FuzzCache::Alias);
        module.PumpMessages = [] {}; // nothing else runs during a set
        for (const LocalCacheTable &table : LocalCacheTables()) {
            auto *bridge = new ASDMBridge(&module);
            bridge->SetTableName(table.name);
            module.Bridges.Add(bridge);
        }
        module.SetActive(true);
        // Opened once outside any run: the edit table makes its index then.
        for (int i = 0; i < module.Bridges.Count(); ++i)
            FUZZ_CHECK(module.Bridges[i]->GetEditTable(), "every bridge opens its edit table");
        before = cache.Tables();
    }

    fuzz::FuzzCache cache;
    ASDMModule module;
    std::map<std::string, std::string> before;
};

void CheckAreas(const IntJUBSetStruct &set, const char *bytes, std::int64_t size)
{
    const char *end = bytes + size;
    const auto inside = [&](const IntJUBSetStruct::Area &area) {
        return area.Length >= 0 && (area.Length == 0) == (area.Data == nullptr) &&
               (!area.Data || (area.Data >= bytes && area.Data + area.Length <= end));
    };
    FUZZ_CHECK(inside(set.Descriptors) && inside(set.Records),
               "every decoded area lies inside the packet");
    const std::int64_t nameLength = ReadInt32(bytes);
    FUZZ_CHECK(nameLength >= 1 && 4 + nameLength <= size &&
                   static_cast<std::int64_t>(set.TableName.size()) <= nameLength,
               "the table name lies inside the packet");
    FUZZ_CHECK(std::memchr(set.TableName.data(), 0, set.TableName.size()) == nullptr,
               "the table name ends at its zero byte");
    const std::int64_t descriptorsAt = 4 + nameLength + 4;
    FUZZ_CHECK(!set.Descriptors.Data || set.Descriptors.Data == bytes + descriptorsAt,
               "the descriptors follow the name and count");
    FUZZ_CHECK(descriptorsAt + set.Descriptors.Length + set.Records.Length == size,
               "the descriptors and entries run to the packet's end");
    FUZZ_CHECK(set.DescriptorCount >= 0 || set.Descriptors.Length == 0,
               "a negative count has no descriptors");
}

// True when the entries tile the records area exactly.
bool EntriesFit(const IntJUBSetStruct &set)
{
    std::int64_t i = 0;
    while (i < set.Records.Length) {
        if (set.Records.Length - i < 12)
            return false;
        const std::int64_t value = ReadInt32(set.Records.Data + i + 8);
        if (value < 0 || value > set.Records.Length - i - 12)
            return false;
        i += 12 + value;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Harness harness;
    const auto *bytes = reinterpret_cast<const char *>(data);
    const auto length = static_cast<std::int64_t>(size);

    const std::unique_ptr<IntJUBSetStruct> set = DecodeJubSet(bytes, length);
    if (!set)
        return 0;
    CheckAreas(*set, bytes, length);

    platform::LocalDatabase &db = *harness.cache.db;
    db.BeginTransaction();
    const bool applied = harness.module.ApplyJubSet(bytes, length);
    const ASDMBridge *bridge = harness.module.BridgeByTable(set->TableName, true);
    if (applied)
        FUZZ_CHECK(bridge && set->Records.Length > 0 && EntriesFit(*set),
                   "an applied set names a cache table and all its entries fit");
    const std::map<std::string, std::string> after = harness.cache.Tables();
    for (const auto &[table, rows] : harness.before) {
        if (!bridge || !fuzz::SameTableName(table, set->TableName))
            FUZZ_CHECK(after.at(table) == rows, "no table but the named one changes");
    }
    FUZZ_CHECK(harness.cache.OnlyMainAttached(), "nothing is attached");
    db.Rollback();
    for (int i = 0; i < harness.module.Bridges.Count(); ++i)
        harness.module.Bridges[i]->FreeEditTable(); // its rows went with the rollback
    return 0;
}
