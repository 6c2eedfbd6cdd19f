#include "platform/local_row_sort.h"

#include "platform/local_statement.h"

#include <QtEndian>

#include <sqlite3.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

namespace {

enum class Rank : std::uint8_t { Null, Number, Text, Blob };

// One key value, small enough for a million rows: a text's or blob's first
// sixteen bytes (zero-padded) as two big-endian numbers that settle most
// comparisons at once, the rest in one shared buffer; a number's bits in
// the first of them.
struct KeyValue
{
    std::uint64_t prefix = 0;
    std::uint64_t prefix2 = 0;
    std::uint32_t offset = 0; // of the bytes past the sixteenth
    std::uint32_t size = 0;
    std::uint32_t more = 0; // a row's first key: where its other keys start
    Rank rank = Rank::Null;
    bool isInteger = false;
};

// Clears the upper halves of the vector registers where the processor has
// them (AVX). Left in use by vector code that ran before (a library's own
// copy routines, say), they make the read loop's SSE moves slow: measured
// on a read of 25,000 rows, clearing them first took a fifth off its time.
// It is one instruction and changes no value the program holds.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void ClearUpperVectorHalvesAvx()
{
    _mm256_zeroupper();
}

void ClearUpperVectorHalves()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        ClearUpperVectorHalvesAvx();
    }
}
#else
void ClearUpperVectorHalves() {}
#endif

// A row as it is sorted: its first key and its id.
struct Row
{
    KeyValue first;
    qint64 id = 0;
};

unsigned char Folded(unsigned char c, bool noCase)
{
    return noCase && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The ASCII capitals of eight bytes made small at once: a byte is a capital
// when its low seven bits lie in 'A'..'Z' and its high bit is clear.
std::uint64_t FoldedWord(std::uint64_t word)
{
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7fULL;
    constexpr std::uint64_t High = 0x8080808080808080ULL;
    constexpr std::uint64_t FromA = 0x3f3f3f3f3f3f3f3fULL; // sets the high bit from 'A' on
    constexpr std::uint64_t PastZ = 0x2525252525252525ULL; // sets it past 'Z'
    const std::uint64_t low = word & Low7;
    const std::uint64_t capitals = (low + FromA) & ~(low + PastZ) & ~word & High;
    return word | (capitals >> 2); // 0x20 on each capital
}

// Up to the first eight of `size` bytes as a big-endian number, zero-padded.
// Read in place: a copy through a buffer on the stack costs more than the
// rest of a row's work here.
std::uint64_t BigEndianWord(const unsigned char *from, std::size_t size)
{
    if (size >= 8) {
        return qFromBigEndian<std::uint64_t>(from);
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < size; ++i) {
        word |= std::uint64_t{from[i]} << (56 - 8 * i);
    }
    return word;
}

// Takes a text's or blob's bytes (folded for NOCASE): the first sixteen
// into the prefixes, the rest into `bytes`. False when the buffer would
// outgrow its offsets.
bool Keep(KeyValue &value, const unsigned char *from, std::size_t size, bool noCase,
          std::string &bytes)
{
    if (size > std::numeric_limits<std::uint32_t>::max() ||
        bytes.size() + size > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    value.size = static_cast<std::uint32_t>(size);
    value.prefix = BigEndianWord(from, size);
    value.prefix2 = size > 8 ? BigEndianWord(from + 8, size - 8) : 0;
    if (noCase) {
        value.prefix = FoldedWord(value.prefix);
        value.prefix2 = FoldedWord(value.prefix2);
    }
    value.offset = static_cast<std::uint32_t>(bytes.size());
    if (size > 16) {
        bytes.append(reinterpret_cast<const char *>(from) + 16, size - 16);
        if (noCase) {
            for (std::size_t i = value.offset; i < bytes.size(); ++i) {
                bytes[i] = static_cast<char>(Folded(static_cast<unsigned char>(bytes[i]), true));
            }
        }
    }
    return true;
}

// Reads column `k` of the current row; false as for Keep or for a text
// holding a zero byte.
bool ReadKey(sqlite3_stmt *handle, int k, bool noCase, std::string &bytes, KeyValue &value)
{
    switch (sqlite3_column_type(handle, k)) {
    case SQLITE_INTEGER:
        value.rank = Rank::Number;
        value.isInteger = true;
        value.prefix = static_cast<std::uint64_t>(sqlite3_column_int64(handle, k));
        return true;
    case SQLITE_FLOAT:
        value.rank = Rank::Number;
        value.prefix = std::bit_cast<std::uint64_t>(sqlite3_column_double(handle, k));
        return true;
    case SQLITE_TEXT: {
        value.rank = Rank::Text;
        const unsigned char *text = sqlite3_column_text(handle, k);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(handle, k));
        return !std::memchr(text, 0, size) && Keep(value, text, size, noCase, bytes);
    }
    case SQLITE_BLOB: {
        value.rank = Rank::Blob;
        const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(handle, k));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(handle, k));
        return Keep(value, blob, size, false, bytes);
    }
    default:
        value.rank = Rank::Null;
        return true;
    }
}

