// Shipped reference tables named by a quoted relative path beside the cache
// directory, and the alias registry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/local_database.h"
#include "platform/local_query.h"
#include "platform/local_schema.h"
#include "platform/local_session.h"
#include "platform/local_table.h"
#include "platform/unique_handle.h"

#include <sqlite3.h>

using platform::LocalDbError;

namespace {

// Writes <program>/KTTables/US_State.db with a few states.
void WriteStateFile(const QString &programDir)
{
    ASSERT_TRUE(QDir(programDir).mkpath(QStringLiteral("KTTables")));
    const QByteArray file = QFile::encodeName(programDir + QStringLiteral("/KTTables/US_State.db"));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.constData(), &raw), SQLITE_OK);
    platform::UniqueSqlite db(raw);
    // Two of the three states are in USA and one is not, so a country filter has a row to drop.
    ASSERT_EQ(sqlite3_exec(db.get(),
                           "CREATE TABLE US_State (state_id INTEGER, name CHARACTER(30), state "
                           "CHARACTER(2), country CHARACTER(3), lon NUMERIC, lat NUMERIC, scale "
                           "INTEGER);"
                           "INSERT INTO US_State VALUES (1,'Texas','TX','USA',-99.5,31.2,3000),"
                           "(2,'Alabama','AL','USA',-86.8,32.8,2000),"
                           "(3,'Ontario','ON','CAN',-85.0,50.0,4000);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
}

// Each test gets its own program directory holding KTTables and the cache directory SCTEMP_7, and
// the alias QelSClient_7 names that cache directory. The alias is added and removed through static
// calls, so TearDown must delete it or it would outlive the test's temporary directory.
class LocalShippedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        WriteStateFile(program.path());
        // The cache is one level below the program directory, so a single .. from it reaches
        // KTTables.
        const QString cacheDir = program.path() + QStringLiteral("/SCTEMP_7");
        ASSERT_TRUE(QDir().mkpath(cacheDir));
        platform::LocalSession::AddAlias(QStringLiteral("QelSClient_7"), cacheDir);
    }
    void TearDown() override
    {
        platform::LocalSession::DeleteAlias(QStringLiteral("QelSClient_7"));
    }

    QTemporaryDir program;
};

} // namespace

TEST_F(LocalShippedTest, QuotedPathNamesTheShippedTable)
{
    platform::LocalQuery query;
    // The alias is looked up here in lower case, while SetUp added it as QelSClient_7, so lookup
    // ignores case.
    query.SetDatabaseName(QStringLiteral("qelsclient_7"));
    // The double-quoted relative path with backslashes names the table in the shipped file. Only
    // the two USA rows come back, AL before TX.
    query.Open("select state from \"..\\KTTables\\US_State\" where country='USA' order by state");
    std::vector<QByteArray> states;
    for (; !query.Eof(); query.Next()) {
        states.push_back(query.AsString("state"));
    }
    EXPECT_EQ(states, (std::vector<QByteArray>{"AL", "TX"}));

    // Bound values work alongside a shipped name, and the single Texas row gives its stored lon
    // and scale.
    query.Open("select lon,lat,scale from \"..\\KTTables\\US_State\" where state=?", {"TX"});
    EXPECT_DOUBLE_EQ(query.AsFloat("lon"), -99.5);
    EXPECT_EQ(query.AsInteger("scale"), 3000);

    // Names inside literals are left alone.
    query.Open("select '\"..\\KTTables\\US_State\"' as t");
    // A quoted path inside a single-quoted literal comes back unchanged, so names are only
    // rewritten outside literals.
    EXPECT_EQ(query.AsString("t"), "\"..\\KTTables\\US_State\"");
}

TEST_F(LocalShippedTest, ShippedTablesOpenReadOnlyAndBadPathsAreRefused)
{
    platform::LocalTable table;
    table.SetDatabaseName(QStringLiteral("QelSClient_7"));
    // Forward slashes and a lower-case table name also reach the same shipped file.
    table.SetTableName("../KTTables/us_state");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_TRUE(table.Locate("name", {"Ontario"}));
    // A shipped table opens read-only: editing it, emptying it, or deleting from it through
    // ExecSql all throw.
    EXPECT_THROW(table.Edit(), LocalDbError);
    EXPECT_THROW(table.EmptyTable(), LocalDbError);

    auto db = platform::LocalSession::Database(QStringLiteral("QelSClient_7"));
    EXPECT_THROW(db->ExecSql("delete from \"..\\KTTables\\US_State\""), LocalDbError);
    // TableExists answers false for each of these instead of opening anything, including a path
    // that goes down and back up yet ends at the real file.
    const char *badNames[] = {
        "..\\KTTables\\US_County",    // no such file
        "..\\KT;Tables\\US_State",    // not a folder name
        "..\\KTTables\\US_State\" x", // not a table name
        "..\\KTTables\\",             // no table
        "KTTables\\US_State",         // not beside the cache directory
        "..\\..\\KTTables\\US_State", // out of the program directory
        "..\\KTTables\\..\\KTTables\\US_State",
        "/tmp/KTTables/US_State", // absolute
    };
    for (const char *name : badNames) {
        EXPECT_FALSE(db->TableExists(name)) << name;
    }
    // An alias that was never added throws instead of giving an empty database.
    EXPECT_THROW(platform::LocalSession::Database(QStringLiteral("NoSuchAlias")), LocalDbError);
    // IsAlias also ignores case, finding the alias given in upper case.
    EXPECT_TRUE(platform::LocalSession::IsAlias(QStringLiteral("QELSCLIENT_7")));
}

