#include "support/event_counter.h"
#include "tessaly/widgets/caption_row_header.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

// The captions look the same whatever is selected: a work dialog's grid that
// follows its run row by row repaints no caption for it, while a caption
// whose text changes is repainted.
TEST(CaptionRowHeaderTest, RepaintsForItsTextsNotForTheSelection)
{
    struct Case
    {
        const char *label;
        std::function<void(QTableView &)> change;
        bool repainted;
    };
    const Case cases[] = {
        {"first row", [](QTableView &v) { v.selectRow(0); }, false},
        {"next row", [](QTableView &v) { v.selectRow(3); }, false},
        {"current cell", [](QTableView &v) { v.setCurrentIndex(v.model()->index(4, 1)); }, false},
        {"none", [](QTableView &v) { v.clearSelection(); }, false},
        {"caption text",
         [](QTableView &v) {
             v.model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("Status"));
         },
         true},
    };
    QStandardItemModel model(6, 3);
    QTableView view;
    view.setHorizontalHeader(new TCaptionRowHeader(&view));
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    for (const Case &c : cases) {
        test_support::EventCounter counter(view.horizontalHeader()->viewport(), QEvent::Paint);
        c.change(view);
        QApplication::processEvents();
        EXPECT_EQ(counter.count > 0, c.repainted) << c.label;
    }
}
