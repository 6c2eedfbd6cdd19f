// Copying a cached record's fields into a book: the table pairs in order,
// the question and its answers, and what a failure leaves behind.

#include "tessaly/widgets/apply_information.h"

#include "platform/widgets/message_box.h"
#include "support/local_cache_fixture.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QStringList>

#include <map>

namespace {

// Adds bridges for disp_item and disp_owner on top of the local cache, then fills the cache with
// one or two records per table. The guard's online check reads the online member, so a test can
// flip it between calls.
class ApplyInformationTest : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        // A table with no bridge makes the apply fail after the question, as disp_serv shows in
        // the failure test.
        for (const char *table : {"disp_item", "disp_owner"}) {
            auto *bridge = new ASDMBridge(Module.get());
            bridge->SetTableName(table);
            Module->Bridges.Add(bridge);
            bridge->SetActive(true);
        }
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [this] { return online; };
        Exec("insert into disp_cust (JUBNETRECORDID, cust_id, str_no, area_id, company, name, "
             "homelon, homelat, city, zipcode) values (31, 31, 'C-31', 4, 'Acme', 'Ann', -97.25, "
             "36.5, 'Tulsa', '74101')");
        // Customer 32 has a negative area_id. The first table case expects three fewer updates
        // than for customer 31 (22 against 25), with its area_id and longitude left out.
        Exec("insert into disp_cust (JUBNETRECORDID, cust_id, area_id, homelon, homelat) "
             "values (32, 32, -104, -90.5, 30.5)");
        Exec("insert into disp_staff (JUBNETRECORDID, staff_id) values (41, 41)");
        Exec("insert into disp_owner (JUBNETRECORDID, own_id, company) values (51, 51, 'V')");
        Exec("insert into disp_item (JUBNETRECORDID, item_id, str_no, item_name, item_price) "
             "values (61, 61, 'I-61', 'Pump', 12.5)");
        Exec("insert into disp_area (JUBNETRECORDID, area_id, name) values (71, 71, 'North')");
    }
    void TearDown() override
    {
        NUQ_GuardIsOnline = SavedGuard;
        LocalCacheFixture::TearDown();
    }

    // A book of the table whose posts are recorded (the updates of each
    // record as "field=value", one list per post).
    std::unique_ptr<TABook> Destination(const std::string &table, std::vector<int> ids)
    {
        auto book = std::make_unique<TABook>();
        book->SetTableName(table);
        for (const int id : ids) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            book->Add(item);
        }
        book->OnPost = [this](TABook &b, int code) {
            EXPECT_EQ(code, 101);
            // The updates are copied out during the post, because the table test expects them
            // cleared once the post returns.
            std::vector<QStringList> records;
            for (int i = 0; i < b.Count(); ++i) {
                QStringList fields;
                for (int u = 0; u < b.Item(i)->GetUpdates().Count(); ++u) {
                    const TAUpdateItem *update = b.Item(i)->GetUpdates().Item(u);
                    fields << QString::fromStdString(update->FieldName) + '=' +
                                  QString::fromUtf8(update->Data.get());
                }
                records.push_back(fields);
            }
            posts.push_back(records);
            return 77;
        };
        return book;
    }

    // Value 0 holds the id here too. The record with 999 sits in front only to show that the
    // earlier records are ignored.
    static std::unique_ptr<TABook> Source(const std::string &table, int id)
    {
        auto book = std::make_unique<TABook>();
        book->SetTableName(table);
        auto *first = new TABookItem; // only the last record counts
        first->SetValue(0, 999);
        book->Add(first);
        auto *item = new TABookItem;
        item->SetValue(0, id);
        book->Add(item);
        return book;
    }

    int Apply(TABook *destination, TABook *source, unsigned flags)
    {
        // The hook lives for this one call. It records each box as caption, text and box flags
        // joined by '|', and answers with the answer member.
        platform::ScopedMessageBoxHook hook(
            [this](const QString &text, const QString &caption, unsigned boxFlags) {
                boxes << caption + '|' + text + '|' + QString::number(boxFlags);
                return answer;
            });
        return NUQ_ApplyInformation(destination, source, flags);
    }

    std::function<bool()> SavedGuard;
    bool online = true;
    int answer = platform::IDYES;
    QStringList boxes;
    std::vector<std::vector<QStringList>> posts;
};

