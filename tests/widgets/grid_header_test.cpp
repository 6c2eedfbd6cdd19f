/*
 * Installs `TGridHeader` as the horizontal header of a `QTableView` and checks two behaviours. The
 * first is when selection changes make its viewport repaint, found by counting paint events. The
 * second is how a title wider than its column is elided and aligned, read from the style options
 * the header builds.
 */
#include "support/event_counter.h"
#include "tessaly/widgets/grid_header.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

// The header is repainted when its sections' look may change (a selection
// begins, ends, grows or is of single cells), never when one row's
// selection makes way for another's.
TEST(GridHeaderTest, RepaintsOnlyWhenASectionMayLookDifferent)
{
    // `before` sets up the starting selection while nothing is counted; only `change` runs while
    // paint events are counted, and `repainted` says whether any paint is expected.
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
    // Each case gets a fresh model and view, so no selection or pending paint carries over from
    // the case before.
    for (const Case &c : cases) {
        QStandardItemModel model(6, 3);
        QTableView view;
        view.setHorizontalHeader(new TGridHeader(&view));
        view.setModel(&model);
        view.setSelectionBehavior(c.behavior);
        view.resize(300, 200);
        view.show();
        c.before(view);
        // Flushes the paints caused by `show` and `before`, so the counter sees only those caused
        // by `change`.
        QApplication::processEvents();
        test_support::EventCounter counter(view.horizontalHeader()->viewport(), QEvent::Paint);
        c.change(view);
        QApplication::processEvents();
        EXPECT_EQ(counter.count > 0, c.repainted) << c.label;
        // Section highlighting and clickable sections must still be on after every kind of
        // selection change.
        EXPECT_TRUE(view.horizontalHeader()->highlightSections()) << c.label;
        EXPECT_TRUE(view.horizontalHeader()->sectionsClickable()) << c.label;
    }
}

// A title wider than its column starts at the column's left edge and ends in
// an ellipsis; one that fits stays centred.
TEST(GridHeaderTest, TitlesTooWideForTheirColumnStartAtItsLeftEdge)
{
    // Shows the style options the header paints its sections with.
    struct Probe : TGridHeader
    {
        using TGridHeader::initStyleOptionForIndex;
    };
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("First phone number"), QStringLiteral("Id")});
    QTableView view;
    auto *header = new Probe;
    view.setHorizontalHeader(header);
    view.setModel(&model);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Column 0 is narrower than its title, so the title must be elided; column 1, at 80 pixels, is
    // wide enough for "Id" at full length.
    view.setColumnWidth(0, 50);
    view.setColumnWidth(1, 80);

    QStyleOptionHeader wide;
    header->initStyleOptionForIndex(&wide, 0);
    EXPECT_TRUE(wide.text.startsWith(QStringLiteral("Fi"))) << wide.text.toStdString();
    EXPECT_TRUE(wide.text.endsWith(QChar(0x2026))) << wide.text.toStdString();
    // The elided title, ellipsis included, must fit within the column's 50 pixels.
    EXPECT_LE(wide.fontMetrics.horizontalAdvance(wide.text), 50);
    EXPECT_EQ(wide.textAlignment, Qt::AlignLeft | Qt::AlignVCenter);

    QStyleOptionHeader fits;
    header->initStyleOptionForIndex(&fits, 1);
    EXPECT_EQ(fits.text, QStringLiteral("Id"));
    EXPECT_EQ(fits.textAlignment, Qt::AlignCenter);
}
