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
        NUQ_DrawFrame(painter, QRect(QPoint(1, 1), QPoint(5, 4)));
    }
    for (QPoint p : {QPoint(1, 1), QPoint(5, 1), QPoint(5, 4), QPoint(1, 4), QPoint(3, 1)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel(3, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(6, 4), qRgb(255, 255, 255));
}

} // namespace
