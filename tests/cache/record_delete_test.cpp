// Delete commands and the local delete: the exact command text, ids 0 left
// out, at most 500 conditions a command (each one a statement that SQLite
// and the change-notice check accept), and the bound, all-or-nothing local
// delete.

#include "tessaly/cache/record_delete.h"

#include "platform/local_authorizer.h"
#include "support/local_cache_fixture.h"
#include "tessaly/cache/record_book.h"

namespace {

using RecordDeleteTest = LocalCacheFixture;

// Ids are read from slot 0, and zeros are dropped. Each id is quoted, and the conditions are
// joined with "or" in book order.
TEST(RecordDelete, CommandTextSkipsIdZeroAndKeepsBookOrder)
{
    TABook book;
    for (const int id : {11, 0, 12}) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        book.Add(item);
    }
    const std::vector<std::int32_t> ids = NUQ_BookRecordIds(book);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{11, 12}));
    const std::vector<std::string> texts = NUQ_DeleteCommandTexts("disp_order", {11, 0, 12});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "delete from disp_order where JUBNETRECORDID='11' or JUBNETRECORDID='12'");
    // No usable id, or a table name that is empty or contains more than a name, gives no command.
    EXPECT_TRUE(NUQ_DeleteCommandTexts("disp_order", {0, 0}).empty());
    EXPECT_TRUE(NUQ_DeleteCommandTexts("disp_order; drop", {1}).empty());
    EXPECT_TRUE(NUQ_DeleteCommandTexts("", {1}).empty());
}

// With 1200 ids, the commands hold 500, 500 and 200 conditions, so the second one begins at id
// 501.
TEST_F(RecordDeleteTest, ManyRecordsGoAsSeveralCommandsEachAStatementOtherClientsRun)
{
    std::vector<std::int32_t> ids;
    for (int id = 1; id <= 1200; ++id)
        ids.push_back(id);
    const std::vector<std::string> texts = NUQ_DeleteCommandTexts("disp_order", ids);
    ASSERT_EQ(texts.size(), 3u);
    std::size_t conditions = 0;
    for (const std::string &text : texts) {
        // Counting '=' works here because neither the table name nor the ids contain one.
        const auto count = static_cast<std::size_t>(
            std::count(text.begin(), text.end(), '=')); // one per condition
        EXPECT_LE(count, 500u);
        conditions += count;
        std::string error;
        // Each command has to pass the same statement check that other clients run.
        EXPECT_TRUE(platform::CheckAuthorizedStatement(*Database, "disp_order",
                                                       QByteArray::fromStdString(text), &error))
            << error;
    }
    EXPECT_EQ(conditions, 1200u);
    EXPECT_NE(texts[1].find("delete from disp_order where JUBNETRECORDID='501' or"),
              std::string::npos);
    // One command of them all is what SQLite refuses.
    std::string error;
    // The third argument lets a single command hold all 1200 conditions.
    EXPECT_FALSE(platform::CheckAuthorizedStatement(
        *Database, "disp_order",
        QByteArray::fromStdString(NUQ_DeleteCommandTexts("disp_order", ids, 1200)[0]), &error));
}

TEST_F(RecordDeleteTest, LocalDeleteIsBoundAndWhole)
{
    for (int id = 1; id <= 4; ++id)
        Exec("insert into disp_order (JUBNETRECORDID, order_id) values (?, ?)", {id, id});
    // The id 99 matches nothing, and the delete still succeeds.
    EXPECT_TRUE(NUQ_DeleteLocalRecords("disp_order", {1, 3, 99}));
    // group_concat lists the ids that remain.
    const auto remaining = [this] {
        platform::LocalStatement count =
            Database->Prepare("select group_concat(JUBNETRECORDID) from disp_order", true);
        count.Step();
        return count.Column(0).toString();
    };
    EXPECT_EQ(remaining(), QStringLiteral("2,4"));
    // An unknown table fails, and so does a name that carries a clause, and neither deletes
    // anything.
    EXPECT_FALSE(NUQ_DeleteLocalRecords("disp_nothing", {2}));
    EXPECT_FALSE(NUQ_DeleteLocalRecords("disp_order where 1=1 --", {2}));
    EXPECT_EQ(remaining(), QStringLiteral("2,4"));
}

} // namespace
