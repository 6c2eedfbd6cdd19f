#pragma once
// Drawing what lies over a geographic map view: the routes of the trip on
// show, a marker per order, the numbered stop circles and the map labels. The
// map page draws it in its paint box's paint event, the map print on a copy
// of the picture.

#include <QImage>

#include <cstdint>
#include <vector>

class NUQ_RoundsList;
class OrvCGeoMapItem;
class OrvCGeoMapsList;
class QPainter;
class TABook;
class TGeoMarkerPlaces;
class TGeoStopLabels;

// The eight 20 x 20 marker pictures (see GeoMarkerSize): the four kinds, then
// the same highlighted.
const std::vector<QImage> &NUQ_GeoLabelImages();

struct TGeoOverlayInput
{
    const OrvCGeoMapsList *Maps = nullptr;
    const OrvCGeoMapItem *View = nullptr;
    TABook *Orders = nullptr;    // the orders on the map; none while they are not shown
    TABook *TripsBook = nullptr; // the trip on show (row 0 its title)
    const NUQ_RoundsList *Trips = nullptr;
    // The orders selected in the orders grid (value 1 their order ids).
    const TABook *Selection = nullptr;
    // The blink phase: selected markers and stops show highlighted while on.
    bool BlinkOn = false;
    // The markers as the last drawing found them, kept by the page between
    // drawings (see TGeoMarkerPlaces); none gathers them for this drawing.
    TGeoMarkerPlaces *Places = nullptr;
    // The stops' numbers as laid out by earlier drawings, kept by the page;
    // none lays them out for this drawing.
    TGeoStopLabels *StopLabels = nullptr;
};

// Draws the overlay. With `blinkOnly` only the markers and stops that are
// selected, or were at the last drawing, are drawn (over what is there). The
// blink state of each drawn item (value 15) becomes -1 when not selected and
// the phase (0 or 1) when selected.
void NUQ_DrawGeoOverlay(QPainter &painter, const TGeoOverlayInput &input, bool blinkOnly);

// The select-region band: its outline 2 pixels wide, inverting what is below.
void NUQ_DrawGeoRegionBand(QPainter &painter, int left, int top, int right, int bottom);