int CompareNumbers(const KeyValue &a, const KeyValue &b)
{
    const auto integer = [](const KeyValue &v) { return static_cast<qint64>(v.prefix); };
    const auto real = [](const KeyValue &v) { return std::bit_cast<double>(v.prefix); };
    if (a.isInteger && b.isInteger) {
        return integer(a) < integer(b) ? -1 : integer(a) > integer(b) ? 1 : 0;
    }
    // An integer against a real: long double holds every 64-bit integer.
    const long double x = a.isInteger ? static_cast<long double>(integer(a)) : real(a);
    const long double y = b.isInteger ? static_cast<long double>(integer(b)) : real(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int CompareKeys(const KeyValue &a, const KeyValue &b, const unsigned char *bytes)
{
    if (a.rank != b.rank) {
        return a.rank < b.rank ? -1 : 1;
    }
    switch (a.rank) {
    case Rank::Null:
        return 0;
    case Rank::Number:
        return CompareNumbers(a, b);
    default:
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix ? -1 : 1;
        }
        if (a.prefix2 != b.prefix2) {
            return a.prefix2 < b.prefix2 ? -1 : 1;
        }
        const std::uint32_t common = std::min(a.size, b.size);
        if (common > 16) {
            const int result = std::memcmp(bytes + a.offset, bytes + b.offset, common - 16);
            if (result != 0) {
                return result;
            }
        }
        return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    }
}

// A text of at most sixteen bytes is whole in its prefixes (it holds no
// zero byte, so its padding cannot tie it with a longer text): when every
// row's only key is such a text, the rows sort on their prefixes and id
// alone, as numbers.
//
// They are sorted a byte at a time, the least significant first: each pass
// keeps the order of equal bytes, so rows read in ascending id order (as a
// scan of the table or of an index for one value gives them) keep it among
// equal keys without passes over the id. A byte that is the same in every
// row is only counted. For 25,000 dates this is less than half the time of
// a comparison sort. The passes move small records that name their row;
// the rows themselves are moved once, at the end.
void SortShortTexts(Row *rows, std::size_t count, bool descending)
{
    struct ShortRow
    {
        std::uint64_t prefix = 0;
        std::uint64_t prefix2 = 0;
        std::uint64_t id = 0; // the row id with its sign bit flipped: ordered as unsigned
        std::size_t at = 0;   // where the row is
    };
    constexpr int IdBytes = 8;
    constexpr int Digits = 24; // the id's bytes, then prefix2's, then prefix's
    const auto digit = [](const ShortRow &row, int d) {
        const std::uint64_t word = d < 8 ? row.id : d < 16 ? row.prefix2 : row.prefix;
        return static_cast<unsigned char>(word >> (8 * (d % 8)));
    };
    // DESC reverses the key, never the row id.
    const std::uint64_t flip = descending ? ~std::uint64_t{0} : 0;
    constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
    std::vector<ShortRow> sorted(count);
    bool ascendingIds = true;
    for (std::size_t i = 0; i < count; ++i) {
        sorted[i] = {rows[i].first.prefix ^ flip, rows[i].first.prefix2 ^ flip,
                     static_cast<std::uint64_t>(rows[i].id) ^ SignBit, i};
        ascendingIds = ascendingIds && (i == 0 || rows[i - 1].id < rows[i].id);
    }
    const int first = ascendingIds ? IdBytes : 0;
    std::vector<std::array<std::size_t, 256>> counts(Digits);
    for (const ShortRow &row : sorted) {
        for (int d = first; d < Digits; ++d) {
            ++counts[static_cast<std::size_t>(d)][digit(row, d)];
        }
    }
    std::vector<ShortRow> spare(count);
    ShortRow *from = sorted.data();
    ShortRow *to = spare.data();
    for (int d = first; d < Digits && count > 0; ++d) {
        std::array<std::size_t, 256> &places = counts[static_cast<std::size_t>(d)];
        if (places[digit(from[0], d)] == count) {
            continue; // the same byte in every row
        }
        std::size_t place = 0;
        for (std::size_t &slot : places) {
            place += std::exchange(slot, place);
        }
        for (std::size_t i = 0; i < count; ++i) {
            to[places[digit(from[i], d)]++] = from[i];
        }
        std::swap(from, to);
    }
    const std::vector<Row> read(rows, rows + count);
    for (std::size_t i = 0; i < count; ++i) {
        rows[i] = read[from[i].at];
    }
}

// The order of LocalSortRows on rows whose keys live in `more` and `bytes`.
struct RowLess
{
    const unsigned char *data;
    const std::vector<KeyValue> &more;
    std::size_t others;
    bool descending;

    bool operator()(const Row &a, const Row &b) const
    {
        // Most texts differ within their first sixteen bytes: settled here
        // without the full comparison.
        if (a.first.rank == b.first.rank && a.first.rank >= Rank::Text) {
            if (a.first.prefix != b.first.prefix) {
                return (a.first.prefix < b.first.prefix) != descending;
            }
            if (a.first.prefix2 != b.first.prefix2) {
                return (a.first.prefix2 < b.first.prefix2) != descending;
            }
            if (others == 0 && a.first.size == b.first.size && a.first.size <= 16) {
                return a.id < b.id; // the same key
            }
        }
        int result = CompareKeys(a.first, b.first, data);
        for (std::size_t k = 0; result == 0 && k < others; ++k) {
            result = CompareKeys(more[a.first.more + k], more[b.first.more + k], data);
        }
        if (result != 0) {
            return descending ? result > 0 : result < 0;
        }
        return a.id < b.id;
    }
};

} // namespace

