/*
 * Check small standalone widget helpers against real widgets, pixmaps and painted images; each
 * test builds its own widgets and shares no state with the others.
 */
#include "tessaly/widgets/form_helpers.h"

#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(FormHelpers, ParentFormOfAControlInAFloatingDockIsItsMainWindow)
{
    QMainWindow window;
    auto *dock = new QDockWidget(&window);
    auto *holder = new QWidget(dock);
    auto *label = new QLabel(holder);
    dock->setWidget(holder);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setFloating(true);
    // A label inside a floating dock still resolves to its main window; the window itself and null
    // both give nullptr.
    EXPECT_EQ(NUQ_GetParentForm(label), &window);
    auto *inner = new QLabel(window.centralWidget() ? window.centralWidget() : &window);
    EXPECT_EQ(NUQ_GetParentForm(inner), &window);
    EXPECT_EQ(NUQ_GetParentForm(&window), nullptr);
    EXPECT_EQ(NUQ_GetParentForm(nullptr), nullptr);
}

TEST(FormHelpers, DrawFrameOutlinesTheRectangleInclusively)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // Both given corners, (1, 1) and (5, 4), are drawn, so the rectangle is outlined
        // inclusively; (3, 2) inside and (6, 4) just outside stay white.
        NUQ_DrawFrame(painter, QRect(QPoint(1, 1), QPoint(5, 4)));
    }
    for (QPoint p : {QPoint(1, 1), QPoint(5, 1), QPoint(5, 4), QPoint(1, 4), QPoint(3, 1)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel(3, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(6, 4), qRgb(255, 255, 255));
}

TEST(FormHelpers, FindControlByNameSearchesDepthFirst)
{
    QWidget root;
    auto *first = new QWidget(&root);
    auto *deep = new QWidget(first);
    deep->setObjectName(QStringLiteral("target"));
    auto *second = new QWidget(&root);
    second->setObjectName(QStringLiteral("target"));
    // deep, found under the first child, wins over the direct child second; names match
    // case-sensitively.
    EXPECT_EQ(NUQ_FindControlByName(&root, QStringLiteral("target")), deep);
    EXPECT_EQ(NUQ_FindControlByName(&root, QStringLiteral("TARGET")), nullptr);
    EXPECT_EQ(NUQ_FindControlByName(nullptr, QStringLiteral("target")), nullptr);
}

TEST(FormHelpers, HatchBitmapDotsTheDiagonals)
{
    const QImage image = NUQ_MakeHatchBitmap(Qt::white, Qt::red).toImage();
    ASSERT_EQ(image.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // A dot sits on either diagonal in even rows only, as at (0, 0), (7, 0), (2, 2) and
            // (5, 2); every other pixel is the background colour.
            const bool dot = y % 2 == 0 && (x == y || x == 7 - y);
            EXPECT_EQ(image.pixelColor(x, y), dot ? QColor(Qt::red) : QColor(Qt::white))
                << x << "," << y;
        }
    }
}

TEST(FormHelpers, FlashEndsWithTheControlsOwnColour)
{
    QWidget control;
    control.show();
    const QColor own = control.palette().color(control.backgroundRole());
    NUQ_FlashControl(&control, Qt::yellow, 1);
    // By the time the flash returns, the background role shows the control's own colour again and
    // autoFillBackground is off.
    EXPECT_EQ(control.palette().color(control.backgroundRole()), own);
    EXPECT_FALSE(control.autoFillBackground());
}

} // namespace
