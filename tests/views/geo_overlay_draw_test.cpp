#include "tessaly/views/geo_overlay_draw.h"

#include "support/geo_views.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/views/geo_marker_places.h"
#include "tessaly/views/geo_stop_labels.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A 400 x 300 server view, 1000 pixels a degree, centred on (-97, 35): the
// centre is pixel (200, 150).
class GeoOverlayDrawTest : public ::testing::Test
{
protected:
    GeoOverlayDrawTest() : maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903)
    {
        view.Descriptor = GeoView(400, 300, 1000, -97.0, 35.0, 1);
        view.Picture = "GIF";
        input.Maps = &maps;
        input.View = &view;
        selection.SetTableName("disp_order");
    }

    TABookItem *AddOrder(std::intptr_t id, double longitude, double latitude, int kind)
    {
        auto *item = new TABookItem;
        item->SetValue(GeoOrderIdSlot, id);
        item->SetNumber(GeoLongitudeSlot, longitude);
        item->SetNumber(GeoLatitudeSlot, latitude);
        item->SetValue(GeoMarkerKindSlot, kind);
        item->SetValue(GeoBlinkSlot, 0);
        orders.Add(item);
        return item;
    }

    void Select(std::intptr_t id)
    {
        auto *item = new TABookItem;
        item->SetValue(GeoOrderIdSlot, id);
        selection.Add(item);
    }

    QImage Draw(bool blinkOnly = false, QColor background = Qt::white)
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        NUQ_DrawGeoOverlay(painter, input, blinkOnly);
        return image;
    }

    // The marker picture drawn at an order's point (x, y): its square.
    static QImage MarkerAt(const QImage &image, int x, int y)
    {
        return image.copy(x, y - GeoMarkerSize, GeoMarkerSize, GeoMarkerSize)
            .convertToFormat(QImage::Format_ARGB32);
    }

    static QImage Plain(int picture)
    {
        QImage on(GeoMarkerSize, GeoMarkerSize, QImage::Format_RGB32);
        on.fill(Qt::white);
        QPainter(&on).drawImage(0, 0, NUQ_GeoLabelImages()[static_cast<std::size_t>(picture)]);
        return on.convertToFormat(QImage::Format_ARGB32);
    }

    OrvCGeoMapsList maps;
    OrvCGeoMapItem view;
    TABook orders;
    TABook selection;
    TGeoOverlayInput input;
};

} // namespace

TEST_F(GeoOverlayDrawTest, EightDistinctMarkerPictures)
{
    const auto &images = NUQ_GeoLabelImages();
    ASSERT_EQ(images.size(), 8u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].size(), QSize(20, 20));
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(images[i], images[j]) << i << " and " << j;
    }
}

TEST_F(GeoOverlayDrawTest, SelectedMarkerAlternatesWithThePhaseAndOthersStayPlain)
{
    TABookItem *selected = AddOrder(5, -97.125, 35.125, 3); // pixel (75, 25)
    TABookItem *other = AddOrder(6, -96.875, 35.125, 0);    // pixel (325, 25)
    Select(5);
    input.Orders = &orders;
    input.Selection = &selection;
    // Three blink steps: plain, highlighted, plain again.
    for (const bool phase : {false, true, false}) {
        SCOPED_TRACE(phase);
        input.BlinkOn = phase;
        const QImage image = Draw();
        EXPECT_EQ(MarkerAt(image, 75, 25), Plain(phase ? 3 + GeoHighlightOffset : 3));
        EXPECT_EQ(MarkerAt(image, 325, 25), Plain(0));
        EXPECT_EQ(selected->GetValue(GeoBlinkSlot), phase ? 1 : 0);
        EXPECT_EQ(other->GetValue(GeoBlinkSlot), -1);
    }
    // Drawing again in the same phase changes nothing: the phase is the
    // timer's, not the paint's.
    input.BlinkOn = true;
    EXPECT_EQ(Draw(), Draw());

    // Blink-only drawing leaves markers that were and are unselected alone.
    const QImage blink = Draw(true, Qt::black);
    EXPECT_EQ(blink.pixelColor(330, 12), QColor(Qt::black));
    EXPECT_NE(blink.pixelColor(80, 12), QColor(Qt::black));
}

