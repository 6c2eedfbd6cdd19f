#pragma once
// What the geographic map draws over a view and what a click there hits,
// as plain geometry: the orders' markers, the stops of the trip on show with
// their numbered circles, the frames that views are fitted to, and the
// select-region band. The map page paints and picks from these.
//
// Books: an order item holds value 1 order_id, value 14 its marker kind,
// value 15 its blink state, number 1 latitude, number 2 longitude and text 3
// its label. The trips book's row 0 is the title; rows 1 .. n - 1 are the
// stops, with value 1 the order id (0 for a home point), value 7 the id of
// the trip that leaves the stop and text 3 the stop's description.

#include "tessaly/model/geo_map_descriptor.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class NUQ_RoundsList;
class OrvCGeoMapItem;
class OrvCGeoMapsList;
class TABook;

// Slots of the books read and written here.
constexpr int GeoOrderIdSlot = 1;
constexpr int GeoTripIdSlot = 7;
constexpr int GeoMarkerKindSlot = 14;
constexpr int GeoBlinkSlot = 15;
constexpr int GeoLatitudeSlot = 1;  // number
constexpr int GeoLongitudeSlot = 2; // number
constexpr int GeoLabelSlot = 3;     // text

// Marker pictures: 0 Ordered, 1 Hold, 2 Completed, 3 Scheduled; the same
// highlighted are 4 to 7. Each is this many pixels square and stands on its
// point (its lower-left corner).
constexpr int GeoMarkerSize = 20;
constexpr int GeoHighlightOffset = 4;

// Marker kind of an order status; -1 (no marker) for any other status.
int NUQ_GeoMarkerKind(const std::string &status);

// Degrees of a point; a coordinate below 0.1 in absolute value means none.
bool NUQ_HasGeoPosition(double longitude, double latitude);

// The position of stop `row` (1 .. n - 1) of the trips book: the start of the
// trip the row names, and for the last row the end of the trip the row before
// names. False when that trip is not in `trips` or the point has no position.
bool NUQ_TripStopPosition(const TABook &tripsBook, const NUQ_RoundsList &trips, int row,
                          double &longitude, double &latitude);

// A stop's circle: 20 pixels round its point, widened by 5 pixels on each
// side for a home point ("1,n") when the book has 4 rows or more; the text
// is the row number otherwise.
struct GeoStopCircle
{
    QRect Box; // left, top and the exclusive right and bottom
    QString Text;
    bool HasOrder = false;
};
GeoStopCircle NUQ_GeoStopCircle(int x, int y, int row, int rowCount, bool hasOrder);

// The route pen's width in pixels at a view scale: 12, and 1 more for each
// step of scale below 30.
int NUQ_GeoRoutePenWidth(std::int32_t scale);

// The bounding frame of a book's positioned orders with a margin of 0.8 of
// the larger span on every side. West and north start at 0 and east and south
// at -180 and 180 (every position of the system lies west of 0 and north of
// the equator); the margin is added even when no point was found. False for
// no book, no frame or no positioned order.
bool NUQ_CalcOrdersGeoFrame(const TABook *book, GeoFrame *frame);

// The frame of the trip on show: the start and end point of the trip each of
// rows 1 .. n - 1 names, with a margin of 1.5 of the larger span. False when
// no point was found.
bool NUQ_CalcTripGeoFrame(const TABook &tripsBook, const NUQ_RoundsList &trips, GeoFrame &frame);

// The select-region band widened to the screen's proportions round its
// centre: 200 x 50 on a 1280 x 1024 screen becomes 200 x 160.
QRect NUQ_WidenGeoRegion(const QRect &band, std::int32_t screenWidth, std::int32_t screenHeight);

// One object under a click: its caption (and hint) and the order id it
// stands for (0 for a stop without an order).
struct GeoHit
{
    std::string Caption;
    std::intptr_t OrderId = 0;
};

// The stops whose circle holds (x, y) (10 pixels round the centre, bounds
// included), as "( i )\r\n" + the row's text; when none, the orders whose
// marker square holds it ([px, px + 20] x [py - 20, py]). `stops` tells which.
std::vector<GeoHit> NUQ_GeoObjectsAtPoint(const OrvCGeoMapsList &maps, const OrvCGeoMapItem &view,
                                          const TABook *tripsBook, const NUQ_RoundsList *trips,
                                          const TABook *orders, int x, int y, bool *stops);
