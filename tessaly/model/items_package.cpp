/*
 * Reads and writes the ord_items package blob and finds item fields by name. LoadFromStream clears
 * the package and runs ReadItems through a PackageReader, which tests each count and length
 * against the bytes left; it clears the package again on any failure or exception.
 * WriteItemsPackage builds the whole blob in a local buffer with AppendCount and AppendText. It
 * appends that buffer to the stream only when every count fitted. Field lookup folds only ASCII A
 * to Z through SameNameIgnoringCase.
 */
#include "tessaly/model/items_package.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// ASCII letters compared without case; other bytes as they are.
bool SameNameIgnoringCase(const std::string &a, const std::string &b)
{
    // Bytes outside A to Z, including letters of the code page, must match exactly; the sizes are
    // compared before any byte.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Reads the blob from a byte range; every read is preceded by its bounds test.
class PackageReader
{
public:
    PackageReader(const char *data, std::int64_t size, std::int64_t position)
        : Data(data), Size(size), Position(position)
    {}

    bool ReadCount(std::int32_t &value)
    {
        // Subtracting from Size instead of adding to Position cannot overflow. Example: size 10
        // and position 8 leave 2 bytes, so the read fails; a negative position fails too.
        if (Position < 0 || Size - Position < 4)
            return false;
        value = qFromLittleEndian<qint32>(Data + Position);
        Position += 4;
        return true;
    }

    // A length-prefixed text: L >= 1 and L bytes there; the text is L - 1
    // bytes, the last byte (its terminating zero) is skipped unexamined.
    bool ReadText(std::string &text)
    {
        std::int32_t length = 0;
        // Each length counts the zero, so 0 and negative lengths are refused. The length is tested
        // against the bytes left before assign copies anything. Example: length 4 over "abc\0"
        // gives "abc" and moves the position by 4.
        if (!ReadCount(length) || length < 1 || Size - Position < length)
            return false;
        text.assign(Data + Position, static_cast<std::size_t>(length) - 1);
        Position += length;
        return true;
    }

private:
    const char *Data = nullptr;
    std::int64_t Size = 0;
    std::int64_t Position = 0;
};

bool AppendCount(QByteArray &out, qsizetype value)
{
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max())
        return false;
    char bytes[4];
    qToLittleEndian<qint32>(static_cast<qint32>(value), bytes);
    out.append(bytes, 4);
    return true;
}

bool AppendText(QByteArray &out, const std::string &text)
{
    // The count includes the zero, so a text of exactly INT32_MAX bytes fails. Zero bytes inside a
    // text are written as they are and come back intact, since the reader copies by length.
    if (!AppendCount(out, static_cast<qsizetype>(text.size()) + 1))
        return false;
    out.append(text.data(), static_cast<qsizetype>(text.size()));
    out.append('\0');
    return true;
}

} // namespace

TNUQ_ItemField *TNUQ_Item::FindField(const std::string &name) const
{
    const int index = IndexOfField(name);
    return index < 0 ? nullptr : Item(index);
}

int TNUQ_Item::IndexOfField(const std::string &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const TNUQ_ItemField *field = Item(i);
        if (field && SameNameIgnoringCase(field->name, name))
            return i;
    }
    return -1;
}

TNUQ_ItemField *TNUQ_Item::AddField(const std::string &name, const std::string &value)
{
    auto *field = new TNUQ_ItemField{name, value};
    // Appended at the end, so IndexOfField finds it only when no earlier field has the same name
    // without regard to case.
    Add(field);
    return field;
}

bool TNUQ_Items::LoadFromStream(const QByteArray *stream, qsizetype position)
{
    // Cleared first so that nothing from earlier content survives; without a stream the result is
    // false and the package is empty.
    Clear();
    if (!stream)
        return false;
    bool read = false;
    try {
        // Any exception from reading or allocating is treated as a failed read, so the
        // all-or-nothing rule holds.
        read = ReadItems(stream->constData(), stream->size(), position);
    } catch (...) {
        read = false;
    }
    if (!read)
        Clear(); // a partly read package never remains
    return read;
}

bool TNUQ_Items::ReadItems(const char *data, qsizetype size, qsizetype position)
{
    PackageReader reader(data, size, position);
    std::int32_t items = 0;
    if (!reader.ReadCount(items))
        return false;
    // A negative item count runs no loop and reads as an empty package that succeeded; a negative
    // field count likewise gives an item with no fields.
    for (std::int32_t i = 0; i < items; ++i) {
        std::int32_t fields = 0;
        if (!reader.ReadCount(fields))
            return false;
        auto *item = new TNUQ_Item;
        item->OwnsItems = true;
        // Added before its fields are read, so an item from a failed read sits in the list and is
        // removed by the Clear in LoadFromStream.
        Add(item);
        for (std::int32_t f = 0; f < fields; ++f) {
            TNUQ_ItemField field;
            // Both texts go into a local field first, and a heap field is made only after both
            // succeed, so no half-read field is ever added.
            if (!reader.ReadText(field.name) || !reader.ReadText(field.value))
                return false;
            item->Add(new TNUQ_ItemField(std::move(field)));
        }
    }
    return true;
}

bool WriteItemsPackage(const TNUQ_Items *package, QByteArray *stream)
{
    if (!package || !stream)
        return false;
    try {
        QByteArray out;
        bool fits = AppendCount(out, package->Count());
        for (int i = 0; fits && i < package->Count(); ++i) {
            const TNUQ_Item *item = package->Item(i);
            // A null item is written as zero fields and a null field as an empty name and value,
            // so the counts written always match the entries that follow.
            const int fields = item ? item->Count() : 0;
            fits = AppendCount(out, fields);
            for (int f = 0; fits && f < fields; ++f) {
                const TNUQ_ItemField *field = item->Item(f);
                static const TNUQ_ItemField empty;
                const TNUQ_ItemField &written = field ? *field : empty;
                fits = AppendText(out, written.name) && AppendText(out, written.value);
            }
        }
        if (!fits)
            return false;
        stream->append(out);
        return true;
    } catch (...) {
        return false;
    }
}
