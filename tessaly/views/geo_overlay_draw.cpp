#include "tessaly/views/geo_overlay_draw.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/views/geo_marker_places.h"
#include "tessaly/views/geo_stop_labels.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>

namespace {

const QColor Cyan(0, 255, 255);
const QColor Lime(0, 255, 0);

QImage MakeMarker(const QColor &flag, bool highlighted)
{
    QImage image(GeoMarkerSize, GeoMarkerSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The pole stands on the lower-left pixel, the point of the order.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(1, GeoMarkerSize - 1, 1, 1);
    const QRect cloth(2, 1, GeoMarkerSize - 4, 11);
    p.setPen(QPen(highlighted ? QColor(255, 0, 0) : QColor(Qt::black), highlighted ? 2 : 1));
    p.setBrush(highlighted ? QColor(255, 255, 0) : flag);
    p.drawRect(cloth);
    if (highlighted) {
        p.setBrush(flag);
        p.setPen(Qt::NoPen);
        p.drawRect(cloth.adjusted(4, 3, -4, -3));
    }
    return image;
}

std::unordered_set<std::intptr_t> SelectedIds(const TABook *selection)
{
    std::unordered_set<std::intptr_t> ids;
    ids.reserve(selection ? static_cast<std::size_t>(selection->Count()) : 0);
    for (int i = 0; selection && i < selection->Count(); ++i)
        ids.insert(selection->Item(i)->GetValue(GeoOrderIdSlot));
    return ids;
}

// Blink state of a drawn item; whether it shows highlighted.
bool Blink(TABookItem &item, bool selected, bool phase)
{
    item.SetValue(GeoBlinkSlot, selected ? (phase ? 1 : 0) : -1);
    return selected && phase;
}

void DrawRoutes(QPainter &painter, const TGeoOverlayInput &input, const GeoProjection &projection)
{
    const TABook &book = *input.TripsBook;
    // The route is drawn as its segments: one long self-crossing path would
    // cost far more to stroke, and round caps join the segments alike.
    QList<QLine> segments;
    QList<QPoint> vertices;
    std::optional<QPoint> last; // the pen's position; none after a break
    for (int row = 1; row + 1 < book.Count(); ++row) {
        const NUQ_RoundItem *trip = input.Trips->FindRoundId(
            static_cast<std::int32_t>(book.Item(row)->GetValue(GeoTripIdSlot)));
        if (!trip)
            continue;
        for (const NUQ_MapPointsBuffer::Point &point : trip->GetPoints().Points) {
            int x = 0;
            int y = 0;
            if (!NUQ_HasGeoPosition(point.Longitude, point.Latitude) ||
                !projection.GeoToScreen(point.Longitude, point.Latitude, false, x, y)) {
                last.reset();
                continue;
            }
            const QPoint at(x, y);
            if (last && *last != at)
                segments << QLine(*last, at);
            if (!last || *last != at)
                vertices << at;
            last = at;
        }
    }
    if (segments.isEmpty())
        return;
    // The pen colour is combined with the map by AND: the route tints the
    // map without hiding it. The lines go onto a white layer first, which is
    // then ANDed with what lies below in one pass.
    const int width = NUQ_GeoRoutePenWidth(input.View->Descriptor.Scale);
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    const QRect shown = painter.clipBoundingRect().isEmpty()
                            ? device
                            : painter.clipBoundingRect().toAlignedRect() & device;
    // A route point far off the view projects to the ends of the int range,
    // so the box round the route and its pen is worked out in 64 bits and
    // cut to the part shown before it becomes a rectangle.
    std::int64_t left = std::numeric_limits<std::int64_t>::max();
    std::int64_t top = left;
    std::int64_t right = std::numeric_limits<std::int64_t>::min();
    std::int64_t bottom = right;
    for (const QPoint &vertex : vertices) {
        left = std::min<std::int64_t>(left, vertex.x());
        top = std::min<std::int64_t>(top, vertex.y());
        right = std::max<std::int64_t>(right, vertex.x());
        bottom = std::max<std::int64_t>(bottom, vertex.y());
    }
    left = std::max<std::int64_t>(left - width, shown.left());
    top = std::max<std::int64_t>(top - width, shown.top());
    right = std::min<std::int64_t>(right + width, shown.right());
    bottom = std::min<std::int64_t>(bottom + width, shown.bottom());
    if (shown.isEmpty() || left > right || top > bottom)
        return;
    const QRect area(QPoint(static_cast<int>(left), static_cast<int>(top)),
                     QPoint(static_cast<int>(right), static_cast<int>(bottom)));
    QImage layer(area.size(), QImage::Format_RGB32);
    layer.fill(Qt::white);
    {
        // Flat-ended lines with a round dot at each point look as a round
        // pen does, at a fraction of its cost.
        QImage dot(width, width, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        {
            QPainter disc(&dot);
            disc.setPen(Qt::NoPen);
            disc.setBrush(Cyan);
            disc.drawEllipse(QRectF(0, 0, width, width));
        }
        QPainter lines(&layer);
        lines.translate(-area.topLeft());
        lines.setPen(QPen(Cyan, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        lines.drawLines(segments);
        // Only the dots that reach the layer are drawn.
        const QPoint centre(width / 2, width / 2);
        const auto reaches = [width](int at, int low, int high) {
            return std::int64_t{at} >= std::int64_t{low} - width &&
                   std::int64_t{at} <= std::int64_t{high} + width;
        };
        for (const QPoint &vertex : vertices)
            if (reaches(vertex.x(), area.left(), area.right()) &&
                reaches(vertex.y(), area.top(), area.bottom()))
                lines.drawImage(vertex - centre, dot);
    }
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

// Whether every drawn pixel of a marker lies one to one on a pixel of a
// raster device and is blended over it as it is: no scaling or turning, no
// shift of the painter's own (the device's area is the area looked at),
// whole-pixel shifts of a window inside its window, source over at full
// opacity. Pictures, printers and PDF files keep every marker.
bool DrawsPixelForPixel(const QPainter &painter)
{
    const QTransform &map = painter.deviceTransform();
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
           painter.combinedTransform().type() == QTransform::TxNone &&
           map.type() <= QTransform::TxTranslate && map.dx() == std::trunc(map.dx()) &&
           map.dy() == std::trunc(map.dy()) && painter.device() &&
           painter.device()->devicePixelRatio() == 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.opacity() == 1.0;
}

// Whether the painter draws onto a 32-bit picture (a window's too), where
// blending a clear or opaque pixel leaves what drawing that pixel does.
bool OntoPlain32BitPicture(const QPainter &painter)
{
    const QPaintDevice *target = painter.paintEngine()->paintDevice();
    if (!target || target->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage *>(target)->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// Whether a layer of clear and opaque pixels the size of the device, drawn
// at its top-left corner, leaves what drawing the markers on it one by one
// leaves, on a painter that draws them pixel for pixel.
bool LayerDrawsAsMarkersDo(const QPainter &painter)
{
    return TGeoMarkerPlaces::MarkersClearOrOpaque() && OntoPlain32BitPicture(painter);
}

// The stops' circles, one picture per size and colour: the circle as the
// stops are drawn (a black pen one pixel wide, no antialiasing) with a clear
// margin round it, so its pixels are clear or opaque and blending it leaves
// what drawing the circle leaves. Drawing a picture costs a fraction of
// drawing an outlined circle.
class StopCircles
{
public:
    // Whether the painter lays the pictures' pixels as drawing the circles
    // would; if not, every circle is drawn.
    explicit StopCircles(const QPainter &painter)
        : Usable(!painter.testRenderHint(QPainter::Antialiasing) && DrawsPixelForPixel(painter) &&
                 OntoPlain32BitPicture(painter))
    {}

    // The painter's pen is the stops' pen and its brush no brush.
    void Draw(QPainter &painter, const QRect &box, const QColor &brush)
    {
        if (!Usable) {
            painter.setBrush(brush);
            painter.drawEllipse(box);
            painter.setBrush(Qt::NoBrush);
            return;
        }
        painter.drawImage(box.topLeft() - QPoint(Margin, Margin), For(box.size(), brush));
    }

private:
    static constexpr int Margin = 2;

    struct Made
    {
        QSize Size;
        QRgb Brush;
        QImage Picture;
    };

    const QImage &For(QSize size, const QColor &brush)
    {
        for (const Made &made : Pictures)
            if (made.Size == size && made.Brush == brush.rgba())
                return made.Picture;
        QImage picture(size.grownBy(QMargins(Margin, Margin, Margin + 1, Margin + 1)),
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter circle(&picture);
            circle.setPen(QPen(Qt::black, 1));
            circle.setBrush(brush);
            circle.drawEllipse(QRect(QPoint(Margin, Margin), size));
        }
        Pictures.push_back({size, brush.rgba(), picture});
        return Pictures.back().Picture;
    }

    bool Usable;
    std::vector<Made> Pictures;
};

void DrawMarkers(QPainter &painter, const TGeoOverlayInput &input, const GeoProjection &projection,
                 const std::unordered_set<std::intptr_t> &selected, bool blinkOnly)
{
    const std::vector<QImage> &images = NUQ_GeoLabelImages();
    TGeoMarkerPlaces once;
    TGeoMarkerPlaces &places = input.Places ? *input.Places : once;
    places.Update(*input.Orders, projection);
    std::vector<std::uint8_t> pictures;
    std::vector<std::uint32_t> drawn;
    places.Blink(*input.Orders, selected, input.BlinkOn, blinkOnly, input.Places != nullptr,
                 pictures, drawn);
    // Thousands of markers bury one another: a full drawing leaves out those
    // that later ones cover completely, and the page looks the same. The
    // blink drawing paints over what is there, so it draws every one.
    if (blinkOnly || drawn.size() <= 1 || !DrawsPixelForPixel(painter)) {
        for (const std::uint32_t i : drawn)
            painter.drawImage(places.TopLeft(i), images[pictures[i]]);
        return;
    }
    const QSize area(painter.device()->width(), painter.device()->height());
    // Places kept between drawings keep the markers that show on a layer
    // too, drawn in one go from their second drawing on.
    if (input.Places && LayerDrawsAsMarkersDo(painter)) {
        if (const QImage *layer = places.Layer(pictures, area)) {
            painter.drawImage(QPoint(0, 0), *layer);
            return;
        }
    }
    for (const TGeoMarkerPlaces::Shown &shown : places.Showing(pictures, area))
        places.Draw(painter, shown, pictures);
}

void DrawStops(QPainter &painter, const TGeoOverlayInput &input, const GeoProjection &projection,
               const std::unordered_set<std::intptr_t> &selected, bool blinkOnly)
{
    TABook &book = *input.TripsBook;
    const int n = book.Count();
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    StopCircles circles(painter);
    const QFont font = painter.font();
    const int height = QFontMetrics(font).height();
    std::optional<QRect> previous;
    TGeoStopLabels once;
    TGeoStopLabels &labels = input.StopLabels ? *input.StopLabels : once;
    for (int row = 1; row < n; ++row) {
        TABookItem &item = *book.Item(row);
        const std::intptr_t orderId = item.GetValue(GeoOrderIdSlot);
        const bool isSelected = orderId != 0 && selected.count(orderId) != 0;
        if (blinkOnly && !isSelected && item.GetValue(GeoBlinkSlot) == -1)
            continue;
        double longitude = 0;
        double latitude = 0;
        int x = 0;
        int y = 0;
        if (!NUQ_TripStopPosition(book, *input.Trips, row, longitude, latitude) ||
            !projection.GeoToScreen(longitude, latitude, true, x, y))
            continue;
        const GeoStopCircle circle = NUQ_GeoStopCircle(x, y, row, n, orderId != 0);
        QColor brush = circle.HasOrder ? Cyan : Lime;
        if (previous && *previous == circle.Box) {
            // Stops at one place show as a stack.
            circles.Draw(painter, circle.Box.translated(-4, -2), brush);
            circles.Draw(painter, circle.Box.translated(-2, -1), brush);
        }
        if (Blink(item, isSelected, input.BlinkOn))
            brush = Qt::white;
        circles.Draw(painter, circle.Box, brush);
        previous = circle.Box;
        // The numbers are laid out once, not once a stop.
        const TGeoStopLabels::Label &label = labels.For(circle.Text, font);
        const QPoint at(circle.Box.left() + circle.Box.width() / 2 - label.Advance / 2,
                        circle.Box.top() + circle.Box.height() / 2 - height / 2);
        painter.drawStaticText(at, label.Text);
    }
    painter.restore();
}

void DrawLabels(QPainter &painter, const TGeoOverlayInput &input, const GeoProjection &projection)
{
    painter.save();
    const QFontMetrics metrics(painter.font());
    const TANUQMapObjectsList &labels = input.Maps->Labels;
    for (int i = 0; i < labels.Count(); ++i) {
        const TANUQCustomMapObject *label = labels.Item(i);
        int x = 0;
        int y = 0;
        if (!label || !projection.GeoToScreen(label->Longitude, label->Latitude, true, x, y))
            continue;
        const QString text = QString::fromStdString(label->Text);
        const QSize size = metrics.size(0, text);
        const int left = x + 10;
        const int bottom = y - 10;
        const int right = left + size.width() + 2;
        const int top = bottom - size.height() - 2;
        const QPolygon balloon({QPoint(x, y), QPoint(left, bottom - 5), QPoint(left, top),
                                QPoint(right, top), QPoint(right, bottom),
                                QPoint(left + 5, bottom)});
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawPolygon(balloon);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(QRect(QPoint(left + 1, top + 1), size), Qt::AlignLeft | Qt::AlignTop,
                         text);
    }
    painter.restore();
}

} // namespace

const std::vector<QImage> &NUQ_GeoLabelImages()
{
    static const std::vector<QImage> images = [] {
        const QColor flags[] = {QColor(30, 90, 230), QColor(240, 140, 0), QColor(120, 120, 120),
                                QColor(0, 160, 60)};
        std::vector<QImage> made;
        for (const bool highlighted : {false, true})
            for (const QColor &flag : flags)
                made.push_back(MakeMarker(flag, highlighted));
        return made;
    }();
    return images;
}

void NUQ_DrawGeoOverlay(QPainter &painter, const TGeoOverlayInput &input, bool blinkOnly)
{
    if (!input.Maps || !input.View)
        return;
    const GeoProjection projection = input.Maps->Projection(*input.View);
    const std::unordered_set<std::intptr_t> selected = SelectedIds(input.Selection);
    const bool trip = input.TripsBook && input.Trips;
    if (!blinkOnly && trip)
        DrawRoutes(painter, input, projection);

    if (input.Orders)
        DrawMarkers(painter, input, projection, selected, blinkOnly);
    if (trip)
        DrawStops(painter, input, projection, selected, blinkOnly);
    if (!blinkOnly && input.Maps->Labels.Count() > 0)
        DrawLabels(painter, input, projection);
}

void NUQ_DrawGeoRegionBand(QPainter &painter, int left, int top, int right, int bottom)
{
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
    painter.restore();
}
