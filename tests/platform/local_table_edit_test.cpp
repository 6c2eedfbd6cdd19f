// The edit buffer: Edit, Append, Post, Cancel, Delete, held-back posts,
// refresh and transactions.
#include "tests/platform/local_db_fixture.h"

#include "platform/local_database.h"
#include "platform/local_query.h"
#include "platform/local_statement.h"

#include <sqlite3.h>

using platform::LocalDataSetState;
using platform::LocalDbError;
using platform::LocalIndexOptions;
using platform::LocalTable;

namespace {

qint64 CountRows(const std::shared_ptr<platform::LocalDatabase> &db, const QByteArray &where = "1")
{
    platform::LocalQuery query;
    query.SetDatabase(db);
    query.Open("select count(*) from t_people where " + where);
    return query.Value(0).toLongLong();
}

} // namespace

TEST_F(LocalDbTest, UnpostedValuesAreSeenThroughTheCursorOnly)
{
    auto table = OpenTable();
    Add(*table, 1, "Ann", 1);
    table->First();

    EXPECT_THROW(table->SetValue("name", "x"), LocalDbError); // browse state
    table->Edit();
    table->SetAsString("name", "Betty");
    EXPECT_EQ(table->AsString("name"), "Betty");
    EXPECT_EQ(CountRows(db, "name='Betty'"), 0);
    table->Cancel();
    EXPECT_EQ(table->AsString("name"), "Ann");
    EXPECT_EQ(table->State(), LocalDataSetState::Browse);

    table->Edit();
    table->SetAsString("name", "Cora");
    table->Post();
    EXPECT_EQ(CountRows(db, "name='Cora'"), 1);

    // Append then Cancel returns to the record that was current.
    table->Append();
    table->SetValue("JUBNETRECORDID", 2);
    table->Cancel();
    EXPECT_EQ(table->AsString("name"), "Cora");
    EXPECT_EQ(CountRows(db), 1);

    // A move posts a changed record.
    table->Edit();
    table->SetAsString("name", "Dora");
    table->First();
    EXPECT_EQ(CountRows(db, "name='Dora'"), 1);
}

TEST_F(LocalDbTest, EditOnAnEmptyTableAppendsAndDeleteMovesToTheNextRecord)
{
    auto table = OpenTable();
    table->Edit();
    EXPECT_EQ(table->State(), LocalDataSetState::Insert);
    table->Cancel();
    for (int id = 1; id <= 3; ++id) {
        Add(*table, id, "n" + QByteArray::number(id));
    }
    table->SetRecNo(2);
    table->Delete();
    EXPECT_EQ(table->AsString("name"), "n3");
    EXPECT_EQ(table->RecordCount(), 2);
    table->Delete();
    EXPECT_EQ(table->AsString("name"), "n1"); // the last went: back to the one before
    table->Delete();
    EXPECT_TRUE(table->IsEmpty());
    EXPECT_TRUE(table->Eof());
    EXPECT_THROW(table->Delete(), LocalDbError);

    Add(*table, 7, "x");
    table->EmptyTable();
    EXPECT_EQ(CountRows(db), 0);
    EXPECT_TRUE(table->IsEmpty());
}

TEST_F(LocalDbTest, RefreshShowsOtherCursorsRowsAndStaysOnTheRecord)
{
    auto grid = OpenTable();
    auto edit = OpenTable();
    Add(*edit, 2, "b");
    Add(*edit, 4, "d");
    EXPECT_EQ(grid->RecordCount(), 0); // taken when it opened
    grid->Refresh();
    ASSERT_EQ(grid->RecordCount(), 2);
    grid->Last();
    Add(*edit, 1, "a");
    edit->First();
    edit->Edit();
    edit->SetAsString("name", "A");
    edit->Post();
    grid->Refresh();
    EXPECT_EQ(grid->AsString("name"), "d");
    EXPECT_EQ(grid->RecNo(), 3);
    EXPECT_EQ(NamesInOrder(*grid), (NameList{"A", "b", "d"}));
}

