// The address finder's result cells: the current cell highlighted only while
// the grid has the focus, the rest of the current row in button colours, the
// other rows in window colours with an item's own text colour kept.
#include "tessaly/views/address_result_delegate.h"

#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

class AddressResultDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&other);
        layout->addWidget(&table);
        table.setRowCount(3);
        table.setColumnCount(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table.setItem(r, c, new QTableWidgetItem(QStringLiteral("WWWWW")));
        table.item(2, 2)->setForeground(QColor(0, 0, 255));
        table.setItemDelegate(new TAddressResultDelegate(&table));
        QPalette palette = table.palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Button, QColor(200, 200, 200));
        palette.setColor(QPalette::ButtonText, Qt::black);
        palette.setColor(QPalette::Highlight, QColor(0, 120, 0));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        table.setPalette(palette);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        table.setCurrentCell(1, 1);
    }

    // The colour just inside a cell's top-left corner (the text starts
    // 2 pixels in), and whether the cell shows any pixel of a colour.
    QColor Corner(int row, int column)
    {
        const QImage shot = table.viewport()->grab().toImage();
        const QRect cell = table.visualRect(table.model()->index(row, column));
        return shot.pixelColor(cell.topLeft() + QPoint(1, 1));
    }
    bool Shows(int row, int column, const QColor &colour)
    {
        const QImage shot = table.viewport()->grab().toImage();
        const QRect cell = table.visualRect(table.model()->index(row, column));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (shot.pixelColor(x, y) == colour)
                    return true;
        return false;
    }

    QWidget window;
    QLineEdit other{&window};
    QTableWidget table{&window};
};

} // namespace

TEST_F(AddressResultDelegateTest, CurrentRowAndCellColours)
{
    table.setFocus();
    ASSERT_TRUE(test_support::WaitFor([this] { return table.hasFocus(); }));
    EXPECT_EQ(Corner(1, 1), QColor(0, 120, 0)) << "the current cell, focused";
    EXPECT_EQ(Corner(1, 0), QColor(200, 200, 200)) << "the rest of the current row";
    EXPECT_EQ(Corner(1, 2), QColor(200, 200, 200));
    EXPECT_EQ(Corner(0, 1), QColor(Qt::white)) << "another row";
    EXPECT_TRUE(Shows(2, 2, QColor(0, 0, 255))) << "an item's own text colour";
    EXPECT_FALSE(Shows(2, 1, QColor(0, 0, 255)));

    // Without the focus the current cell looks like the rest of its row.
    other.setFocus();
    ASSERT_TRUE(test_support::WaitFor([this] { return other.hasFocus(); }));
    EXPECT_EQ(Corner(1, 1), QColor(200, 200, 200));

    // The highlight moves with the current row.
    table.setCurrentCell(2, 0);
    EXPECT_EQ(Corner(1, 0), QColor(Qt::white));
    EXPECT_EQ(Corner(2, 1), QColor(200, 200, 200));
}
