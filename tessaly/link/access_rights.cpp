/*
 * Implements the rights tree and its blob. LoadFromBuffer first takes the data bytes, then walks
 * the tree in the order SaveToBuffer writes it: the root, then each section followed by its keys.
 * NUQ_ReadAccessNode gives each node empty children that the following reads fill, so the blob
 * holds exactly two levels below the root. BlobReader checks each field against the bytes left,
 * while BlobWriter relies on GetBufferSize for its room. FindNode's case-insensitive lookup serves
 * GetAccess, SetAccess, DeleteAccess and SetDescription, and MainAccess and DefaultAccess mirror
 * the values of two reserved sections.
 */
#include "tessaly/link/access_rights.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// The largest child count a node may state, and the most bytes a node may
// have ahead of it to be read at all.
constexpr std::int64_t MaxNodeCount = 0x200000;
// The fewest bytes a node takes: two text lengths, value and child count.
constexpr std::int64_t MinNodeSize = 16;

// Compared exactly, case included, when a section's value is set or loaded. A section that
// FindNode matches under another spelling therefore does not set either mask.
const char *const MainAccessName = "USER_MAIN_ACCESS";
const char *const DefaultAccessName = "USER_DEFAULT_ACCESS";

// Only ASCII A–Z are folded, and other bytes must be equal. For example, "Disp_Order" matches
// "DISP_ORDER", but names of different byte lengths never match. `asked` must not be null.
bool sameNameIgnoringCase(const std::string &name, const char *asked)
{
    const std::size_t length = std::strlen(asked);
    if (name.size() != length)
        return false;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (std::size_t i = 0; i < length; ++i) {
        if (lower(static_cast<unsigned char>(name[i])) !=
            lower(static_cast<unsigned char>(asked[i])))
            return false;
    }
    return true;
}

// Reads the fields of one node from bytes [offset, length); every check in
// 64-bit arithmetic against what is really there.
class BlobReader
{
public:
    // `length` is the whole blob and `offset` is an absolute position in it, so every check
    // compares against the blob's end rather than the node's.
    BlobReader(const std::uint8_t *bytes, std::int64_t length, std::int64_t offset)
        : Bytes(bytes), Length(length), Offset(offset)
    {}

    bool ReadInt(std::int32_t &value)
    {
        // The subtraction is done in 64 bits, so an offset near the end cannot wrap around.
        if (Length - Offset < 4)
            return false;
        value = qFromLittleEndian<qint32>(Bytes + Offset);
        Offset += 4;
        return true;
    }

    // A text is taken up to its first zero byte within its stated length.
    bool ReadText(std::string &text)
    {
        std::int32_t size = 0;
        // The stated size is checked against the bytes left after the length field itself. A size
        // of 0 gives an empty text.
        if (!ReadInt(size) || size < 0 || size > Length - Offset)
            return false;
        const char *start = reinterpret_cast<const char *>(Bytes + Offset);
        // For example, WriteText("abc") stores 4, then a, b, c and a zero. Here strnlen yields 3,
        // so the terminator is not kept.
        text.assign(start, ::strnlen(start, static_cast<std::size_t>(size)));
        // Advances by the stated size, not the text's length, so any bytes after an embedded zero
        // are skipped.
        Offset += size;
        return true;
    }

    std::int64_t Remaining() const { return Length - Offset; }
    std::int64_t Position() const { return Offset; }

private:
    const std::uint8_t *Bytes = nullptr;
    std::int64_t Length = 0;
    std::int64_t Offset = 0;
};

class BlobWriter
{
public:
    // Writes without bounds checks: the buffer must hold at least GetBufferSize() bytes.
    explicit BlobWriter(std::uint8_t *buffer) : Buffer(buffer) {}

