// The image lists: their sizes and counts, a distinct picture at every index,
// the dialog picture of each table and use, the bounds of the dialog list and
// the table captions.

#include "tessaly/widgets/image_lists.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Stops at the first pixel whose alpha is above 128, so a fully transparent or only faint picture
// counts as blank.
bool HasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                return true;
    return false;
}

} // namespace

// Each list's picture size and count are fixed, and every picture is compared with every earlier
// one in its list, so no two indexes share a picture.
TEST(ImageListsTest, EveryListHasItsSizeAndADistinctPictureAtEveryIndex)
{
    struct Case
    {
        const char *name;
        const ImageList &list;
        QSize size;
        int count;
    };
    const Case cases[] = {
        {"small", NUQ_GetSmallImages(), QSize(16, 16), 55},
        {"big", NUQ_GetBigImages(), QSize(45, 24), 55},
        {"dialog", NUQ_GetDialogImages(), QSize(45, 45), 14},
        {"cursors", NUQ_GetCursorImages(), QSize(16, 16), 6},
        {"drag", NUQ_GetDragImages(), QSize(92, 20), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list.Size(), c.size);
        ASSERT_EQ(c.list.Count(), c.count);
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const QImage picture = c.list.Image(i);
            EXPECT_EQ(picture.size(), c.size);
            // A picture that failed to load would be blank.
            EXPECT_TRUE(HasInk(picture));
            for (int j = 0; j < i; ++j)
                EXPECT_NE(picture, c.list.Image(j)) << "same picture as " << j;
        }
        // An index below zero or at the count gives a null image, icon or pixmap rather than a
        // picture.
        EXPECT_TRUE(c.list.Image(-1).isNull());
        EXPECT_TRUE(c.list.Image(c.count).isNull());
        EXPECT_TRUE(c.list.Icon(c.count).isNull());
        EXPECT_TRUE(c.list.Pixmap(-1).isNull());
    }
}

// The dialog bitmap exists only for indexes within the dialog list, and it is its own copy of the
// list's picture.
TEST(ImageListsTest, DialogBitmapIsACopyInsideTheListOnly)
{
    const ImageList &dialog = NUQ_GetDialogImages();
    EXPECT_TRUE(NUQ_GetDialogBitmap(-1).isNull());
    EXPECT_TRUE(NUQ_GetDialogBitmap(dialog.Count()).isNull());
    // Each picture is decoded on its own for a dialog, and is the list's.
    for (int i = 0; i < dialog.Count(); ++i) {
        const QPixmap picture = NUQ_GetDialogBitmap(i);
        ASSERT_FALSE(picture.isNull()) << i;
        // The pixmap is turned back into a premultiplied ARGB32 image first, since QImage equality
        // also depends on the image format.
        EXPECT_EQ(picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  dialog.Image(i))
            << i;
    }

    // The caller owns its copy: painting on it leaves the list as it was.
    QPixmap copy = NUQ_GetDialogBitmap(2);
    // Painting the caller's copy red must leave both the list's pixel (0, 0) and a freshly fetched
    // bitmap unchanged.
    copy.fill(Qt::red);
    EXPECT_NE(dialog.Image(2).pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(NUQ_GetDialogBitmap(2).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              dialog.Image(2));
}

// Table names match regardless of case (DISP_ORDER gives the same picture as disp_order). An
// unknown table, an empty name or an unlisted use gives picture 0, never a null bitmap: for
// example disp_order with use 4 or use 0, or disp_owner with any use.
TEST(ImageListsTest, TableBitmapByTableAndUse)
{
    struct Case
    {
        const char *table;
        int use;
        int picture;
    };
    const Case cases[] = {
        {"disp_order", 1, 8},  {"disp_order", 2, 1}, {"disp_order", 3, 1}, {"disp_order", 4, 0},
        {"disp_order", 0, 0},  {"DISP_ORDER", 1, 8}, {"disp_cust", 1, 9},  {"disp_cust", 2, 7},
        {"disp_staff", 1, 10}, {"disp_staff", 3, 4}, {"disp_item", 1, 13}, {"Disp_Item", 2, 12},
        {"disp_owner", 1, 0},  {"disp_owner", 2, 0}, {"disp_owner", 3, 0}, {"disp_orditem", 1, 0},
        {"disp_area", 1, 0},   {"", 2, 0},
    };
    const ImageList &dialog = NUQ_GetDialogImages();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " use " + std::to_string(c.use));
        const QPixmap bitmap = NUQ_GetTableBitmap(QString::fromLatin1(c.table), c.use);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  dialog.Image(c.picture));
    }
}

// Names match regardless of case, but they are not trimmed: "disp_order " with a trailing space,
// an unknown table and an empty name all give an empty caption.
TEST(ImageListsTest, TableCaptions)
{
    const std::pair<const char *, const char *> cases[] = {
        {"DISP_ORDER", "Order/Appointment"},
        {"disp_order", "Order/Appointment"},
        {"disp_cust", "Customer"},
        {"disp_staff", "Personnel"},
        {"disp_owner", "Owner"},
        {"Disp_Item", "Line item"},
        {"disp_orditem", "Package item"},
        {"disp_area", ""},
        {"", ""},
        {"disp_order ", ""},
    };
    for (const auto &[table, caption] : cases)
        EXPECT_EQ(NUQ_GetTableCaption(QString::fromLatin1(table)), QString::fromLatin1(caption))
            << table;
}

TEST(ImageListsTest, DrawPutsThePictureAtItsPlaceGreyedWhenDisabled)
{
    const ImageList &cursors = NUQ_GetCursorImages();
    QImage enabled(20, 20, QImage::Format_ARGB32_Premultiplied);
    enabled.fill(Qt::transparent);
    QImage disabled = enabled;
    {
        QPainter painter(&enabled);
        cursors.Draw(painter, QPoint(4, 4), 5);
        // An index equal to the count is outside the list, so this draw adds nothing. Pixel (0, 0)
        // lies outside the picture drawn at (4, 4), so its alpha stays zero only if this draw
        // paints nothing.
        cursors.Draw(painter, QPoint(0, 0), cursors.Count()); // outside: nothing
    }
    {
        QPainter painter(&disabled);
        cursors.Draw(painter, QPoint(4, 4), 5, false);
    }
    // With the picture drawn at (4, 4) on a transparent image, the 16 by 16 square starting there
    // holds exactly cursor picture 5.
    EXPECT_EQ(enabled.copy(4, 4, 16, 16), cursors.Image(5));
    EXPECT_EQ(qAlpha(enabled.pixel(0, 0)), 0);
    // A disabled draw changes the pixels but still leaves visible ink, so the picture is greyed
    // rather than left out.
    EXPECT_NE(disabled, enabled);
    EXPECT_TRUE(HasInk(disabled));
}
