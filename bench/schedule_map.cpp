// The schedule map over a cache of people in served areas with a day of
// orders, at 1920 x 1080 on the offscreen platform:
//
//   BM_Refill/P/O           a refill with every flag from an emptied map: rows,
//                           masks, orders and trip legs    goal under 30 ms
//   BM_RefillUnchanged/P/O  a refill with every flag where nothing changed:
//                           its inputs are compared and the board kept
//                           goal under half a refill from empty
//   BM_StatementsFloor/P/O  the floor of both: the statements a refill runs,
//                           replayed on the bare connection, every column of
//                           every row read; at 8,000 people a refill stays
//                           within twice its floor
//   BM_Paint/P/O            one paint of the whole page    goal under 16 ms
//
// The arguments are the people and the orders of the day, in 50 areas:
// 500 and 5,000; 2,000 and 5,000; 2,000 with ten orders each (20,000); and
// 8,000 with ten each (80,000). The cache is written once per pair (not
// timed). Each case runs three times and reports its min, median and max;
// the machine's load when the run started is in the context.

#include "tessaly/views/schedule_map.h"
#include "platform/local_database.h"
#include "platform/local_session.h"
#include "support/bench_main.h"
#include "tessaly/cache/cache_tables.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/date_time.h"

#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int AreaCount = 50;

// A cache of `people` people and their orders, and a map over it.
struct ScheduleCache
{
    ScheduleCache(int people, int orders)
    {
        if (!dir.isValid()) {
            error = "no temporary directory";
            return;
        }
        alias = QStringLiteral("BenchSchedule_%1_%2").arg(people).arg(orders);
        platform::LocalSession::AddAlias(alias, dir.path());
        database = platform::LocalSession::Database(alias);
        if (!CreateLocalTables(*database).empty()) {
            error = "cache tables not made";
            return;
        }
        savedAlias = CacheAliasName;
        CacheAliasName = alias.toStdString();
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd "));
        database->ExecSql("begin");
        for (int a = 1; a <= AreaCount; ++a)
            database->ExecSql("insert into disp_area (area_id,name,state) values (?,?,?)",
                              {a, QStringLiteral("Area %1").arg(a, 3, 10, QLatin1Char('0')), "TX"});
        int order = 0;
        for (int p = 1; p <= people; ++p) {
            const int area = 1 + p % AreaCount;
            const double lon = -97.0 - p * 0.001;
            database->ExecSql(
                "insert into disp_staff (staff_id,name,xtype,homelon,homelat,homelon2,"
                "homelat2) values (?,?,?,?,?,?,?)",
                {p, QStringLiteral("Person %1").arg(p), p % 3 ? "Sales" : "Delivery", lon, 32.0,
                 lon, 32.0});
            database->ExecSql("insert into disp_serv (area_id,staff_id,timemasklo,timemaskhi) "
                              "values (?,?,?,?)",
                              {area, p, p % 7 == 0 ? 15 : 0, 0});
            const int perPerson = orders / people + (p <= orders % people ? 1 : 0);
            for (int k = 0; k < perPerson; ++k) {
                ++order;
                const int minutes = 6 * 60 + k * 80 + (p % 4) * 15;
                database->ExecSql(
                    "insert into disp_order (JUBNETRECORDID,order_id,staff_id,area_id,appointment,"
                    "timetowork,status,xtype,longitude,latitude) values (?,?,?,?,?,?,?,?,?,?)",
                    {order, order, p, area,
                     day + QStringLiteral("%1:%2")
                               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                               .arg(minutes % 60, 2, 10, QLatin1Char('0')),
                     60, k % 5 ? "Scheduled" : "Completed", "Sales", lon + k * 0.01, 32.1});
            }
        }
        database->ExecSql("commit");
        map = std::make_unique<TKT_ScheduleMap>();
        map->resize(1920, 1080);
        map->show();
        for (int i = 0; i < 3 && map->IsDrawLocked(); ++i)
            map->DrawUnlock();
        map->FSetMainDate(ADateToDouble(QDate::currentDate()));
        map->SetActive(true);
        map->SetShown(true);
        if (map->RowCount() < people)
            error = "the map did not fill";
        // The statements of one refill, with their values, for the floor.
        sqlite3_trace_v2(
            database->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) {
                char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
                if (sql)
                    static_cast<std::vector<std::string> *>(context)->emplace_back(sql);
                sqlite3_free(sql);
                return 0;
            },
            &statements);
        map->SetActive(false);
        map->SetActive(true);
        sqlite3_trace_v2(database->Handle(), 0, nullptr, nullptr);
    }
    ~ScheduleCache()
    {
        map.reset();
        CacheAliasName = savedAlias;
        database.reset();
        platform::LocalSession::DeleteAlias(alias);
    }

    QTemporaryDir dir;
    QString alias;
    std::shared_ptr<platform::LocalDatabase> database;
    std::string savedAlias;
    std::unique_ptr<TKT_ScheduleMap> map;
    std::vector<std::string> statements;
    std::string error;
};

