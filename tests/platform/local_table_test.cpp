// The table cursor: order by index, moves, key look-up, Locate, filters,
// refresh and the scroll events.
#include "tests/platform/local_db_fixture.h"

#include "platform/local_query.h"

#include <QSignalSpy>

using platform::LocalDbError;
using platform::LocalIndexOptions;
using platform::LocalTable;

TEST_F(LocalDbTest, SortIndexesAreCaseInsensitiveRealIndexes)
{
    auto table = OpenTable();
    Add(*table, 1, "bob");
    Add(*table, 2, "Alice");
    Add(*table, 3, "carl");
    Add(*table, 4, "ALAN");
    table->AddIndex("nameIndex", "name", LocalIndexOptions{false, true, false});
    table->AddIndex("name_IndexDesc", "name", LocalIndexOptions{false, true, true});
    table->AddIndex("NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", LocalIndexOptions{true, false, false});

    EXPECT_EQ(table->IndexNames(),
              (QStringList{"NUQ_JUB_KEY_INDEX", "nameIndex", "name_IndexDesc"}));
    table->SetIndexName("nameIndex");
    EXPECT_EQ(NamesInOrder(*table), (NameList{"ALAN", "Alice", "bob", "carl"}));
    table->SetIndexName("name_IndexDesc");
    EXPECT_EQ(NamesInOrder(*table), (NameList{"carl", "bob", "Alice", "ALAN"}));
    table->SetIndexName("");
    EXPECT_EQ(NamesInOrder(*table),
              (NameList{"bob", "Alice", "carl", "ALAN"})); // primary key order

    // Real SQLite indexes, named per table so that two tables may share a name.
    platform::LocalQuery query;
    query.SetDatabase(db);
    query.Open("select count(*) from sqlite_master where type='index' and tbl_name='t_people' "
               "and sql like '%NOCASE%'");
    EXPECT_EQ(query.Value(0).toLongLong(), 2);
    EXPECT_THROW(table->AddIndex("NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", {}), LocalDbError);
    EXPECT_THROW(table->AddIndex("x\"; drop", "name", {}), LocalDbError);
    EXPECT_THROW(table->AddIndex("scoreIndex", "no_field", {}), LocalDbError);
    EXPECT_THROW(table->SetIndexName("missingIndex"), LocalDbError);

    // A unique index that the rows break is refused.
    Add(*table, 6, "BOB");
    EXPECT_THROW(table->AddIndex("uniqueName", "name", {true, true, false}), LocalDbError);
}

TEST_F(LocalDbTest, MovesFollowTheEnginesBofAndEofRules)
{
    auto table = OpenTable();
    EXPECT_TRUE(table->Bof());
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->RecNo(), 0);
    EXPECT_TRUE(table->IsEmpty());
    for (int id = 1; id <= 5; ++id) {
        Add(*table, id, "n" + QByteArray::number(id));
    }
    int before = 0;
    int after = 0;
    table->BeforeScroll = [&](platform::LocalDataSet &) { ++before; };
    table->AfterScroll = [&](platform::LocalDataSet &) { ++after; };

    table->First();
    EXPECT_TRUE(table->Bof());
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->RecNo(), 1);
    table->Prior();
    EXPECT_EQ(table->RecNo(), 1);
    table->Next();
    EXPECT_FALSE(table->Bof());
    EXPECT_EQ(table->AsString("name"), "n2");
    EXPECT_EQ(table->MoveBy(10), 3);
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->RecNo(), 5);
    table->Next();
    EXPECT_EQ(table->RecNo(), 5);
    table->Prior();
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->RecNo(), 4);
    table->SetRecNo(2);
    EXPECT_EQ(table->AsInteger("person_id"), 20);
    table->Last();
    EXPECT_EQ(table->AsString("name"), "n5");
    EXPECT_EQ(table->RecordCount(), 5);
    EXPECT_EQ(before, 8);
    EXPECT_EQ(after, 8);
}

