// A cache that cannot store what the server sends: the user is told once in
// the message list, and the re-sync keeps what it could not store and asks
// for it again until the cache catches up. The disk is made full inside
// SQLite: the connection may not grow its file, and a filler table takes
// every free page; dropping the filler frees the space again.

#include "online_fixture.h"
#include "support/file_size_limit.h"

#include "platform/local_database.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/widgets/message_list_window.h"

#include <sqlite3.h>

#include <string>

namespace {

QStringList MessageLines()
{
    return NotificationsWindow ? NotificationsWindow->Lines() : QStringList();
}

class FullCacheTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        options.SyncRetryMs = 300;
    }
    void TearDown() override
    {
        delete NotificationsWindow;
        OnlineTest::TearDown();
    }

    static int Exec(const std::string &sql)
    {
        return sqlite3_exec(NUQ_CacheDatabase()->Handle(), sql.c_str(), nullptr, nullptr, nullptr);
    }

    // The cache's file may not grow, and its free room is taken.
    static void FillTheDisk()
    {
        ASSERT_EQ(Exec("CREATE TABLE filler (x BLOB)"), SQLITE_OK);
        ASSERT_EQ(Exec("PRAGMA max_page_count = 1"), SQLITE_OK); // clamps to the present size
        int rc = SQLITE_OK;
        for (int size = 4096; size >= 1; size /= 2) {
            do
                rc = Exec("INSERT INTO filler VALUES (zeroblob(" + std::to_string(size) + "))");
            while (rc == SQLITE_OK);
        }
        ASSERT_EQ(rc, SQLITE_FULL);
    }

    static void FreeTheDisk()
    {
        ASSERT_EQ(Exec("DROP TABLE filler"), SQLITE_OK);
        ASSERT_EQ(Exec("PRAGMA max_page_count = 1073741823"), SQLITE_OK);
    }
};

TEST_F(FullCacheTest, ChangesTheCacheCouldNotStoreAreToldOnceAndAskedAgainUntilStored)
{
    StartPeer();
    Build();
    ASSERT_TRUE(ConnectAndLoad());
    FillTheDisk();

    // Another client changed 60 orders: one re-query that cannot be stored,
    // then another notification that cannot either.
    QString ids;
    for (int id = 1; id <= 60; ++id)
        ids += QLatin1Char(' ') + QString::number(id);
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order") + ids).startsWith("OK"));
    ASSERT_TRUE(WaitFor([] { return !MessageLines().isEmpty(); }, 5000))
        << CacheValue("select count(*) from disp_order").toStdString() << " "
        << QueriesReceived().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 61 62")).startsWith("OK"));
    // Two retries at least, while nothing can be stored.
    const QString first =
        QString::fromStdString(OrdersBaseQuery + " and ( JUBNETRECORDID='1' or JUBNETRECORDID='2'");
    ASSERT_TRUE(WaitFor([&] {
        int sent = 0;
        for (const QString &query : QueriesReceived())
            sent += query.startsWith(first) ? 1 : 0;
        return sent >= 3;
    }));
    EXPECT_EQ(CacheValue("select count(*) from disp_order"), QStringLiteral("0"));
    EXPECT_EQ(SyncRequests->Count(), 2) << "both are kept";
    // One re-query out at a time: the later one waits behind the one that
    // waits to be asked again, or two would be out and the completion of
    // one would not be seen behind the other.
    for (const QString &query : QueriesReceived())
        EXPECT_FALSE(query.contains(QStringLiteral("JUBNETRECORDID='61'"))) << query.toStdString();
    const QStringList lines = MessageLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("could not store the disp_order records")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("database or disk is full")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("asked for again")));

    // Space again: the cache catches up with every change, without a word.
    FreeTheDisk();
    ASSERT_TRUE(WaitFor([] {
        return SyncRequests->Count() == 0 &&
               CacheValue("select count(*) from disp_order") == QLatin1String("62");
    })) << CacheValue("select count(*) from disp_order").toStdString();
    EXPECT_EQ(MessageLines().size(), 1);
}

// A disk already full when the program starts: the cache tables cannot be
// made, and the user is told so, with the cache's folder and the reason,
// instead of finding only later that nothing loads. The program goes on.
TEST_F(FullCacheTest, ACacheThatCannotBeCreatedIsToldAtStart)
{
    {
        // No file may grow: the cache database cannot write its first page.
        test_support::FileSizeLimit limit;
        ASSERT_TRUE(limit.Apply(1));
        Build();
    }
    const QStringList lines = MessageLines();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("The local cache in ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("SCTEMP_")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("could not be created")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("start the program again")));
    EXPECT_TRUE(DataModule != nullptr) << "the start went on";
}

} // namespace
