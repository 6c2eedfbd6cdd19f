/*
 * Holds the arithmetic of the map overlay: marker kinds by order status, which coordinates count
 * as a position, and where each trip row's stop lies. It also computes the stop circle and its
 * text, route pen widths, frames of degrees around the orders or a trip's stops, a band widened to
 * the screen's shape, and the objects under a pixel. Frames are built by FrameBuilder, which
 * gathers positions and then adds a margin. Hit tests project each point through the maps list's
 * view before comparing pixels.
 */
#include "tessaly/model/geo_overlay_model.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/rounds_list.h"

#include <algorithm>
#include <cmath>

namespace {

// A coordinate closer than 0.1 degrees to zero counts as no position. StopRadius is the half side
// of a stop's box in pixels, and HomeWidening is the number of pixels added to each side of the
// wide stop box.
constexpr double NoPosition = 0.1;
constexpr int StopRadius = 10;
constexpr int HomeWidening = 5;

// Frame start values and the margin step shared by the order and trip frames.
struct FrameBuilder
{
    GeoFrame Frame{0, 0, -180, 180};
    bool Found = false;

    // Each position stretches the edges to include it and records that something was found.
    void Add(double longitude, double latitude)
    {
        Frame.West = std::min(Frame.West, longitude);
        Frame.East = std::max(Frame.East, longitude);
        Frame.North = std::max(Frame.North, latitude);
        Frame.South = std::min(Frame.South, latitude);
        Found = true;
    }

    void Widen(double factor)
    {
        // Every edge moves out by the factor times the larger span: a frame 2 degrees tall and 1
        // wide with factor 0.8 grows by 1.6 on each side.
        const double m = factor * std::max(std::fabs(Frame.South - Frame.North),
                                           std::fabs(Frame.West - Frame.East));
        Frame.South -= m;
        Frame.North += m;
        Frame.West -= m;
        Frame.East += m;
    }
};

} // namespace

int NUQ_GeoMarkerKind(const std::string &status)
{
    // Gives 0 to 3 for the four known statuses and -1 for any other.
    if (status == OrderStatusOrdered)
        return 0;
    if (status == OrderStatusHold)
        return 1;
    if (status == OrderStatusCompleted)
        return 2;
    if (status == OrderStatusScheduled)
        return 3;
    return -1;
}

bool NUQ_HasGeoPosition(double longitude, double latitude)
{
    // Both coordinates must be at least 0.1 in magnitude.
    return !(std::fabs(longitude) < NoPosition) && !(std::fabs(latitude) < NoPosition);
}

bool NUQ_TripStopPosition(const TABook &tripsBook, const NUQ_RoundsList &trips, int row,
                          double &longitude, double &latitude)
{
    const int n = tripsBook.Count();
    // Row 0 never has a stop. Every later row except the last takes the From point of its own
    // row's trip, and the last row takes the To point of the trip on the row above. With four
    // rows, row 3 gives row 2's To point; with two rows there is no row above, so the result is
    // false.
    if (row < 1 || row >= n)
        return false;
    const bool last = row == n - 1;
    const TABookItem *named = tripsBook.Item(last ? row - 1 : row);
    if (!named || (last && row - 1 < 1))
        return false;
    const NUQ_RoundItem *trip =
        trips.FindRoundId(static_cast<std::int32_t>(named->GetValue(GeoTripIdSlot)));
    if (!trip)
        return false;
    longitude = last ? trip->ToLongitude : trip->FromLongitude;
    latitude = last ? trip->ToLatitude : trip->FromLatitude;
    return NUQ_HasGeoPosition(longitude, latitude);
}

GeoStopCircle NUQ_GeoStopCircle(int x, int y, int row, int rowCount, bool hasOrder)
{
    GeoStopCircle circle;
    circle.HasOrder = hasOrder;
    circle.Box =
        QRect(QPoint(x - StopRadius, y - StopRadius), QSize(2 * StopRadius, 2 * StopRadius));
    circle.Text = QString::number(row);
    // From four rows on, a stop without an order shows 1,<rowCount - 1>, so rowCount 5 shows 1,4.
    // Its box then widens from 20 to 30 pixels.
    if (!hasOrder && rowCount >= 4) {
        circle.Text = QStringLiteral("1,%1").arg(rowCount - 1);
        circle.Box.adjust(-HomeWidening, 0, HomeWidening, 0);
    }
    return circle;
}

int NUQ_GeoRoutePenWidth(std::int32_t scale)
{
    // Scale 10 gives 12 + 20 = 32, and any scale of 30 or above gives 12. The 64-bit subtraction
    // cannot overflow for any 32-bit scale.
    return 12 + static_cast<int>(std::max<std::int64_t>(30 - std::int64_t{scale}, 0));
}

