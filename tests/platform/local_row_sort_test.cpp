// A filtered cursor sorts its rows itself: its order must be exactly the one
// SQLite's ORDER BY gives, whatever the values of the key fields hold.
#include "local_db_fixture.h"

#include "platform/local_statement.h"

namespace {

class LocalRowSort : public LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        db->ExecSql("CREATE TABLE \"t_mixed\"(JUBNETRECORDID INTEGER, a, b, keep INTEGER)");
        // Every kind of value, ties on the first key, letters in both cases,
        // texts that begin another, long texts equal in their first bytes,
        // integers beside equal and unequal reals, blobs with zero bytes.
        const QVariantList values{QVariant(),
                                  3,
                                  QVariant(2.5),
                                  QVariant(3.0),
                                  -7,
                                  QVariant(qint64(1) << 62),
                                  QVariant(double(qint64(1) << 62)),
                                  QByteArray("apple"),
                                  QByteArray("Apple"),
                                  QByteArray("APPLE pie"),
                                  QByteArray("app"),
                                  QByteArray("2026-03-04 10:15 zz"),
                                  QByteArray("2026-03-04 10:15 ZA"),
                                  QByteArray("2026-03-04 10:15"),
                                  QByteArray("_under"),
                                  QByteArray("[bracket"),
                                  QByteArray()};
        int id = 0;
        for (const QVariant &a : values) {
            for (const QVariant &b : {QVariant(), QVariant(1), QVariant(QByteArray("b"))}) {
                ++id;
                db->ExecSql("INSERT INTO t_mixed VALUES (?, ?, ?, ?)", {id, a, b, id % 3 ? 1 : 0});
            }
        }
        platform::LocalStatement blobs(db->Handle(), "INSERT INTO t_mixed VALUES (?1, ?2, ?3, 1)");
        for (const QByteArray &blob :
             {QByteArray("ab", 2), QByteArray("ab\0", 3), QByteArray("ab\0\1", 4),
              QByteArray("AB", 2), QByteArray("abcdefghijklmnopq", 17)}) {
            blobs.Reset();
            blobs.BindValue(1, ++id);
            blobs.BindBlob(2, blob);
            blobs.BindValue(3, QVariant());
            blobs.Step();
            blobs.Reset();
        }
    }

    void AddSortIndex(const QByteArray &index, const QByteArray &fields, bool caseInsensitive,
                      bool descending = false, const QByteArray &tableName = "t_mixed")
    {
        platform::LocalIndexOptions options;
        options.caseInsensitive = caseInsensitive;
        options.descending = descending;
        db->AddIndex(tableName, index, fields, options);
    }

    // Opens `table` as a filtered cursor of `tableName` in the order of `index`.
    void OpenFiltered(platform::LocalTable &table, const QByteArray &index,
                      const QByteArray &filter, const QVariantList &values = {},
                      const QByteArray &tableName = "t_mixed")
    {
        table.SetDatabase(db);
        table.SetTableName(tableName);
        table.SetIndexName(index);
        table.SetFilter(filter, values);
        table.SetFiltered(true);
        table.Open();
    }

    std::vector<qint64> CursorOrder(platform::LocalTable &table)
    {
        std::vector<qint64> rows;
        for (int row = 0; row < table.RecordCount(); ++row) {
            rows.push_back(table.RowIdAt(row));
        }
        return rows;
    }

    std::vector<qint64> SqliteOrder(const QByteArray &orderBy, const QByteArray &where = "keep = 1")
    {
        platform::LocalStatement statement(db->Handle(), "SELECT rowid FROM t_mixed WHERE " +
                                                             where + " ORDER BY " + orderBy);
        std::vector<qint64> rows;
        while (statement.Step()) {
            rows.push_back(statement.ColumnInt(0));
        }
        return rows;
    }
};

// An index kind of the table's rows: its fields, NOCASE or not, descending
// or not, the ORDER BY that gives SQLite's order for it, and what a case
// adds to the filter.
struct IndexKind
{
    const char *fields;
    bool caseInsensitive;
    bool descending;
    const char *orderBy;
    const char *also = "";
};

TEST_F(LocalRowSort, FilteredOrderIsSqlitesOrderForEveryIndexKind)
{
    using Case = IndexKind;
    const Case cases[] = {
        {"a", false, false, "a, rowid"},
        {"a", true, false, "a COLLATE NOCASE, rowid"},
        {"a", true, true, "a COLLATE NOCASE DESC, rowid"},
        {"a", false, true, "a DESC, rowid"},
        {"a;b", true, false, "a COLLATE NOCASE, b COLLATE NOCASE, rowid"},
        {"b;a", false, true, "b DESC, a DESC, rowid"},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orderBy);
        const QByteArray index = "sort" + QByteArray::number(++number);
        AddSortIndex(index, c.fields, c.caseInsensitive, c.descending);
        platform::LocalTable table;
        OpenFiltered(table, index, "keep = ?", {1});
        const std::vector<qint64> expected = SqliteOrder(c.orderBy);
        ASSERT_GT(expected.size(), 30U);
        EXPECT_EQ(CursorOrder(table), expected);
    }
}