// One cache per number of people, kept for all cases.
ScheduleCache *CacheFor(benchmark::State &state)
{
    static std::map<std::pair<int, int>, std::unique_ptr<ScheduleCache>> caches;
    const int people = static_cast<int>(state.range(0));
    const int orders = static_cast<int>(state.range(1));
    auto &cache = caches[{people, orders}];
    if (!cache) {
        cache = std::make_unique<ScheduleCache>(people, orders);
        bench_support::AtShutdown([] { caches.clear(); });
    }
    if (!cache->error.empty()) {
        state.SkipWithError(cache->error.c_str());
        return nullptr;
    }
    // The maps read the cache of the global alias: this one's.
    CacheAliasName = cache->alias.toStdString();
    return cache.get();
}

void BM_Refill(benchmark::State &state)
{
    ScheduleCache *cache = CacheFor(state);
    if (!cache)
        return;
    TKT_ScheduleMap &map = *cache->map;
    for (auto _ : state) {
        state.PauseTiming();
        map.SetActive(false);
        state.ResumeTiming();
        map.SetActive(true); // everything dirty, refilled at once
    }
    state.counters["rows"] = map.RowCount();
    state.counters["legs"] = map.Trips.GetCount();
}

void BM_RefillUnchanged(benchmark::State &state)
{
    ScheduleCache *cache = CacheFor(state);
    if (!cache)
        return;
    TKT_ScheduleMap &map = *cache->map;
    for (auto _ : state)
        map.Refresh(TNUQCustomScheduleMap::RefreshAll);
    state.counters["rows"] = map.RowCount();
}

// Prepares, steps and reads every statement of a refill straight from
// SQLite: what the refill cannot do in less.
void BM_StatementsFloor(benchmark::State &state)
{
    ScheduleCache *cache = CacheFor(state);
    if (!cache)
        return;
    sqlite3 *db = cache->database->Handle();
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const std::string &sql : cache->statements) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
                state.SkipWithError("a statement does not prepare");
                return;
            }
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_INTEGER:
                        benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
                        break;
                    case SQLITE_FLOAT:
                        benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                        benchmark::DoNotOptimize(sqlite3_column_bytes(statement, c));
                    }
                }
            }
            sqlite3_finalize(statement);
        }
    }
    state.counters["statements"] = static_cast<double>(cache->statements.size());
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_Paint(benchmark::State &state)
{
    ScheduleCache *cache = CacheFor(state);
    if (!cache)
        return;
    TKT_ScheduleMap &map = *cache->map;
    QImage page(map.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&page);
        map.viewport()->render(&painter);
    }
    state.counters["rows"] = map.RowCount();
}

double Least(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double Most(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

void Sizes(benchmark::internal::Benchmark *bench)
{
    bench->Args({500, 5000})->Args({2000, 5000})->Args({2000, 20000})->Args({8000, 80000});
    bench->Unit(benchmark::kMillisecond)->Repetitions(3);
    bench->ComputeStatistics("min", Least)->ComputeStatistics("max", Most);
}

BENCHMARK(BM_Refill)->Apply(Sizes);
BENCHMARK(BM_RefillUnchanged)->Apply(Sizes);
BENCHMARK(BM_StatementsFloor)->Apply(Sizes);
BENCHMARK(BM_Paint)->Apply(Sizes);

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
