// Filter panel records: written and read back, and where reading stops.
#include "tessaly/model/filter_records.h"

#include <gtest/gtest.h>

namespace {

// Records are appended back to back, so the result is exactly the stream DecodeFilterRecords
// expects.
QByteArray Encode(const std::vector<FilterRecord> &records)
{
    QByteArray out;
    for (const FilterRecord &record : records)
        AppendFilterRecord(out, record);
    return out;
}

} // namespace

TEST(FilterRecordsTest, RecordsReadBackAsWrittenAndATextStopsAtItsZero)
{
    const std::vector<FilterRecord> records = {
        {5, 2, 3, 152, 27, "filtstatus", "Status", "TBFilters"},
        {6, -160, 3, 300, 27, "filtzip", "", "TBFilters"},
        {1, 0, 30, 100, 50, "", QString::fromUtf8("Straße"), ""},
    };
    const QByteArray bytes = Encode(records);
    // The stream opens with the first record's first number, 5, as a little-endian int32.
    EXPECT_EQ(bytes.left(4), QByteArray("\x05\0\0\0", 4));
    std::vector<FilterRecord> read;
    ASSERT_TRUE(DecodeFilterRecords(bytes, read));
    ASSERT_EQ(read.size(), records.size());
    EXPECT_EQ(read[1].left, -160);
    // An empty caption reads back equal to an empty QString.
    EXPECT_EQ(read[1].caption, QString());
    EXPECT_EQ(read[2].caption, QString::fromUtf8("Straße"));

    FilterRecord zero{2, 0, 0, 1, 1, QStringLiteral("a"), QString(), QStringLiteral("p")};
    // The caption is cut at its embedded zero, yet the parent name after it still reads as "p".
    // Record boundaries therefore come from the stored lengths, not from the zero.
    zero.caption = QStringLiteral("cut") + QChar(u'\0') + QStringLiteral("here");
    read.clear();
    ASSERT_TRUE(DecodeFilterRecords(Encode({zero}), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].caption, QStringLiteral("cut"));
    EXPECT_EQ(read[0].parentName, QStringLiteral("p"));
}

TEST(FilterRecordsTest, ReadingStopsAtACutRecordAndKeepsTheOnesBefore)
{
    const QByteArray one = Encode({{5, 0, 0, 50, 20, "filtstatus", "Status", "TBFilters"}});
    const QByteArray two = Encode({{2, 0, 0, 50, 20, "filtname", "Name", "TBFilters"}});
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool complete;
        std::size_t records;
    };
    // Empty input is complete with no records, and three trailing bytes are ignored. A record cut
    // inside its bounds or before its last text makes the result incomplete, but earlier records
    // are kept. A last text missing only its zero byte still reads in full.
    const Case cases[] = {
        {"empty", QByteArray(), true, 0},
        {"three bytes left over", one + QByteArray(3, '\x01'), true, 1},
        {"ends inside the bounds", one + two.left(10), false, 1},
        {"ends before the last text", one + two.left(two.indexOf("Name")), false, 1},
        {"last text without its zero byte", one + two.chopped(1), true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FilterRecord> read;
        EXPECT_EQ(DecodeFilterRecords(c.bytes, read), c.complete);
        EXPECT_EQ(read.size(), c.records);
    }
}
