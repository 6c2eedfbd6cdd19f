#pragma once
// End-to-end fixture: the test server (tests/peer/peer.py) as a child process
// on a free loopback port, and the real main window built in a temporary
// program directory, connecting to it over real TCP into a real cache.
// Message boxes are answered through the hook and recorded; waits are bounded
// event loops, never sleeps on a guess.

#include "platform/local_query.h"
#include "support/peer_server.h"
#include "support/wait_for.h"
#include "support/window_harness.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_bridges.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using test_support::WaitFor;

// The first column of a query on the cache as text; empty when it gives no row.
inline QString CacheValue(const QByteArray &sql)
{
    platform::LocalQuery query;
    query.SetDatabaseName(QString::fromStdString(CacheAliasName));
    query.Open(sql);
    return query.Eof() ? QString() : query.Value(0).toString();
}

// A second client of the test server that logs in as the viewer and prints
// every message it receives (peerclient.py --watch); killed when it goes.
class PeerWatcher
{
public:
    explicit PeerWatcher(int port)
    {
        Process.start(QStringLiteral("python3"),
                      {QStringLiteral(TESSALY_SOURCE_DIR "/tests/peer/peerclient.py"),
                       QStringLiteral("--watch"), QString::number(port), QStringLiteral("viewer"),
                       QStringLiteral("viewonly")});
    }
    ~PeerWatcher()
    {
        Process.kill();
        Process.waitForFinished(2000);
    }

    // Waits until what the watcher printed so far holds `text`.
    bool Said(const char *text)
    {
        return WaitFor([&] {
            Printed += Process.readAllStandardOutput();
            return Printed.contains(text);
        });
    }
    QString Errors() { return QString::fromLocal8Bit(Process.readAllStandardError()); }
    // All the watcher printed up to the last wait.
    const QByteArray &Seen() const { return Printed; }

private:
    QProcess Process;
    QByteArray Printed;
};

// A book of "disp_order" records holding only their ids.
inline std::unique_ptr<TABook> OrderIdsBook(const std::vector<int> &ids)
{
    auto book = std::make_unique<TABook>();
    book->SetTableName("disp_order");
    for (const int id : ids) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        book->Add(item);
    }
    return book;
}

class OnlineTest : public ::testing::Test, protected test_support::WindowHarness
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        options.SendThreadWaitMs = 5000;
    }

    void TearDown() override
    {
        window.reset();
        peer.Stop();
    }

    // Starts the server (seed 1, message log in the temporary directory).
    void StartPeer(const QStringList &extra = {})
    {
        ASSERT_TRUE(peer.Start(LogPath(), extra)) << "the test server did not start";
    }

    // Copies the base map and the city and state tables the program ships
    // into the temporary program directory.
    void ShipMapData()
    {
        for (const char *folder : {"KTMaps", "KTTables"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
        for (const char *file :
             {"KTMaps/USAMap.gif", "KTTables/US_City.db", "KTTables/US_State.db"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_DATA_DIR "/") + QLatin1String(file),
                                    Path(QLatin1String(file))));
    }

    // Builds the main window pointed at the server with a log-in; it does
    // not connect yet.
    TOrvCMainForm &Build(const std::string &login = "dispatcher",
                         const std::string &password = "dispatch")
    {
        BuildFor(peer.port, login, password);
        return *window;
    }

    // Builds (when needed), connects and waits until the client is online.
    bool ConnectAndLoad(int waitMs = 30000)
    {
        if (!window)
            Build();
        window->Connect();
        return WaitFor([] { return NUQ_IsOnline(); }, waitMs);
    }

    std::vector<QJsonObject> LogMessages() const { return peer.LogMessages(); }
    QStringList QueriesReceived() const { return peer.QueriesReceived(); }
    int CountReceived(int code) const { return peer.CountReceived(code); }
    QString LogPath() const { return dir.filePath(QStringLiteral("peer_log.jsonl")); }

    // Online, with orders 5 and 6 cached (sent as one record set) and the
    // status order 5 had then in `oldStatus`.
    void OnlineWithOrders(const std::string &login = "dispatcher",
                          const std::string &password = "dispatch")
    {
        Build(login, password);
        if (showWindow) {
            // Shown before connecting: the first show puts up the closed
            // session's picture.
            window->show();
            QApplication::setActiveWindow(window.get());
            QApplication::processEvents();
        }
        ASSERT_TRUE(ConnectAndLoad());
        ASSERT_TRUE(
            peer.Command(QStringLiteral("recordset all disp_order 7 5 6")).startsWith("OK"));
        ASSERT_TRUE(WaitFor([] {
            return CacheValue("select count(*) from disp_order where JUBNETRECORDID in (5, 6)") ==
                   QLatin1String("2");
        }));
        oldStatus = CacheValue("select status from disp_order where JUBNETRECORDID=5");
        ASSERT_FALSE(oldStatus.isEmpty());
    }

    // Four more orders (7 to 10) beside those of OnlineWithOrders, in the
    // cache and in the orders grid's table.
    void CacheSixOrders()
    {
        ASSERT_TRUE(
            peer.Command(QStringLiteral("recordset all disp_order 7 7 8 9 10")).startsWith("OK"));
        ASSERT_TRUE(WaitFor(
            [] { return CacheValue("select count(*) from disp_order") == QLatin1String("6"); }));
        DataModule->ProcessRefreshQueue();
    }

    // The order the server stores.
    QJsonObject ServerRecord(int id)
    {
        const QString line = peer.Command(QStringLiteral("record disp_order %1").arg(id));
        return QJsonDocument::fromJson(line.mid(3).toUtf8()).object();
    }

    // Another dispatcher deletes the order: the server's notice takes it out
    // of the cache at once (the test server's store keeps it). False when
    // the cache still holds it after the wait.
    bool OrderDeletedElsewhere(int id)
    {
        const QString statement =
            QStringLiteral("delete from disp_order where JUBNETRECORDID='%1'").arg(id);
        if (!peer.Command(QStringLiteral("notify all 3 [\"0\",\"disp_order\",\"DELETE\",\"%1\"]")
                              .arg(statement))
                 .startsWith(QLatin1String("OK")))
            return false;
        const QByteArray count =
            "select count(*) from disp_order where JUBNETRECORDID=" + QByteArray::number(id);
        return WaitFor([&] { return CacheValue(count) == QLatin1String("0"); });
    }

    // The record ids of each save of orders the server received, in order.
    std::vector<std::vector<int>> OrderSaves() const
    {
        std::vector<std::vector<int>> saves;
        for (const QJsonObject &m : LogMessages()) {
            if (m.value("dir") != QLatin1String("in") || m.value("code").toInt() != 2)
                continue;
            const QJsonObject set = m.value("blocks").toArray().at(0).toObject();
            if (set.value("table") != QLatin1String("disp_order"))
                continue;
            std::vector<int> ids;
            for (const QJsonValue id : set.value("ids").toArray())
                ids.push_back(id.toInt());
            saves.push_back(ids);
        }
        return saves;
    }

    QString oldStatus;
    bool showWindow = false; // OnlineWithOrders shows the window, active
    test_support::PeerServer peer;
};