bool NUQ_CalcOrdersGeoFrame(const TABook *book, GeoFrame *frame)
{
    if (!book || !frame)
        return false;
    FrameBuilder builder;
    for (int i = 0; i < book->Count(); ++i) {
        const TABookItem *item = book->Item(i);
        const double latitude = item->GetNumber(GeoLatitudeSlot);
        const double longitude = item->GetNumber(GeoLongitudeSlot);
        if (NUQ_HasGeoPosition(longitude, latitude))
            builder.Add(longitude, latitude);
    }
    // The frame is written even when no order had a position; the result is then false.
    builder.Widen(0.8);
    *frame = builder.Frame;
    return builder.Found;
}

bool NUQ_CalcTripGeoFrame(const TABook &tripsBook, const NUQ_RoundsList &trips, GeoFrame &frame)
{
    FrameBuilder builder;
    // Trips not found by id are skipped; both ends of each found trip count.
    for (int row = 1; row < tripsBook.Count(); ++row) {
        const NUQ_RoundItem *trip = trips.GetItem(trips.IndexOfRoundId(
            static_cast<std::int32_t>(tripsBook.Item(row)->GetValue(GeoTripIdSlot))));
        if (!trip)
            continue;
        if (NUQ_HasGeoPosition(trip->FromLongitude, trip->FromLatitude))
            builder.Add(trip->FromLongitude, trip->FromLatitude);
        if (NUQ_HasGeoPosition(trip->ToLongitude, trip->ToLatitude))
            builder.Add(trip->ToLongitude, trip->ToLatitude);
    }
    builder.Widen(1.5);
    frame = builder.Frame;
    return builder.Found;
}

QRect NUQ_WidenGeoRegion(const QRect &band, std::int32_t screenWidth, std::int32_t screenHeight)
{
    // Edges as the band holds them: right and bottom exclusive.
    long long left = band.left();
    long long top = band.top();
    long long right = left + band.width();
    long long bottom = top + band.height();
    // Without a positive screen width the band comes back unchanged.
    if (screenWidth > 0) {
        // r is the screen's height over its width, and the shorter side of the band grows by half
        // the difference at each edge. Example: a 1280 by 1024 screen gives r = 0.8. A band 100 by
        // 50 gets dh = 30, so top and bottom move 15 each, while dw = trunc(62.5 - 100) is below 0
        // and leaves the width unchanged.
        const double r = static_cast<double>(screenHeight) / screenWidth;
        const double width = static_cast<double>(right - left);
        const double height = static_cast<double>(bottom - top);
        const auto dh = static_cast<long long>(std::trunc(width * r - height));
        const auto dw = r != 0 ? static_cast<long long>(std::trunc(height / r - width)) : 0;
        if (dh > 0) {
            bottom += dh / 2;
            top -= dh / 2;
        }
        if (dw > 0) {
            right += dw / 2;
            left -= dw / 2;
        }
    }
    return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                 QSize(static_cast<int>(right - left), static_cast<int>(bottom - top)));
}

std::vector<GeoHit> NUQ_GeoObjectsAtPoint(const OrvCGeoMapsList &maps, const OrvCGeoMapItem &view,
                                          const TABook *tripsBook, const NUQ_RoundsList *trips,
                                          const TABook *orders, int x, int y, bool *stops)
{
    std::vector<GeoHit> hits;
    if (tripsBook && trips) {
        for (int row = 1; row < tripsBook->Count(); ++row) {
            double longitude = 0;
            double latitude = 0;
            int px = 0;
            int py = 0;
            if (!NUQ_TripStopPosition(*tripsBook, *trips, row, longitude, latitude) ||
                !maps.GeoToScreen(&view, longitude, latitude, true, px, py))
                continue;
            // A hit is any pixel within StopRadius of the stop point, edges included, which makes
            // a square of 21 by 21.
            if (x >= px - StopRadius && x <= px + StopRadius && y >= py - StopRadius &&
                y <= py + StopRadius) {
                const TABookItem *item = tripsBook->Item(row);
                hits.push_back({"( " + std::to_string(row) + " )\r\n" + item->GetText(GeoLabelSlot),
                                item->GetValue(GeoOrderIdSlot)});
            }
        }
    }
    if (stops)
        *stops = !hits.empty();
    // Orders are tested only when no stop was hit.
    if (!hits.empty() || !orders)
        return hits;
    for (int i = 0; i < orders->Count(); ++i) {
        const TABookItem *item = orders->Item(i);
        const double longitude = item->GetNumber(GeoLongitudeSlot);
        int px = 0;
        int py = 0;
        // An order whose longitude is exactly 0 is skipped.
        if (longitude == 0 ||
            !maps.GeoToScreen(&view, longitude, item->GetNumber(GeoLatitudeSlot), true, px, py))
            continue;
        // The marker's box reaches GeoMarkerSize to the right of and above its point, edges
        // included.
        if (x >= px && x <= px + GeoMarkerSize && y >= py - GeoMarkerSize && y <= py)
            hits.push_back({item->GetText(GeoLabelSlot), item->GetValue(GeoOrderIdSlot)});
    }
    return hits;
}