TEST_F(GeoOverlayDrawTest, MarkersBuriedByLaterOnesLeaveThePictureAsDrawingEveryOneDoes)
{
    // A dense pile in every kind, some selected and highlighted, some over
    // the view's four edges; every fourth on a whole pixel step so that
    // markers lie exactly on one another.
    for (int i = 0; i < 3000; ++i) {
        const double longitude = -97.21 + (i * 37 % 421) / 1000.0 + (i % 4 ? 0.0003 * (i % 7) : 0);
        const double latitude = 34.84 + (i * 53 % 331) / 1000.0;
        AddOrder(i + 1, longitude, latitude, i % 4);
        if (i % 9 == 0)
            Select(i + 1);
    }
    input.Orders = &orders;
    input.Selection = &selection;
    input.BlinkOn = true;
    // The reference draws every marker: a recorded picture is no raster
    // device, so nothing is left out when it is recorded.
    QPicture recorded;
    {
        QPainter painter(&recorded);
        NUQ_DrawGeoOverlay(painter, input, false);
    }
    // Also through a painter shifted by its own translation, so that markers
    // beyond the right and bottom edges of the image reach into it.
    for (const QPoint shift : {QPoint(0, 0), QPoint(-5, -3)}) {
        SCOPED_TRACE(shift.x());
        QImage reference(400, 300, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            painter.translate(shift);
            painter.drawPicture(0, 0, recorded);
        }
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(shift);
            NUQ_DrawGeoOverlay(painter, input, false);
        }
        EXPECT_EQ(image, reference);
    }
}

namespace {

// A dense pile of markers in every kind, spread over `spread` pixels round
// the view's centre, some over the view's edges.
void FillPile(TABook &book, int spread)
{
    book.Clear();
    for (int i = 0; i < 3000; ++i) {
        auto *item = new TABookItem;
        item->SetValue(GeoOrderIdSlot, i + 1);
        item->SetNumber(GeoLongitudeSlot, -97.0 + (i * 37 % (2 * spread + 1) - spread) / 1000.0);
        item->SetNumber(GeoLatitudeSlot, 35.0 + (i * 53 % (spread + 1) - spread / 2) / 1000.0);
        item->SetValue(GeoMarkerKindSlot, i % 4);
        item->SetValue(GeoBlinkSlot, 0);
        book.Add(item);
    }
}

} // namespace

TEST_F(GeoOverlayDrawTest, MarkersKeptBetweenDrawingsDrawAsGatheredAfresh)
{
    // Two equal books: one drawn with places kept from drawing to drawing,
    // one gathered afresh each time. Through blink steps, a new selection,
    // a blink-only drawing, another view, a window's kind of picture, a
    // shifted painter and a refilled book both must show the same and leave
    // the same blink states.
    TABook kept;
    FillPile(kept, 210);
    FillPile(orders, 210);
    TGeoMarkerPlaces places;
    TGeoOverlayInput keptInput = input;
    keptInput.Orders = &kept;
    keptInput.Selection = &selection;
    keptInput.Places = &places;
    input.Orders = &orders;
    input.Selection = &selection;
    struct Step
    {
        const char *name;
        bool phase;
        bool blinkOnly = false;
        int select = 0;  // select every n-th order anew; 0 keeps the selection
        double east = 0; // moves the view east by this many degrees
        int spread = 0;  // refills both books over this spread
        QImage::Format format = QImage::Format_RGB32;
        QPoint shift = QPoint(); // the painter's own translation
    };
    const auto draw = [](const TGeoOverlayInput &with, const Step &step) {
        QImage image(400, 300, step.format);
        image.fill(step.blinkOnly ? Qt::black : Qt::white);
        QPainter painter(&image);
        painter.translate(step.shift);
        NUQ_DrawGeoOverlay(painter, with, step.blinkOnly);
        return image;
    };
    const Step steps[] = {
        {"first drawing", true, false, 9},
        {"blink off", false},
        {"blink on again", true},
        {"blink off again", false},
        {"another selection", true, false, 7},
        {"blink-only drawing", false, true},
        {"after it", true},
        {"one selected", false, false, 1000000},
        {"selected again", true, false, 5},
        {"another view", false, false, 0, 0.05},
        {"on a window's kind of picture", true, false, 0, 0, 0,
         QImage::Format_ARGB32_Premultiplied},
        {"through a shifted painter", false, false, 0, 0, 0, QImage::Format_RGB32, QPoint(5, 3)},
        {"a refilled book", true, false, 0, 0, 120},
        {"blink off over it", false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.select) {
            selection.Clear();
            for (int id = 1; id <= 3000; id += step.select)
                Select(id);
        }
        if (step.east != 0)
            view.Descriptor.Longitude += step.east;
        if (step.spread) {
            FillPile(kept, step.spread);
            FillPile(orders, step.spread);
            places.Forget();
        }
        input.BlinkOn = keptInput.BlinkOn = step.phase;
        ASSERT_EQ(draw(keptInput, step), draw(input, step));
        for (int i = 0; i < orders.Count(); ++i)
            ASSERT_EQ(kept.Item(i)->GetValue(GeoBlinkSlot), orders.Item(i)->GetValue(GeoBlinkSlot))
                << "order " << i + 1;
    }
}