TEST_F(LocalDbTest, FindKeyAndLocateFindTheFirstMatchInCursorOrder)
{
    auto table = OpenTable();
    Add(*table, 30, "Carol", 1);
    Add(*table, 10, "Anne", 2);
    Add(*table, 20, "anne", 3);
    table->AddIndex("NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", {true, false, false});
    table->SetIndexName("NUQ_JUB_KEY_INDEX");

    int after = 0;
    table->AfterScroll = [&](platform::LocalDataSet &) { ++after; };
    EXPECT_TRUE(table->FindKey({20}));
    EXPECT_EQ(table->AsString("name"), "anne");
    EXPECT_EQ(table->RecNo(), 2);
    EXPECT_FALSE(table->FindKey({99}));
    EXPECT_EQ(table->AsString("name"), "anne"); // stays put
    EXPECT_EQ(after, 1);

    struct Case
    {
        const char *fields;
        QVariantList values;
        platform::LocalLocateOptions options;
        int expectedId; // 0: not found
    };
    const Case cases[] = {
        {"name", {"anne"}, {}, 20},          {"NAME", {"ANNE"}, {true, false}, 10},
        {"name", {"ANNE"}, {}, 0},           {"name", {"Car"}, {false, true}, 30},
        {"name", {"car"}, {true, true}, 30}, {"name;score", {"Anne", "2"}, {}, 10},
        {"name;score", {"Anne", 3}, {}, 0},  {"notes", {QVariant()}, {}, 10},
    };
    for (const Case &c : cases) {
        table->First();
        const bool found = table->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields;
        if (found) {
            EXPECT_EQ(table->AsInteger("JUBNETRECORDID"), c.expectedId) << c.fields;
        }
    }
    EXPECT_THROW(table->Locate("nope", {1}), LocalDbError);
}

// A move made while the controls are disabled (a Locate, a step, a key
// look-up) is told once they are enabled again, so a grid shows the record
// the cursor ended on; nothing is told when it did not move.
TEST_F(LocalDbTest, MoveWhileControlsAreDisabledIsToldWhenTheyAreEnabled)
{
    auto table = OpenTable();
    for (qint64 id = 1; id <= 4; ++id)
        Add(*table, id, "n" + QByteArray::number(id));
    table->Refresh();
    table->First();
    QSignalSpy moved(table.get(), &platform::LocalDataSet::CurrentMoved);
    QSignalSpy resets(table.get(), &platform::LocalDataSet::RowsReset);

    table->DisableControls();
    table->DisableControls();
    ASSERT_TRUE(table->Locate("name", {"n3"}));
    table->Next();
    EXPECT_EQ(moved.count(), 0);
    table->EnableControls();
    EXPECT_EQ(moved.count(), 0); // still disabled once
    table->EnableControls();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(table->RecNo(), 4);

    table->DisableControls();
    table->First();
    table->Last();
    table->EnableControls();
    EXPECT_EQ(moved.count(), 2);

    table->DisableControls();
    table->EnableControls();
    EXPECT_EQ(moved.count(), 2);
}

// The key look-up is kept prepared between calls: switching the index, the
// null pattern of the key, the filter or the cursor must never reuse the
// wrong one.
TEST_F(LocalDbTest, FindKeyFollowsTheCurrentIndexNullKeysAndFilter)
{
    auto table = OpenTable();
    Add(*table, 1, "bob", 1);
    Add(*table, 2, "Alice", 2);
    table->Append();
    table->SetValue("JUBNETRECORDID", 3);
    table->SetValue("person_id", 30);
    table->Post(); // name is null
    table->AddIndex("NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", {true, false, false});
    table->AddIndex("nameIndex", "name", {false, true, false});

    struct Case
    {
        const char *index;
        QVariantList key;
        bool filtered;
        qint64 expectedId; // 0: not found
    };
    const Case cases[] = {
        {"NUQ_JUB_KEY_INDEX", {2}, false, 2},
        {"nameIndex", {"ALICE"}, false, 2}, // the index's case rule
        {"nameIndex", {QVariant()}, false, 3},
        {"nameIndex", {"bob"}, false, 1},
        {"NUQ_JUB_KEY_INDEX", {1}, false, 1},
        {"", {2, 20}, false, 2}, // the primary key, both fields
        {"", {2, 99}, false, 0},
        {"", {1}, false, 1}, // its leading field only
        {"nameIndex", {"bob"}, true, 0},
        {"nameIndex", {"alice"}, true, 2},
        {"nameIndex", {"bob"}, false, 1},
    };
    for (const Case &c : cases) {
        table->SetFilter("score > ?", {1});
        table->SetFiltered(c.filtered);
        table->SetIndexName(c.index);
        table->First();
        const bool found = table->FindKey(c.key);
        EXPECT_EQ(found, c.expectedId != 0) << c.index << " " << c.key.size();
        if (found) {
            EXPECT_EQ(table->AsInteger("JUBNETRECORDID"), c.expectedId) << c.index;
        }
    }

    // A second cursor on another index of the same table.
    auto other = OpenTable("nameIndex");
    EXPECT_TRUE(other->FindKey({"BOB"}));
    EXPECT_EQ(other->AsInteger("JUBNETRECORDID"), 1);
    table->SetFiltered(false);
    table->SetIndexName("NUQ_JUB_KEY_INDEX");
    EXPECT_TRUE(table->FindKey({3}));
    EXPECT_TRUE(table->IsNull("name"));
}