TEST_F(LocalRowSort, ShortTextKeysSortAsSqliteSortsThem)
{
    // Texts of up to sixteen bytes (the shape of the orders' dates): ties in
    // both cases, texts that begin another, the neighbours of 'A' and 'Z',
    // bytes whose low seven bits spell a capital, lengths around eight and
    // sixteen. Row ids on both sides of zero, not following the keys. The
    // second table adds two texts of seventeen bytes equal in their first
    // sixteen, the later one with the smaller row id.
    const char *const texts[] = {"'2026-03-04 10:15'",
                                 "'2026-03-04 10:15'",
                                 "'2026-11-04 10:15'",
                                 "'2026-03-04 09:45'",
                                 "'abc'",
                                 "'ABC'",
                                 "'Abd'",
                                 "'ab'",
                                 "'abcdefgh'",
                                 "'ABCDEFGHI'",
                                 "'abcdefg'",
                                 "'abcdefghijklmnop'",
                                 "'ABCDEFGHIJKLMNOP'",
                                 "'abcdefghijklmnoP'",
                                 "'@home'",
                                 "'[x'",
                                 "'`x'",
                                 "'{x'",
                                 "'Zz'",
                                 "'zZ'",
                                 "''",
                                 "CAST(X'C16263' AS TEXT)",
                                 "CAST(X'E16263' AS TEXT)",
                                 "CAST(X'DA' AS TEXT)",
                                 "CAST(X'FA' AS TEXT)",
                                 "'2026-03-04 10:15'",
                                 "'abc'"};
    for (const QByteArray table : {"t_short", "t_longer"}) {
        // `pos` scrambles the rows: a filter on it reads them through its
        // index, not in row id order.
        db->ExecSql("CREATE TABLE \"" + table +
                    "\"(JUBNETRECORDID INTEGER, a, keep INTEGER, pos INTEGER)");
        db->ExecSql("CREATE INDEX \"" + table + "_pos\" ON \"" + table + "\"(pos)");
        int id = 0;
        for (const char *text : texts) {
            ++id;
            const int rowId = id % 2 ? 500 + id : 20 - 3 * id;
            db->ExecSql("INSERT INTO " + table + " VALUES (?, " + QByteArray(text) + ", 1, ?)",
                        {rowId, (id * 7) % 31});
        }
    }
    db->ExecSql("INSERT INTO t_longer VALUES (1, 'abcdefghijklmnopz', 1, 3)");
    db->ExecSql("INSERT INTO t_longer VALUES (2, 'abcdefghijklmnopa', 1, 4)");
    struct Case
    {
        bool caseInsensitive;
        bool descending;
        const char *orderBy;
    };
    const Case cases[] = {
        {false, false, "a, rowid"},
        {true, false, "a COLLATE NOCASE, rowid"},
        {true, true, "a COLLATE NOCASE DESC, rowid"},
        {false, true, "a DESC, rowid"},
    };
    int number = 0;
    for (const QByteArray tableName : {"t_short", "t_longer"}) {
        for (const QByteArray filter : {"keep = ?", "pos >= ?"}) {
            for (const Case &c : cases) {
                SCOPED_TRACE((tableName + " " + filter + " " + c.orderBy).toStdString());
                const QByteArray index = "short" + QByteArray::number(++number);
                AddSortIndex(index, "a", c.caseInsensitive, c.descending, tableName);
                platform::LocalTable table;
                OpenFiltered(table, index, filter, {filter.startsWith("keep") ? 1 : 0}, tableName);
                platform::LocalStatement statement(db->Handle(), "SELECT rowid FROM " + tableName +
                                                                     " ORDER BY " +
                                                                     QByteArray(c.orderBy));
                std::vector<qint64> expected;
                while (statement.Step()) {
                    expected.push_back(statement.ColumnInt(0));
                }
                ASSERT_GE(expected.size(), std::size(texts));
                EXPECT_EQ(CursorOrder(table), expected);
            }
        }
    }
}

TEST_F(LocalRowSort, ATextWithAZeroByteLeavesTheSortToSqlite)
{
    // NOCASE stops at a zero byte: SQLite's own order is kept for it.
    db->ExecSql("INSERT INTO t_mixed VALUES (900, CAST(? AS TEXT), NULL, 1)",
                {QByteArray("ab\0z", 4)});
    db->ExecSql("INSERT INTO t_mixed VALUES (901, 'ab', NULL, 1)");
    AddSortIndex("sortA", "a", true);
    platform::LocalTable table;
    OpenFiltered(table, "sortA", "keep = 1");
    EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid"));
}