TEST_F(LocalDbTest, RefreshAfterWriteKeepsTheOrderOnlyWhenNothingCanHaveMovedARow)
{
    auto edit = OpenTable();
    Add(*edit, 1, "c", 1);
    Add(*edit, 2, "a", 2);
    Add(*edit, 3, "b", 3);
    edit->AddIndex("nameIndex", "name", LocalIndexOptions{false, true, false});
    auto grid = OpenTable("nameIndex");
    grid->SetFilter("score < ?", {10});
    grid->SetFiltered(true);
    const auto refreshAfter = [&](const QByteArray &sql, const QList<QByteArray> &fields) {
        const std::int64_t from = db->TableVersion("t_people");
        db->ExecSql(sql);
        grid->RefreshAfterWrite(from, db->TableVersion("t_people"), fields);
    };

    // Told that only an unsorted, unfiltered field changed, the cursor keeps
    // its order (a renamed row stays put) and reads its current record again.
    ASSERT_TRUE(grid->Locate("name", {"b"}));
    refreshAfter("update t_people set name='0', grid_flag=1 where person_id=30", {"grid_flag"});
    EXPECT_EQ(grid->AsString("name"), "0");
    EXPECT_EQ(NamesInOrder(*grid), (NameList{"a", "0", "c"}));
    // The sort field, or a field the filter names, takes the rows again.
    refreshAfter("update t_people set name='00' where person_id=30", {"NAME"});
    EXPECT_EQ(NamesInOrder(*grid), (NameList{"00", "a", "c"}));
    refreshAfter("update t_people set score=50 where person_id=30", {"Score"});
    EXPECT_EQ(NamesInOrder(*grid), (NameList{"a", "c"}));

    // So do writes beyond the ones told of: another row written after them,
    // or a table emptied at once, which SQLite does without row by row
    // notice (any table: what it held cannot be told).
    std::int64_t from = db->TableVersion("t_people");
    db->ExecSql("update t_people set grid_flag=2 where person_id=20");
    std::int64_t to = db->TableVersion("t_people");
    db->ExecSql("update t_people set score=1 where person_id=30");
    grid->RefreshAfterWrite(from, to, {"grid_flag"});
    EXPECT_EQ(NamesInOrder(*grid), (NameList{"00", "a", "c"}));
    db->ExecSql("CREATE TABLE t_other (x INTEGER)");
    db->ExecSql("INSERT INTO t_other VALUES (1)");
    from = db->TableVersion("t_people");
    db->ExecSql("update t_people set name='zz' where person_id=30");
    to = db->TableVersion("t_people");
    db->ExecSql("delete from t_other");
    grid->RefreshAfterWrite(from, to, {"grid_flag"});
    EXPECT_EQ(NamesInOrder(*grid), (NameList{"a", "c", "zz"}));
}

TEST_F(LocalDbTest, HeldBackPostsAreWrittenOnceBeforeAnyoneReads)
{
    auto table = OpenTable();
    table->SetDeferredPost(true);
    table->Append();
    table->SetValue("JUBNETRECORDID", 1);
    table->Post();
    for (const char *name : {"a", "ab", "abc"}) {
        table->Edit();
        table->SetAsString("name", name);
        table->Post();
    }
    EXPECT_EQ(CountRows(db, "name='abc'"), 1); // the query flushed first
    table->Edit();
    table->SetAsString("name", "xyz");
    // A reader while the record is being edited sees only what was posted.
    EXPECT_EQ(CountRows(db, "name='abc'"), 1);
    table->Post();

    // A write that fails is reported by the call that flushes it, and the
    // record is not written.
    table->AddIndex("NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", {true, false, false});
    table->Append();
    table->SetValue("JUBNETRECORDID", 1);
    table->Post();
    EXPECT_THROW(table->Flush(), LocalDbError);
    EXPECT_EQ(CountRows(db), 1);
    EXPECT_EQ(CountRows(db, "name='xyz'"), 1);
}

TEST_F(LocalDbTest, TransactionsNestAndRollBack)
{
    auto table = OpenTable();
    {
        platform::LocalTransaction outer(*db);
        Add(*table, 1, "kept");
        {
            platform::LocalTransaction inner(*db);
            Add(*table, 2, "gone");
        } // rolled back
        outer.Commit();
    }
    EXPECT_EQ(CountRows(db), 1);
    EXPECT_EQ(db->TransactionDepth(), 0);
    db->BeginTransaction();
    table->SetDeferredPost(true);
    Add(*table, 3, "held");
    db->Rollback(); // the held-back post belonged to the transaction
    EXPECT_EQ(CountRows(db), 1);
    EXPECT_THROW(db->Commit(), LocalDbError);

    // The transactions' and the schema versions' statements are kept apart
    // from their text: forgotten, they are prepared again when next wanted.
    const std::int64_t schema = db->Writes("t_people").mainSchema;
    for (const char *sql :
         {"SAVEPOINT local_sp0", "RELEASE local_sp0", "PRAGMA main.schema_version"})
        db->ForgetCachedStatement(sql);
    {
        platform::LocalTransaction again(*db);
        Add(*table, 4, "again");
        again.Commit();
    }
    EXPECT_EQ(CountRows(db), 2);
    EXPECT_EQ(db->Writes("t_people").mainSchema, schema);
}