struct LocalSortedRows::Keys
{
    Keys() = default;
    Keys(const Keys &) = delete;
    Keys &operator=(const Keys &) = delete;
    ~Keys() { std::free(rows); }

    // Makes room for `count` rows. The rows are kept in a block of their
    // own that grows by realloc: a block that large is moved by its pages,
    // not copied, so a merge never holds the rows twice.
    void Reserve(std::size_t count)
    {
        if (count <= capacity) {
            return;
        }
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(Row)) {
            throw std::bad_alloc();
        }
        void *grown = std::realloc(rows, count * sizeof(Row));
        if (!grown) {
            throw std::bad_alloc();
        }
        rows = static_cast<Row *>(grown);
        capacity = count;
    }

    int keys = 0;
    bool noCase = false;
    bool descending = false;
    Row *rows = nullptr; // in order
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::vector<KeyValue> more; // the keys after the first, row by row
    std::string bytes;          // the key bytes past the sixteenth
};

static_assert(std::is_trivially_copyable_v<Row>);

LocalSortedRows::LocalSortedRows(int keys, bool noCase, bool descending)
    : keys_(std::make_unique<Keys>())
{
    keys_->keys = keys;
    keys_->noCase = noCase;
    keys_->descending = descending;
}

LocalSortedRows::~LocalSortedRows() = default;

bool LocalSortedRows::Add(LocalStatement &statement, std::size_t expected)
{
    Keys &kept = *keys_;
    sqlite3_stmt *handle = statement.Handle();
    const auto others = static_cast<std::size_t>(std::max(kept.keys - 1, 0));
    // The new rows are read in after the kept ones.
    const std::size_t first = kept.size;
    std::size_t end = first;
    kept.Reserve(first + expected);
    bool shortTexts = kept.keys == 1;
    ClearUpperVectorHalves();
    while (statement.Step()) {
        Row row;
        row.id = sqlite3_column_int64(handle, 0);
        if (kept.keys > 0 && !ReadKey(handle, 1, kept.noCase, kept.bytes, row.first)) {
            return false;
        }
        if (kept.more.size() > std::numeric_limits<std::uint32_t>::max() - others) {
            return false;
        }
        row.first.more = static_cast<std::uint32_t>(kept.more.size());
        for (int k = 2; k <= kept.keys; ++k) {
            KeyValue value;
            if (!ReadKey(handle, k, kept.noCase, kept.bytes, value)) {
                return false;
            }
            kept.more.push_back(value);
        }
        shortTexts = shortTexts && row.first.rank == Rank::Text && row.first.size <= 16;
        if (end == kept.capacity) {
            kept.Reserve(std::max<std::size_t>(64, kept.capacity * 2));
        }
        kept.rows[end++] = row;
    }
    const RowLess less{reinterpret_cast<const unsigned char *>(kept.bytes.data()), kept.more,
                       others, kept.descending};
    if (shortTexts) {
        SortShortTexts(kept.rows + first, end - first, kept.descending);
    } else {
        std::sort(kept.rows + first, kept.rows + end, less);
    }
    if (first > 0 && end > first) {
        // Merged from the back: each place is written only after the row
        // that held it has moved on, so only the new rows are copied.
        const std::vector<Row> read(kept.rows + first, kept.rows + end);
        std::size_t from = first;
        std::size_t to = end;
        for (std::size_t other = read.size(); other > 0;) {
            if (from > 0 && less(read[other - 1], kept.rows[from - 1])) {
                kept.rows[--to] = kept.rows[--from];
            } else {
                kept.rows[--to] = read[--other];
            }
        }
    }
    kept.size = end;
    return true;
}

void LocalSortedRows::Ids(std::vector<qint64> &rows) const
{
    rows.resize(keys_->size);
    for (std::size_t i = 0; i < keys_->size; ++i) {
        rows[i] = keys_->rows[i].id;
    }
}

bool LocalSortRows(LocalStatement &statement, int keys, bool noCase, bool descending,
                   std::vector<qint64> &rows)
{
    LocalSortedRows sorted(keys, noCase, descending);
    if (!sorted.Add(statement, rows.capacity())) {
        return false;
    }
    sorted.Ids(rows);
    return true;
}

} // namespace platform