// A look-up by a row already known gives FindKey's answer whatever the row
// holds: the record and its values, the cursor left alone when the key is
// not there, the scroll events as FindKey fires them.
TEST_F(LocalDbTest, LocateRowGivesFindKeysRecord)
{
    auto table = OpenTable();
    Add(*table, 1, "bob", 1);
    Add(*table, 2, "Alice", 2);
    Add(*table, 3, "carl", 3);
    table->AddIndex("NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", {true, false, false});
    table->AddIndex("nameIndex", "name", {false, true, false});
    const auto rowOf = [&](qint64 id) {
        platform::LocalStatement row = db->Prepare(
            "select rowid from t_people where JUBNETRECORDID = " + QByteArray::number(id), true);
        return row.Step() ? row.ColumnInt(0) : qint64{0};
    };
    const int key = table->FieldIndex("JUBNETRECORDID");
    struct Case
    {
        const char *Name;
        qint64 Row;
        qint64 Key;
        const char *Index;
        bool Filtered;
        qint64 Expected; // the record found, 0: none (the cursor stays put)
    };
    const Case cases[] = {
        {"its own row", rowOf(2), 2, "NUQ_JUB_KEY_INDEX", false, 2},
        {"another record's row", rowOf(3), 2, "NUQ_JUB_KEY_INDEX", false, 2},
        {"a row gone", 999, 3, "NUQ_JUB_KEY_INDEX", false, 3},
        {"a key not held", rowOf(3), 7, "NUQ_JUB_KEY_INDEX", false, 0},
        {"filtered out", rowOf(2), 2, "NUQ_JUB_KEY_INDEX", true, 0},
        {"filtered in", rowOf(3), 3, "NUQ_JUB_KEY_INDEX", true, 3},
        {"the primary key", rowOf(3), 3, "", false, 3},
    };
    for (const Case &c : cases) {
        table->SetFilter("score > ?", {2});
        table->SetFiltered(false);
        table->SetIndexName("NUQ_JUB_KEY_INDEX");
        ASSERT_TRUE(table->FindKey({1})) << c.Name;
        table->SetIndexName(c.Index);
        table->SetFiltered(c.Filtered);
        const qint64 was = table->AsInteger("JUBNETRECORDID");
        int before = 0;
        int after = 0;
        table->BeforeScroll = [&](platform::LocalDataSet &) { ++before; };
        table->AfterScroll = [&](platform::LocalDataSet &) { ++after; };
        const bool found = table->LocateRow(c.Row, key, c.Key);
        table->BeforeScroll = nullptr;
        table->AfterScroll = nullptr;
        EXPECT_EQ(found, c.Expected != 0) << c.Name;
        EXPECT_EQ(before, 1) << c.Name;
        EXPECT_EQ(after, found ? 1 : 0) << c.Name;
        EXPECT_EQ(table->AsInteger("JUBNETRECORDID"), found ? c.Expected : was) << c.Name;
        EXPECT_EQ(table->AsInteger("person_id"), (found ? c.Expected : was) * 10) << c.Name;
    }

    // Without a BeforeScroll handler the known row is taken as it is read.
    table->SetFiltered(false);
    table->SetIndexName("NUQ_JUB_KEY_INDEX");
    db->ExecSql("update t_people set name = 'carla' where JUBNETRECORDID = 3");
    EXPECT_TRUE(table->LocateRow(rowOf(3), key, 3));
    EXPECT_EQ(table->AsString("name"), "carla");
    db->ExecSql("update t_people set name = 'later' where JUBNETRECORDID = 3");
    EXPECT_EQ(table->AsString("name"), "carla"); // what it read, as FindKey's
    EXPECT_FALSE(table->LocateRow(rowOf(2), key, 9));
    EXPECT_EQ(table->AsInteger("JUBNETRECORDID"), 3);
}

