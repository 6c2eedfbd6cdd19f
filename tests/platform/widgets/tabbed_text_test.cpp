#include "platform/widgets/tabbed_text.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

using namespace platform;

namespace {

// The rightmost dark column of each text line of the label as drawn at its
// size.
std::vector<int> LineEnds(QLabel &label)
{
    QImage drawn(label.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    label.render(&drawn);
    const int lineHeight = label.fontMetrics().lineSpacing();
    std::vector<int> ends;
    for (int top = 0; top + lineHeight <= drawn.height(); top += lineHeight) {
        int end = -1;
        for (int y = top; y < top + lineHeight; ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) < 128)
                    end = std::max(end, x);
        ends.push_back(end);
    }
    return ends;
}

TEST(TabbedLabel, TheValuesAfterTheTabsStandInOneColumn)
{
    // Labels narrower and wider than a tab stop, and a run of two tabs; each
    // line ends in the same bar.
    const QString text =
        QStringLiteral("Id\t|\nA label much wider than a tab stop\t|\nPersonell\t\t|");
    TabbedLabel label;
    label.setText(text);
    EXPECT_EQ(label.text(), text) << "the text stays as it was set";
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    label.resize(label.sizeHint());
    const std::vector<int> ends = LineEnds(label);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_GT(ends[0], 0);
    EXPECT_EQ(ends[1], ends[0]);
    EXPECT_EQ(ends[2], ends[0]);
    EXPECT_EQ(label.heightForWidth(label.width()), label.sizeHint().height());

    // A long line without tabs wraps beneath them and moves no column.
    TabbedLabel wrapped;
    wrapped.setWordWrap(true);
    wrapped.setText(text + QStringLiteral("\nA closing remark far longer than the width the label "
                                          "is given, so that it has to wrap."));
    wrapped.resize(label.width(), wrapped.heightForWidth(label.width()));
    const std::vector<int> wrappedEnds = LineEnds(wrapped);
    ASSERT_GT(wrappedEnds.size(), 4u) << "it wrapped";
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(wrappedEnds[static_cast<std::size_t>(line)], ends[0]) << line;

    // Without tabs it is a plain label.
    QLabel plain;
    label.setText(QStringLiteral("No tabs <b>here</b>"));
    plain.setText(label.text());
    plain.setTextFormat(Qt::PlainText);
    EXPECT_EQ(label.sizeHint(), plain.sizeHint());
}

TEST(TabbedLabel, MarkupInTheTextIsShownLiterally)
{
    const QString table = TabbedTextAsTable(QStringLiteral("<b>Name</b>\t: A & B"));
    EXPECT_TRUE(table.contains(QStringLiteral("&lt;b&gt;Name&lt;/b&gt;")));
    EXPECT_TRUE(table.contains(QStringLiteral(": A &amp; B")));
    EXPECT_FALSE(table.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(TabbedTextAsTable(QStringLiteral("no tabs")).isEmpty());
}

} // namespace