TEST_F(GeoOverlayDrawTest, SelectionMarksTheSameMarkersWhateverTheSpreadOfItsIds)
{
    // Selected ids within a narrow range are looked up as bits over it; a
    // selection whose ids spread wide is looked up id by id. Both must pick
    // the same markers: the one as drawn, the other with an id no order has
    // far away added. Orders lie just outside the range at both ends, and
    // at the ends of the id type, where the distance to the range wraps.
    std::vector<std::intptr_t> ids;
    for (std::intptr_t id = -100; id < 500; id += 3)
        ids.push_back(id);
    ids.insert(ids.end(), {-101, 501, INTPTR_MIN, INTPTR_MAX, INTPTR_MIN + 1, 0});
    for (std::size_t i = 0; i < ids.size(); ++i)
        AddOrder(ids[i], -97.19 + static_cast<double>(i % 20) * 0.019,
                 35.14 - static_cast<double>(i / 20) * 0.025, static_cast<int>(i % 4));
    input.Orders = &orders;
    const std::vector<std::vector<std::intptr_t>> selections = {
        {-100, 200, 497},                     // the ends of the orders' range
        {-1, 2, 5, 8, 11, 14, 17, 20, 23, 0}, // one word's worth and a bit
        {-100},                               // a range of one id
        {502, 503},                           // none of the orders
    };
    for (const auto &chosen : selections) {
        SCOPED_TRACE(chosen.front());
        std::vector<QImage> drawings;
        std::vector<std::vector<std::intptr_t>> states;
        for (const bool spreadWide : {false, true}) {
            selection.Clear();
            for (const std::intptr_t id : chosen)
                Select(id);
            if (spreadWide)
                Select(std::intptr_t{1} << 40);
            input.Selection = &selection;
            input.BlinkOn = true;
            drawings.push_back(Draw());
            states.emplace_back();
            for (int i = 0; i < orders.Count(); ++i)
                states.back().push_back(orders.Item(i)->GetValue(GeoBlinkSlot));
        }
        EXPECT_EQ(drawings[0], drawings[1]);
        EXPECT_EQ(states[0], states[1]);
        EXPECT_EQ(std::count(states[0].begin(), states[0].end(), 1),
                  std::count_if(chosen.begin(), chosen.end(), [&ids](std::intptr_t id) {
                      return std::find(ids.begin(), ids.end(), id) != ids.end();
                  }));
    }
}