// A row read into the values of an earlier read gives what a read into
// fresh values gives, whatever each field held before (a longer or shorter
// text, a number, null), and leaves alone the copies callers keep of the
// earlier values; so do the records LocateRow makes current one after another.
TEST_F(LocalDbTest, ARowReadOverAnotherGivesAFreshReadAndKeepsCopies)
{
    auto table = OpenTable();
    Add(*table, 1, "longname", 1.5);
    Add(*table, 2, "b", 2);
    Add(*table, 3, "", 3);
    db->ExecSql("update t_people set notes = x'0102', photo = x'' where JUBNETRECORDID = 1");
    db->ExecSql("update t_people set notes = 'text', grid_flag = 'x' where JUBNETRECORDID = 2");
    db->ExecSql("update t_people set name = 7, notes = x'03' where JUBNETRECORDID = 3");
    table->AddIndex("NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", {true, false, false});
    table->SetIndexName("NUQ_JUB_KEY_INDEX");
    const auto rowOf = [&](qint64 id) {
        platform::LocalStatement row = db->Prepare(
            "select rowid from t_people where JUBNETRECORDID = " + QByteArray::number(id), true);
        return row.Step() ? row.ColumnInt(0) : qint64{0};
    };
    const auto fresh = [&](qint64 id) {
        std::vector<QVariant> values;
        EXPECT_TRUE(table->ReadRow(rowOf(id), values));
        return values;
    };
    const std::vector<QVariant> first = fresh(1);
    EXPECT_EQ(first[2], QVariant(QByteArray("longname")));
    EXPECT_EQ(first[5], QVariant()) << "an empty blob reads as null";
    std::vector<QVariant> values;
    const int key = table->FieldIndex("JUBNETRECORDID");
    qint64 previous = 0;
    for (const qint64 id : {1, 2, 3, 1, 3, 2, 2}) {
        const std::vector<QVariant> kept = values;
        ASSERT_TRUE(table->ReadRow(rowOf(id), values)) << id;
        EXPECT_EQ(values, fresh(id)) << id;
        if (previous != 0) {
            EXPECT_EQ(kept, fresh(previous)) << id;
        }
        previous = id;
        for (std::size_t f = 0; f < values.size(); ++f)
            EXPECT_EQ(values[f].metaType(), fresh(id)[f].metaType()) << id << " " << f;

        const QVariant name = table->Value("name");
        const QVariant notes = table->Value("notes");
        const qint64 was = table->AsInteger("JUBNETRECORDID");
        ASSERT_TRUE(table->LocateRow(rowOf(id), key, id)) << id;
        for (std::size_t f = 0; f < values.size(); ++f)
            EXPECT_EQ(table->Value(static_cast<int>(f)), values[f]) << id << " " << f;
        ASSERT_TRUE(table->FindKey({was})) << id;
        EXPECT_EQ(table->Value("name"), name) << id;
        EXPECT_EQ(table->Value("notes"), notes) << id;
        ASSERT_TRUE(table->LocateRow(rowOf(id), key, id)) << id;
    }
    EXPECT_EQ(first, fresh(1));
}

// Two cursors of one table read the same field lists by row id, as two
// grids of it do: one reopened, or asking so many lists that it starts them
// again, lets its statements go, and the other still reads its rows.
TEST_F(LocalDbTest, AFieldListReadByRowIdOutlivesAnotherCursorsStatements)
{
    auto grid = OpenTable();
    Add(*grid, 1, "ann");
    auto other = OpenTable();
    const qint64 rowId = grid->RowIdAt(0);
    const std::vector<int> fields{2, 3};
    std::vector<QVariant> values;
    ASSERT_TRUE(grid->ReadRow(rowId, fields, values));
    ASSERT_TRUE(other->ReadRow(rowId, fields, values));
    other->Close();
    other->Open();
    ASSERT_TRUE(grid->ReadRow(rowId, fields, values));
    EXPECT_EQ(values[0], QVariant(QByteArray("ann")));

    ASSERT_TRUE(other->ReadRow(rowId, fields, values));
    for (int field = 0; field < 40; ++field) // more lists than a cursor keeps
        ASSERT_TRUE(other->ReadRow(rowId, {field % 7, 6 - field % 7, field / 7}, values));
    ASSERT_TRUE(grid->ReadRow(rowId, fields, values));
    EXPECT_EQ(values[0], QVariant(QByteArray("ann")));
}

TEST_F(LocalDbTest, FilterTakesBoundValuesAndKeepsConstantTexts)
{
    auto table = OpenTable();
    Add(*table, 1, "a", 1);
    Add(*table, 2, "b", 6);
    Add(*table, 3, "", 7);
    Add(*table, 4, "d", 9);

    table->SetFilter("score > ? and name <> ?", {5, "d"});
    EXPECT_EQ(table->RecordCount(), 4); // not filtered yet
    table->SetFiltered(true);
    EXPECT_EQ(NamesInOrder(*table),
              (NameList{"b"})); // the NULL name fails "<>" as the engine's does
    // Numbers compare as numbers with quoted constants and text values.
    table->SetFilter("score > '6.5'");
    EXPECT_EQ(NamesInOrder(*table), (NameList{"", "d"}));
    table->SetFilter("score >= ?", {"10"});
    EXPECT_TRUE(table->IsEmpty());
    table->SetFilter("name<>'' ");
    EXPECT_EQ(NamesInOrder(*table), (NameList{"a", "b", "d"}));

    // A filter that does not compile is refused and the cursor keeps its rows.
    EXPECT_THROW(table->SetFilter("score >>> 1"), LocalDbError);
    EXPECT_EQ(table->Filter(), "name<>'' ");
    EXPECT_EQ(table->RecordCount(), 3);
    // Filters only read.
    EXPECT_THROW(table->SetFilter("1; delete from t_people"), LocalDbError);
    // A trailing comment cannot swallow the bracket the cursor puts around.
    table->SetFilter("score < (select count(*) from t_people) --");
    EXPECT_EQ(NamesInOrder(*table), (NameList{"a"}));
}