TEST_F(LocalShippedTest, OnlyRealDoubleQuotedNamesAreShippedAndNoneLeavesTheFolder)
{
    // A table file out of the program directory, two levels above the cache.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString cacheDir = program.path() + QStringLiteral("/SCTEMP_7");
    auto db = platform::LocalSession::Database(QStringLiteral("QelSClient_7"));
    // Counts the databases attached besides main and temp, which shows whether a shipped name
    // attached its file. It gives -1 if the count returns no row.
    const auto attached = [&] {
        platform::LocalStatement count(
            db->Handle(),
            "select count(*) from pragma_database_list where name not in ('main', 'temp')");
        return count.Step() ? count.ColumnInt(0) : -1;
    };
    platform::LocalQuery query;
    query.SetDatabase(db);
    // Quotes in comments and in other quoting are not names.
    const char *plain[] = {
        "select 1 /*\"..\\KTTables\\US_State\"*/",
        "select 1 -- \"..\\KTTables\\US_State\"",
        "select 1 as [x\"..\\KTTables\\US_State\"]",
        "select 1 as `\"..\\KTTables\\US_State\"`",
    };
    // None of these holds a real double-quoted name, so each only returns 1 and the attached count
    // stays at zero.
    for (const char *sql : plain) {
        query.Open(sql);
        EXPECT_EQ(query.Value(0).toLongLong(), 1) << sql;
    }
    EXPECT_EQ(attached(), 0);
    // A comment holding one quote does not hide the real name after it.
    query.Open("select state /*\"*/ from \"..\\KTTables\\US_State\" where state='TX'");
    EXPECT_EQ(query.AsString("state"), "TX");
    EXPECT_EQ(attached(), 1);

    // A relative path from the cache directory to a second temporary directory outside the program
    // directory, which gets its own copy of the state file.
    const QString escape = QDir(cacheDir).relativeFilePath(outside.path());
    ASSERT_TRUE(QFile::copy(program.path() + QStringLiteral("/KTTables/US_State.db"),
                            outside.path() + QStringLiteral("/US_State.db")));
    // The path is written in the backslash form that names use. Even though a real table file lies
    // there, the name is refused and the attached count stays at one.
    const QByteArray path = escape.toUtf8().replace('/', '\\') + "\\US_State";
    EXPECT_THROW(query.Open("select state from \"" + path + "\""), LocalDbError) << path.data();
    EXPECT_EQ(attached(), 1);
}

TEST(LocalShippedData, TheProgramsCityAndStateTablesAnswerTheirQueries)
{
    // Runs the program's own queries against copies of the real shipped files, and skips when the
    // source tree holds no city table.
    const QString shipped = QStringLiteral(TESSALY_SOURCE_DIR "/data/KTTables");
    if (!QFile::exists(shipped + QStringLiteral("/US_City.db"))) {
        GTEST_SKIP() << "no shipped city table";
    }
    // A program directory of our own with copies of the shipped files.
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("KTTables")));
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("SCTEMP_1")));
    for (const QString &name : {QStringLiteral("US_City.db"), QStringLiteral("US_State.db")}) {
        ASSERT_TRUE(QFile::copy(shipped + '/' + name, program.path() + "/KTTables/" + name));
    }
    platform::LocalQuery query;
    // A database made straight on a cache directory, with no alias, resolves the same relative
    // names.
    query.SetDatabase(std::make_shared<platform::LocalDatabase>(program.path() + "/SCTEMP_1"));
    query.Open("select city from  \"..\\KTTables\\US_City\" where state=? order by city", {"TX"});
    EXPECT_GT(query.RecordCount(), 0);
    query.Open("select state_id,name,state from \"..\\KTTables\\US_State\" where "
               "country='USA' order by name,state");
    EXPECT_GT(query.RecordCount(), 40);
    query.Open("select lon,lat,scale from \"..\\KTTables\\US_State\" where state='TX'");
    EXPECT_EQ(query.RecordCount(), 1);
    // The address finder's local search, as it stands.
    query.Open("select * from  \"..\\KTTables\\US_City\" where lat is not null and lat<>'0' "
               "and lon is not null and lon<>'0' and state like '%TX%'");
    EXPECT_GT(query.RecordCount(), 1000);
}
