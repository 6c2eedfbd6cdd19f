// A grid whose table was refreshed after a write that kept every row in
// place repaints its values without a model reset: the view must end as a
// reset leaves it (current cell, selection, scroll position, column widths,
// pixels on screen).
#include "tests/platform/local_db_fixture.h"

#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/grid_cell_delegate.h"

#include "platform/local_table_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// A shown grid over its own cursor on the fixture's table.
struct ShownGrid
{
    ShownGrid(std::unique_ptr<platform::LocalTable> cursor, int left)
        : table(std::move(cursor)), grid(&view, {"person_id", "name", "score", "grid_flag"})
    {
        view.setGeometry(left, 40, 260, 200);
        // Values, the selection and the current cell show in the pixels.
        grid.CellDelegate()->OnDrawCell = [this](QPainter &painter,
                                                 const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) {
            const bool selected = option.state.testFlag(QStyle::State_Selected);
            painter.fillRect(option.rect, selected ? Qt::darkBlue : Qt::white);
            if (index == view.currentIndex())
                painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter.setPen(selected ? Qt::white : Qt::black);
            painter.drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter,
                             index.data().toString());
        };
        grid.BindTable(table.get());
        view.show();
    }

    QImage OnScreen() const { return view.screen()->grabWindow(view.winId()).toImage(); }

    std::unique_ptr<platform::LocalTable> table;
    QTableView view;
    ASDMGridView grid;
};

class DataGridRefresh : public LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        auto writer = OpenTable();
        for (qint64 id = 1; id <= 60; ++id)
            Add(*writer, id, "n" + QByteArray::number(id), static_cast<double>(id));
    }

    // Leaves both grids as a user may: a record far down current, a cell
    // of another column clicked, scrolled elsewhere, a column hidden.
    static void Prepare(ShownGrid &g, int row, int column, int scrollTo)
    {
        g.table->SetRecNo(row + 1);
        g.view.setCurrentIndex(g.view.model()->index(row, column));
        g.view.setColumnHidden(3, true);
        g.view.horizontalScrollBar()->setValue(1);
        g.view.verticalScrollBar()->setValue(scrollTo);
        QApplication::processEvents();
    }

    static void ExpectSameView(ShownGrid &a, ShownGrid &b)
    {
        // A column shown again is laid out from a zero timer, and repainted
        // in the pass after it.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(a.view.currentIndex(), a.view.model()->index(b.view.currentIndex().row(),
                                                               b.view.currentIndex().column()));
        EXPECT_EQ(a.view.selectionModel()->selectedIndexes().size(),
                  b.view.selectionModel()->selectedIndexes().size());
        EXPECT_EQ(a.view.selectionModel()->isRowSelected(b.view.currentIndex().row()),
                  b.view.selectionModel()->isRowSelected(b.view.currentIndex().row()));
        EXPECT_EQ(a.view.verticalScrollBar()->value(), b.view.verticalScrollBar()->value());
        EXPECT_EQ(a.view.horizontalScrollBar()->value(), b.view.horizontalScrollBar()->value());
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(a.view.columnWidth(column), b.view.columnWidth(column)) << column;
            EXPECT_EQ(a.view.isColumnHidden(column), b.view.isColumnHidden(column)) << column;
        }
        const QImage pixels = a.view.grab().toImage();
        EXPECT_TRUE(pixels == b.view.grab().toImage());
        // Nothing stale on screen: it shows what a full paint gives.
        EXPECT_TRUE(a.OnScreen() == pixels.convertToFormat(QImage::Format_RGB32));
    }
};

} // namespace

