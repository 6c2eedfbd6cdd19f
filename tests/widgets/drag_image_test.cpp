// The drag picture: its size follows the text, the icon and the background
// picture of its kind.

#include "tessaly/widgets/drag_image.h"
#include "tessaly/widgets/image_lists.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A 16-pixel red icon is drawn three ways: a one-letter text keeps the 92x20 background, a long
// text widens the picture to the text's advance plus 16 plus 16, and a 30-high icon raises the
// height to 30 plus 6.
TEST(DragImage, SizeFollowsTextIconAndBackground)
{
    const QSize background = NUQ_GetDragImages().Size();
    ASSERT_EQ(background, QSize(92, 20));
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    const QFontMetrics metrics{QFont()};

    QPixmap picture;
    ASSERT_TRUE(NUQ_MakeDragImage(&picture, icon, QStringLiteral("x"), 0));
    EXPECT_EQ(picture.size(), background) << "a short text keeps the background's size";
    // Pixel (5, 5) lies inside a 16-pixel icon drawn from (2, 2), so it must be the icon's red.
    EXPECT_EQ(picture.toImage().pixelColor(5, 5), QColor(Qt::red)) << "the icon at (2, 2)";

    const QString text = QStringLiteral("Selected orders : 12345 and a long tail of text");
    ASSERT_TRUE(NUQ_MakeDragImage(&picture, icon, text, 1));
    EXPECT_EQ(picture.width(), metrics.horizontalAdvance(text) + 16 + 16);
    EXPECT_EQ(picture.height(), std::max({metrics.height() + 2, 16 + 2 + 4, 20}));

    QPixmap tall(16, 30);
    tall.fill(Qt::blue);
    ASSERT_TRUE(NUQ_MakeDragImage(&picture, tall, text, 1));
    EXPECT_EQ(picture.height(), std::max(30 + 2 + 4, metrics.height() + 2));

    // With no destination pixmap the call answers false instead of building a picture.
    EXPECT_FALSE(NUQ_MakeDragImage(nullptr, icon, text, 0));
}

} // namespace
