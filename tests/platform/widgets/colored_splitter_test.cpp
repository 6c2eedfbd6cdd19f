/*
 * Checks that giving a vertical splitter a handle colour fills the handle with exactly that colour
 * while the split labels draw as before, and that an invalid colour hands the handle back to the
 * style's own drawing.
 */
#include "platform/widgets/colored_splitter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QSplitterHandle>

using namespace platform;

namespace {

QImage Drawn(QWidget &widget)
{
    QImage drawn(widget.size(), QImage::Format_RGB32);
    // The black fill first means any pixel the widget leaves unpainted stays black and fails the
    // comparison with the bar colour.
    drawn.fill(Qt::black);
    widget.render(&drawn);
    return drawn;
}

TEST(ColoredSplitter, TheHandleIsABarOfItsColourAndTheSplitWidgetsKeepTheirLook)
{
    ColoredSplitter splitter(Qt::Vertical);
    auto *top = new QLabel(QStringLiteral("top"));
    auto *bottom = new QLabel(QStringLiteral("bottom"));
    splitter.addWidget(top);
    splitter.addWidget(bottom);
    splitter.setHandleWidth(6);
    splitter.resize(200, 200);
    splitter.show();
    QCoreApplication::processEvents();
    const QImage before = Drawn(*top);

    const QColor bar(192, 201, 224);
    splitter.SetHandleColor(bar);
    QSplitterHandle *handle = splitter.handle(1);
    ASSERT_EQ(handle->size(), QSize(200, 6));
    const QImage drawn = Drawn(*handle);
    // The handle is 200 x 6 here; every row is checked and every seventh column sampled.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); x += 7)
            ASSERT_EQ(drawn.pixelColor(x, y), bar) << x << "," << y;
    EXPECT_EQ(Drawn(*top), before) << "only the handles take the colour";

    // Without a colour the style draws the handle again.
    splitter.SetHandleColor(QColor());
    // A handle that still drew the flat bar would match the earlier image.
    EXPECT_NE(Drawn(*handle), drawn);
}

} // namespace
