#include "tessaly/widgets/skin_style.h"

#include <QImage>
#include <QPalette>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// The bar drawn into an image: with its own background (the kept groove) or
// with the window background drawn for it (Fusion's groove drawn anew).
QImage Picture(QProgressBar &bar, bool ownBackground)
{
    bar.setAutoFillBackground(ownBackground);
    QImage picture(bar.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    bar.render(&picture, QPoint(), QRegion(),
               ownBackground ? QWidget::RenderFlags() : QWidget::DrawWindowBackground);
    return picture;
}

} // namespace

// A progress bar that fills its own background gets its groove from a kept
// picture; the bar must look exactly as when Fusion draws the groove, at any
// value, size, state and palette, the picture following each change.
TEST(TNUQSkinStyle, AKeptGrooveGivesTheSamePixelsAsDrawingIt)
{
    TNUQSkinStyle style;
    QProgressBar bar;
    bar.setStyle(&style);
    bar.setTextVisible(false);
    bar.setRange(0, 300);
    const struct
    {
        QSize size;
        int value;
        bool enabled;
        QColor window = {};
        QColor base = {}; // the groove's fill
    } cases[] = {
        {{248, 13}, 0, true, {}},
        {{248, 13}, 37, true, {}},
        {{248, 13}, 300, true, {}},
        {{248, 13}, 150, false, {}},
        {{120, 22}, 90, true, {}},
        {{248, 13}, 150, true, QColor(250, 240, 200)},
        {{248, 13}, 150, false, QColor(40, 60, 90)},
        {{248, 13}, 150, true, {}, QColor(255, 200, 200)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) +
                     " value " + std::to_string(c.value) + (c.enabled ? "" : " disabled") +
                     (c.window.isValid() ? " " + c.window.name().toStdString() : "") +
                     (c.base.isValid() ? " base " + c.base.name().toStdString() : ""));
        QPalette palette = bar.style()->standardPalette();
        if (c.window.isValid())
            palette.setColor(QPalette::Window, c.window);
        if (c.base.isValid())
            palette.setColor(QPalette::Base, c.base);
        bar.setPalette(palette);
        bar.resize(c.size);
        bar.setValue(c.value);
        bar.setEnabled(c.enabled);
        const QImage drawn = Picture(bar, false);
        // Twice: the first makes the picture, the second puts it down.
        EXPECT_EQ(Picture(bar, true), drawn);
        EXPECT_EQ(Picture(bar, true), drawn);
    }
}
