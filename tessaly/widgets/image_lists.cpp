/*
 * Loads the compiled-in icon pictures into fixed-size lists and maps table names to dialog
 * pictures and captions. LoadPicture reads one numbered file and fits it to the list's size.
 * LoadList gathers a folder's pictures into an ImageList, which hands out copies by index and
 * gives empty results outside the list. Each list is built on its first call and kept for the
 * program's life. Dialog bitmaps have a cache per index, so one picture is decoded without
 * building the whole dialog list.
 */
#include "tessaly/widgets/image_lists.h"

#include <QPainter>
#include <QPoint>

#include <array>

// Registers the compiled-in pictures. The resource lives in a static library,
// so it is initialised by name here: otherwise the linker may drop it.
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

// Picture counts of the lists; the files are named by their index.
constexpr int SmallImageCount = 55;
constexpr int DialogImageCount = 14;
constexpr int CursorImageCount = 6;
constexpr int DragImageCount = 2;

// Loads ":/icons/<folder>/NN.png". A picture that is missing or of another
// size becomes a transparent one, so the indexes never shift.
QImage LoadPicture(const char *folder, QSize size, int index)
{
    // The comma expression runs InitIconResources once, on the first picture loaded, before any
    // resource path is opened.
    static const bool initialised = (InitIconResources(), true);
    Q_UNUSED(initialised);
    // Index 7 of "small" gives ":/icons/small/07.png": two digits, zero-padded, base 10.
    const QString path = QStringLiteral(":/icons/%1/%2.png")
                             .arg(QLatin1String(folder))
                             .arg(index, 2, 10, QLatin1Char('0'));
    QImage picture(path);
    // A missing file gives a null image, whose size never equals a real list size, so it takes
    // this branch too.
    if (picture.size() != size) {
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    // Files keep whatever format they were stored in; converting here gives every picture of a
    // list the same pixel format.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every picture of a folder, by index.
ImageList LoadList(const char *folder, QSize size, int count)
{
    std::vector<QImage> pictures;
    pictures.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pictures.push_back(LoadPicture(folder, size, i));
    return ImageList(size, std::move(pictures));
}

const char *const DialogFolder = "dialog";
const QSize DialogPictureSize(45, 45);

struct TableEntry
{
    const char *table;
    const char *caption;
    int searchPicture;    // use 1
    int newRecordPicture; // uses 2 and 3
};

// Picture numbers index DialogImages; 0 is the picture for any other table, used by tables without
// one of their own.
constexpr std::array<TableEntry, 6> Tables = {{
    {"disp_order", "Order/Appointment", 8, 1},
    {"disp_cust", "Customer", 9, 7},
    {"disp_staff", "Personnel", 10, 4},
    {"disp_owner", "Owner", 0, 0},
    {"disp_item", "Line item", 13, 12},
    {"disp_orditem", "Package item", 0, 0},
}};

// Linear scan over the six entries, ignoring case, so "DISP_ORDER" finds the first entry; null for
// an unknown name.
const TableEntry *FindTable(const QString &table)
{
    for (const TableEntry &entry : Tables)
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

} // namespace

ImageList::ImageList(QSize size, std::vector<QImage> pictures)
    : PictureSize(size), Pictures(std::move(pictures))
{}

QImage ImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return Pictures[static_cast<size_t>(index)];
}

QPixmap ImageList::Pixmap(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return QPixmap::fromImage(Pictures[static_cast<size_t>(index)]);
}

QIcon ImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return QIcon(Pixmap(index));
}

void ImageList::Draw(QPainter &painter, const QPoint &at, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    // The disabled look goes through QIcon, so the style greys the picture at the list's size.
    if (enabled)
        painter.drawImage(at, Pictures[static_cast<size_t>(index)]);
    else
        painter.drawPixmap(at, Icon(index).pixmap(PictureSize, QIcon::Disabled));
}

const ImageList &NUQ_GetSmallImages()
{
    // Built on the first call; every later call returns the same object.
    static const ImageList list = LoadList("small", QSize(16, 16), SmallImageCount);
    return list;
}

const ImageList &NUQ_GetBigImages()
{
    static const ImageList list = LoadList("big", QSize(45, 24), SmallImageCount);
    return list;
}

const ImageList &NUQ_GetCursorImages()
{
    static const ImageList list = LoadList("cursors", QSize(16, 16), CursorImageCount);
    return list;
}

const ImageList &NUQ_GetDialogImages()
{
    static const ImageList list = LoadList(DialogFolder, DialogPictureSize, DialogImageCount);
    return list;
}

const ImageList &NUQ_GetDragImages()
{
    static const ImageList list = LoadList("drag", QSize(92, 20), DragImageCount);
    return list;
}

QPixmap NUQ_GetDialogBitmap(int index)
{
    // A dialog shows one picture: decoding all of them for it is left to
    // whoever asks for the list.
    static std::array<QImage, DialogImageCount> pictures;
    // Each slot stays null until its index is first asked for, then keeps the decoded picture. An
    // index of 14 or more returns a null pixmap before the array is touched.
    if (index < 0 || index >= DialogImageCount)
        return {};
    QImage &picture = pictures[static_cast<size_t>(index)];
    if (picture.isNull())
        picture = LoadPicture(DialogFolder, DialogPictureSize, index);
    return QPixmap::fromImage(picture);
}

QPixmap NUQ_GetTableBitmap(const QString &table, int use)
{
    const TableEntry *entry = FindTable(table);
    // Example: ("Disp_Cust", 1) gives picture 9, ("disp_cust", 3) gives 7 and ("disp_owner", 1)
    // gives 0. An unknown table, or a use such as 4, keeps index 0.
    int index = 0;
    if (entry && use == 1)
        index = entry->searchPicture;
    else if (entry && (use == 2 || use == 3))
        index = entry->newRecordPicture;
    return NUQ_GetDialogBitmap(index);
}

QString NUQ_GetTableCaption(const QString &table)
{
    const TableEntry *entry = FindTable(table);
    // A null QString for an unknown table.
    return entry ? QString::fromLatin1(entry->caption) : QString();
}