// A full disk makes SQLite undo the whole transaction on its own: the
// transactions opened here end with it, and the next one works as usual.
TEST_F(LocalDbTest, ATransactionSQLiteUndidOnItsOwnEndsHereToo)
{
    auto table = OpenTable();
    Add(*table, 1, "kept");
    // The cache's own statements may not set the page limit: set it past
    // the guard, on this test's own database.
    sqlite3_set_authorizer(db->Handle(), nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(db->Handle(), "PRAGMA max_page_count = 8", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto rollbacks = db->Writes("t_people").rollbacks;
    {
        platform::LocalTransaction outer(*db);
        platform::LocalTransaction inner(*db);
        EXPECT_THROW(for (int i = 0; i < 100; ++i) db->ExecSql(
                         "insert into t_people (JUBNETRECORDID, notes) values (?, zeroblob(4000))",
                         {100 + i}),
                     LocalDbError);
        EXPECT_THROW(inner.Commit(), LocalDbError);
    }
    EXPECT_EQ(db->TransactionDepth(), 0);
    EXPECT_GT(db->Writes("t_people").rollbacks, rollbacks); // kept orders know
    sqlite3_exec(db->Handle(), "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr);
    {
        platform::LocalTransaction next(*db);
        Add(*table, 2, "after");
        next.Commit();
    }
    EXPECT_EQ(db->TransactionDepth(), 0);
    EXPECT_EQ(CountRows(db), 2);
}

// A record's fields read by the table's kept SELECT: the fields asked for, in
// their order, of the record the key field names; one text per key field and
// field list, made again when the table opens again.
TEST_F(LocalDbTest, SelectRecordSqlReadsTheAskedFieldsOfTheKeyedRecord)
{
    auto table = OpenTable();
    Add(*table, 1, "Ann", 1.5);
    Add(*table, 2, "Bob", 2.5);
    const int id = table->FieldByName("JUBNETRECORDID");
    const int person = table->FieldByName("person_id");
    const int name = table->FieldByName("name");
    const int score = table->FieldByName("score");
    const auto read = [&](int key, const std::vector<int> &fields, qint64 value) {
        platform::LocalStatement &statement =
            db->CachedStatement(table->SelectRecordSql(key, fields));
        statement.Reset();
        statement.BindValue(1, QVariant::fromValue(value));
        std::vector<QVariant> values;
        if (statement.Step())
            for (int i = 0; i < static_cast<int>(fields.size()); ++i)
                values.push_back(statement.Column(i));
        statement.Reset();
        return values;
    };
    EXPECT_EQ(read(id, {score, name}, 2), (std::vector<QVariant>{2.5, QByteArray("Bob")}));
    EXPECT_EQ(read(person, {score, name}, 10), (std::vector<QVariant>{1.5, QByteArray("Ann")}));
    EXPECT_EQ(read(id, {name, score}, 1), (std::vector<QVariant>{QByteArray("Ann"), 1.5}));
    EXPECT_EQ(read(id, {name}, 2), (std::vector<QVariant>{QByteArray("Bob")}));
    EXPECT_TRUE(read(id, {name}, 3).empty());
    EXPECT_EQ(table->SelectRecordSql(id, {name}), table->SelectRecordSql(id, {name}));
    EXPECT_THROW(table->SelectRecordSql(id, {99}), platform::LocalDbError);
    EXPECT_THROW(table->SelectRecordSql(-1, {name}), platform::LocalDbError);

    // Opened again over another layout of the table, the texts follow it.
    table->Close();
    db->ExecSql("DROP TABLE t_people");
    db->ExecSql("CREATE TABLE \"t_people\"(JUBNETRECORDID INTEGER, name CHARACTER(8), "
                "score NUMERIC, person_id INTEGER)");
    db->ExecSql("INSERT INTO t_people VALUES (5, 'Cy', 4.5, 50)");
    table->Open();
    ASSERT_EQ(id, 0);
    ASSERT_EQ(name, 2);
    EXPECT_EQ(read(id, {name}, 5), (std::vector<QVariant>{4.5}));
}
