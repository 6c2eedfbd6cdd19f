#pragma once
// The main window's image lists, shared by every window that shows the same
// icons: toolbar and menu icons (`SmallTBImages`, 16 x 16, and the same icons
// for big buttons, `BigTBImages`, 45 x 24), the dialog pictures
// (`DialogImages`, 45 x 45), the status and grid marks (`CursorsList`,
// 16 x 16) and the drag picture backgrounds (`DragImages`, 92 x 20).
// The pictures are compiled in (data/icons, made by tools/make_icons); what
// counts is their index, which never changes:
//
//   SmallTBImages / BigTBImages
//     0 back, 1 next, 2 end session, 3 stop, 4 connect, 5 load orders,
//     6 trips, 7 time map, 8 optimize, 9 check served area, 10 delete,
//     11 search, 12 print, 13 reports, 14 free, 15 setup, 16 new, 17 exit,
//     18 items, 19 map label, 20-23 move map left, right, up, down,
//     24 zoom in, 25 zoom out, 26 select region, 27 hand tool,
//     28 set map center, 29 select map object, 30 show orders,
//     31 zoom by selected orders, 32 order, 33 schedule, 34 geography,
//     35 personnel, 36 customer, 37 vendor, 38 "Sales", 39 "Delivery",
//     40 area, 41 templates master, 42 generate report, 43 find address,
//     44 find customer, 45 find order, 46 find personnel,
//     47 optimize selected orders, 48 optimize visible orders,
//     49 trip map and description, 50 clear trip information,
//     51 clear labels, 52 find item, 53 trip description,
//     54 trip on the geographical map
//   DialogImages
//     0 any other table, 1 new order, 2 reports, 3 templates master,
//     4 new personnel, 5 optimise selected orders, 6 optimise visible
//     orders, 7 new customer, 8 order search, 9 customer search,
//     10 personnel search, 11 find address, 12 items editor and new item,
//     13 item search
//   CursorsList
//     0 and 1 free, 2 address finder open, 3 connected (and finder idle),
//     4 address finder done (its blink), 5 record edited in this client
//   DragImages
//     0 one record, 1 several records
//
// Main thread only: the lists are loaded on first use, after the
// application object exists.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;
class QPoint;

// A list of pictures of one size, addressed by index.
class ImageList
{
public:
    ImageList() = default;
    ImageList(QSize size, std::vector<QImage> pictures);

    QSize Size() const { return PictureSize; }
    int Count() const { return static_cast<int>(Pictures.size()); }

    // The picture at `index`; null outside 0..Count()-1.
    QImage Image(int index) const;
    QPixmap Pixmap(int index) const;
    // An icon of the picture (Qt derives its greyed look); empty outside
    // the list.
    QIcon Icon(int index) const;
    // Draws the picture with its top-left corner at `at`, greyed when not
    // enabled; nothing outside the list.
    void Draw(QPainter &painter, const QPoint &at, int index, bool enabled = true) const;

private:
    QSize PictureSize;
    std::vector<QImage> Pictures;
};

// The lists. They live until the program ends; callers keep references.
const ImageList &NUQ_GetSmallImages();
const ImageList &NUQ_GetBigImages();
const ImageList &NUQ_GetCursorImages();
const ImageList &NUQ_GetDialogImages();
const ImageList &NUQ_GetDragImages();

// A new picture of `DialogImages` at `index`; a null pixmap when the index is
// negative or not below the list's picture count.
QPixmap NUQ_GetDialogBitmap(int index);

// The dialog picture of a table for a use: 1 the search windows, 2 and 3 the
// new-record dialog; picture 0 for any other table or use. Table names
// compare without regard to case.
QPixmap NUQ_GetTableBitmap(const QString &table, int use);

// The caption of a cached table as the user sees it ("Order/Appointment" for
// disp_order ...); empty for a table without one. Case-insensitive.
QString NUQ_GetTableCaption(const QString &table);
