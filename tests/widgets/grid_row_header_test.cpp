#include "tessaly/widgets/grid_row_header.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QFont>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Rows numbered from 1 as the data grids number them; one row may carry a
// font of its own.
class NumberedRows : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex & = {}) const override { return Rows; }
    int columnCount(const QModelIndex & = {}) const override { return 2; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return section + 1;
        if (orientation == Qt::Vertical && role == Qt::FontRole && section == OwnFontRow) {
            QFont font;
            font.setPointSize(30);
            return font;
        }
        return {};
    }
    void Reset(int rows, int ownFontRow = -1)
    {
        beginResetModel();
        Rows = rows;
        OwnFontRow = ownFontRow;
        endResetModel();
    }

    int Rows = 0;
    int OwnFontRow = -1;
};

} // namespace

// The row header is as wide and high as Qt's own over the same rows,
// whatever their number, after the rows are taken again, with a row of its
// own font, and after the header's font changes.
TEST(GridRowHeaderTest, SizesAsQtsOwnHeader)
{
    NumberedRows model;
    QTableView ours;
    ours.setVerticalHeader(new TGridRowHeader(&ours));
    QTableView qts;
    for (QTableView *view : {&ours, &qts})
        view->setModel(&model);
    const auto expectSame = [&](const char *label) {
        EXPECT_EQ(ours.verticalHeader()->sizeHint(), qts.verticalHeader()->sizeHint()) << label;
    };
    for (const int rows : {3, 150, 25000, 9, 100000}) {
        model.Reset(rows);
        expectSame(("rows " + std::to_string(rows)).c_str());
    }
    model.Reset(120, 110);
    expectSame("a row with its own font");
    QFont bigger = ours.verticalHeader()->font();
    bigger.setPointSize(bigger.pointSize() * 3);
    for (QTableView *view : {&ours, &qts})
        view->verticalHeader()->setFont(bigger);
    model.Reset(150);
    expectSame("a bigger font");
    for (QTableView *view : {&ours, &qts})
        view->verticalHeader()->setSortIndicatorShown(true);
    model.Reset(150);
    expectSame("a sort indicator");
}

// Apart from its measuring, the row header acts as the one a table view makes
// for itself: a click on a row's number selects that row, and the numbers of
// the selected rows show highlighted.
TEST(GridRowHeaderTest, ActsAsTheTablesOwnHeader)
{
    NumberedRows model;
    model.Reset(5);
    QTableView qts;
    QTableView ours;
    ours.setVerticalHeader(new TGridRowHeader(&ours));
    for (QTableView *view : {&ours, &qts}) {
        view->setModel(&model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->resize(300, 200);
        view->show();
    }
    QHeaderView &header = *ours.verticalHeader();
    EXPECT_EQ(header.sectionsClickable(), qts.verticalHeader()->sectionsClickable());
    EXPECT_EQ(header.highlightSections(), qts.verticalHeader()->highlightSections());

    QCoreApplication::processEvents();
    for (QTableView *view : {&ours, &qts}) {
        QHeaderView &rows = *view->verticalHeader();
        const QPoint at(rows.width() / 2,
                        rows.sectionViewportPosition(2) + rows.sectionSize(2) / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, rows.viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(rows.viewport(), &click);
        }
    }
    EXPECT_TRUE(qts.selectionModel()->isRowSelected(2, {}));
    EXPECT_TRUE(ours.selectionModel()->isRowSelected(2, {}));
}