TEST_F(LocalRowSort, RowsInsertedAfterASortAreMergedIntoSqlitesOrder)
{
    // A refresh after inserts alone merges the new rows into the kept ones:
    // the order stays SQLite's for every kind of index, refresh after
    // refresh, with new rows before, between and after the old ones.
    // The last two cases pass short texts alone, which are sorted apart.
    using Case = IndexKind;
    const char *const shortTexts = " AND typeof(a) = 'text' AND length(CAST(a AS BLOB)) <= 16";
    const Case cases[] = {
        {"a", true, false, "a COLLATE NOCASE, rowid"},
        {"a", false, true, "a DESC, rowid"},
        {"a;b", true, false, "a COLLATE NOCASE, b COLLATE NOCASE, rowid"},
        {"a", true, false, "a COLLATE NOCASE, rowid", shortTexts},
        {"a", false, true, "a DESC, rowid", shortTexts},
    };
    const QVariantList added{QByteArray("2026-03-04 10:15 ZB"),
                             QByteArray("APP"),
                             QByteArray("2026-03-04 10:15"),
                             QByteArray("abcdefgh"),
                             QByteArray("ABCDEFGHIJKLMNOP"),
                             QByteArray(""),
                             4,
                             QVariant(),
                             QByteArray("zz"),
                             QByteArray("2026-03-04 10:15 zz"),
                             QVariant(2.5),
                             QByteArray("a")};
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orderBy);
        const QByteArray index = "merge" + QByteArray::number(++number);
        AddSortIndex(index, c.fields, c.caseInsensitive, c.descending);
        platform::LocalTable table;
        OpenFiltered(table, index, "keep = ?" + QByteArray(c.also), {1});
        int id = 1000 * number;
        for (int round = 0; round < 3; ++round) {
            for (const QVariant &a : added) {
                for (const QVariant &b : {QVariant(1), QVariant(QByteArray("B"))}) {
                    ++id;
                    db->ExecSql("INSERT INTO t_mixed VALUES (?, ?, ?, ?)",
                                {id, a, b, id % 4 ? 1 : 0});
                }
            }
            table.Refresh();
            EXPECT_EQ(CursorOrder(table), SqliteOrder(c.orderBy, "keep = 1" + QByteArray(c.also)));
        }
    }
}

TEST_F(LocalRowSort, AnyOtherWriteSortsAllRowsAgain)
{
    // Whatever else was written since the last sort, the rows kept from it
    // may be out of date: the order is taken whole again.
    db->ExecSql("CREATE UNIQUE INDEX t_mixed_id ON t_mixed (JUBNETRECORDID)");
    db->ExecSql("CREATE TABLE t_hidden (v)");
    // An insert whose trigger drops an old row from the filter.
    db->ExecSql("CREATE TRIGGER t_mixed_touch AFTER INSERT ON t_mixed WHEN new.JUBNETRECORDID = "
                "800 BEGIN UPDATE t_mixed SET keep = 0 WHERE JUBNETRECORDID = 4; END");
    const QByteArray where = "keep = 1 AND coalesce(b, '') NOT IN (SELECT v FROM t_hidden)";
    const char *const writes[] = {
        "UPDATE t_mixed SET a = 'zzz' WHERE JUBNETRECORDID = 5",
        "DELETE FROM t_mixed WHERE JUBNETRECORDID = 8",
        // Drops the row of record 2 unseen by SQLite's count of writes.
        "INSERT OR REPLACE INTO t_mixed VALUES (2, 'zzz', NULL, 1)",
        "INSERT INTO t_mixed (rowid, JUBNETRECORDID, a, keep) VALUES (-5, 700, 'zzz', 1)",
        "INSERT INTO t_hidden VALUES ('b')",
        "INSERT INTO t_mixed VALUES (800, 'bbb', NULL, 1)",
        // Rows made with a table count as no write.
        "DROP TABLE t_hidden;CREATE TABLE t_hidden AS SELECT 1 AS v",
        "DELETE FROM t_mixed",
    };
    for (const char *write : writes) {
        SCOPED_TRACE(write);
        if (!db->IndexNames("t_mixed").contains(QStringLiteral("sortA"))) {
            AddSortIndex("sortA", "a", true);
        }
        platform::LocalTable table;
        OpenFiltered(table, "sortA", where);
        db->ExecSql("INSERT INTO t_mixed VALUES (600, 'aaa', NULL, 1)");
        for (const QByteArray &statement : QByteArray(write).split(';')) {
            db->ExecSql(statement);
        }
        table.Refresh();
        EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid", where));
        db->ExecSql("DELETE FROM t_mixed WHERE JUBNETRECORDID IN (600, 700, 800)");
        db->ExecSql("DELETE FROM t_hidden");
    }
}

