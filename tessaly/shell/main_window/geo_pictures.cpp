// Map pictures from the server: asking for a view's picture (code 106),
// storing the pictures of a reply (code 107) in their views, and putting a
// view's picture on the geographic page.

#include "tessaly/shell/main_window.h"

#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/geo_map_descriptor.h"
#include "tessaly/model/geo_map_reply.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/views/geo_paint_box.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <stdexcept>

namespace {

// A map picture is decoded only within these bounds: a server view is at
// most a screen, the base map a little more. The decoded picture takes 4
// bytes a pixel, and any picture within the sides may be decoded.
constexpr int GeoPictureMaxSide = 8192;
constexpr int GeoPictureAllocationMb = GeoPictureMaxSide / 1024 * GeoPictureMaxSide / 1024 * 4;

// The logical screen of a GIF header (width and height, little-endian, after
// the six signature bytes); invalid for anything else. Qt's reader reports
// the first frame's size but decodes the whole screen, so both are checked.
QSize GifScreenSize(const QByteArray &bytes)
{
    if (bytes.size() < 10 || !bytes.startsWith("GIF"))
        return {};
    const auto byte = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    return {byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
}

// Whether a GIF file holds its first picture whole: every block up to the
// end of that picture's data is there. Qt's reader shows a file cut short as
// far as it goes and leaves the rest blank, without an error.
bool FirstPictureComplete(const QByteArray &bytes)
{
    constexpr qsizetype HeaderSize = 13; // signature and logical screen
    constexpr char Extension = 0x21;
    constexpr char Picture = 0x2C;
    constexpr qsizetype PictureHeadSize = 9;
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // Bytes of the colour table that a flags byte announces.
    const auto tableSize = [](unsigned char flags) -> qsizetype {
        return (flags & 0x80) != 0 ? 3 << ((flags & 0x07) + 1) : 0;
    };
    if (bytes.size() < HeaderSize)
        return false;
    qsizetype at = HeaderSize + tableSize(byte(10));
    // Steps over a chain of data blocks up to its empty block.
    const auto skipBlocks = [&]() {
        while (at < bytes.size()) {
            const int size = byte(at++);
            if (size == 0)
                return true;
            at += size;
        }
        return false;
    };
    while (at < bytes.size()) {
        const char kind = bytes[at++];
        if (kind == Extension) {
            ++at; // its label
            if (!skipBlocks())
                return false;
        } else if (kind == Picture) {
            if (at + PictureHeadSize > bytes.size())
                return false;
            at += PictureHeadSize + tableSize(byte(at + PictureHeadSize - 1));
            ++at; // the code size of its data
            return skipBlocks();
        } else {
            return false;
        }
    }
    return false;
}

bool TooLarge(QSize size)
{
    return size.isValid() &&
           (size.width() > GeoPictureMaxSide || size.height() > GeoPictureMaxSide);
}

QImage DecodeGeoPicture(const QByteArray &bytes)
{
    if (TooLarge(GifScreenSize(bytes)))
        throw std::runtime_error("Map picture is too large");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setAllocationLimit(GeoPictureAllocationMb);
    if (TooLarge(reader.size()))
        throw std::runtime_error("Map picture is too large");
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("Map picture is not readable: " +
                                 reader.errorString().toStdString());
    if (TooLarge(image.size()))
        throw std::runtime_error("Map picture is too large");
    if (!FirstPictureComplete(bytes))
        throw std::runtime_error("Map picture is cut short");
    return image;
}

} // namespace

void TOrvCMainForm::RequestGeoMapImage(OrvCGeoMapItem &view)
{
    NetBufferList blocks;
    const QByteArray descriptor = view.Descriptor.Encode();
    blocks.AddData(descriptor.constData(), static_cast<std::int32_t>(descriptor.size()));
    // Replies are matched by description; the number only tells which view
    // a refusal concerns.
    const std::int32_t n = NUQ_SendNetMessage(GeoMapRequestCode, GeoMapRequestParam, &blocks);
    if (n != 0) {
        view.Requested = true;
        PendingGeoMapRequests[n] = descriptor;
    }
}

bool TOrvCMainForm::SettleGeoMapRequest(std::int32_t n, bool success)
{
    const auto found = PendingGeoMapRequests.find(n);
    if (found == PendingGeoMapRequests.end())
        return false;
    const QByteArray descriptor = found->second;
    PendingGeoMapRequests.erase(found);
    if (success || !GeoMaps)
        return true;
    // Refused: no picture will come, so the view is not left waiting for
    // one. It is asked for again when it is next shown, not at once, so that
    // a server that keeps refusing is not asked in a loop.
    const auto asked = GeoMapDescriptor::Decode(descriptor);
    OrvCGeoMapItem *view = asked ? GeoMaps->GetItem(GeoMaps->IndexOf(*asked)) : nullptr;
    if (view && view->Picture.isEmpty())
        view->Requested = false;
    return true;
}

void TOrvCMainForm::ReadMessToGeoMaps(const _NetMess &message)
{
    if (!GeoMaps || message.Header.BlockCount == 0 || message.Header.BodyLength == 0)
        return;
    std::unique_ptr<NetBufferList> blocks = NUQ_SplitNetBuffers(message);
    if (!blocks)
        return;
    try {
        for (int i = 0; i < blocks->Count(); ++i) {
            const _NetBufItem &block = *blocks->Item(i);
            const int index = NUQ_StoreGeoMapReply(
                *GeoMaps, reinterpret_cast<const char *>(block.Data), block.Length);
            const _BNValues *state = History ? History->Current() : nullptr;
            if (index >= 0 && state && OrdMapPages &&
                state->ActivePage == OrdMapPages->indexOf(GeoMapPage) &&
                state->GeoMapIndex == index)
                RefreshGeoMap();
        }
    } catch (...) {
        NUQ_ClearNetBuffers(blocks.get());
        throw;
    }
    // The body belongs to the message.
    NUQ_ClearNetBuffers(blocks.get());
}

bool TOrvCMainForm::GeoMapToScreen(const OrvCGeoMapItem *view)
{
    if (!GeoBox || !GeoImage)
        return true;
    if (!GeoImage->pixmap().isNull())
        GeoImage->clear();
    if (!view || view->Picture.isEmpty()) {
        // Only the box's background shows.
        GeoBox->setWidgetResizable(true);
        GeoPaintBox->setGeometry(GeoImage->rect());
        GeoBox->viewport()->update();
        return true;
    }
    bool shown = true;
    try {
        const QImage image = DecodeGeoPicture(view->Picture);
        GeoBox->setWidgetResizable(false);
        GeoImage->setPixmap(QPixmap::fromImage(image));
        GeoImage->resize(image.size());
        GeoPaintBox->setGeometry(QRect(QPoint(0, 0), image.size()));
        // The scroll bars that the size brings take their room first. The
        // box shows or hides them in a call it posts to itself when their
        // ranges change, and their room changes the ranges once more: the
        // box's posted events are handled until nothing is left for it.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(GeoBox, 0);
        QScrollBar *v = GeoBox->verticalScrollBar();
        QScrollBar *h = GeoBox->horizontalScrollBar();
        v->setValue((v->maximum() + v->minimum()) / 2);
        h->setValue((h->maximum() + h->minimum()) / 2);
    } catch (const std::exception &e) {
        GeoImage->clear();
        GeoBox->setWidgetResizable(true);
        AGlobalError(std::string(e.what()) + "\nTOrvCMainForm::GeoMapToScreen");
        // The base map comes from a file beside the program, not from the
        // server: say which, and what helps.
        if (view->File.isEmpty())
            ShowProblem(QStringLiteral("The map picture the server sent could not be shown: %1.")
                            .arg(QString::fromStdString(e.what())));
        else
            ShowProblem(
                QStringLiteral("The map picture %1 shipped with the program could not be "
                               "shown: %2. The map is asked of the server instead; "
                               "please reinstall the program.")
                    .arg(QDir::toNativeSeparators(view->File), QString::fromStdString(e.what())));
        shown = false;
    }
    GeoBox->viewport()->update();
    return shown;
}
