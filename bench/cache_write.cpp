// Writing 100,000 orders (all 42 server columns, realistic texts) into the
// cache as they arrive from the server: record-set packets of 10,000 orders
// each, written through the data module and the orders bridge. The floor is
// the same rows inserted with one prepared statement in one transaction into
// the same table (with the same record-id index) on a database opened the
// same way. Prints both times, the ratio and the peak memory at the end.

#include "platform/local_session.h"
#include "platform/local_table.h"
#include "platform/unique_handle.h"
#include "tessaly/cache/cache_tables.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/record_set.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each benchmark iteration writes this many orders; MakePackets splits them into 100,000 / 10,000
// = 10 packets.
constexpr int OrderCount = 100000;
constexpr int OrdersPerPacket = 10000;

// How a column's value is bound in the floor and sent in a packet: Blob values keep their exact
// bytes, and every other kind goes as text.
enum class Kind { Integer, Float, Text, Blob };

struct Column
{
    std::string name;
    Kind kind = Kind::Text;
};

// Takes the columns of the cached table named "disp_order" and splits each definition at its first
// blank into name and type. "INTEGER" becomes Integer, "NUMERIC" becomes Float, any type starting
// with "BLOB" becomes Blob, and anything else is Text. For example, "timetowork INTEGER" gives the
// name "timetowork" with kind Integer.
std::vector<Column> OrderColumns()
{
    std::vector<Column> columns;
    for (const LocalCacheTable &table : LocalCacheTables()) {
        if (std::string(table.name) != "disp_order")
            continue;
        for (const char *text : table.columns) {
            const std::string column(text);
            // Without a blank, find gives npos and npos + 1 wraps to 0, so both the name and the
            // type are the whole text.
            const auto blank = column.find(' ');
            const std::string type = column.substr(blank + 1);
            Kind kind = Kind::Text;
            if (type == "INTEGER")
                kind = Kind::Integer;
            else if (type == "NUMERIC")
                kind = Kind::Float;
            else if (type.rfind("BLOB", 0) == 0)
                kind = Kind::Blob;
            columns.push_back({column.substr(0, blank), kind});
        }
    }
    return columns;
}

// One order as the server sends it: a value text (or blob bytes) per column.
using Order = std::vector<std::string>;

