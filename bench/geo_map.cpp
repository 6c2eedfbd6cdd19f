// The geographic map page's drawing: a 1256 x 1004 server view with 10,000
// order markers (every twentieth selected) and a trip of 500 legs, each with
// its route points, drawn as the paint box's paint event draws it (the
// picture below, then the overlay), and the blink-only drawing. The goal is
// a paint under 16 ms. Also reported: how far pixel -> degrees -> pixel
// drifts on the base map and on a server view (by design, not a fault).

#include "support/bench_main.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/views/geo_overlay_draw.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr int Width = 1256;
constexpr int Height = 1004;

struct MapPage
{
    MapPage() : maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903)
    {
        view.Descriptor.Width = Width;
        view.Descriptor.Height = Height;
        view.Descriptor.Scale = 1000; // 1000 pixels a degree
        view.Descriptor.Longitude = -97.0;
        view.Descriptor.Latitude = 33.0;
        view.Picture = "GIF";
        picture = QImage(Width, Height, QImage::Format_RGB32);
        picture.fill(QColor(242, 239, 233));
        QRandomGenerator random(17);
        const auto within = [&random](double centre, double half) {
            return centre - half + random.bounded(2 * half);
        };
        selection.SetTableName("disp_order");
        for (int i = 0; i < 10000; ++i) {
            auto *order = new TABookItem;
            order->SetValue(GeoOrderIdSlot, i + 1);
            order->SetNumber(GeoLongitudeSlot, within(-97.0, 0.62));
            order->SetNumber(GeoLatitudeSlot, within(33.0, 0.5));
            order->SetValue(GeoMarkerKindSlot, i % 4);
            order->SetValue(GeoBlinkSlot, 0);
            orders.Add(order);
            if (i % 20 == 0) {
                auto *selected = new TABookItem;
                selected->SetValue(GeoOrderIdSlot, i + 1);
                selection.Add(selected);
            }
        }
        trips.Add(new TABookItem);
        double lon = -97.5;
        double lat = 32.6;
        for (int leg = 0; leg < 500; ++leg) {
            auto *item = new NUQ_RoundItem;
            item->FromLongitude = lon;
            item->FromLatitude = lat;
            for (int p = 0; p < 20; ++p) {
                lon = std::clamp(lon + within(0.0, 0.01), -97.6, -96.4);
                lat = std::clamp(lat + within(0.0, 0.01), 32.55, 33.45);
                item->Points.Points.push_back({lon, lat});
            }
            item->Points.PointCount = 20;
            item->ToLongitude = lon;
            item->ToLatitude = lat;
            legs.AddRound(item);
            auto *row = new TABookItem;
            row->SetValue(GeoOrderIdSlot, leg % 3 == 0 ? 0 : leg * 20 + 1);
            row->SetValue(GeoTripIdSlot, item->RoundId);
            trips.Add(row);
        }
        trips.Add(new TABookItem); // the last stop: the end of the last leg
        input.Maps = &maps;
        input.View = &view;
        input.Orders = &orders;
        input.TripsBook = &trips;
        input.Trips = &legs;
        input.Selection = &selection;
        canvas = QImage(Width, Height, QImage::Format_RGB32); // as an opaque window
    }

    OrvCGeoMapsList maps;
    OrvCGeoMapItem view;
    QImage picture;
    QImage canvas;
    TABook orders;
    TABook selection;
    TABook trips;
    NUQ_RoundsList legs;
    TGeoOverlayInput input;
    std::string error;
};

void BM_GeoMapPagePaint(benchmark::State &state)
{
    MapPage *page = bench_support::SharedFixture<MapPage>(state);
    if (!page)
        return;
    for (auto _ : state) {
        QPainter painter(&page->canvas);
        painter.drawImage(0, 0, page->picture);
        NUQ_DrawGeoOverlay(painter, page->input, false);
        page->input.BlinkOn = !page->input.BlinkOn;
    }
    state.counters["markers"] = page->orders.Count();
    state.counters["legs"] = page->legs.GetCount();
}
BENCHMARK(BM_GeoMapPagePaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GeoMapBlinkOnlyPaint(benchmark::State &state)
{
    MapPage *page = bench_support::SharedFixture<MapPage>(state);
    if (!page)
        return;
    for (auto _ : state) {
        QPainter painter(&page->canvas);
        NUQ_DrawGeoOverlay(painter, page->input, true);
        page->input.BlinkOn = !page->input.BlinkOn;
    }
}
void BM_GeoMapPartsPaint(benchmark::State &state)
{
    MapPage *page = bench_support::SharedFixture<MapPage>(state);
    if (!page)
        return;
    TGeoOverlayInput input = page->input;
    if (state.range(0) == 0)
        input.TripsBook = nullptr;
    else
        input.Orders = nullptr;
    for (auto _ : state) {
        QPainter painter(&page->canvas);
        NUQ_DrawGeoOverlay(painter, input, false);
    }
}
BENCHMARK(BM_GeoMapPartsPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GeoMapBlinkOnlyPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The largest distance, in pixels along either axis, between a pixel and
// the pixel of its degrees, over every 4th pixel of the view.
int MaxDrift(const OrvCGeoMapsList &maps, const OrvCGeoMapItem &view)
{
    int drift = 0;
    for (int y = 0; y < view.Descriptor.Height; y += 4)
        for (int x = 0; x < view.Descriptor.Width; x += 4) {
            double longitude = 0;
            double latitude = 0;
            int px = 0;
            int py = 0;
            maps.ScreenToGeo(&view, x, y, longitude, latitude);
            if (maps.GeoToScreen(&view, longitude, latitude, false, px, py))
                drift = std::max({drift, std::abs(px - x), std::abs(py - y)});
        }
    return drift;
}

void BM_GeoRoundTripDrift(benchmark::State &state)
{
    OrvCGeoMapsList maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903);
    OrvCGeoMapItem server;
    server.Descriptor.Width = Width;
    server.Descriptor.Height = Height;
    server.Descriptor.Scale = 7000;
    server.Descriptor.Longitude = -97.0;
    server.Descriptor.Latitude = 38.0;
    int base = 0;
    int atMax = 0;
    for (auto _ : state) {
        base = MaxDrift(maps, *maps.GetItem(0));
        atMax = MaxDrift(maps, server);
    }
    state.counters["base_map_px"] = base;
    state.counters["scale_7000_px"] = atMax;
}
BENCHMARK(BM_GeoRoundTripDrift)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