TEST_F(LocalRowSort, InsertsRolledBackLeaveTheRowsSortedAgain)
{
    AddSortIndex("sortA", "a", true);
    platform::LocalTable table;
    OpenFiltered(table, "sortA", "keep = 1");
    db->BeginTransaction();
    db->ExecSql("INSERT INTO t_mixed VALUES (600, 'aaa', NULL, 1)");
    table.Refresh();
    db->Rollback();
    db->ExecSql("INSERT INTO t_mixed VALUES (601, 'bbb', NULL, 1)");
    table.Refresh();
    EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid"));
    // Rows taken in, or sorted by a key, inside a transaction that is then
    // undone, with nothing written after it.
    db->BeginTransaction();
    db->ExecSql("INSERT INTO t_mixed VALUES (602, 'ccc', NULL, 1)");
    table.Refresh();
    db->ExecSql("UPDATE t_mixed SET a = 'zzz' WHERE JUBNETRECORDID = 4");
    table.Refresh();
    db->ExecSql("INSERT INTO t_mixed VALUES (603, 'ddd', NULL, 1)");
    table.Refresh();
    db->Rollback();
    table.Refresh();
    EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid"));
}

TEST_F(LocalRowSort, AFilterThatMayPassOtherRowsByItselfSortsAllRowsAgain)
{
    // Rows written elsewhere are not all such a filter depends on: once the
    // connection's count of writes passes its number, every row passes.
    platform::LocalStatement count(db->Handle(), "SELECT total_changes()");
    ASSERT_TRUE(count.Step());
    const QByteArray where =
        "keep = 1 OR total_changes() > " + QByteArray::number(count.ColumnInt(0));
    AddSortIndex("sortA", "a", true);
    platform::LocalTable table;
    OpenFiltered(table, "sortA", where);
    db->ExecSql("INSERT INTO t_mixed VALUES (600, 'aaa', NULL, 1)");
    table.Refresh();
    EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid", where));
}

TEST_F(LocalRowSort, AFilterReadingItsOwnTableSortsAllRowsAgain)
{
    // New rows of the table may change which of the old ones pass.
    db->ExecSql("CREATE VIEW v_latest AS SELECT max(rowid) AS last FROM t_mixed");
    const QByteArray wheres[] = {
        "keep = 1 AND rowid > (SELECT max(rowid) FROM t_mixed) - 20",
        "keep = 1 AND rowid > (SELECT last FROM v_latest) - 20",
        "keep = 1 AND rowid NOT IN v_latest",
    };
    AddSortIndex("sortA", "a", true);
    int id = 600;
    for (const QByteArray &where : wheres) {
        SCOPED_TRACE(where.constData());
        platform::LocalTable table;
        OpenFiltered(table, "sortA", where);
        for (int i = 0; i < 10; ++i) {
            db->ExecSql("INSERT INTO t_mixed VALUES (?, 'aaa', NULL, 1)", {++id});
        }
        table.Refresh();
        EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid", where));
    }
}

TEST_F(LocalRowSort, AFilterValueOfAnotherTypeSortsAllRowsAgain)
{
    // 1 and 1.0 are equal values but other texts.
    AddSortIndex("sortA", "a", true);
    platform::LocalTable table;
    const QByteArray where = "keep = 1 AND CAST(? AS TEXT) = '1.0'";
    OpenFiltered(table, "sortA", where, {1});
    EXPECT_EQ(table.RecordCount(), 0);
    table.SetFilter(where, {1.0});
    EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid", "keep = 1"));
}

TEST_F(LocalRowSort, ARowInsertedBelowTheLargestRowIdSortsAllRowsAgain)
{
    // The last row inserted before the sort lies below the largest one: a
    // later insert above it need not lie above the rows then.
    db->ExecSql("INSERT INTO t_mixed (rowid, JUBNETRECORDID, a, keep) VALUES (1000, 600, 'x', 1)");
    db->ExecSql("INSERT INTO t_mixed (rowid, JUBNETRECORDID, a, keep) VALUES (500, 601, 'y', 1)");
    AddSortIndex("sortA", "a", true);
    platform::LocalTable table;
    OpenFiltered(table, "sortA", "keep = 1");
    db->ExecSql("INSERT INTO t_mixed (rowid, JUBNETRECORDID, a, keep) VALUES (700, 602, 'z', 1)");
    table.Refresh();
    EXPECT_EQ(CursorOrder(table), SqliteOrder("a COLLATE NOCASE, rowid"));
}

} // namespace
