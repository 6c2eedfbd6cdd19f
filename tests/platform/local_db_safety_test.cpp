// Values never change the SQL; outside texts may only do what their place
// allows.
#include "tests/platform/local_db_fixture.h"

#include "platform/local_query.h"

using platform::LocalDbError;

TEST_F(LocalDbTest, AHostileValueIsStoredAsItStands)
{
    // The value holds a closing quote and parenthesis, a statement separator, a drop and a line
    // comment. If it were pasted into the SQL text instead of bound, it would end the literal and
    // drop t_people.
    const QByteArray hostile = "x'); DROP TABLE t_people; --\"";
    auto table = OpenTable();
    table->Append();
    table->SetValue("JUBNETRECORDID", 1);
    table->SetAsString("name", hostile);
    table->Post();
    db->ExecSql("update t_people set notes=? where JUBNETRECORDID=?", {hostile, 1});
    table->Refresh();

    table->SetFilter("notes = ?", {hostile});
    table->SetFiltered(true);
    EXPECT_EQ(table->RecordCount(), 1);
    EXPECT_TRUE(table->Locate("notes", {hostile}));
    EXPECT_EQ(table->AsString("notes"), hostile);
    // The name field keeps only the first eight characters of the value. Eight is the size the
    // values test shows name being cut to. Notes keeps the whole value.
    EXPECT_EQ(table->AsString("name"), hostile.left(8));

    platform::LocalQuery query;
    query.SetDatabase(db);
    query.Open("select count(*) from t_people where notes=?", {hostile});
    EXPECT_EQ(query.Value(0).toLongLong(), 1);
    // The table is still there, so none of the bound values ran as SQL.
    EXPECT_TRUE(db->TableExists("t_people"));
}

TEST_F(LocalDbTest, StatementsDoOnlyWhatTheirPlaceAllows)
{
    platform::LocalQuery query;
    query.SetDatabase(db);
    const char *refusedQueries[] = {
        "delete from t_people",
        "select 1; drop table t_people",
        "pragma writable_schema=1",
        "attach database 'x.db' as x",
    };
    for (const char *sql : refusedQueries) {
        EXPECT_THROW(query.Open(sql), LocalDbError) << sql;
    }
    const char *refusedExec[] = {
        "attach database 'x.db' as x",
        "detach database main",
        "pragma journal_mode=WAL",
        "delete from t_people; drop table t_people",
    };
    for (const char *sql : refusedExec) {
        EXPECT_THROW(db->ExecSql(sql), LocalDbError) << sql;
    }
    // A placeholder with no bound value is refused rather than run as if it were NULL.
    EXPECT_THROW(db->ExecSql("delete from t_people where JUBNETRECORDID=?"), LocalDbError)
        << "a placeholder without its value";
    EXPECT_TRUE(db->TableExists("t_people"));
}