TEST_F(GeoOverlayDrawTest, MarkersOutsideTheViewOrWithoutKindAreNotDrawn)
{
    const struct
    {
        const char *name;
        double longitude;
        std::intptr_t kind;
        bool drawn;
    } cases[] = {
        {"on the view's left edge", -97.2, 0, true},
        {"a little further west", -97.2005, 0, false},
        {"without a marker kind", -97.1, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        orders.Clear();
        AddOrder(1, c.longitude, 34.86, static_cast<int>(c.kind)); // row 290
        input.Orders = &orders;
        const QImage image = Draw(false, Qt::white);
        const int x = c.longitude < -97.15 ? 1 : 101;
        EXPECT_EQ(image.pixelColor(x, 285) != QColor(Qt::white), c.drawn);
    }
}

TEST_F(GeoOverlayDrawTest, StopNumbersKeptBetweenDrawingsDrawAsLaidOutAfresh)
{
    // A trip of twelve legs in a ring, so that one- and two-digit numbers
    // show; drawn with the numbers kept from drawing to drawing and laid out
    // afresh, in two fonts one after the other, through a shifted painter
    // and onto pictures of another resolution (a print's, a second screen's),
    // both must show the same.
    NUQ_RoundsList trips;
    TABook book;
    book.Add(new TABookItem);
    for (int i = 0; i < 12; ++i) {
        const double angle = i * 3.14159265 / 6;
        auto *leg = new NUQ_RoundItem;
        leg->FromLongitude = -97.0 + 0.15 * std::cos(angle);
        leg->FromLatitude = 35.0 + 0.1 * std::sin(angle);
        leg->ToLongitude = -97.0 + 0.15 * std::cos(angle + 3.14159265 / 6);
        leg->ToLatitude = 35.0 + 0.1 * std::sin(angle + 3.14159265 / 6);
        trips.AddRound(leg);
        auto *row = new TABookItem;
        row->SetValue(GeoOrderIdSlot, i % 3 ? i + 1 : 0);
        row->SetValue(GeoTripIdSlot, leg->RoundId);
        book.Add(row);
    }
    book.Add(new TABookItem);
    input.TripsBook = &book;
    input.Trips = &trips;
    TGeoStopLabels labels;
    TGeoOverlayInput keptInput = input;
    keptInput.StopLabels = &labels;
    const auto draw = [](const TGeoOverlayInput &with, int pointSize, QPoint shift, int dpi) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPointSize(pointSize);
        painter.setFont(font);
        painter.translate(shift);
        NUQ_DrawGeoOverlay(painter, with, false);
        return image;
    };
    const struct
    {
        int pointSize;
        QPoint shift;
        int dpi;
    } steps[] = {{8, {}, 96},           {8, {}, 96},  {20, {}, 96}, {20, QPoint(7, 4), 96},
                 {8, QPoint(7, 4), 96}, {8, {}, 192}, {8, {}, 96}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.pointSize);
        SCOPED_TRACE(step.dpi);
        ASSERT_EQ(draw(keptInput, step.pointSize, step.shift, step.dpi),
                  draw(input, step.pointSize, step.shift, step.dpi));
    }
}

TEST_F(GeoOverlayDrawTest, RouteTintsTheMapAndStopsStackWithLabelsOnTop)
{
    NUQ_RoundsList trips;
    TABook book;
    book.Add(new TABookItem);
    const double points[][2] = {{-97.125, 35.0}, {-97.125, 35.0}, {-96.875, 35.0}};
    for (int i = 0; i < 3; ++i) {
        auto *row = new TABookItem;
        row->SetValue(GeoOrderIdSlot, 7 + 2 * i);
        if (i < 2) {
            auto *leg = new NUQ_RoundItem;
            leg->FromLongitude = points[i][0];
            leg->FromLatitude = points[i][1];
            leg->ToLongitude = points[i + 1][0];
            leg->ToLatitude = points[i + 1][1];
            leg->Points.Points = {{points[i][0], points[i][1]}, {points[i + 1][0], 35.0}};
            leg->Points.PointCount = 2;
            trips.AddRound(leg);
            row->SetValue(GeoTripIdSlot, leg->RoundId);
        }
        book.Add(row);
    }
    input.TripsBook = &book;
    input.Trips = &trips;
    auto *label = new TANUQCustomMapObject;
    label->Text = "Label";
    label->Longitude = -96.9375;
    label->Latitude = 34.9375;
    maps.Labels.Add(label);

    const QImage image = Draw(false, QColor(200, 100, 50));
    // The route's pen is cyan combined with the map by AND.
    EXPECT_EQ(image.pixelColor(150, 150), QColor(0, 100, 50));
    // Stops 1 and 2 at one place: two more circles stacked up-left of them.
    EXPECT_EQ(image.pixelColor(62, 148), QColor(0, 255, 255));
    EXPECT_EQ(image.pixelColor(325, 150), QColor(0, 255, 255)) << "the last stop";
    // The label's balloon runs out of its point (262, 212) in a white tail.
    EXPECT_EQ(image.pixelColor(271, 203), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(262, 217), QColor(200, 100, 50));
}

