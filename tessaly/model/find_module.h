#pragma once
// The search module: one search per table and the entry point for search
// replies (record sets of request kind 15, which never reach the cache).
// One global instance, `FindModule`, that outlives the find windows.
// Main thread only.
//
// This holds the module's lifetime and entry points; the searches themselves
// are added by the search window's work.

#include <cstdint>

class TKT_CustomFindModule
{
public:
    TKT_CustomFindModule() = default;
    virtual ~TKT_CustomFindModule() { Clear(); }

    TKT_CustomFindModule(const TKT_CustomFindModule &) = delete;
    TKT_CustomFindModule &operator=(const TKT_CustomFindModule &) = delete;

    // Destroys every search; the module stays usable.
    virtual void Clear() {}

    // Takes one record-set packet of a search reply; false, with nothing kept,
    // when the bytes do not decode or no search waits for the packet's table.
    // The bytes are only read during the call.
    virtual bool LoadResult(const char *bytes, std::int32_t length);
};

class TKT_FindModule : public TKT_CustomFindModule
{};
