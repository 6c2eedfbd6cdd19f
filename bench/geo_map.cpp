// The geographic map page's drawing: a 1256 x 1004 server view with order
// markers (every twentieth selected) and a trip of 500 legs, each with its
// route points, drawn as the paint box's paint event draws it (the picture
// below, then the overlay, with the markers' places and the stops' numbers
// kept from paint to paint as the page keeps them), and the blink-only
// drawing.
//
//   BM_GeoMapPagePaint/M    the whole page with M markers (10,000 and
//                           100,000)          goal: 16 ms at 10,000 in every run
//   BM_GeoMapPageFirstPaint/M   the same page right after its markers or its
//                           view changed: the markers' places gathered anew
//   BM_GeoMapPixelFloor/M   its floor: the picture, the route layer (a white
//                           page ANDed over it) and as many marker pixels as M
//                           markers hold, blended in whole-page images with no
//                           work per marker; goal at 100,000: the page within
//                           1.5 times this
//   BM_GeoMapPartsPaint     the markers alone (0) and the trip alone (1)
//
// The page paints run three times and report min, median and max; the
// machine's load when the run started is in the context. Also reported: how
// far pixel -> degrees -> pixel drifts on the base map and on a server view
// (by design, not a fault).

#include "support/bench_main.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/views/geo_marker_places.h"
#include "tessaly/views/geo_overlay_draw.h"
#include "tessaly/views/geo_stop_labels.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 1256;
constexpr int Height = 1004;

struct MapPage
{
    explicit MapPage(int markers)
        : maps(QString(), QString(), 36.195, -97.3, 33000, 5, 7000, 1269, 903)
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
        for (int i = 0; i < markers; ++i) {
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
        input.Places = &places;         // as the page keeps them between paints
        input.StopLabels = &stopLabels; // likewise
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
    TGeoMarkerPlaces places;
    TGeoStopLabels stopLabels;
    TGeoOverlayInput input;
    std::string error;
};

// One page per number of markers, kept for all cases.
MapPage *PageFor(benchmark::State &state, int markers)
{
    static std::map<int, std::unique_ptr<MapPage>> pages;
    auto &page = pages[markers];
    if (!page) {
        page = std::make_unique<MapPage>(markers);
        bench_support::AtShutdown([] { pages.clear(); });
    }
    if (!page->error.empty()) {
        state.SkipWithError(page->error.c_str());
        return nullptr;
    }
    return page.get();
}

constexpr int Markers = 10000;

void BM_GeoMapPagePaint(benchmark::State &state)
{
    MapPage *page = PageFor(state, static_cast<int>(state.range(0)));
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
double Least(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double Most(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

void ThreeRuns(benchmark::internal::Benchmark *bench)
{
    bench->Arg(Markers)->Arg(10 * Markers)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    bench->Repetitions(3)->ComputeStatistics("min", Least)->ComputeStatistics("max", Most);
}

BENCHMARK(BM_GeoMapPagePaint)->Apply(ThreeRuns);

void BM_GeoMapPageFirstPaint(benchmark::State &state)
{
    MapPage *page = PageFor(state, static_cast<int>(state.range(0)));
    if (!page)
        return;
    for (auto _ : state) {
        page->places.Forget(); // as after a refill or a move of the view
        QPainter painter(&page->canvas);
        painter.drawImage(0, 0, page->picture);
        NUQ_DrawGeoOverlay(painter, page->input, false);
        page->input.BlinkOn = !page->input.BlinkOn;
    }
}
BENCHMARK(BM_GeoMapPageFirstPaint)->Apply(ThreeRuns);

// The pixels the page cannot do without: the picture, then the markers'
// pixels (20 x 20 each, premultiplied, over the page) in page-sized images,
// so that nothing is done per marker.
void BM_GeoMapPixelFloor(benchmark::State &state)
{
    MapPage *page = PageFor(state, static_cast<int>(state.range(0)));
    if (!page)
        return;
    const std::vector<QImage> &pictures = NUQ_GeoLabelImages();
    QImage markers(Width, Height, QImage::Format_ARGB32_Premultiplied);
    markers.fill(Qt::transparent);
    {
        QPainter tiles(&markers);
        for (int y = 0; y + GeoMarkerSize <= Height; y += GeoMarkerSize)
            for (int x = 0; x + GeoMarkerSize <= Width; x += GeoMarkerSize)
                tiles.drawImage(x, y,
                                pictures[static_cast<std::size_t>((x + y) / GeoMarkerSize % 4)]);
    }
    const std::int64_t perImage = std::int64_t{Width} * Height;
    const std::int64_t pixels = state.range(0) * GeoMarkerSize * GeoMarkerSize;
    for (auto _ : state) {
        QPainter painter(&page->canvas);
        painter.drawImage(0, 0, page->picture);
        QImage layer(Width, Height, QImage::Format_RGB32);
        layer.fill(Qt::white);
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(0, 0, layer);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (std::int64_t done = 0; done < pixels; done += perImage) {
            const int rows = static_cast<int>(
                std::min<std::int64_t>(Height, (pixels - done + Width - 1) / Width));
            painter.drawImage(QPoint(0, 0), markers, QRect(0, 0, Width, rows));
        }
    }
    state.counters["marker_pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_GeoMapPixelFloor)->Apply(ThreeRuns);

void BM_GeoMapBlinkOnlyPaint(benchmark::State &state)
{
    MapPage *page = PageFor(state, Markers);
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
    MapPage *page = PageFor(state, Markers);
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

// The load average when the run starts: figures of a busy machine are
// read beside it.
void NoteLoad()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        benchmark::AddCustomContext("loadavg", load.readLine().trimmed().toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    NoteLoad();
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
