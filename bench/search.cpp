// Searching the orders on the server through the find window, against the
// test server with 100,000 orders of which 5,000 carry a tagged contact name.
// T is the bare search command run on the server's store file by SQLite
// (case-sensitive LIKE, every row stepped). Measured per search:
//  - find -> ids taken: Find pressed until the search's request-done was
//    handled and the first page set (goal 2.5 T);
//  - find -> page painted: until the first page's 100 records were fetched
//    and the grid repainted (goal 4 T);
//  - the client's own work on the reply's record sets: decoding and the
//    repeat check in the find module (goal under 2 ms).
// One case searches the contact name, the other "All fields".
//
//   bench_search [--benchmark_filter=...]

#include "support/bench_main.h"
#include "support/peer_server.h"
#include "support/wait_for.h"
#include "support/window_harness.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/find_module.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/work/multi_find_form.h"

#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using test_support::WaitFor;

constexpr int Orders = 100000;
constexpr int Tagged = 5000;
const char *const Tag = "Zqxbench";

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Times the find module's own work on the reply's record sets.
class TimedFindModule : public TKT_FindModule
{
public:
    bool LoadResult(const char *bytes, std::int32_t length, std::int32_t request) override
    {
        const auto start = Clock::now();
        const bool ok = TKT_FindModule::LoadResult(bytes, length, request);
        work += Clock::now() - start;
        ++sets;
        return ok;
    }
    Clock::duration work{};
    int sets = 0;
};

// The bare command on the store file: every row stepped, as the server does.
double BareSeconds(const QString &file, const std::string &command)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        sqlite3_stmt *stmt = nullptr;
        const auto start = Clock::now();
        if (sqlite3_prepare_v2(db, command.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            break;
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(stmt);
        const double took = Seconds(Clock::now() - start);
        if (rows != Tagged)
            std::fprintf(stderr, "bare command found %d rows\n", rows);
        if (best < 0 || took < best)
            best = took;
    }
    sqlite3_close(db);
    return best;
}

struct SearchFixture
{
    SearchFixture()
    {
        storeFile = storeDir.filePath("store.db");
        if (!server.Start({}, {"--db", storeFile, "--orders", QString::number(Orders)}, 600000)) {
            error = "the test server did not start";
            return;
        }
        if (server.Command(QStringLiteral("tag disp_order contactname %1 %2").arg(Tag).arg(Tagged),
                           60000) != QStringLiteral("OK %1").arg(Tagged)) {
            error = "tagging failed";
            return;
        }
        window = &harness.BuildFor(server.port);
        window->Connect();
        if (!WaitFor([] { return NUQ_IsOnline(); }, 60000)) {
            error = "not online";
            return;
        }
        saved = FindModule;
        FindModule = &module;
        form = qobject_cast<TKT_MultiFindForm *>(
            NUQ_ShowMultiFind(window, nullptr, "disp_order", QString()));
        if (!form)
            error = "no find window";
    }
    ~SearchFixture()
    {
        delete form.data();
        if (saved)
            FindModule = saved;
    }

    QTemporaryDir storeDir;
    QString storeFile;
    test_support::PeerServer server;
    test_support::WindowHarness harness;
    TOrvCMainForm *window = nullptr;
    TimedFindModule module;
    TKT_FindModule *saved = nullptr;
    QPointer<TKT_MultiFindForm> form;
    std::string error;
};

void BM_Search(benchmark::State &state)
{
    SearchFixture *f = bench_support::SharedFixture<SearchFixture>(state);
    if (!f)
        return;
    TKT_MultiFindForm *form = f->form;
    const bool allFields = state.range(0) != 0;
    form->cbFindText->setEditText(QString::fromLatin1(Tag));
    form->cbFindField->setCurrentIndex(allFields ? 0 : form->cbFindField->findData("contactname"));
    std::string command;
    double bare = 0;
    double idsSum = 0, pageSum = 0, workSum = 0;
    int runs = 0;
    for (auto _ : state) {
        // The first page is fetched again each time.
        NUQ_ExecLocalSql("delete from disp_order");
        f->module.work = {};
        f->module.sets = 0;
        Clock::time_point idsTaken{};
        f->module.OnItemPage = [&](TKT_CustomFindModule &, TKT_FindItem &) {
            if (form->GetProcessPhase() == TKT_MultiFindForm::Searched)
                idsTaken = Clock::now();
        };
        const auto start = Clock::now();
        form->btSave->click();
        if (!WaitFor([form] { return !form->IsProcessing(); }, 120000)) {
            state.SkipWithError("the search did not end");
            break;
        }
        form->FindGrid->viewport()->repaint();
        const auto painted = Clock::now();
        f->module.OnItemPage = nullptr;
        TKT_FindItem *item = form->GetFindItem();
        if (!item || item->GetCount() != Tagged || form->FindGrid->model()->rowCount() != 100) {
            state.SkipWithError("the search found the wrong records");
            break;
        }
        if (command.empty()) {
            form->BuildSearchCommand(command);
            bare = BareSeconds(f->storeFile, command);
        }
        state.SetIterationTime(Seconds(painted - start));
        idsSum += Seconds(idsTaken - start);
        pageSum += Seconds(painted - start);
        workSum += Seconds(f->module.work);
        ++runs;
        std::printf("search %s: T %.1f ms, find->ids %.1f ms (%.2f T), find->page %.1f ms "
                    "(%.2f T), %d sets handled in %.3f ms\n",
                    allFields ? "all fields" : "contactname", bare * 1e3,
                    Seconds(idsTaken - start) * 1e3, Seconds(idsTaken - start) / bare,
                    Seconds(painted - start) * 1e3, Seconds(painted - start) / bare, f->module.sets,
                    Seconds(f->module.work) * 1e3);
        std::fflush(stdout);
    }
    if (runs > 0) {
        state.counters["T_ms"] = bare * 1e3;
        state.counters["ids_T"] = idsSum / runs / bare;
        state.counters["page_T"] = pageSum / runs / bare;
        state.counters["sets_ms"] = workSum / runs * 1e3;
    }
}

BENCHMARK(BM_Search)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
