#include "platform/local_row_sort.h"

#include "platform/local_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform {

namespace {

// One key value of a row. Texts and blobs keep their first sixteen bytes
// (zero-padded) as two big-endian numbers that settle most comparisons at
// once, and the rest in one shared buffer.
struct KeyValue
{
    enum Rank : std::uint8_t { Null, Number, Text, Blob };
    Rank rank = Null;
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
    std::uint64_t prefix = 0;
    std::uint64_t prefix2 = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
};

unsigned char Folded(unsigned char c, bool noCase)
{
    return noCase && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Takes a text's or blob's bytes (folded for NOCASE): the first sixteen
// into the prefixes, the rest into `bytes` at `value.offset`.
void Keep(KeyValue &value, const unsigned char *from, bool noCase, std::string &bytes)
{
    for (std::size_t i = 0; i < 16; ++i) {
        const unsigned char c = i < value.size ? Folded(from[i], noCase) : 0U;
        std::uint64_t &prefix = i < 8 ? value.prefix : value.prefix2;
        prefix = (prefix << 8) | c;
    }
    value.offset = bytes.size();
    for (std::size_t i = 16; i < value.size; ++i) {
        bytes.push_back(static_cast<char>(Folded(from[i], noCase)));
    }
}

int CompareNumbers(const KeyValue &a, const KeyValue &b)
{
    if (a.isInteger && b.isInteger) {
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    }
    // An integer against a real: long double holds every 64-bit integer.
    const long double x = a.isInteger ? static_cast<long double>(a.integer) : a.real;
    const long double y = b.isInteger ? static_cast<long double>(b.integer) : b.real;
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

bool LocalSortRows(LocalStatement &statement, int keys, bool noCase, bool descending,
                   std::vector<qint64> &rows)
{
    sqlite3_stmt *handle = statement.Handle();
    const auto keyCount = static_cast<std::size_t>(keys);
    std::vector<qint64> ids;
    std::vector<KeyValue> values;
    std::string bytes;
    ids.reserve(rows.capacity());
    values.reserve(rows.capacity() * keyCount);
    while (statement.Step()) {
        ids.push_back(sqlite3_column_int64(handle, 0));
        for (int k = 1; k <= keys; ++k) {
            KeyValue value;
            switch (sqlite3_column_type(handle, k)) {
            case SQLITE_INTEGER:
                value.rank = KeyValue::Number;
                value.isInteger = true;
                value.integer = sqlite3_column_int64(handle, k);
                break;
            case SQLITE_FLOAT:
                value.rank = KeyValue::Number;
                value.real = sqlite3_column_double(handle, k);
                break;
            case SQLITE_TEXT: {
                value.rank = KeyValue::Text;
                const auto *text = sqlite3_column_text(handle, k);
                value.size = static_cast<std::size_t>(sqlite3_column_bytes(handle, k));
                if (std::memchr(text, 0, value.size)) {
                    return false;
                }
                Keep(value, text, noCase, bytes);
                break;
            }
            case SQLITE_BLOB: {
                value.rank = KeyValue::Blob;
                const auto *blob =
                    static_cast<const unsigned char *>(sqlite3_column_blob(handle, k));
                value.size = static_cast<std::size_t>(sqlite3_column_bytes(handle, k));
                Keep(value, blob, false, bytes);
                break;
            }
            default:
                break;
            }
            values.push_back(value);
        }
    }
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto compareKey = [data](const KeyValue &a, const KeyValue &b) {
        if (a.rank != b.rank) {
            return a.rank < b.rank ? -1 : 1;
        }
        switch (a.rank) {
        case KeyValue::Null:
            return 0;
        case KeyValue::Number:
            return CompareNumbers(a, b);
        default:
            if (a.prefix != b.prefix) {
                return a.prefix < b.prefix ? -1 : 1;
            }
            if (a.prefix2 != b.prefix2) {
                return a.prefix2 < b.prefix2 ? -1 : 1;
            }
            const std::size_t common = std::min(a.size, b.size);
            if (common > 16) {
                const int result = std::memcmp(data + a.offset, data + b.offset, common - 16);
                if (result != 0) {
                    return result;
                }
            }
            return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
        }
    };
    const auto less = [&](std::size_t x, std::size_t y) {
        for (std::size_t k = 0; k < keyCount; ++k) {
            const int result = compareKey(values[x * keyCount + k], values[y * keyCount + k]);
            if (result != 0) {
                return descending ? result > 0 : result < 0;
            }
        }
        return ids[x] < ids[y];
    };
    // Sorted as small records holding what settles most comparisons (the
    // first key's kind and prefixes), so the sort rarely looks further.
    struct Row
    {
        std::uint64_t prefix = 0;
        std::uint64_t prefix2 = 0;
        std::size_t index = 0;
        KeyValue::Rank rank = KeyValue::Null;
    };
    std::vector<Row> order(ids.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const KeyValue &first = values[i * keyCount];
        const bool bytesKey = first.rank == KeyValue::Text || first.rank == KeyValue::Blob;
        order[i] = {bytesKey ? first.prefix : 0, bytesKey ? first.prefix2 : 0, i, first.rank};
    }
    std::sort(order.begin(), order.end(), [&](const Row &a, const Row &b) {
        if (a.rank != b.rank) {
            return descending ? a.rank > b.rank : a.rank < b.rank;
        }
        if (a.prefix != b.prefix) {
            return descending ? a.prefix > b.prefix : a.prefix < b.prefix;
        }
        if (a.prefix2 != b.prefix2) {
            return descending ? a.prefix2 > b.prefix2 : a.prefix2 < b.prefix2;
        }
        return less(a.index, b.index);
    });
    rows.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        rows[i] = ids[order[i].index];
    }
    return true;
}

} // namespace platform