// The generator is seeded with a constant, so every run and both benchmarks get the same values.
std::vector<Order> MakeOrders(const std::vector<Column> &columns)
{
    static const char *firstNames[] = {"James",    "Maria", "Robert",   "Linda",  "Michael",
                                       "Patricia", "David", "Jennifer", "Carlos", "Susan"};
    static const char *lastNames[] = {"Smith",     "Johnson",  "Garcia",    "Miller", "Davis",
                                      "Rodriguez", "Martinez", "Hernandez", "Lopez",  "Wilson"};
    static const char *streets[] = {"Main St",    "Oak Avenue", "Pine Road",     "Maple Drive",
                                    "Cedar Lane", "Elm Street", "Lakeview Blvd", "Sunset Way"};
    static const char *cities[] = {"Austin",  "Dallas",     "Houston", "San Antonio",
                                   "El Paso", "Fort Worth", "Plano",   "Round Rock"};
    static const char *statuses[] = {"Ordered", "Hold", "Scheduled", "Completed"};
    std::mt19937 random(2026);
    auto pick = [&](const auto &list) {
        // The list is bound by reference to the array, so sizeof gives the array's size and its
        // element count is taken from that.
        return std::string(list[random() % (sizeof(list) / sizeof(list[0]))]);
    };
    auto number = [&](int low, int high) {
        // The range is inclusive: number(200, 999) gives 200 plus a remainder modulo 800, so 200
        // to 999.
        return std::to_string(low + static_cast<int>(random() % (high - low + 1)));
    };
    auto phone = [&] {
        return std::string("(512) ").append(number(200, 999)) +
               std::string("-").append(number(1000, 9999));
    };
    auto date = [&] {
        char text[32];
        // Months are 1 to 12 and days 1 to 28, so every date is valid; hours are 6 to 17 and
        // minutes are 0, 15, 30 or 45.
        std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d",
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28),
                      6 + static_cast<int>(random() % 12), 15 * static_cast<int>(random() % 4));
        return std::string(text);
    };

    std::vector<Order> orders;
    orders.reserve(OrderCount);
    for (int id = 1; id <= OrderCount; ++id) {
        Order order;
        order.reserve(columns.size());
        // The contact and city are drawn once per order, so contactname, ord_notes, city and the
        // address texts of one order agree.
        std::string contact = pick(firstNames);
        contact += ' ';
        contact += pick(lastNames);
        const std::string city = pick(cities);
        for (const Column &column : columns) {
            const std::string &n = column.name;
            std::string v;
            // The named cases for order_id, str_id and str_no/cust_no come before the Integer
            // test, so they win over a random number. A column that no branch matches gets an
            // empty text.
            if (n == "order_id")
                v = std::to_string(id);
            else if (n == "str_id")
                v = std::string("ORD-").append(std::to_string(100000 + id));
            else if (n == "str_no" || n == "cust_no")
                v = std::string("C").append(number(10000, 99999));
            else if (column.kind == Kind::Integer)
                v = n == "timetowork" ? number(30, 240) : number(0, 500);
            else if (n == "longitude")
                v = std::string("-97.").append(number(100000, 999999));
            else if (n == "latitude")
                v = std::string("30.").append(number(100000, 999999));
            else if (n == "status")
                v = pick(statuses);
            else if (n == "xtype")
                v = random() % 2 ? "Sales" : "Delivery";
            else if (n == "contactcomp")
                v = pick(lastNames) + " Services LLC";
            else if (n == "contactpost")
                v = "Office Manager";
            else if (n == "contactname")
                v = contact;
            else if (n.rfind("phone", 0) == 0 || n == "pager" || n == "fax")
                v = phone();
            else if (n == "contactstart")
                v = "08:00";
            else if (n == "contactstop")
                v = "17:30";
            else if (n == "contactcity" || n == "city")
                v = city;
            else if (n == "contactstate")
                v = "TX";
            else if (n == "state")
                v = "TX";
            else if (n == "contactzip" || n == "zip")
                v = std::string("78").append(number(100, 999));
            else if (n == "contactaddr" || n == "address")
                v = number(100, 9999) + " " + pick(streets) + ", " + city;
            else if (n == "contactemail")
                v = std::string("office").append(std::to_string(id)) + "@example.com";
            else if (n == "contacturl")
                v = std::string("https://www.example.com/customers/").append(std::to_string(id));
            else if (n == "country")
                v = "USA";
            else if (n == "add_date" || n == "deadline" || n == "appointment" ||
                     n == "lastmodifytime")
                v = date();
            else if (n == "ord_items")
                v = std::string("\x02\x00\x00\x00item-a\0\x01\x00\x00\x00item-b\0", 22);
            else if (n == "ord_notes")
                v = "Gate code 4411. Call " + contact + " 30 minutes before arrival.";
            // Values are pushed in column order, so orders[r][c] belongs to columns[c] in
            // MakePackets and the floor.
            order.push_back(std::move(v));
        }
        orders.push_back(std::move(order));
    }
    return orders;
}

// The packets the server would send: descriptors as its own (20 bytes plus
// the column name), then one entry per field, texts with their zero.
std::vector<std::string> MakePackets(const std::vector<Column> &columns,
                                     const std::vector<Order> &orders)
{
    // Each column adds five int32 values and then its name with a zero. For "order_id" (8
    // characters) that is 20 + 9 = 29 bytes.
    std::string descriptors;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string &name = columns[i].name;
        for (std::int32_t v :
             {static_cast<std::int32_t>(i), 3, 255, static_cast<std::int32_t>(name.size() + 1), 0})
            AppendInt32(descriptors, v);
        descriptors += name;
        descriptors.push_back('\0');
    }
    std::vector<std::string> packets;
    // Every packet starts with the same header and descriptors. The last packet is cut at
    // orders.size() by the min below.
    for (std::size_t first = 0; first < orders.size(); first += OrdersPerPacket) {
        std::string packet =
            JubSetHeaderBytes("disp_order", static_cast<std::int32_t>(columns.size()),
                              descriptors.data(), static_cast<std::int32_t>(descriptors.size()));
        const std::size_t last = std::min(orders.size(), first + OrdersPerPacket);
        for (std::size_t r = first; r < last; ++r) {
            // Record ids run from 1, the same as the order_id values and the ids the floor binds.
            const auto id = static_cast<std::int32_t>(r + 1);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const std::string &v = orders[r][c];
                // Blob bytes are sent with their exact length. Texts are sent with size + 1, so
                // the terminating zero from c_str() travels with them.
                if (columns[c].kind == Kind::Blob)
                    AppendJubEntry(packet, id, static_cast<std::int32_t>(c), v.data(),
                                   static_cast<std::int32_t>(v.size()));
                else
                    AppendJubEntry(packet, id, static_cast<std::int32_t>(c), v.c_str(),
                                   static_cast<std::int32_t>(v.size() + 1));
            }
        }
        packets.push_back(std::move(packet));
    }
    return packets;
}

