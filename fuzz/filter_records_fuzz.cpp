// The filter panel file ("nuq_filters6.dat"): any bytes decode without
// reading past their end into records of at least 23 bytes each, and the
// records read write back into bytes that read as the same records.
#include "fuzz_check.h"

#include "tessaly/model/filter_records.h"

#include <cstdint>

namespace {

bool Same(const FilterRecord &a, const FilterRecord &b)
{
    return a.kind == b.kind && a.left == b.left && a.top == b.top && a.right == b.right &&
           a.bottom == b.bottom && a.fieldName == b.fieldName && a.caption == b.caption &&
           a.parentName == b.parentName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::vector<FilterRecord> records;
    const bool complete = DecodeFilterRecords(bytes, records);
    // Kind, four bounds and three texts of at least one byte each.
    FUZZ_CHECK(records.size() * 23 <= size, "every record takes at least 23 bytes of the file");
    if (size < 4)
        FUZZ_CHECK(complete && records.empty(), "fewer than 4 bytes are an empty, whole file");

    QByteArray written;
    for (const FilterRecord &record : records) {
        FUZZ_CHECK(!record.fieldName.contains(QChar(u'\0')) &&
                       !record.caption.contains(QChar(u'\0')) &&
                       !record.parentName.contains(QChar(u'\0')),
                   "a text ends at its zero byte");
        AppendFilterRecord(written, record);
    }
    std::vector<FilterRecord> again;
    FUZZ_CHECK(DecodeFilterRecords(written, again), "written records read as a whole file");
    FUZZ_CHECK(again.size() == records.size(), "written records read back as many");
    for (std::size_t i = 0; i < records.size(); ++i)
        FUZZ_CHECK(Same(records[i], again[i]), "written records read back the same");
    return 0;
}