TEST_F(GeoOverlayDrawTest, StopCirclesLeaveThePictureAsDrawingEveryCircleDoes)
{
    // Legs starting at stops all over the view, some over its four edges,
    // every third twice at one place (a stack), with and without orders
    // (the home stop is wider), some selected so that they blink white.
    NUQ_RoundsList trips;
    TABook book;
    book.Add(new TABookItem);
    for (int i = 0; i < 60; ++i) {
        auto *leg = new NUQ_RoundItem;
        const int at = i % 3 == 2 ? i - 1 : i;
        leg->FromLongitude = -97.205 + (at * 37 % 411) / 1000.0;
        leg->FromLatitude = 34.845 + (at * 53 % 311) / 1000.0;
        leg->ToLongitude = leg->FromLongitude + 0.01;
        leg->ToLatitude = leg->FromLatitude;
        trips.AddRound(leg);
        auto *row = new TABookItem;
        row->SetValue(GeoOrderIdSlot, i % 4 ? i + 1 : 0);
        row->SetValue(GeoTripIdSlot, leg->RoundId);
        book.Add(row);
        if (i % 5 == 0)
            Select(i + 1);
    }
    book.Add(new TABookItem);
    input.TripsBook = &book;
    input.Trips = &trips;
    input.Selection = &selection;
    for (const bool phase : {true, false}) {
        SCOPED_TRACE(phase);
        input.BlinkOn = phase;
        // A recorded picture is no raster device: every circle is drawn
        // when it is played back.
        QPicture recorded;
        {
            QPainter painter(&recorded);
            NUQ_DrawGeoOverlay(painter, input, false);
        }
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage reference(400, 300, format);
            reference.fill(QColor(200, 100, 50));
            QPainter(&reference).drawPicture(0, 0, recorded);
            QImage image(400, 300, format);
            image.fill(QColor(200, 100, 50));
            {
                QPainter painter(&image);
                NUQ_DrawGeoOverlay(painter, input, false);
            }
            EXPECT_EQ(image, reference);
        }
    }
}

// Route points are the server's: one far off the view projects to the ends
// of the int range, and the route still runs from the view out towards it.
TEST_F(GeoOverlayDrawTest, RouteToAPointFarOffTheViewRunsOutOfIt)
{
    struct Case
    {
        double longitude, latitude; // the far point
        int x, y;                   // a pixel on the way there from (200, 150)
    };
    const Case cases[] = {
        {1e9, 35.0, 350, 150},
        {-1e9, 35.0, 50, 150},
        {-97.0, 1e9, 200, 50},
        {-97.0, -1e9, 200, 250},
    };
    for (const Case &c : cases) {
        NUQ_RoundsList trips;
        TABook book;
        book.Add(new TABookItem);
        auto *leg = new NUQ_RoundItem;
        leg->FromLongitude = -97.0;
        leg->FromLatitude = 35.0;
        leg->ToLongitude = -96.875;
        leg->ToLatitude = 35.0;
        leg->Points.Points = {{-97.0, 35.0}, {c.longitude, c.latitude}};
        leg->Points.PointCount = 2;
        trips.AddRound(leg);
        auto *from = new TABookItem;
        from->SetValue(GeoTripIdSlot, leg->RoundId);
        book.Add(from);
        book.Add(new TABookItem);
        input.TripsBook = &book;
        input.Trips = &trips;

        const QImage image = Draw(false, QColor(200, 100, 50));
        EXPECT_EQ(image.pixelColor(c.x, c.y), QColor(0, 100, 50))
            << c.longitude << ", " << c.latitude;
    }
}
