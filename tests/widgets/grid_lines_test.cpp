// The data grids' lines drawn by the cell delegate: the same pixels as
// QTableView's own grid, for whole and partial repaints, and cells, hit
// tests and visual rects where they were.

#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/grid_cell_delegate.h"
#include "tessaly/widgets/grid_lines.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fusion with the grid colour and the left and top lines of views with a
// hidden header as a case wants them.
class GridStyle : public QProxyStyle
{
public:
    GridStyle(QRgb colour, bool leftTopLines)
        : QProxyStyle(QStringLiteral("fusion")), Colour(colour), LeftTopLines(leftTopLines)
    {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_Table_GridLineColor && Colour != 0)
            return static_cast<int>(Colour);
        if (hint == SH_Table_AlwaysDrawLeftTopGridLines)
            return LeftTopLines;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    QRgb Colour = 0; // 0: Fusion's own
    bool LeftTopLines = false;
};

struct GridCase
{
    const char *name;
    Qt::LayoutDirection direction;
    QSize size;
    QPoint scroll; // pixels; columns and rows scroll per pixel when set
    bool rowTitles;
    QRgb colour; // 0: the style's own
    bool leftTopLines;
    bool showGrid;
};

// The same grid twice, side by side in one window: `Own` with QTableView's
// own lines, `Filled` with its lines drawn by the delegate. Eight rows of
// five columns; column 1 and row 3 hidden, row 1 selected, cell (1, 2)
// current; every cell painted as the data grids do, past its rect.
class TwoGrids
{
public:
    explicit TwoGrids(const GridCase &c) : Style(c.colour, c.leftTopLines), Model(8, 5)
    {
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 5; ++column)
                Model.setItem(row, column,
                              new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        auto *layout = new QHBoxLayout(&Window);
        for (QTableView *view : {&Own, &Filled}) {
            view->setStyle(&Style);
            view->setLayoutDirection(c.direction);
            view->setModel(&Model);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setShowGrid(c.showGrid);
            view->setFixedSize(c.size);
            view->verticalHeader()->setDefaultSectionSize(18);
            view->verticalHeader()->setVisible(c.rowTitles);
            const int widths[] = {40, 30, 55, 30, 70};
            for (int column = 0; column < 5; ++column)
                view->setColumnWidth(column, widths[column]);
            view->setColumnHidden(1, true);
            view->setRowHidden(3, true);
            view->selectionModel()->setCurrentIndex(
                Model.index(1, 2), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            layout->addWidget(view);
        }
        for (TGridCellDelegate *delegate : {&OwnCells, &FilledCells}) {
            delegate->DrawCellKeepsPainter = true;
            delegate->OnDrawCell = [](QPainter &painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) {
                const bool selected = option.state.testFlag(QStyle::State_Selected);
                painter.fillRect(option.rect, selected ? QColor(0, 0, 160) : QColor(250, 250, 235));
                const QPen pen = painter.pen();
                painter.setPen(selected ? Qt::white : Qt::darkRed);
                painter.drawEllipse(option.rect.adjusted(-4, -4, 4, 4));
                painter.drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter,
                                 index.data().toString());
                painter.setPen(pen);
            };
        }
        Own.setItemDelegate(&OwnCells);
        Filled.setItemDelegate(&FilledCells);
        Lines = std::make_unique<TGridLines>(&Filled, FilledCells);
        Window.show();
        QApplication::processEvents();
        if (!c.scroll.isNull())
            for (QTableView *view : {&Own, &Filled}) {
                view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
                view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
                view->horizontalScrollBar()->setValue(c.scroll.x());
                view->verticalScrollBar()->setValue(c.scroll.y());
            }
        QApplication::processEvents();
    }

    // The viewport painted over a magenta image within `region` (all of it
    // when empty; within the viewport, as a paint event's), as a paint event
    // for that region would.
    static QImage Paint(QTableView &view, const QRegion &region = {})
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        // The region's top left goes to the offset given.
        view.viewport()->render(&image, region.boundingRect().topLeft(), region);
        return image;
    }

    GridStyle Style;
    QStandardItemModel Model;
    QWidget Window;
    QTableView Own;
    QTableView Filled;
    TGridCellDelegate OwnCells;
    TGridCellDelegate FilledCells;
    std::unique_ptr<TGridLines> Lines;
};