TEST_F(ApplyInformationTest, EachTablePairCopiesItsFields)
{
    struct Case
    {
        const char *source;
        int id;
        const char *destination;
        int updates;
        QStringList some; // fields expected among them
        QStringList none; // fields that must not be there
    };
    // Each case is a source table and id copied onto a three-record destination. Every destination
    // record must carry the same number of updates. For example, an owner copied to an order gives
    // 0 updates yet still posts once, and an item copied onto an item brings its name but not
    // item_id.
    const Case cases[] = {
        {"disp_cust",
         31,
         "disp_order",
         25,
         {"cust_no=C-31", "cust_id=31", "area_id=4", "longitude=-97.25", "latitude=36.5",
          "contactcomp=Acme", "contactname=Ann", "zip=74101", "contactzip=74101", "city=Tulsa"},
         {}},
        // A customer whose served area is still being looked up.
        {"disp_cust", 32, "disp_order", 22, {"cust_id=32"}, {"area_id=-104", "longitude=-90.5"}},
        {"disp_staff", 41, "disp_order", 1, {"staff_id=41"}, {}},
        {"disp_owner", 51, "disp_order", 0, {}, {}},
        {"disp_item", 61, "disp_orditem", 7, {"item_id=61", "item_no=I-61", "item_price=12.5"}, {}},
        {"disp_item", 61, "disp_item", 5, {"item_name=Pump"}, {"item_id=61"}},
        {"disp_cust", 31, "disp_staff", 17, {"company=Acme", "homelon=-97.25"}, {}},
    };
    for (const Case &c : cases) {
        posts.clear();
        auto destination = Destination(c.destination, {5, 6, 7});
        auto source = Source(c.source, c.id);
        // With flags 0 no question is asked, which the empty boxes at the end confirm, and the
        // result is 1.
        EXPECT_EQ(Apply(destination.get(), source.get(), 0), 1) << c.source;
        ASSERT_EQ(posts.size(), 1u) << c.source << " posts once";
        ASSERT_EQ(posts[0].size(), 3u);
        for (const QStringList &record : posts[0]) {
            EXPECT_EQ(record.size(), c.updates)
                << c.source << " to " << c.destination << ": " << record.join(',').toStdString();
            for (const QString &field : c.some)
                EXPECT_TRUE(record.contains(field)) << field.toStdString();
            for (const QString &field : c.none)
                EXPECT_FALSE(record.contains(field)) << field.toStdString();
        }
        // The updates are gone after the post even though the post saw them.
        EXPECT_EQ(destination->Item(0)->GetUpdates().Count(), 0) << "cleared after the post";
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ApplyInformationTest, QuestionWordingAndAnswers)
{
    struct Case
    {
        unsigned flags;
        int answer;
        int result;
        bool posted;
        const char *ending;
    };
    // Flags 35 add the wording about the previous window, and flags 4 do not. The flags come back
    // unchanged as the box flags. Only a yes answer posts: with flags 4, a no answer gives 7 and
    // no post.
    const Case cases[] = {
        {35, platform::IDCANCEL, 2, false,
         "' to 'Order/Appointment'\nthat has been selected in "
         "the previous window ?"},
        {35, platform::IDYES, 6, true, "previous window ?"},
        {4, platform::IDNO, 7, false, "' to 'Order/Appointment' ?"},
        {4, platform::IDYES, 6, true, "' to 'Order/Appointment' ?"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        posts.clear();
        answer = c.answer;
        auto destination = Destination("disp_order", {5});
        auto source = Source("disp_staff", 41);
        EXPECT_EQ(Apply(destination.get(), source.get(), c.flags), c.result);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral(
            "Apply information|Do you want to apply information\nabout this 'Personnel'")))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(QString::fromUtf8(c.ending) + '|' + QString::number(c.flags)))
            << boxes[0].toStdString();
        EXPECT_EQ(posts.size(), c.posted ? 1u : 0u);
    }
}

// Being offline, an empty book on either side, or a null destination each give 5 before anything
// is asked or posted.
TEST_F(ApplyInformationTest, NothingIsTriedOfflineOrWithoutRecords)
{
    auto destination = Destination("disp_order", {5});
    auto source = Source("disp_staff", 41);
    TABook empty;
    online = false;
    EXPECT_EQ(Apply(destination.get(), source.get(), 4), 5);
    online = true;
    EXPECT_EQ(Apply(&empty, source.get(), 4), 5);
    EXPECT_EQ(Apply(destination.get(), &empty, 4), 5);
    EXPECT_EQ(Apply(nullptr, source.get(), 4), 5);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(posts.empty());
}

TEST_F(ApplyInformationTest, AFailureLeavesNoUpdatesBehind)
{
    // Updates someone left on the destination before.
    const auto leftOver = [](TABook &book) {
        // Adds status=Hold to every record, as if left there by an earlier edit.
        book.AddUpdateToAll("status", "Hold");
        return &book;
    };
    // No bridge for the source table: 0 after the question.
    auto destination = Destination("disp_order", {5, 6});
    auto source = Source("disp_serv", 1);
    // Flags 4 ask first, so the one box counted is the question.
    EXPECT_EQ(Apply(leftOver(*destination), source.get(), 4), 0);
    EXPECT_EQ(boxes.size(), 1);

    // The source record is not cached.
    source = Source("disp_staff", 4242);
    // The result is 1 even though nothing is posted here, as the empty posts at the end show. So 1
    // alone does not prove a post.
    EXPECT_EQ(Apply(leftOver(*destination), source.get(), 0), 1);
    // Record 1 is checked, so the clearing is seen beyond the first record. None of the leftover
    // updates from either call remain.
    EXPECT_EQ(destination->Item(1)->GetUpdates().Count(), 0);

    // A mapped field the source table lacks (an area has no company).
    source = Source("disp_area", 71);
    auto staff = Destination("disp_staff", {8});
    // disp_area lacks company, a field mapped into disp_staff. The leftover update is removed as
    // well and nothing posts.
    EXPECT_EQ(Apply(leftOver(*staff), source.get(), 0), 1);
    EXPECT_EQ(staff->Item(0)->GetUpdates().Count(), 0);
    EXPECT_TRUE(posts.empty());
}

} // namespace
