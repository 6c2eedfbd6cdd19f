// The work dialogs' own computing: an items package of 1,000 items read,
// normalised and written back (goal: under 5 ms), and the route order of 200
// orders of one served area.

#include "support/bench_main.h"

#include "tessaly/model/items_normalize.h"
#include "tessaly/model/items_package.h"
#include "tessaly/model/route_order.h"

#include <cstdio>
#include <random>

namespace {

QByteArray ThousandItems()
{
    TNUQ_Items package;
    for (int i = 0; i < 1000; ++i) {
        auto *item = new TNUQ_Item;
        item->AddField("item_no", "NQI-" + std::to_string(i % 12 + 1));
        item->AddField("item_name", "Washer");
        item->AddField("item_dsc", "Washer (standard)");
        item->AddField("item_cost", "120.50");
        item->AddField("item_price", "162.68");
        item->AddField("item_disc", "5");
        item->AddField("items_qord", std::to_string(i % 4 + 1));
        item->AddField("items_qship", "1");
        item->AddField("items_ext", "0.00");
        item->AddField("item_id", std::to_string(i % 12 + 1));
        package.Add(item);
    }
    QByteArray bytes;
    WriteItemsPackage(&package, &bytes);
    return bytes;
}

void BM_ItemsPackageRoundTrip(benchmark::State &state)
{
    const QByteArray blob = ThousandItems();
    const std::string separator = SystemDecimalSeparator();
    for (auto _ : state) {
        TNUQ_Items package;
        if (!package.LoadFromStream(&blob)) {
            state.SkipWithError("the package did not read");
            return;
        }
        for (int i = 0; i < package.Count(); ++i)
            NormalizeItem(package[i], separator);
        QByteArray written;
        WriteItemsPackage(&package, &written);
        benchmark::DoNotOptimize(written.data());
    }
    state.counters["blob_bytes"] = static_cast<double>(blob.size());
}
BENCHMARK(BM_ItemsPackageRoundTrip)->Unit(benchmark::kMillisecond);

void BM_RouteOrder(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lon(-97.4, -96.2), lat(32.3, 33.2);
    std::vector<RoutePoint> points;
    for (int i = 0; i < state.range(0); ++i)
        points.push_back({lon(random), lat(random)});
    for (auto _ : state)
        benchmark::DoNotOptimize(RouteOrder(points).data());
}
BENCHMARK(BM_RouteOrder)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