TEST_F(DataGridRefresh, KeptRowsLeaveTheViewAsAResetDoes)
{
    struct Case
    {
        const char *what;
        int row, column, scrollTo;
    };
    const Case cases[] = {
        {"current row in view, another column current", 3, 2, 0},
        {"current row scrolled out of view", 40, 1, 0},
        {"current row below, view scrolled to the end", 10, 0, 1000},
        {"current row in view, first column current", 3, 0, 0},
        {"current row above the view, first column current", 2, 0, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShownGrid fast(OpenTable(), 10);
        ShownGrid reset(OpenTable(), 400);
        Prepare(fast, c.row, c.column, c.scrollTo);
        Prepare(reset, c.row, c.column, c.scrollTo);
        ASSERT_TRUE(fast.view.grab().toImage() == reset.view.grab().toImage());

        int fastResets = 0;
        QObject::connect(fast.view.model(), &QAbstractItemModel::modelReset,
                         [&fastResets] { ++fastResets; });
        const std::int64_t from = db->TableVersion("t_people");
        db->ExecSql("update t_people set name='changed', score=score+1 where person_id<=300");
        fast.table->RefreshAfterWrite(from, db->TableVersion("t_people"), {"name", "score"});
        reset.table->Refresh();
        EXPECT_EQ(fastResets, 0);
        ExpectSameView(fast, reset);

        // The hidden column comes back alike.
        fast.view.setColumnHidden(3, false);
        reset.view.setColumnHidden(3, false);
        ExpectSameView(fast, reset);
    }
}

TEST_F(DataGridRefresh, HiddenColumnShownAfterARefreshKeepsItsWidth)
{
    // Hidden, then the table refreshed, then shown again: the column comes
    // back at the width it had before.
    struct Case
    {
        const char *what;
        bool valuesOnly;
        int currentColumn;
    };
    const Case cases[] = {
        {"values read again, view already as after a reset", true, 0},
        {"values read again, another column current", true, 2},
        {"reset", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShownGrid g(OpenTable(), 10);
        g.view.setCurrentIndex(g.view.model()->index(0, c.currentColumn));
        g.view.setColumnWidth(1, 77);
        g.view.setColumnWidth(3, 61);
        g.view.setColumnHidden(3, true);
        QApplication::processEvents();

        const std::int64_t from = db->TableVersion("t_people");
        db->ExecSql("update t_people set name='changed' where person_id<=300");
        if (c.valuesOnly)
            g.table->RefreshAfterWrite(from, db->TableVersion("t_people"), {"name"});
        else
            g.table->Refresh();
        QApplication::processEvents();

        g.view.setColumnHidden(3, false);
        EXPECT_EQ(g.view.columnWidth(3), 61);
        EXPECT_EQ(g.view.columnWidth(1), 77);
        EXPECT_EQ(g.view.currentIndex(), g.view.model()->index(0, 0));
    }
}

// A table reopened with many more rows while its controls were off (another
// filter, then a look-up far down): once they are on again the view shows
// the current row, whatever the view held before.
TEST_F(DataGridRefresh, ReopenedWithMoreRowsScrollsToTheCurrentRow)
{
    struct Case
    {
        const char *what;
        const char *filterBefore;
        int rowAfter;
    };
    const Case cases[] = {
        {"four rows before", "person_id<=40", 49},
        {"no row before", "person_id<0", 49},
        {"all rows before, current row near the top", nullptr, 55},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShownGrid g(OpenTable(), 10);
        if (c.filterBefore) {
            g.table->SetFilter(c.filterBefore);
            g.table->SetFiltered(true);
        }
        g.table->First();
        QApplication::processEvents();
        ASSERT_EQ(g.view.verticalScrollBar()->value(), 0);

        g.table->DisableControls();
        g.table->Close();
        g.table->SetFiltered(false);
        g.table->Open();
        g.table->SetRecNo(c.rowAfter + 1);
        g.table->EnableControls();
        QApplication::processEvents();

        ASSERT_EQ(g.view.currentIndex().row(), c.rowAfter);
        const QRect cell = g.view.visualRect(g.view.currentIndex());
        EXPECT_TRUE(g.view.viewport()->rect().contains(cell.center()))
            << "row " << c.rowAfter << " at y " << cell.center().y();
    }
}