    void WriteInt(std::int32_t value)
    {
        qToLittleEndian<qint32>(value, Buffer + Offset);
        Offset += 4;
    }
    void WriteBytes(const void *bytes, std::size_t size)
    {
        if (size)
            std::memcpy(Buffer + Offset, bytes, size);
        Offset += size;
    }
    void WriteText(const std::string &text)
    {
        // The stored length counts the terminator written at 576, which the reader's strnlen later
        // drops.
        WriteInt(static_cast<std::int32_t>(text.size() + 1));
        WriteBytes(text.data(), text.size());
        Buffer[Offset++] = 0;
    }
    // Writes only this node's own fields and its child count. The caller writes the children right
    // after, in the same order the reader expects.
    void WriteNode(const NUQ_AccessNode &node)
    {
        WriteText(node.Name);
        WriteText(node.Description);
        WriteInt(node.Value);
        WriteInt(node.Children.Count());
    }

private:
    std::uint8_t *Buffer = nullptr;
    std::size_t Offset = 0;
};

// 18 bytes are the two text lengths, the value and the count (4 each) plus two terminators. For
// example, name "abc" with an empty description takes 18 + 3 = 21 bytes.
std::int64_t nodeSize(const NUQ_AccessNode &node)
{
    return 18 + static_cast<std::int64_t>(node.Name.size()) +
           static_cast<std::int64_t>(node.Description.size());
}

NUQ_AccessNode *appendChild(NUQ_AccessNode &parent, const char *name)
{
    // Held by unique_ptr until the list has it, so the node is freed if Add throws. After release,
    // the owning list is responsible for it.
    auto child = std::make_unique<NUQ_AccessNode>(&parent.Children);
    child->Name = name;
    parent.Children.Add(child.get());
    return child.release();
}

} // namespace

NUQ_AccessTree::NUQ_AccessTree(NUQ_AccessNode *owner) : AObjectsList<NUQ_AccessNode>(owner)
{
    // Lets the list own its nodes, which appendChild relies on once it has released the pointer.
    OwnsObjects = true;
}

void NUQ_AccessNode::Reset()
{
    Children.Clear();
    Value = 0;
    Name.clear();
    Description.clear();
}

bool NUQ_ReadAccessNode(NUQ_AccessNode &node, const std::uint8_t *bytes, std::int64_t length,
                        std::int64_t &offset, bool childrenFollow)
{
    const std::int64_t remaining = length - offset;
    if (!bytes || remaining < MinNodeSize || remaining > MaxNodeCount)
        return true; // left as it is; takes no bytes
    // Emptied before reading, so neither old children nor old texts survive a reread or a failed
    // read.
    node.Reset();
    BlobReader reader(bytes, length, offset);
    std::int32_t count = 0;
    if (!reader.ReadText(node.Name) || !reader.ReadText(node.Description) ||
        !reader.ReadInt(node.Value) || !reader.ReadInt(count) || count < 0 ||
        count > MaxNodeCount) {
        node.Reset();
        return false;
    }
    // Empty children that the following nodes of the blob fill. Never more than
    // the remaining bytes can hold, so a short hostile blob cannot demand
    // millions of nodes; a key's children never follow it, so it gets none.
    const std::int64_t children =
        childrenFollow ? std::min<std::int64_t>(count, reader.Remaining() / MinNodeSize) : 0;
    for (std::int64_t i = 0; i < children; ++i)
        appendChild(node, "");
    // The offset moves only on success, so the next node starts right after this one.
    offset = reader.Position();
    return true;
}

const char *NUQ_Access_impl::GetName()
{
    return Root.Name.c_str();
}

std::int32_t NUQ_Access_impl::GetValue()
{
    return Root.Value;
}

std::int32_t NUQ_Access_impl::GetAccess(std::int32_t, const char *section, const char *key)
{
    NUQ_AccessNode *table = FindNode(section);
    if (!table)
        return DefaultAccess;
    if (!key)
        return table->Value & MainAccess;
    if (NUQ_AccessNode *field = FindNode(key, table))
        return field->Value & table->Value & MainAccess;
    return table->Value & MainAccess;
}

const char *NUQ_Access_impl::GetDescription(std::int32_t, const char *section)
{
    NUQ_AccessNode *table = FindNode(section);
    return table ? table->Description.c_str() : nullptr;
}

