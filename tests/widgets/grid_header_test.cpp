#include "tessaly/widgets/grid_header.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the paints of a widget.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// The header is repainted when its sections' look may change (a selection
// begins, ends, grows or is of single cells), never when one row's
// selection makes way for another's.
TEST(GridHeaderTest, RepaintsOnlyWhenASectionMayLookDifferent)
{
    struct Case
    {
        const char *label;
        QAbstractItemView::SelectionBehavior behavior;
        std::function<void(QTableView &)> before;
        std::function<void(QTableView &)> change;
        bool repainted;
    };
    const auto row = [](int r) { return [r](QTableView &view) { view.selectRow(r); }; };
    const Case cases[] = {
        {"first row", QAbstractItemView::SelectRows, [](QTableView &) {}, row(0), true},
        {"another row", QAbstractItemView::SelectRows, row(0), row(3), false},
        {"none", QAbstractItemView::SelectRows, row(1), [](QTableView &v) { v.clearSelection(); },
         true},
        {"one more row", QAbstractItemView::SelectRows, row(1),
         [](QTableView &v) {
             v.selectionModel()->select(v.model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
         },
         true},
        {"another cell", QAbstractItemView::SelectItems,
         [](QTableView &v) { v.setCurrentIndex(v.model()->index(0, 0)); },
         [](QTableView &v) { v.setCurrentIndex(v.model()->index(1, 1)); }, true},
    };
    for (const Case &c : cases) {
        QStandardItemModel model(6, 3);
        QTableView view;
        view.setHorizontalHeader(new TGridHeader(&view));
        view.setModel(&model);
        view.setSelectionBehavior(c.behavior);
        view.resize(300, 200);
        view.show();
        c.before(view);
        QApplication::processEvents();
        PaintCounter counter;
        view.horizontalHeader()->viewport()->installEventFilter(&counter);
        c.change(view);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.repainted) << c.label;
        EXPECT_TRUE(view.horizontalHeader()->highlightSections()) << c.label;
        EXPECT_TRUE(view.horizontalHeader()->sectionsClickable()) << c.label;
    }
}
