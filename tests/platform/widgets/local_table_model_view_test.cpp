// The grid model over a table cursor, shown in a QTableView on the
// offscreen platform.
#include "tests/platform/local_db_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include "platform/local_database.h"
#include "platform/local_table_model.h"

using platform::LocalTableModel;

namespace {

constexpr int BigRowCount = 100000;

} // namespace

class LocalTableModelTest : public LocalDbTest
{
protected:
    // Fills the table with `count` records named "name<id>" in one transaction.
    void Fill(int count)
    {
        auto writer = OpenTable();
        writer->SetDeferredPost(true);
        platform::LocalTransaction transaction(*db);
        for (int id = 1; id <= count; ++id) {
            Add(*writer, id, "n" + QByteArray::number(id % 1000), id);
        }
        transaction.Commit();
    }
};

TEST_F(LocalTableModelTest, ServesManyRowsReadingOnlyThoseShown)
{
    Fill(BigRowCount);
    auto table = OpenTable();
    LocalTableModel model(table.get());
    model.SetColumns({"JUBNETRECORDID", "name", "score", "photo"});
    QTableView view;
    view.setModel(&model);
    view.resize(640, 480);
    view.show();
    QApplication::processEvents();

    EXPECT_EQ(model.rowCount(), BigRowCount);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_GT(model.RowsRead(), 0);
    EXPECT_LT(model.RowsRead(), 200);

    view.scrollTo(model.index(70000, 1));
    QApplication::processEvents();
    EXPECT_LT(model.RowsRead(), 400);
    EXPECT_EQ(model.data(model.index(70000, 0)).toLongLong(), 70001);
    EXPECT_EQ(model.data(model.index(70000, 1)).toString(), QStringLiteral("n1"));
    EXPECT_TRUE(model.data(model.index(70000, 3)).isNull());
}

TEST_F(LocalTableModelTest, FollowsRefreshIndexAndTheEditBuffer)
{
    Fill(3);
    auto table = OpenTable();
    LocalTableModel model(table.get());
    QTableView view;
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 3);
    const int name = 2;

    // Another cursor adds a record: the model shows it after the refresh.
    auto writer = OpenTable();
    Add(*writer, 4, "Aaron");
    EXPECT_EQ(model.rowCount(), 3);
    table->Refresh();
    EXPECT_EQ(model.rowCount(), 4);

    // A sort index reorders the rows.
    table->AddIndex("nameIndex", "name", {false, true, false});
    table->SetIndexName("nameIndex");
    EXPECT_EQ(model.data(model.index(0, name)).toString(), QStringLiteral("Aaron"));

    // The current record shows its unposted values, and its posted ones after.
    table->First();
    table->Edit();
    table->SetAsString("name", "Zed");
    EXPECT_EQ(model.data(model.index(0, name)).toString(), QStringLiteral("Zed"));
    table->Cancel();
    EXPECT_EQ(model.data(model.index(0, name)).toString(), QStringLiteral("Aaron"));
    table->Edit();
    table->SetAsString("score", "99");
    table->Post();
    EXPECT_EQ(model.data(model.index(0, 3)).toDouble(), 99.0);

    // Held-back signals come as one reset when the controls are enabled.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    table->DisableControls();
    table->Refresh();
    table->Refresh();
    EXPECT_EQ(resets, 0);
    table->EnableControls();
    EXPECT_EQ(resets, 1);

    table->Close();
    EXPECT_EQ(model.rowCount(), 0);
}
