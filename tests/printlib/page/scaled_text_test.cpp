// Text drawn into a rectangle of the page at the device's scale.
#include "printlib/page/scaled_text.h"

#include "printlib/draw_params.h"
#include "printlib/white_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace vokprint;

TEST(ScaledText, PlacesTheTextRectangleOnTheDevice)
{
    // The default content area of an A4 page, on a 600-dpi printer.
    const TRect page{94, 94, 737, 1028};
    EXPECT_EQ(ScaledTextRect(page, 6.25), QRect(QPoint(600, 600), QPoint(4599, 6417)));
    EXPECT_EQ(ScaledTextRect(page, 1.0), QRect(QPoint(96, 96), QPoint(735, 1026)));

    TExternFont font;
    font.SetSize(8);
    EXPECT_EQ(ScaledFont(font, 6.25).pixelSize(), 68); // 11 screen pixels × 6.25
    EXPECT_EQ(ScaledFont(font, 1.0).pixelSize(), 11);

    EXPECT_EQ(TextFlags(taRightJustify, false), Qt::AlignVCenter | Qt::AlignRight);
    EXPECT_EQ(TextFlags(taCenter, true),
              Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextExpandTabs);
    EXPECT_EQ(ToQColor(0x00FF8000), QColor(0x00, 0x80, 0xFF));
}

TEST(ScaledText, DrawsInsideTheRectangleOnly)
{
    WhiteCanvas canvas({200, 100}, {50, 20, 150, 60});
    canvas.Params.Font->SetSize(12);
    EXPECT_TRUE(DrawScaledText(canvas.Params, "WWWWWWWWWWWWWWWWWWWW", false, taLeftJustify));
    EXPECT_FALSE(DrawScaledText(canvas.Params, nullptr, false, taLeftJustify));
    const QImage &image = canvas.Drawn();

    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            const bool in = x >= 52 && x < 149 && y >= 22 && y < 59;
            (in ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// Lines such as a trip's route end in a line break: it adds no empty line to
// the block, which stays centred in the rectangle.
TEST(ScaledText, LineBreaksAtTheEndAddNoLine)
{
    const auto drawn = [](const char *text) {
        WhiteCanvas canvas({200, 60}, {10, 10, 190, 50});
        EXPECT_TRUE(DrawScaledText(canvas.Params, text, true, taLeftJustify));
        return canvas.Drawn();
    };
    const QImage plain = drawn("1. Go on\r\n2. Arrive");
    EXPECT_EQ(drawn("1. Go on\r\n2. Arrive\r\n"), plain);
    EXPECT_EQ(drawn("1. Go on\r\n2. Arrive\n\r\n"), plain);
}

// A wrapped text taller than its box, such as a long customer name in a
// report row, prints from the top of the box: its first line comes out whole,
// accents above the capitals too, where centred lines lost their top.
TEST(ScaledText, TextTallerThanItsBoxStartsAtTheTop)
{
    const TRect row{10, 10, 110, 30}; // a report row, room for one line
    const QRect shown = ScaledTextRect(row, 1.0);
    for (const char *text : {"Łódź Ärger O'Neil 50%_x\\y", // two lines
                             "Łódź Ärger O'Neil 50%_x\\y Zażółć gęślą jaźń Щука"}) {
        SCOPED_TRACE(text);
        WhiteCanvas canvas({200, 100}, row);
        canvas.Params.Font->SetSize(8);
        EXPECT_TRUE(DrawScaledText(canvas.Params, text, true, taLeftJustify));
        const QImage &drawn = canvas.Drawn();

        // The same lines laid from the top of the box.
        QImage top({200, 100}, QImage::Format_RGB32);
        top.fill(Qt::white);
        QPainter painter(&top);
        painter.setFont(ScaledFont(*canvas.Params.Font, 1.0));
        const int flags = Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs;
        const QString lines = QString::fromUtf8(text);
        ASSERT_GT(painter.boundingRect(shown, flags, lines).height(),
                  shown.height() + painter.fontMetrics().lineSpacing() / 2);
        painter.drawText(shown, flags, lines);
        painter.end();

        EXPECT_TRUE(drawn == top);
    }
}

// Lines whose first one has accents at the very top of its letters (Ł, Ä)
// start at the top of their box whenever they are more than it holds, also
// when it misses only a little of the second line: centred, the box cut off
// those accents. A single line stays centred in a box too low for it: cut at
// both ends, it keeps the body of its letters.
TEST(ScaledText, OnlySeveralLinesTallerThanTheirBoxStartAtTheTop)
{
    TExternFont font;
    font.SetSize(8);
    QImage probe({10, 10}, QImage::Format_RGB32);
    QPainter measure(&probe);
    measure.setFont(ScaledFont(font, 1.0));
    const int spacing = measure.fontMetrics().lineSpacing();
    const int wrapped = Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs;
    const auto heightOf = [&](const char *text) {
        return measure
            .boundingRect(QRect(12, 12, 97, 1000), wrapped | Qt::AlignTop, QString::fromUtf8(text))
            .height();
    };
    const char *twoLines = "Łódź Ärger O'Neil 50%_x\\y";
    const char *oneLine = "Łódź Ärger";
    const int two = heightOf(twoLines);
    ASSERT_GT(two, spacing);
    ASSERT_LE(two, 2 * spacing);
    ASSERT_LE(heightOf(oneLine), spacing);
    measure.end();

    struct Case
    {
        const char *text;
        int boxHeight; // of the text rectangle on the page
        int vertical;  // where the lines go
    };
    const Case cases[] = {
        {twoLines, two - 1, Qt::AlignTop},           {twoLines, two - spacing / 4, Qt::AlignTop},
        {twoLines, two - spacing / 2, Qt::AlignTop}, {twoLines, spacing, Qt::AlignTop},
        {twoLines, two, Qt::AlignVCenter},           {oneLine, spacing / 3, Qt::AlignVCenter},
        {oneLine, spacing - 2, Qt::AlignVCenter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.boxHeight));
        // The text rectangle lies 2 in from the top and 1 from the bottom.
        const TRect box{10, 10, 110, 10 + c.boxHeight + 3};
        const QRect shown = ScaledTextRect(box, 1.0);
        ASSERT_EQ(shown.height(), c.boxHeight);
        WhiteCanvas canvas({200, 100}, box);
        canvas.Params.Font->SetSize(8);
        EXPECT_TRUE(DrawScaledText(canvas.Params, c.text, true, taLeftJustify));

        QImage expected({200, 100}, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.setFont(ScaledFont(font, 1.0));
        painter.drawText(shown, wrapped | c.vertical, QString::fromUtf8(c.text));
        painter.end();
        EXPECT_TRUE(canvas.Drawn() == expected);
    }
}
