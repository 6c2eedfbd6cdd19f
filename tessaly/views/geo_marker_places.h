#pragma once
// The orders' markers as the map page's paint walks them: the top-left pixel,
// kind, order id and blink state of each marker in arrays of their own, and
// which markers later ones bury. The page keeps one between paints, so that
// the blink timer's repaints walk these arrays instead of tens of thousands
// of records scattered over the heap.
//
// The markers are gathered again when the book, its number of records or the
// view differ from the last paint's, and after Forget(): the owner calls it
// whenever it refills the book or changes an order's position, kind or id, or
// its blink state other than by drawing. Main thread only.

#include "tessaly/model/geo_map_descriptor.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

class GeoProjection;
class QPainter;
class TABook;

class TGeoMarkerPlaces
{
public:
    // Forgets the gathered markers; the next paint gathers them again.
    void Forget();

    // Gathers the markers of `orders` on `projection` unless those of the
    // last call still stand: each order with a longitude, a marker kind and a
    // point inside the view, in book order.
    void Update(const TABook &orders, const GeoProjection &projection);

    // The number of markers gathered.
    std::size_t Count() const { return At.size(); }
    // The top-left corner of marker `i`.
    QPoint TopLeft(std::size_t i) const { return At[i]; }

    // Sets the blink state of each marker (value 15 of its record) as a
    // drawing does: -1 when its order is not in `selected`, else the phase.
    // Fills `pictures` with each marker's picture (see NUQ_GeoLabelImages)
    // and `drawn` with the markers to draw, in drawing order: every one, or
    // with `blinkOnly` those selected or selected at the last drawing.
    // `kept` tells that these places serve many drawings, so that an index
    // of the order ids pays.
    void Blink(TABook &orders, const std::unordered_set<std::intptr_t> &selected, bool phase,
               bool blinkOnly, bool kept, std::vector<std::uint8_t> &pictures,
               std::vector<std::uint32_t> &drawn);

    // A marker that shows, and the part of its picture that does: the
    // smallest rectangle round its drawn pixels that no later marker covers.
    struct Shown
    {
        std::uint32_t Marker = 0;
        QRect Part;
    };

    // The markers that show when every one is drawn with `pictures` onto an
    // area of `size` pixels, one to one, in order: those of which some drawn
    // pixel inside the area is not covered by the markers drawn after them.
    // The last two answers are kept.
    const std::vector<Shown> &Showing(const std::vector<std::uint8_t> &pictures, QSize size);
    // Draws the part of a marker that shows, with `pictures` as asked of
    // Showing(). Each of them so drawn in order leaves what drawing every
    // marker whole leaves on the area: what lies outside a part is clear or
    // drawn over by a later part.
    void Draw(QPainter &painter, const Shown &shown,
              const std::vector<std::uint8_t> &pictures) const;

    // The markers of Showing(pictures, size) drawn in order on a clear layer
    // of `size`, made for that answer when it is asked for a second time
    // and kept with it (4 bytes a pixel); null the first time, when drawing
    // the markers one by one costs less than making the layer. Drawn on a
    // page it leaves what drawing each of them there leaves, as long as
    // every pixel of the marker pictures is clear or opaque (see
    // MarkersClearOrOpaque).
    const QImage *Layer(const std::vector<std::uint8_t> &pictures, QSize size);
    // Whether every pixel of every marker picture is clear or opaque.
    static bool MarkersClearOrOpaque();

private:
    // Blink states as kept here: -1, 0 and 1 as they are, any other value 2.
    static std::int8_t KeptState(std::intptr_t value);

    struct Cover
    {
        QSize Size;
        std::vector<std::uint8_t> Pictures;
        std::vector<std::uint8_t> Selected; // drawn over the others
        std::vector<Shown> Markers;         // those that show
        QImage Layer;                       // made when asked for again
        bool Asked = false;
    };

    // Marks in Selected the markers whose order is in `selected`, through
    // a bit per id over the range of its ids, when that range is narrow
    // enough; false, having marked nothing, when it is not. `selected` is
    // not empty.
    bool MarkSelectedByBits(const std::unordered_set<std::intptr_t> &selected);

    // Writes the state of each marker in Changed into its record.
    void WriteChangedStates(TABook &orders) const;

    Cover &CoverFor(const std::vector<std::uint8_t> &pictures, QSize size);

    // What the markers were gathered from.
    bool Gathered = false;
    bool Fresh = false; // gathered and not yet drawn
    const TABook *Book = nullptr;
    int Records = 0;
    GeoMapDescriptor View;
    double Factor = 0;

    std::vector<QPoint> At;
    std::vector<std::uint8_t> Kind;
    std::vector<std::int8_t> State;
    std::vector<std::intptr_t> OrderId;
    std::vector<int> Row; // the record's index in the book
    // (order id, marker) sorted, made when first needed.
    std::vector<std::pair<std::intptr_t, std::uint32_t>> ById;
    std::vector<std::uint8_t> Selected; // scratch of Blink
    std::vector<std::uint32_t> Changed; // markers whose state Blink changed
    std::array<Cover, 2> Covers;
    std::size_t NextCover = 0;
};
