#include "tessaly/views/geo_overlay_draw.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/rounds_list.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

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
    QPen pen(Cyan, NUQ_GeoRoutePenWidth(input.View->Descriptor.Scale), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The route tints the map below it without hiding it.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    QPolygon line;
    const auto flush = [&] {
        if (line.size() > 1)
            painter.drawPolyline(line);
        line.clear();
    };
    for (int row = 1; row + 1 < book.Count(); ++row) {
        const NUQ_RoundItem *trip = input.Trips->GetItem(input.Trips->IndexOfRoundId(
            static_cast<std::int32_t>(book.Item(row)->GetValue(GeoTripIdSlot))));
        if (!trip)
            continue;
        for (const NUQ_MapPointsBuffer::Point &point : trip->GetPoints().Points) {
            int x = 0;
            int y = 0;
            if (!NUQ_HasGeoPosition(point.Longitude, point.Latitude) ||
                !projection.GeoToScreen(point.Longitude, point.Latitude, false, x, y)) {
                flush();
                continue;
            }
            if (line.isEmpty() || line.last() != QPoint(x, y))
                line << QPoint(x, y);
        }
    }
    flush();
    painter.restore();
}

void DrawMarkers(QPainter &painter, const TGeoOverlayInput &input, const GeoProjection &projection,
                 const std::unordered_set<std::intptr_t> &selected, bool blinkOnly)
{
    const std::vector<QImage> &images = NUQ_GeoLabelImages();
    TABook &orders = *input.Orders;
    for (int i = 0; i < orders.Count(); ++i) {
        TABookItem &item = *orders.Item(i);
        const double longitude = item.GetNumber(GeoLongitudeSlot);
        if (longitude == 0)
            continue;
        const bool isSelected = selected.count(item.GetValue(GeoOrderIdSlot)) != 0;
        if (blinkOnly && !isSelected && item.GetValue(GeoBlinkSlot) == -1)
            continue;
        int x = 0;
        int y = 0;
        const auto kind = item.GetValue(GeoMarkerKindSlot);
        if (!projection.GeoToScreen(longitude, item.GetNumber(GeoLatitudeSlot), true, x, y) ||
            kind < 0 || kind >= GeoHighlightOffset)
            continue;
        const int picture = static_cast<int>(kind) +
                            (Blink(item, isSelected, input.BlinkOn) ? GeoHighlightOffset : 0);
        painter.drawImage(QPoint(x, y - GeoMarkerSize), images[static_cast<std::size_t>(picture)]);
    }
}

void DrawStops(QPainter &painter, const TGeoOverlayInput &input, const GeoProjection &projection,
               const std::unordered_set<std::intptr_t> &selected, bool blinkOnly)
{
    TABook &book = *input.TripsBook;
    const int n = book.Count();
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    const QFontMetrics metrics(painter.font());
    std::optional<QRect> previous;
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
            painter.setBrush(brush);
            painter.drawEllipse(circle.Box.translated(-4, -2));
            painter.drawEllipse(circle.Box.translated(-2, -1));
        }
        if (Blink(item, isSelected, input.BlinkOn))
            brush = Qt::white;
        painter.setBrush(brush);
        painter.drawEllipse(circle.Box);
        previous = circle.Box;
        painter.setBrush(Qt::NoBrush);
        const QSize text(metrics.horizontalAdvance(circle.Text), metrics.height());
        const QPoint at(circle.Box.left() + circle.Box.width() / 2 - text.width() / 2,
                        circle.Box.top() + circle.Box.height() / 2 - text.height() / 2);
        painter.drawText(QRect(at, text), Qt::AlignLeft | Qt::AlignTop, circle.Text);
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
