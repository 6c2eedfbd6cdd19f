// A grid cell's text drawn from its kept layout gives the very pixels that
// QPainter::drawText gives, whatever the font, text, clip, pen or offset,
// the first time and from the cache.
#include "tessaly/widgets/grid_cell_text.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

struct Scene
{
    QFont font;
    QColor pen;
    QRect cell;    // the clip, as the cell painter sets it
    int textLeft;  // the text's rectangle starts this far into the cell
    QPoint offset; // the painter's translation (a view's scrolled origin)
    QImage::Format format;
    // As a painter on a widget has it; others go to drawText.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int dpi = 96; // of the image: the painter's font is taken for it
};

// The cell drawn with `draw` over a light background.
template <typename Draw>
QImage Paint(const Scene &scene, const QString &text, Draw draw)
{
    QImage image(260, 60, scene.format);
    image.setDotsPerMeterX(qRound(scene.dpi / 0.0254));
    image.setDotsPerMeterY(qRound(scene.dpi / 0.0254));
    image.fill(QColor(250, 250, 240));
    QPainter painter(&image);
    painter.setLayoutDirection(scene.direction);
    painter.translate(scene.offset);
    painter.setClipRect(scene.cell);
    painter.setFont(scene.font);
    painter.setPen(scene.pen);
    draw(painter, scene.cell.adjusted(scene.textLeft, 2, 0, 0), text);
    painter.end();
    return image;
}

QFont Font(const QString &family, int pointSize, bool bold = false, bool italic = false)
{
    QFont font(family, pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

TEST(GridCellText, DrawsWhatDrawTextDraws)
{
    QFont pixels(QStringLiteral("DejaVu Sans"));
    pixels.setPixelSize(13);
    QFont underlined = Font(QStringLiteral("DejaVu Sans"), 9);
    underlined.setUnderline(true);
    const std::vector<QFont> fonts = {
        QFont(),
        Font(QStringLiteral("DejaVu Sans"), 8),
        Font(QStringLiteral("DejaVu Serif"), 11, true),
        Font(QStringLiteral("DejaVu Sans Mono"), 9, false, true),
        Font(QStringLiteral("Nimbus Sans"), 10, true, true),
        pixels,
        underlined,
    };
    const QStringList texts = {
        QStringLiteral("Ordered"),
        QStringLiteral("12345"),
        QStringLiteral("2026-12-15 08:30"),
        // Wider than the cell: cut at its edge.
        QStringLiteral("A very long customer name that runs past the cell's right edge"),
        QStringLiteral("\u00c9mile \u00c7o\u011flu, \u00c5ngstr\u00f6m fj\u00e4ll"),
        QStringLiteral("Mixed \u0645\u0631\u062d\u0628\u0627 text"),
        QStringLiteral("\u0645\u0631\u062d\u0628\u0627 first"),
        QStringLiteral("\u65e5\u672c\u8a9e \u4e2d\u6587"),
        QStringLiteral("  leading spaces"),
        QStringLiteral("fi ffl Tj AV WA"),
        // Handled by drawText itself.
        QStringLiteral("trailing "),
        QStringLiteral("Tom & Jerry"),
        QStringLiteral("two\nlines"),
        QStringLiteral("tab\there"),
        QStringLiteral("x"),
    };
    const std::vector<Scene> scenes = {
        {QFont(), Qt::black, QRect(0, 0, 120, 18), 2, {}, QImage::Format_ARGB32_Premultiplied},
        {QFont(), Qt::white, QRect(30, 20, 90, 18), 0, {7, 3}, QImage::Format_RGB32},
        {QFont(),
         QColor(200, 30, 30),
         QRect(4, 10, 200, 14),
         18,
         {-5, 1},
         QImage::Format_ARGB32_Premultiplied},
        {QFont(), Qt::blue, QRect(0, 0, 6, 18), 2, {}, QImage::Format_RGB32},
        {QFont(), Qt::black, QRect(0, 0, 120, 18), 2, {}, QImage::Format_RGB32, Qt::RightToLeft},
    };
    for (const QFont &font : fonts) {
        for (const Scene &base : scenes) {
            Scene scene = base;
            scene.font = font;
            for (const QString &text : texts) {
                SCOPED_TRACE(font.toString().toStdString() + " | " + text.toStdString() + " | " +
                             std::to_string(scene.cell.width()));
                const QImage expected =
                    Paint(scene, text, [](QPainter &p, const QRect &r, const QString &t) {
                        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
                    });
                // Twice: laid out afresh, then from the cache.
                for (int pass = 0; pass < 2; ++pass) {
                    const QImage drawn = Paint(scene, text, NUQ_DrawGridCellText);
                    EXPECT_TRUE(drawn == expected) << "pass " << pass;
                }
            }
        }
    }
}

// A kept layout is drawn with the pen of the moment: a selected cell's text
// after the same text unselected.
TEST(GridCellText, AKeptLayoutTakesThePenOfTheMoment)
{
    Scene scene{QFont(), Qt::black, QRect(0, 0, 120, 18), 2, {}, QImage::Format_RGB32};
    const QString text = QStringLiteral("Pen follows");
    Paint(scene, text, NUQ_DrawGridCellText);
    scene.pen = Qt::white;
    const QImage expected = Paint(scene, text, [](QPainter &p, const QRect &r, const QString &t) {
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
    });
    EXPECT_TRUE(Paint(scene, text, NUQ_DrawGridCellText) == expected);
}