std::int32_t NUQ_Access_impl::AddRef()
{
    // fetch_add returns the old count, so adding 1 reports the new one.
    return RefCount.fetch_add(1) + 1;
}

std::int32_t NUQ_Access_impl::Release()
{
    const std::int32_t count = RefCount.fetch_sub(1) - 1;
    if (count <= 0) {
        // After a 0 result the caller must not touch the object again.
        delete this;
        return 0;
    }
    return count;
}

std::int32_t NUQ_Access_impl::SetName(const char *name)
{
    if (!name)
        return E_INVALIDARG;
    Root.Name = name;
    return S_OK;
}

std::int32_t NUQ_Access_impl::SetValue(std::int32_t value)
{
    Root.Value = value;
    return S_OK;
}

const void *NUQ_Access_impl::GetData(std::int32_t *size)
{
    if (size)
        *size = static_cast<std::int32_t>(Data.size());
    return Data.empty() ? nullptr : Data.data();
}

std::int32_t NUQ_Access_impl::SetData(const void *bytes, std::int32_t length)
{
    // Swapping with an empty vector frees the memory, where clear would keep it. It also means
    // every error path below leaves Data empty.
    std::vector<std::uint8_t>().swap(Data);
    // A null pointer is accepted only with length 0, which simply empties the data.
    if (length < 0 || (!bytes && length > 0))
        return E_INVALIDARG;
    if (!bytes || length == 0)
        return S_OK;
    try {
        const auto *first = static_cast<const std::uint8_t *>(bytes);
        Data.assign(first, first + length);
    } catch (const std::bad_alloc &) {
        std::vector<std::uint8_t>().swap(Data);
        return E_INVALIDARG;
    }
    return S_OK;
}

std::int32_t NUQ_Access_impl::SetAccess(std::int32_t, const char *section, const char *key,
                                        std::int32_t value)
{
    if (!section)
        return E_INVALIDARG;
    try {
        NUQ_AccessNode *table = FindNode(section);
        // A missing section is created under the root, and a missing key under its section. The
        // new node starts with an empty description.
        if (!table)
            table = appendChild(Root, section);
        if (key) {
            NUQ_AccessNode *field = FindNode(key, table);
            if (!field)
                field = appendChild(*table, key);
            field->Value = value;
            return S_OK;
        }
        table->Value = value;
        // Only a section's own value feeds the masks. Setting a key never changes MainAccess or
        // DefaultAccess.
        if (table->Name == MainAccessName)
            MainAccess = value;
        else if (table->Name == DefaultAccessName)
            DefaultAccess = value;
    } catch (const std::bad_alloc &) {
        // The allocation can fail in appendChild or in copying a name; any section created before
        // the failure stays.
        return E_FAIL;
    }
    return S_OK;
}

std::int32_t NUQ_Access_impl::DeleteAccess(std::int32_t, const char *section, const char *key)
{
    NUQ_AccessNode *table = FindNode(section);
    // A null or unknown section counts as already deleted.
    if (!table)
        return S_OK;
    if (key) {
        if (NUQ_AccessNode *field = FindNode(key, table))
            table->Children.Delete(table->Children.IndexOf(field));
        return S_OK;
    }
    Root.Children.Delete(Root.Children.IndexOf(table));
    return S_OK;
}

std::int32_t NUQ_Access_impl::ClearAccess()
{
    // The root's name and value and the data bytes are kept; only the sections and the masks go.
    Root.Children.Clear();
    MainAccess = 0;
    DefaultAccess = 0;
    return S_OK;
}

std::int32_t NUQ_Access_impl::ClearData()
{
    return SetData(nullptr, 0);
}

std::int32_t NUQ_Access_impl::Clear()
{
    Root.Reset();
    MainAccess = 0;
    DefaultAccess = 0;
    std::vector<std::uint8_t>().swap(Data);
    return S_OK;
}

std::int32_t NUQ_Access_impl::SetDescription(const char *section, const char *text)
{
    NUQ_AccessNode *table = FindNode(section);
    if (!table)
        return E_INVALIDARG;
    if (text)
        table->Description = text;
    else
        table->Description.clear();
    return S_OK;
}

