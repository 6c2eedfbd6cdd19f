// The grid model over a table cursor under Qt's model tester: every change of
// the cursor (append, edit, delete, refresh, sort, filter, close) must reach
// the model as signals that keep its rows, columns and data consistent.
#include "tests/platform/local_db_fixture.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <sqlite3.h>

#include "platform/local_table_model.h"

using platform::LocalIndexOptions;
using platform::LocalTableModel;

namespace {

// The tester reports in its own logging category; the fixture collects
// those reports so that a fault fails the test where it happened.
QStringList *testerFailures = nullptr;
QtMessageHandler previousHandler = nullptr;

void CollectTesterMessages(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (testerFailures && context.category &&
        std::string_view(context.category) == "qt.modeltest") {
        testerFailures->append(message);
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

class LocalTableModelTesterTest : public LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        testerFailures = &failures;
        previousHandler = qInstallMessageHandler(CollectTesterMessages);
        table = OpenTable();
        for (qint64 id = 1; id <= 5; ++id) {
            Add(*table, id, "n" + QByteArray::number(6 - id), static_cast<double>(id));
        }
        table->Refresh();
        model = std::make_unique<LocalTableModel>(table.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    void TearDown() override
    {
        tester.reset();
        model.reset();
        qInstallMessageHandler(previousHandler);
        testerFailures = nullptr;
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    }

    QString NameAt(int row) const { return model->data(model->index(row, NameColumn)).toString(); }

    static constexpr int NameColumn = 2;
    static constexpr int ScoreColumn = 3;
    QStringList failures;
    std::unique_ptr<platform::LocalTable> table;
    std::unique_ptr<LocalTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(LocalTableModelTesterTest, AppendEditAndDeleteKeepTheModelConsistent)
{
    ASSERT_EQ(model->rowCount(), 5);
    Add(*table, 6, "n0");
    EXPECT_EQ(model->rowCount(), 6);

    // An edit shows its buffer, a post repaints the row, a cancel restores it.
    table->First();
    table->Edit();
    table->SetAsString("name", "edited");
    EXPECT_EQ(NameAt(0), QStringLiteral("edited"));
    table->Post();
    EXPECT_EQ(NameAt(0), QStringLiteral("edited"));
    table->Edit();
    table->SetAsString("name", "dropped");
    table->Cancel();
    EXPECT_EQ(NameAt(0), QStringLiteral("edited"));

    table->Delete();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(NameAt(0), QStringLiteral("n4"));
    table->Last();
    table->Delete();
    EXPECT_EQ(model->rowCount(), 4);

    // A deferred post reaches the model as well.
    table->SetDeferredPost(true);
    Add(*table, 7, "late");
    table->Flush();
    EXPECT_EQ(model->rowCount(), 5);

    table->EmptyTable();
    EXPECT_EQ(model->rowCount(), 0);
    Add(*table, 8, "again");
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(LocalTableModelTesterTest, RefreshSortFilterAndCloseKeepTheModelConsistent)
{
    // Rows written by another cursor come with the refresh.
    auto writer = OpenTable();
    Add(*writer, 9, "Aaron");
    EXPECT_EQ(model->rowCount(), 5);
    table->Refresh();
    EXPECT_EQ(model->rowCount(), 6);

    // Sorting by a case-insensitive index, descending, and back to the key.
    table->AddIndex("nameIndex", "name", LocalIndexOptions{false, true, false});
    table->AddIndex("nameDesc", "name", LocalIndexOptions{false, true, true});
    table->SetIndexName("nameIndex");
    EXPECT_EQ(NameAt(0), QStringLiteral("Aaron"));
    table->SetIndexName("nameDesc");
    EXPECT_EQ(NameAt(0), QStringLiteral("n5"));
    // A post that moves the record in the order, then one that does not:
    // the grid shows both.
    table->SetIndexName("nameIndex");
    table->First();
    table->Edit();
    table->SetAsString("name", "Zora");
    table->Post();
    const int last = model->rowCount() - 1;
    EXPECT_EQ(NameAt(last), QStringLiteral("Zora"));
    table->Edit();
    table->SetValue("score", 42);
    table->Post();
    EXPECT_EQ(model->data(model->index(last, ScoreColumn)).toDouble(), 42.0);
    table->SetIndexName("");
    EXPECT_EQ(NameAt(0), QStringLiteral("n5"));

    // Filtering narrows and widens the rows; an edit under a filter that
    // drops the record still leaves a consistent model.
    table->SetFilter("score >= ?", {3});
    table->SetFiltered(true);
    EXPECT_EQ(model->rowCount(), 4);
    table->First();
    table->Edit();
    table->SetValue("score", 1);
    table->Post();
    table->Refresh();
    EXPECT_EQ(model->rowCount(), 3);
    table->SetFiltered(false);
    EXPECT_EQ(model->rowCount(), 6);

    // The shown columns change with a reset and stay whatever the table's
    // state (a field the table lacks shows empty); closing empties the rows.
    model->SetColumns({"name", "score", "no_such_field"});
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_TRUE(model->data(model->index(0, 2)).isNull());
    table->Close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 3);
    table->Open();
    EXPECT_EQ(model->rowCount(), 6);
    table.reset();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(LocalTableModelTesterTest, AWriteThatKeepsEveryRowRepaintsThemInsteadOfAReset)
{
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reloaded(model.get(), &LocalTableModel::ValuesReloaded);
    const auto write = [&](const QByteArray &sql, const QList<QByteArray> &fields) {
        const std::int64_t from = db->TableVersion("t_people");
        db->ExecSql(sql);
        table->RefreshAfterWrite(from, db->TableVersion("t_people"), fields);
    };
    ASSERT_EQ(NameAt(0), QStringLiteral("n5")); // read into the row cache

    // Values only: every cell is told, the cached values are read again.
    write("update t_people set name='x', grid_flag=1 where JUBNETRECORDID=1", {"name"});
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>(), model->index(0, 0));
    EXPECT_EQ(changes[0][1].value<QModelIndex>(), model->index(4, model->columnCount() - 1));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(NameAt(0), QStringLiteral("x"));
    EXPECT_EQ(model->rowCount(), 5);

    // A write that may move rows (the sort field) resets as before.
    table->AddIndex("nameIndex", "name", LocalIndexOptions{false, true, false});
    table->SetIndexName("nameIndex");
    resets.clear();
    write("update t_people set name='a' where JUBNETRECORDID=5", {"name"});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(NameAt(0), QStringLiteral("a"));

    // With the controls disabled, one reset follows EnableControls.
    table->DisableControls();
    write("update t_people set score=7 where JUBNETRECORDID=2", {"score"});
    EXPECT_EQ(resets.count(), 1);
    table->EnableControls();
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(reloaded.count(), 1);
}

// RowValue keeps the positions of the names it was asked: whatever names are
// asked, in whatever order and case, and whichever table the cursor shows,
// each answer is the row's value of that field.
TEST_F(LocalDbTest, RowValueFindsEachFieldWhateverNamesWereAskedBefore)
{
    QByteArray wide = "CREATE TABLE t_wide (";
    for (int i = 0; i < 20; ++i)
        wide += "c" + QByteArray::number(i) + " INTEGER, ";
    wide += "name TEXT, JUBNETRECORDID INTEGER)";
    db->ExecSql(wide);
    db->ExecSql("insert into t_wide (c3, c17, name, JUBNETRECORDID) values (3, 17, 'w', 9)");
    std::unique_ptr<platform::LocalTable> table = OpenTable();
    Add(*table, 1, "n1", 2.5);
    table->Refresh();
    LocalTableModel model(table.get());

    const auto expectRow = [&](const char *when) {
        const std::vector<platform::LocalFieldDef> &fields = table->Fields();
        // Every field twice, in both cases, and names the table lacks.
        for (int round = 0; round < 2; ++round) {
            for (const platform::LocalFieldDef &field : fields) {
                for (const QByteArray &name : {field.name, field.name.toUpper()}) {
                    EXPECT_EQ(model.RowValue(0, name), table->Value(table->FieldIndex(name)))
                        << when << ": " << name.constData();
                }
            }
            EXPECT_FALSE(model.RowValue(0, "missing").isValid()) << when;
        }
    };
    table->First();
    expectRow("people");
    EXPECT_EQ(model.RowValue(0, "name"), QVariant(QByteArray("n1")));

    // Another table with the same names at other places.
    table->Close();
    table->SetTableName("t_wide");
    table->Open();
    table->First();
    expectRow("wide");
    EXPECT_EQ(model.RowValue(0, "name"), QVariant(QByteArray("w")));
    EXPECT_EQ(model.RowValue(0, "c17"), QVariant(qint64{17}));
    EXPECT_EQ(model.RowValue(0, "JUBNETRECORDID"), QVariant(qint64{9}));

    // The fields change before the model hears of it (controls disabled):
    // the record being edited is read from the cursor, by the names' places
    // in the table as it is now.
    table->Edit();
    EXPECT_EQ(model.RowValue(0, "name"), QVariant(QByteArray("w")));
    table->Cancel();
    table->DisableControls();
    table->Close();
    table->SetTableName("t_people");
    table->Open();
    table->First();
    table->Edit();
    EXPECT_EQ(model.RowValue(0, "name"), QVariant(QByteArray("n1")));
    EXPECT_EQ(model.RowValue(0, "JUBNETRECORDID"), QVariant(qint64{1}));
    table->Cancel();
    table->EnableControls();
}

// The model reads of a row only the fields asked so far: whatever fields are
// asked of whichever rows in whatever order, each answer is the one a read of
// the whole row gives (an empty blob as null too), before and after a write.
TEST_F(LocalDbTest, RowsReadInPartServeEveryFieldAsTheWholeRow)
{
    std::unique_ptr<platform::LocalTable> table = OpenTable();
    for (qint64 id = 1; id <= 4; ++id)
        Add(*table, id, "n" + QByteArray::number(id), static_cast<double>(id) / 2);
    db->ExecSql("update t_people set notes = x'' where JUBNETRECORDID = 2");
    db->ExecSql("update t_people set notes = x'0102' where JUBNETRECORDID = 3");
    table->Refresh();
    LocalTableModel model(table.get());
    const std::vector<platform::LocalFieldDef> &fields = table->Fields();
    const auto expectRows = [&](const char *when) {
        for (int row = 0; row < model.rowCount(); ++row) {
            std::vector<QVariant> whole;
            ASSERT_TRUE(table->ReadRow(table->RowIdAt(row), whole));
            for (std::size_t f = 0; f < fields.size(); ++f)
                EXPECT_EQ(model.RowValue(row, fields[f].name), whole[f])
                    << when << ": row " << row << ", " << fields[f].name.constData();
        }
    };
    // Rows first read with one or two fields, then asked for others.
    EXPECT_EQ(model.RowValue(1, "notes"), QVariant());
    EXPECT_EQ(model.RowValue(2, "score"), QVariant(1.5));
    EXPECT_EQ(model.data(model.index(0, 2)), QVariant(QStringLiteral("n1")));
    EXPECT_EQ(model.RowValue(2, "notes"), QVariant(QByteArray("\x01\x02", 2)));
    expectRows("first reads");

    const std::int64_t from = db->TableVersion("t_people");
    db->ExecSql("update t_people set name = 'x', score = 9 where JUBNETRECORDID = 3");
    table->RefreshAfterWrite(from, db->TableVersion("t_people"), {"name", "score"});
    expectRows("after a write");
    EXPECT_EQ(model.RowValue(2, "name"), QVariant(QByteArray("x")));

    // The read of some fields gives them in the order asked.
    std::vector<QVariant> some;
    ASSERT_TRUE(table->ReadRow(table->RowIdAt(0), {3, 0, 2}, some));
    EXPECT_EQ(some, (std::vector<QVariant>{QVariant(0.5), QVariant(qint64{1}),
                                           QVariant(QByteArray("n1"))}));
    EXPECT_THROW(table->ReadRow(table->RowIdAt(0), {0, 99}, some), platform::LocalDbError);
}

// A grid asks its columns in another order after each reset (scrolled
// sideways, columns moved): the part reads of all those orders keep a few
// statements prepared, not one more per order for the life of the database.
TEST_F(LocalDbTest, PartReadsInEverOtherColumnOrdersKeepFewStatements)
{
    constexpr int Columns = 20;
    QByteArray wide = "CREATE TABLE t_wide (";
    for (int i = 0; i < Columns; ++i)
        wide += "c" + QByteArray::number(i) + " INTEGER, ";
    wide += "JUBNETRECORDID INTEGER)";
    db->ExecSql(wide);
    db->ExecSql("insert into t_wide (c3, c17, JUBNETRECORDID) values (3, 17, 9)");
    std::unique_ptr<platform::LocalTable> table = OpenTable();
    table->Close();
    table->SetTableName("t_wide");
    table->Open();
    LocalTableModel model(table.get());
    const auto prepared = [&] {
        int count = 0;
        for (sqlite3_stmt *each = sqlite3_next_stmt(db->Handle(), nullptr); each;
             each = sqlite3_next_stmt(db->Handle(), each))
            ++count;
        return count;
    };
    ASSERT_EQ(model.RowValue(0, "c3"), QVariant(qint64{3}));
    const int before = prepared();
    for (int first = 0; first < Columns; ++first) {
        model.SetColumns({}); // a reset: the fields are asked anew
        for (int k = 0; k < 6; ++k) {
            const int column = (first + k) % Columns;
            const QVariant value = model.RowValue(0, "c" + QByteArray::number(column));
            EXPECT_EQ(value, column == 3 || column == 17 ? QVariant(qint64{column}) : QVariant());
        }
    }
    // The table keeps at most 32 field lists of its own.
    EXPECT_LE(prepared() - before, 32);
}
