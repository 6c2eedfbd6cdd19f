/*
 * Writes and reads filter panel file records. AppendFilterRecord serialises one record at a time
 * onto a growing buffer. DecodeFilterRecords walks the buffer with a cursor, taking the bounds as
 * fixed int32 fields and the three texts as zero-terminated runs.
 */
#include "tessaly/model/filter_records.h"

#include <QtEndian>

#include <cstring>

namespace {

// Fixed bytes of a record after its kind: left, top, right, bottom.
constexpr qsizetype BoundsBytes = 16;

void AppendInt(QByteArray &out, std::int32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void AppendText(QByteArray &out, const QString &text)
{
    // A zero inside the text would end it early on reading, so the text is cut there and its
    // terminator stays the only zero.
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    out.append(bytes);
    out.append('\0');
}

} // namespace

void AppendFilterRecord(QByteArray &out, const FilterRecord &record)
{
    AppendInt(out, record.kind);
    AppendInt(out, record.left);
    AppendInt(out, record.top);
    AppendInt(out, record.right);
    AppendInt(out, record.bottom);
    AppendText(out, record.fieldName);
    AppendText(out, record.caption);
    AppendText(out, record.parentName);
}

bool DecodeFilterRecords(const QByteArray &data, std::vector<FilterRecord> &records)
{
    const qsizetype end = data.size();
    qsizetype pos = 0;
    const auto readInt = [&](qsizetype at) {
        return qFromLittleEndian<std::int32_t>(data.constData() + at);
    };
    // False when no byte is left for the text.
    const auto readText = [&](QString &text) {
        // Each text needs at least one byte, its zero, so a record that ends right after its
        // bounds or after an earlier text counts as cut short.
        if (pos >= end)
            return false;
        const char *start = data.constData() + pos;
        const void *zero = std::memchr(start, 0, static_cast<std::size_t>(end - pos));
        const qsizetype length = zero ? static_cast<const char *>(zero) - start : end - pos;
        text = QString::fromUtf8(start, length);
        pos += length + (zero ? 1 : 0);
        return true;
    };
    // One to three trailing bytes cannot hold a kind; they are left unread and true is returned.
    while (end - pos >= 4) {
        FilterRecord record;
        record.kind = readInt(pos);
        pos += 4;
        if (end - pos < BoundsBytes)
            return false;
        record.left = readInt(pos);
        record.top = readInt(pos + 4);
        record.right = readInt(pos + 8);
        record.bottom = readInt(pos + 12);
        pos += BoundsBytes;
        if (!readText(record.fieldName) || !readText(record.caption) ||
            !readText(record.parentName))
            return false;
        records.push_back(std::move(record));
    }
    return true;
}