std::int32_t NUQ_Access_impl::LoadFromBuffer(const void *bytes, std::int64_t length)
{
    // Clearing first means every exit leaves either a complete load or an empty object, so nothing
    // from an earlier load remains.
    Clear();
    if (!bytes || length < 4)
        return E_INVALIDARG;
    const auto *blob = static_cast<const std::uint8_t *>(bytes);
    try {
        const std::int32_t dataSize = qFromLittleEndian<qint32>(blob);
        // Checked in 64 bits. For example, length 10 with dataSize 8 needs 12 bytes and is
        // rejected.
        if (dataSize < 0 || 4 + static_cast<std::int64_t>(dataSize) > length ||
            SetData(blob + 4, dataSize) != S_OK) {
            Clear();
            return E_INVALIDARG;
        }
        std::int64_t offset = 4 + static_cast<std::int64_t>(dataSize);
        // Reads the root with its children created. Its stated count, capped by the bytes left,
        // decides how many sections the loop below reads.
        bool ok = NUQ_ReadAccessNode(Root, blob, length, offset, true);
        for (int s = 0; ok && s < Root.Children.Count(); ++s) {
            NUQ_AccessNode &table = *Root.Children[s];
            ok = NUQ_ReadAccessNode(table, blob, length, offset, true);
            // The mask is mirrored right after the section's own fields are read, before its keys.
            if (table.Name == MainAccessName)
                MainAccess = table.Value;
            else if (table.Name == DefaultAccessName)
                DefaultAccess = table.Value;
            for (int k = 0; ok && k < table.Children.Count(); ++k)
                ok = NUQ_ReadAccessNode(*table.Children[k], blob, length, offset, false);
        }
        if (ok)
            return S_OK;
    } catch (const std::bad_alloc &) {
    }
    // Reached on a failed read or an allocation failure; both are reported as a malformed blob.
    Clear();
    return E_INVALIDARG;
}

std::int64_t NUQ_Access_impl::GetBufferSize()
{
    // The 4 is the data length field ahead of the data bytes.
    std::int64_t size = 4 + static_cast<std::int64_t>(Data.size()) + nodeSize(Root);
    for (int s = 0; s < Root.Children.Count(); ++s) {
        const NUQ_AccessNode &table = *Root.Children[s];
        size += nodeSize(table);
        for (int k = 0; k < table.Children.Count(); ++k)
            size += nodeSize(*table.Children[k]);
    }
    return size;
}

std::int32_t NUQ_Access_impl::SaveToBuffer(void *buffer, std::int64_t size)
{
    const std::int64_t needed = GetBufferSize();
    // Every length in the blob is a signed 32-bit number.
    if (!buffer || size < needed || needed > std::numeric_limits<std::int32_t>::max())
        return E_INVALIDARG;
    BlobWriter writer(static_cast<std::uint8_t *>(buffer));
    // Follows the same walk GetBufferSize measures, so the unchecked writer stays within `needed`
    // bytes.
    writer.WriteInt(static_cast<std::int32_t>(Data.size()));
    writer.WriteBytes(Data.data(), Data.size());
    writer.WriteNode(Root);
    for (int s = 0; s < Root.Children.Count(); ++s) {
        const NUQ_AccessNode &table = *Root.Children[s];
        writer.WriteNode(table);
        for (int k = 0; k < table.Children.Count(); ++k)
            writer.WriteNode(*table.Children[k]);
    }
    return S_OK;
}

NUQ_AccessNode *NUQ_Access_impl::FindNode(const char *name, NUQ_AccessNode *parent)
{
    if (!name)
        return nullptr;
    // A null parent means the root. Only direct children are searched, and the first match wins
    // when two names differ only in case.
    const NUQ_AccessNode &node = parent ? *parent : Root;
    for (int i = 0; i < node.Children.Count(); ++i) {
        NUQ_AccessNode *child = node.Children[i];
        if (sameNameIgnoringCase(child->Name, name))
            return child;
    }
    return nullptr;
}
