// The light delegate paints a grid of one-line texts with the very pixels the
// standard delegate paints: texts that fit, texts wrapped and texts cut with
// an ellipsis,
// coloured texts and cells, selected, current and disabled rows, inactive windows,
// under the plain style and the program's skin style; with the view's grid
// lines drawn by the view and by the delegate.
#include "tessaly/widgets/grid_lines.h"
#include "tessaly/widgets/light_item_delegate.h"
#include "tessaly/widgets/skin_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>

#include <memory>

namespace {

struct LightCase
{
    const char *name;
    bool skinStyle;
    bool enabled;
    bool bold;
    bool wrap;   // the view's word wrap; without it a long text is cut
    int current; // the column of the current cell, in a selected row
};

class LightItemDelegateTest : public ::testing::TestWithParam<LightCase>
{};

QStandardItemModel *FilledModel(QObject *owner)
{
    const QStringList texts = {
        QStringLiteral("Ordered"),
        QStringLiteral("Optimizing off"),
        QStringLiteral("2026-12-15 08:30"),
        QStringLiteral("A customer name far too long for its column"),
        QString(),
        QStringLiteral("\u00c9mile \u00c7o\u011flu"),
        QStringLiteral("\u65e5\u672c\u8a9e \u4e2d\u6587"),
        QStringLiteral("Tab\there & there "),
    };
    auto *model = new QStandardItemModel(8, 4, owner);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 4; ++column) {
            auto *item = new QStandardItem(texts[(row + column) % static_cast<int>(texts.size())]);
            if (column == 1 && row % 2 == 0)
                item->setForeground(QColor(row * 30, 0, 255 - row * 30));
            if (column == 2 && row % 3 == 0)
                item->setBackground(QColor(255, 240 - row * 20, 200));
            model->setItem(row, column, item);
        }
    }
    return model;
}

} // namespace

TEST_P(LightItemDelegateTest, PaintsWhatTheStandardDelegatePaints)
{
    const LightCase &c = GetParam();
    std::unique_ptr<QStyle> style(c.skinStyle ? static_cast<QStyle *>(new TNUQSkinStyle)
                                              : QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QStandardItemModel *model = FilledModel(&window);
    QTableView standard, light;
    auto *delegate = new TLightItemDelegate(&light);
    light.setItemDelegate(delegate);
    for (QTableView *view : {&standard, &light}) {
        view->setStyle(style.get());
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->verticalHeader()->hide();
        view->setWordWrap(c.wrap);
        view->setFixedSize(330, 200);
        const int widths[] = {60, 95, 70, 90};
        for (int column = 0; column < 4; ++column)
            view->setColumnWidth(column, widths[column]);
        if (c.bold) {
            QFont font = view->font();
            font.setBold(true);
            view->setFont(font);
        }
        view->selectionModel()->setCurrentIndex(model->index(2, c.current),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        view->selectionModel()->select(model->index(5, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // As the optimisation grid: its own colours when the window is not active.
        QPalette palette = view->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 190));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(90, 0, 0));
        view->setPalette(palette);
        view->setEnabled(c.enabled);
        layout->addWidget(view);
    }
    window.show();
    // Inactive, then active with each view grabbed while it has the focus;
    // then with the delegate drawing the lines.
    std::unique_ptr<TGridLines> lines;
    for (const auto &[active, delegateLines] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        if (delegateLines) {
            lines = std::make_unique<TGridLines>(&light, *delegate);
            ASSERT_EQ(light.gridStyle(), Qt::NoPen);
        }
        if (active) {
            window.activateWindow();
            QApplication::setActiveWindow(&window);
        }
        QImage images[2];
        for (QTableView *view : {&standard, &light}) {
            if (active) {
                view->setFocus();
                QCoreApplication::processEvents();
            }
            ASSERT_EQ(view->isActiveWindow(), active);
            images[view == &light] = view->viewport()->grab().toImage();
        }
        ASSERT_EQ(images[0].size(), images[1].size());
        EXPECT_TRUE(images[0] == images[1]) << c.name << (active ? ", active" : ", inactive")
                                            << (delegateLines ? ", lines by the delegate" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightItemDelegateTest,
    ::testing::Values(LightCase{"plain style", false, true, false, true, 1},
                      LightCase{"skin style", true, true, false, true, 1},
                      LightCase{"disabled", true, false, false, true, 1},
                      LightCase{"bold font", true, true, true, true, 1},
                      LightCase{"cut, plain style", false, true, false, false, 1},
                      LightCase{"cut, skin style", true, true, false, false, 1},
                      LightCase{"cut, disabled", true, false, false, false, 1},
                      LightCase{"cut, bold font", true, true, true, false, 1},
                      // The focus on a text that fits.
                      LightCase{"focus, skin style", true, true, false, true, 3},
                      LightCase{"focus, cut", false, true, false, false, 3}),
    [](const auto &param) { return std::to_string(param.index); });
