#pragma once
// The user's access rights: the server's answer, in its log-in reply, to what
// the logged-in user may do with each table and field. A small tree of named
// nodes (tables, then their fields) with a mask on each node:
//   1 read (view and load), 2 change, 8 delete; creating asks for 15.
// A check passes when every asked bit is in the answer. Until a log-in reply
// is loaded, and after a session closes, every answer is 0.
//
// These checks only gate the interface; the server enforces the rights.
//
// One global instance, `AccessRights` (global_vars.h). Main thread only; the
// reference count alone is changed atomically.

#include "tessaly/common/pointer_lists.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Status results of the rights object.
inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t E_INVALIDARG = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005u);

// Mask bits as the client asks them.
inline constexpr std::int32_t NUQ_ACCESS_READ = 1;
inline constexpr std::int32_t NUQ_ACCESS_CHANGE = 2;
inline constexpr std::int32_t NUQ_ACCESS_DELETE = 8;
inline constexpr std::int32_t NUQ_ACCESS_CREATE = 15;

class NUQ_AccessNode;

// The children of a node; owns the nodes whose OwnerList it is.
class NUQ_AccessTree : public AObjectsList<NUQ_AccessNode>
{
public:
    explicit NUQ_AccessTree(NUQ_AccessNode *owner);
};

// One node of the rights tree: the root, a section (a cache table) or a key
// (a field of that table).
class NUQ_AccessNode
{
public:
    // `ownerList` is the list that will hold the node; none for the root.
    explicit NUQ_AccessNode(NUQ_AccessTree *ownerList = nullptr) : OwnerList(ownerList) {}
    virtual ~NUQ_AccessNode() = default;
    NUQ_AccessNode(const NUQ_AccessNode &) = delete;
    NUQ_AccessNode &operator=(const NUQ_AccessNode &) = delete;

    // Back to a new node's state: no children, empty texts, value 0.
    void Reset();

    NUQ_AccessTree Children{this};
    NUQ_AccessTree *OwnerList = nullptr;
    std::int32_t Value = 0;
    std::string Name;
    std::string Description;
};

// Asking for rights.
class NUQ_UserAccess
{
public:
    virtual const char *GetName() = 0;
    virtual std::int32_t GetValue() = 0;
    virtual std::int32_t GetAccess(std::int32_t reserved, const char *section,
                                   const char *key = nullptr) = 0;
    virtual const char *GetDescription(std::int32_t reserved, const char *section) = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    virtual ~NUQ_UserAccess() = default;
};

// Building the rights and moving them to and from their blob.
class NUQ_AdminAccess : public NUQ_UserAccess
{
public:
    virtual std::int32_t SetName(const char *name) = 0;
    virtual std::int32_t SetValue(std::int32_t value) = 0;
    virtual const void *GetData(std::int32_t *size = nullptr) = 0;
    virtual std::int32_t SetData(const void *bytes, std::int32_t length) = 0;
    virtual std::int32_t SetAccess(std::int32_t reserved, const char *section, const char *key,
                                   std::int32_t value) = 0;
    virtual std::int32_t DeleteAccess(std::int32_t reserved, const char *section,
                                      const char *key = nullptr) = 0;
    virtual std::int32_t ClearAccess() = 0;
    virtual std::int32_t ClearData() = 0;
    virtual std::int32_t Clear() = 0;
    virtual std::int32_t SetDescription(const char *section, const char *text) = 0;
    virtual std::int32_t LoadFromBuffer(const void *bytes, std::int64_t length) = 0;
    virtual std::int64_t GetBufferSize() = 0;
    virtual std::int32_t SaveToBuffer(void *buffer, std::int64_t size) = 0;

protected:
    ~NUQ_AdminAccess() override = default;
};

// The rights object. Created with reference count 1; Release at 0 deletes it,
// and its holder may also delete it outright.
//
// The blob (little-endian, signed 32-bit integers): data length N and N data
// bytes, then the root node, then each section followed by its keys. A node is
// name length + 1, name, zero, description length + 1, description, zero,
// value, child count.
class NUQ_Access_impl : public NUQ_AdminAccess
{
public:
    NUQ_Access_impl() = default;
    ~NUQ_Access_impl() override = default;
    NUQ_Access_impl(const NUQ_Access_impl &) = delete;
    NUQ_Access_impl &operator=(const NUQ_Access_impl &) = delete;

    // The root's name; valid while the object lives and the name is unchanged.
    const char *GetName() override;
    std::int32_t GetValue() override;
    // The mask of a table, or of one of its fields: a missing table (or none
    // asked) gets DefaultAccess; otherwise the table's value, ANDed with the
    // field's when that field has a key, always ANDed with MainAccess.
    // `reserved` is not read.
    std::int32_t GetAccess(std::int32_t reserved, const char *section,
                           const char *key = nullptr) override;
    // The section's description, or null when there is no such section.
    const char *GetDescription(std::int32_t reserved, const char *section) override;
    std::int32_t AddRef() override;
    // At 0 deletes the object and returns 0; never returns below 0.
    std::int32_t Release() override;

    std::int32_t SetName(const char *name) override;
    std::int32_t SetValue(std::int32_t value) override;
    // The opaque data at the head of the blob (null when empty); its size goes
    // to `size` when given.
    const void *GetData(std::int32_t *size = nullptr) override;
    std::int32_t SetData(const void *bytes, std::int32_t length) override;
    // Creates the section (and key) when missing. A section named exactly
    // "USER_MAIN_ACCESS" or "USER_DEFAULT_ACCESS" also sets that mask.
    std::int32_t SetAccess(std::int32_t reserved, const char *section, const char *key,
                           std::int32_t value) override;
    // Removes a key, or a whole section when no key is given; the masks stay.
    std::int32_t DeleteAccess(std::int32_t reserved, const char *section,
                              const char *key = nullptr) override;
    std::int32_t ClearAccess() override;
    std::int32_t ClearData() override;
    // Everything back to the state before a log-in: every answer is 0.
    std::int32_t Clear() override;
    std::int32_t SetDescription(const char *section, const char *text) override;
    // Replaces everything from a blob; a malformed blob leaves the object
    // cleared and gives E_INVALIDARG.
    std::int32_t LoadFromBuffer(const void *bytes, std::int64_t length) override;
    // The exact size SaveToBuffer writes.
    std::int64_t GetBufferSize() override;
    std::int32_t SaveToBuffer(void *buffer, std::int64_t size) override;

    // The first child of `parent` (the root when null) named `name` without
    // regard to case; null for a null name or when there is none.
    NUQ_AccessNode *FindNode(const char *name, NUQ_AccessNode *parent = nullptr);

    std::int32_t MainAccess = 0;
    std::int32_t DefaultAccess = 0;
    std::vector<std::uint8_t> Data;
    NUQ_AccessNode Root;
    std::atomic<std::int32_t> RefCount{1};
};

// Reads one node of a blob of `length` bytes at `offset` and advances `offset`
// past it. When fewer than 16 or more than 2,097,152 bytes remain the node is
// left as it is and takes no bytes. Otherwise the node is refilled, and it gets
// as many new empty children as its child count says, but never more than the
// remaining bytes can hold (16 bytes each) and none at all unless
// `childrenFollow` (a key's children are never in the blob). False, with the
// node emptied, for a negative length, a field beyond the end, or a child count
// outside 0 to 2,097,152.
bool NUQ_ReadAccessNode(NUQ_AccessNode &node, const std::uint8_t *bytes, std::int64_t length,
                        std::int64_t &offset, bool childrenFollow);
