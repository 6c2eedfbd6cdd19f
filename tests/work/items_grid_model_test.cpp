/*
 * Checks the grid model that shows an items package: its row and column counts, how a field's text
 * reaches a cell and its hint, and the blue number of an added item. The model is pointed at a
 * package with SetPackage and built again with Reload after items are added to that package; the
 * rows are counted only after that call.
 */
#include "tessaly/work/items_grid_model.h"

#include "tessaly/model/items_package.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QTextDocument>
#include <QTextDocumentFragment>

TEST(ItemsGridModel, ShowsTheItemsDecodedAndAnEmptyNumberInBlue)
{
    TNUQ_Items package;
    TKT_ItemsGridModel model;
    model.SetPackage(&package);
    EXPECT_EQ(model.rowCount(), 1); // one empty row under the captions
    EXPECT_EQ(model.columnCount(), 9);
    // That one placeholder row carries no data, so its first cell returns an invalid variant
    // rather than an empty string.
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Discount (%)");

    auto *chosen = new TNUQ_Item;
    // The upper-case name ITEM_NO still fills the number column, as the check on row 0 shows, so
    // field names are matched without regard to letter case.
    chosen->AddField("ITEM_NO", "NQI-3");
    // The description is given as UTF-8 bytes; column 2 must show them decoded as "Café", not as
    // single bytes.
    chosen->AddField("item_dsc", "Caf\xc3\xa9");
    package.Add(chosen);
    auto *added = new TNUQ_Item;
    added->AddField("item_no", "Empty");
    added->AddField("item_name", "New item");
    package.Add(added);
    model.Reload();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "NQI-3");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString::fromUtf8("Café"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
    // Only the added item's number, "Empty", gets a blue brush; a chosen item's number has no
    // foreground set, so the grid's own colour shows.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 255));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "New item");
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), "");
}

// An item's hint shows its texts as they stand, also one that looks like
// markup.
TEST(ItemsGridModel, HintsShowTextsAsTheyStand)
{
    TNUQ_Items package;
    auto *item = new TNUQ_Item;
    item->AddField("item_no", "NQI-4");
    item->AddField("item_name", "Valve <B> & seal");
    item->AddField("item_dsc", "<i>Brass");
    package.Add(item);
    TKT_ItemsGridModel model;
    model.SetPackage(&package);
    for (int column : {0, 1, 2}) {
        const QString hint = model.data(model.index(0, column), Qt::ToolTipRole).toString();
        // Qt may render a hint as rich text when it looks like markup, so the hint is read back as
        // plain text before it is compared with what the cell shows.
        const QString shown =
            Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText() : hint;
        EXPECT_EQ(shown.toStdString(), model.data(model.index(0, column)).toString().toStdString())
            << column;
    }
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Valve <B> & seal");
}
