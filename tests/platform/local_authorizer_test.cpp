// A server's statement runs as the very text that was checked: names hidden
// in comments reach no file, and the check and the run read the same tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/local_authorizer.h"
#include "platform/local_database.h"
#include "platform/local_session.h"

#include <sqlite3.h>

#include <memory>

namespace {

// Writes a one-table SQLite file holding one value.
void WriteTableFile(const QString &path, const char *table, const char *value)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const std::string sql = std::string("CREATE TABLE ") + table + " (v TEXT); INSERT INTO " +
                            table + " VALUES ('" + value + "')";
    ASSERT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

// A program directory with its shipped folder, a cache directory in it, a
// table file inside the cache directory and one outside the program.
class ServerStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString program = root.path() + QStringLiteral("/program");
        const QString cache = program + QStringLiteral("/SCTEMP_1");
        ASSERT_TRUE(QDir().mkpath(cache));
        WriteTableFile(program + QStringLiteral("/KTTables/US_State.db"), "US_State", "TX");
        WriteTableFile(cache + QStringLiteral("/KT/ref.db"), "ref", "inside");
        WriteTableFile(root.path() + QStringLiteral("/outside/leak.db"), "leak", "secret");
        db = std::make_unique<platform::LocalDatabase>(cache);
        db->ExecSql("CREATE TABLE disp_order (JUBNETRECORDID INTEGER, status CHARACTER(16))");
        db->ExecSql("INSERT INTO disp_order VALUES (5, 'Ordered'), (6, 'Ordered')");
    }

    QStringList Statuses()
    {
        QStringList out;
        platform::LocalStatement st =
            db->Prepare("select status from disp_order order by JUBNETRECORDID", true);
        while (st.Step())
            out << QString::fromUtf8(st.Column(0).toByteArray());
        return out;
    }

    // Databases attached to the cache connection besides its own.
    int AttachedFiles()
    {
        platform::LocalStatement st(
            db->Handle(),
            "select count(*) from pragma_database_list where name not in ('main', 'temp')");
        return st.Step() ? static_cast<int>(st.ColumnInt(0)) : -1;
    }

    QTemporaryDir root;
    std::unique_ptr<platform::LocalDatabase> db;
};

TEST_F(ServerStatementTest, RunsTheCheckedTextAndReachesNoFile)
{
    struct Case
    {
        const char *name;
        const char *sql;
        QStringList statuses; // records 5 and 6 afterwards (the cases run in order)
    };
    const Case cases[] = {
        {"a path in a comment attaches nothing",
         "update disp_order set status=1 /*\"KT/ref\"*/",
         {"1", "1"}},
        {"quotes hidden in comments keep the checked condition",
         "update disp_order set status='Hold' /*\"*/ where JUBNETRECORDID=5 /*\"*/",
         {"Hold", "1"}},
        {"a path out of the program in a comment reaches nothing",
         "update disp_order set status='Done' where JUBNETRECORDID=6 --\"..\\..\\outside\\leak\"",
         {"Hold", "Done"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(platform::ExecAuthorizedStatement(*db, "disp_order", c.sql, &error)) << error;
        EXPECT_EQ(Statuses(), c.statuses);
        EXPECT_EQ(AttachedFiles(), 0);
    }
}

TEST_F(ServerStatementTest, ShippedPathsAreNotServerNames)
{
    // The program's own queries name shipped tables; a server's statement
    // cannot, even one that would only read them.
    const char *refused[] = {
        "update disp_order set status=(select v from \"..\\KTTables\\US_State\")",
        "update disp_order set status=(select v from \"..\\..\\outside\\leak\")",
        "update disp_order set status=\"KT/ref\"",
    };
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        std::string error;
        EXPECT_FALSE(platform::ExecAuthorizedStatement(*db, "disp_order", sql, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Statuses(), (QStringList{"Ordered", "Ordered"}));
    EXPECT_EQ(AttachedFiles(), 0);
}

TEST_F(ServerStatementTest, HugeValuesAreRefusedNotAllocated)
{
    // Each would ask SQLite for about a gigabyte; the statement fails with
    // its error, changes nothing, and the limit is back afterwards.
    const char *refused[] = {
        "update disp_order set status=zeroblob(1000000000)",
        "update disp_order set status=randomblob(900000000) where JUBNETRECORDID=5",
    };
    const int before = sqlite3_limit(db->Handle(), SQLITE_LIMIT_LENGTH, -1);
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        std::string error;
        EXPECT_FALSE(platform::ExecAuthorizedStatement(*db, "disp_order", sql, &error));
        EXPECT_NE(error.find("too big"), std::string::npos) << error;
        EXPECT_EQ(Statuses(), (QStringList{"Ordered", "Ordered"}));
        EXPECT_EQ(sqlite3_limit(db->Handle(), SQLITE_LIMIT_LENGTH, -1), before);
    }
    std::string error;
    EXPECT_TRUE(platform::ExecAuthorizedStatement(
        *db, "disp_order", "update disp_order set status=length(zeroblob(1000))", &error))
        << error;
    EXPECT_EQ(Statuses(), (QStringList{"1000", "1000"}));
}

} // namespace
