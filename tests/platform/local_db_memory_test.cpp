// SQLite's memory statistics stay off for the whole program, even when
// something else opened an SQLite connection before the first cache did.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/local_database.h"
#include "platform/unique_handle.h"

#include <sqlite3.h>

TEST(LocalDbMemory, StatisticsStayOffWhenSQLiteWasUsedFirstElsewhere)
{
    // As the program's check of its shipped tables does, on its own thread,
    // before the cache is made.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const platform::UniqueSqlite first(raw);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::LocalDatabase db(dir.path());
    db.ExecSql("CREATE TABLE t(a)");
    db.ExecSql("INSERT INTO t VALUES (1), (2)");
    EXPECT_EQ(sqlite3_memory_used(), 0);
}