const GridCase Cases[] = {
    // The last column partly shown, the last rows below the viewport.
    {"LeftToRight", Qt::LeftToRight, {200, 130}, {}, true, 0, false, true},
    // Room right of the last column and below the last row.
    {"RoomRightAndBelow", Qt::LeftToRight, {340, 200}, {}, true, 0, false, true},
    {"RightToLeft", Qt::RightToLeft, {200, 130}, {}, true, 0, false, true},
    {"RightToLeftWithRoom", Qt::RightToLeft, {340, 200}, {}, true, 0, false, true},
    // Scrolled into the middle of a column and of a row.
    {"Scrolled", Qt::LeftToRight, {180, 120}, {23, 11}, true, 0, false, true},
    {"RightToLeftScrolled", Qt::RightToLeft, {180, 120}, {23, 11}, true, 0, false, true},
    // The find window's grid: no row titles.
    {"NoRowTitles", Qt::LeftToRight, {200, 130}, {}, false, 0, false, true},
    // A translucent colour blends as often as the view's lines pass: the
    // view draws its own grid.
    {"Translucent", Qt::LeftToRight, {340, 200}, {}, true, qRgba(200, 0, 0, 100), false, true},
    {"OtherColour", Qt::LeftToRight, {340, 200}, {}, true, qRgb(0, 120, 0), false, true},
    // A style drawing the left and top lines: the view draws its own grid.
    {"LeftTopLines", Qt::LeftToRight, {200, 130}, {5, 0}, false, 0, true, true},
    {"NoGrid", Qt::LeftToRight, {200, 130}, {}, true, 0, false, false},
};

} // namespace

TEST(GridLines, TheDelegateDrawsTheViewsGridPixelForPixel)
{
    for (const GridCase &c : Cases) {
        SCOPED_TRACE(c.name);
        TwoGrids grids(c);
        ASSERT_EQ(grids.Filled.viewport()->size(), grids.Own.viewport()->size());
        const QImage own = TwoGrids::Paint(grids.Own);
        EXPECT_EQ(TwoGrids::Paint(grids.Filled), own);
        // The view's pen goes only where the delegate gives the same pixels.
        const bool translucent = c.colour != 0 && qAlpha(c.colour) != 255;
        const bool viewDraws = c.showGrid && (c.leftTopLines || translucent);
        EXPECT_EQ(grids.Filled.gridStyle(), viewDraws ? Qt::SolidLine : Qt::NoPen);
        EXPECT_EQ(grids.Filled.showGrid(), c.showGrid);

        // A repaint of a few dirty rects that cut through cells and lines,
        // one of them right of and below the last cell.
        const QSize size = grids.Own.viewport()->size();
        QRegion dirty(QRect(7, 3, 61, 29));
        dirty += QRect(size.width() / 2 - 9, 17, size.width(), 41);
        dirty += QRect(1, size.height() - 25, 33, 40);
        dirty &= QRect({}, size);
        EXPECT_EQ(TwoGrids::Paint(grids.Filled, dirty), TwoGrids::Paint(grids.Own, dirty));

        // The grid shows: a cell's bottom line has the grid's colour.
        if (c.showGrid && !translucent) {
            const QRect cell = grids.Own.visualRect(grids.Model.index(2, 2));
            QStyleOptionViewItem option;
            option.initFrom(&grids.Own);
            const QRgb colour = static_cast<QRgb>(
                grids.Own.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &grids.Own));
            EXPECT_EQ(own.pixel(cell.center().x(), cell.bottom() + 1), colour);
        }
    }
}

TEST(GridLines, HitTestsAndCellRectsStayAsWithTheViewsOwnGrid)
{
    for (const GridCase &c : {Cases[0], Cases[2]}) {
        SCOPED_TRACE(c.name);
        TwoGrids grids(c);
        const QSize size = grids.Own.viewport()->size();
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(grids.Filled.indexAt({x, y}), grids.Own.indexAt({x, y})) << x << "," << y;
        for (int row = 0; row < grids.Model.rowCount(); ++row)
            for (int column = 0; column < grids.Model.columnCount(); ++column) {
                const QModelIndex index = grids.Model.index(row, column);
                EXPECT_EQ(grids.Filled.visualRect(index), grids.Own.visualRect(index));
            }
    }
}

TEST(GridLines, TheGridAdapterDrawsTheSolidGridAndGivesItBack)
{
    QTableView view;
    auto grid = std::make_unique<ASDMGridView>(&view);
    EXPECT_EQ(view.gridStyle(), Qt::NoPen);
    EXPECT_TRUE(view.showGrid());
    grid.reset();
    EXPECT_EQ(view.gridStyle(), Qt::SolidLine);

    // A view with a grid style of its own keeps it.
    view.setGridStyle(Qt::DotLine);
    grid = std::make_unique<ASDMGridView>(&view);
    EXPECT_EQ(view.gridStyle(), Qt::DotLine);
    grid.reset();
    EXPECT_EQ(view.gridStyle(), Qt::DotLine);

    // A style set on the view later is the view's to draw.
    GridCase c = Cases[0];
    TwoGrids grids(c);
    for (QTableView *v : {&grids.Own, &grids.Filled})
        v->setGridStyle(Qt::DashLine);
    EXPECT_EQ(TwoGrids::Paint(grids.Filled), TwoGrids::Paint(grids.Own));
    EXPECT_EQ(grids.Filled.gridStyle(), Qt::DashLine);
    grids.Lines.reset();
    EXPECT_EQ(grids.Filled.gridStyle(), Qt::DashLine);
}