// The members are built in declaration order, and each one reads the one before it, so columns
// must stay above orders and orders above packets.
struct Data
{
    std::vector<Column> columns = OrderColumns();
    std::vector<Order> orders = MakeOrders(columns);
    std::vector<std::string> packets = MakePackets(columns, orders);
};

// The data is built on the first call only. main makes that call before any benchmark runs, so
// generating the data is never timed and it counts toward the first memory reading.
Data &TheData()
{
    static Data data;
    return data;
}

// Zero means no run has been recorded yet; Keep replaces it with the first time it gets.
double BestCacheSeconds = 0;
double BestFloorSeconds = 0;

void Keep(double &best, double seconds)
{
    // Keeps the lowest time seen, with 0 taken as unset.
    if (best == 0 || seconds < best)
        best = seconds;
}

// Each iteration builds an untimed fresh cache: a new temporary directory under a new alias, the
// local tables, and a data module with one bridge for disp_order. The timed part applies every
// packet in order.
void BM_CacheWrite(benchmark::State &state)
{
    Data &data = TheData();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        // The run counter gives each iteration its own alias, so an alias is never reused while an
        // earlier one is being removed.
        const QString alias = QStringLiteral("BenchCache_%1").arg(++run);
        platform::LocalSession::AddAlias(alias, dir.path());
        CreateLocalTables(alias);
        auto module = std::make_unique<ASDMModule>();
        module->DatabaseName = alias;
        auto *orders = new ASDMBridge(module.get());
        orders->SetTableName("disp_order");
        module->Bridges.Add(orders);
        module->SetActive(true);
        state.ResumeTiming();

        // The steady clock measures the packets alone, apart from the benchmark's own timing, to
        // feed the best time printed at the end.
        const auto start = std::chrono::steady_clock::now();
        for (const std::string &packet : data.packets) {
            // A refused packet marks the run as failed, but the remaining packets are still
            // applied.
            if (!module->ApplyJubSet(packet.data(), static_cast<std::int64_t>(packet.size())))
                state.SkipWithError("a packet was refused");
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        Keep(BestCacheSeconds, took.count());

        state.PauseTiming();
        // The row count is checked after timing stops, so the check does not add to the measured
        // time.
        if (orders->GetEditTable()->RecordCount() != OrderCount)
            state.SkipWithError("not every order arrived");
        module->RefreshQueue.clear();
        // The module is released before the alias is deleted and before the temporary directory
        // goes out of scope at the end of the iteration.
        module.reset();
        platform::LocalSession::DeleteAlias(alias);
        state.ResumeTiming();
    }
    // kIsRate divides this total by the measured seconds, so the counter reads as orders written
    // per second.
    state.counters["orders/s"] = benchmark::Counter(static_cast<double>(OrderCount) *
                                                        static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void Exec(sqlite3 *db, const char *sql)
{
    // Any SQLite failure throws, with the connection's error message.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The floor writes the same rows into the same table straight through SQLite: one prepared INSERT
// and one transaction, with no data module.
void BM_PreparedFloor(benchmark::State &state)
{
    Data &data = TheData();
    const LocalCacheTable *orderTable = nullptr;
    for (const LocalCacheTable &table : LocalCacheTables())
        if (std::string(table.name) == "disp_order")
            orderTable = &table;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *raw = nullptr;
        sqlite3_open((dir.path() + "/floor.sqlite").toUtf8().constData(), &raw);
        platform::UniqueSqlite db(raw);
        // Journalling and syncing are off for this connection.
        Exec(db.get(), "PRAGMA journal_mode=OFF");
        Exec(db.get(), "PRAGMA synchronous=OFF");
        Exec(db.get(), LocalCreateTableSql(*orderTable).constData());
        Exec(db.get(), "CREATE UNIQUE INDEX NUQ_JUB_KEY_INDEX ON disp_order(JUBNETRECORDID)");
        // The INSERT has the record id, one placeholder per column, and two more at the end. With
        // 42 columns that is 1 + 42 + 2 = 45 placeholders.
        std::string sql = "INSERT INTO disp_order VALUES (?";
        for (std::size_t i = 0; i < data.columns.size() + 2; ++i) // + grid_flag, over_d_ex
            sql += ",?";
        sql += ")";
        sqlite3_stmt *prepared = nullptr;
        sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &prepared, nullptr);
        platform::UniqueStatement insert(prepared);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        Exec(db.get(), "BEGIN");
        for (std::size_t r = 0; r < data.orders.size(); ++r) {
            // Reset lets the prepared statement run again for the next row; values bound earlier
            // are overwritten below.
            sqlite3_reset(insert.get());
            sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(r + 1));
            for (std::size_t c = 0; c < data.columns.size(); ++c) {
                const std::string &v = data.orders[r][c];
                // Position 1 holds the record id, so column c goes at c + 2. With 42 columns the
                // last one is at 43.
                const int position = static_cast<int>(c) + 2;
                switch (data.columns[c].kind) {
                case Kind::Integer: {
                    long long value = 0;
                    // from_chars leaves value untouched when parsing fails, so an empty or
                    // non-numeric text binds 0.
                    std::from_chars(v.data(), v.data() + v.size(), value);
                    sqlite3_bind_int64(insert.get(), position, value);
                    break;
                }
                case Kind::Float: {
                    double value = 0;
                    std::from_chars(v.data(), v.data() + v.size(), value);
                    sqlite3_bind_double(insert.get(), position, value);
                    break;
                }
                case Kind::Text:
                    // SQLITE_STATIC binds without copying. That works because the strings in
                    // TheData outlive the statement.
                    sqlite3_bind_text(insert.get(), position, v.data(), static_cast<int>(v.size()),
                                      SQLITE_STATIC);
                    break;
                case Kind::Blob:
                    sqlite3_bind_blob(insert.get(), position, v.data(), static_cast<int>(v.size()),
                                      SQLITE_STATIC);
                    break;
                }
            }
            // The two trailing placeholders, 44 and 45 with 42 columns, get NULL and 0 on every
            // row.
            sqlite3_bind_null(insert.get(), static_cast<int>(data.columns.size()) + 2);
            sqlite3_bind_int(insert.get(), static_cast<int>(data.columns.size()) + 3, 0);
            // A failed step marks the run, and the loop goes on with the next row.
            if (sqlite3_step(insert.get()) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db.get()));
        }
        Exec(db.get(), "COMMIT");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        Keep(BestFloorSeconds, took.count());
        state.PauseTiming();
        // The statement is released before the connection it belongs to.
        insert.reset();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["orders/s"] = benchmark::Counter(static_cast<double>(OrderCount) *
                                                        static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// Google Benchmark runs cases in registration order, so the floor runs before the cache write.
// Each does exactly 3 iterations.
BENCHMARK(BM_PreparedFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CacheWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process's peak resident memory so far.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the data module's timers and message pauses
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // This first TheData() call generates all orders and packets before any benchmark starts.
    std::size_t packetBytes = 0;
    for (const std::string &packet : TheData().packets)
        packetBytes += packet.size();
    // This reading is taken before any writing, so the final peak minus it is what writing added.
    const double dataPeak = PeakMegabytes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\norders: %d in %zu packets (%.1f MB)\n", OrderCount, TheData().packets.size(),
                static_cast<double>(packetBytes) / 1e6);
    // The ratio is printed only when both benchmarks recorded a time, which also keeps the
    // division from being by zero.
    if (BestFloorSeconds > 0 && BestCacheSeconds > 0)
        std::printf("best cache write %.3f s, prepared-statement floor %.3f s, ratio %.2f\n",
                    BestCacheSeconds, BestFloorSeconds, BestCacheSeconds / BestFloorSeconds);
    const double peak = PeakMegabytes();
    std::printf("peak memory (max RSS) %.1f MB: %.1f MB for the generated rows and packets, "
                "%.1f MB more while writing\n",
                peak, dataPeak, peak - dataPeak);
    return 0;
}
