#pragma once
// End-to-end fixture: the test server (tests/peer/peer.py) as a child process
// on a free loopback port, and the real main window built in a temporary
// program directory, connecting to it over real TCP into a real cache.
// Message boxes are answered through the hook and recorded; waits are bounded
// event loops, never sleeps on a guess.

#include "platform/widgets/message_box.h"
#include "support/memory_password_store.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_bridges.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/shell/password_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The test server as a child process. Control commands go through its
// standard input; each answers one line on its standard output.
class PeerServer
{
public:
    PeerServer() = default;
    PeerServer(const PeerServer &) = delete;
    PeerServer &operator=(const PeerServer &) = delete;
    ~PeerServer() { Stop(); }

    // Starts the server with the demo data of seed 1 and a message log in
    // `logPath` (when not empty) plus `extra` arguments; false when it did not
    // report its port within the wait.
    bool Start(const QString &logPath, const QStringList &extra = {}, int waitMs = 60000)
    {
        QStringList args{QStringLiteral(TESSALY_PEER_SCRIPT), QStringLiteral("--seed"),
                         QStringLiteral("1"), QStringLiteral("--port"), QStringLiteral("0")};
        if (!logPath.isEmpty())
            args << QStringLiteral("--log") << logPath;
        args << extra;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("python3"), args);
        if (!process.waitForStarted(10000))
            return false;
        const std::optional<QString> line = ReadLine(waitMs);
        if (!line || !line->startsWith(QLatin1String("PORT ")))
            return false;
        port = line->mid(5).trimmed().toInt();
        return port > 0;
    }

    // Sends one control command and returns its answer line ("OK ..." or
    // "ERR ..."); empty when none came in time. The client's event loop runs
    // while it waits, so the client keeps reading.
    QString Command(const QString &command, int waitMs = 10000)
    {
        process.write((command + QLatin1Char('\n')).toUtf8());
        process.waitForBytesWritten(1000);
        return ReadLine(waitMs).value_or(QString());
    }

    void Stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    int port = 0;
    QProcess process;

private:
    std::optional<QString> ReadLine(int waitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!process.canReadLine()) {
            if (timer.elapsed() > waitMs || process.state() == QProcess::NotRunning)
                return std::nullopt;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForReadyRead(10);
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
};

class OnlineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto &knobs = TOrvCMainForm::Knobs();
        knobs = TOrvCMainFormKnobs{};
        knobs.ProgramDir = dir.path();
        knobs.ShowSplash = false;
        knobs.StartPauseMs = 0;
        knobs.SendThreadWaitMs = 5000;
        PasswordStore::SetInstance(std::make_unique<MemoryPasswordStore>());
        boxes.clear();
        hook = std::make_unique<platform::ScopedMessageBoxHook>(
            [this](const QString &text, const QString &caption, unsigned flags) {
                boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') +
                             QString::number(flags);
                return answer ? answer(text, caption, flags) : platform::IDOK;
            });
    }

    void TearDown() override
    {
        window.reset();
        peer.Stop();
        hook.reset();
        PasswordStore::SetInstance(nullptr);
        TOrvCMainForm::Knobs() = TOrvCMainFormKnobs{};
    }

    // Starts the server (seed 1, message log in the temporary directory).
    void StartPeer(const QStringList &extra = {})
    {
        ASSERT_TRUE(peer.Start(LogPath(), extra)) << "the test server did not start";
    }

    // Builds the main window pointed at the server with a log-in; it does
    // not connect yet.
    TOrvCMainForm &Build(const std::string &login = "dispatcher",
                         const std::string &password = "dispatch")
    {
        window = std::make_unique<TOrvCMainForm>();
        // The closed-session picture the first showing puts up; it also
        // resets the session values an earlier window left.
        window->SetSessionState(0, false);
        AddCacheBridges();
        window->ServerHost = "127.0.0.1";
        window->ServerPort = peer.port;
        window->LoginName = login;
        window->LoginPassword = password;
        window->DatabaseKey.clear();
        window->AutoConnect = false;
        window->AutoLoading = false;
        return *window;
    }

    // Binds every cache table to the data module, as the window's grid
    // bridges will, so that record sets reach the cache.
    static void AddCacheBridges()
    {
        if (!DataModule)
            return;
        if (DataModule->DatabaseName.isEmpty())
            DataModule->DatabaseName = QString::fromStdString(CacheAliasName);
        for (const char *table :
             {"disp_order", "disp_cust", "disp_owner", "disp_staff", "disp_item", "disp_area",
              "disp_serv", "disp_time", "disp_round"}) {
            if (DataModule->BridgeByTable(table, true))
                continue;
            auto *bridge = new ASDMBridge(DataModule);
            bridge->SetTableName(table);
            DataModule->Bridges.Add(bridge);
        }
    }

    // Runs the event loop until `done` holds or `waitMs` passed; the result
    // of `done` at the end.
    static bool WaitFor(const std::function<bool()> &done, int waitMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > waitMs)
                return done();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        return true;
    }

    // Builds (when needed), connects and waits until the client is online.
    bool ConnectAndLoad(int waitMs = 30000)
    {
        if (!window)
            Build();
        window->Connect();
        return WaitFor([] { return NUQ_IsOnline(); }, waitMs);
    }

    // The server's message log: one object per message in ("in") and out.
    std::vector<QJsonObject> LogMessages() const
    {
        std::vector<QJsonObject> out;
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly))
            return out;
        while (!file.atEnd()) {
            const QJsonDocument doc = QJsonDocument::fromJson(file.readLine());
            if (doc.isObject())
                out.push_back(doc.object());
        }
        return out;
    }

    // Texts of the queries (code 1) the server received, in order.
    QStringList QueriesReceived() const
    {
        QStringList out;
        for (const QJsonObject &m : LogMessages())
            if (m.value(QLatin1String("dir")).toString() == QLatin1String("in") &&
                m.value(QLatin1String("code")).toInt() == 1)
                out << m.value(QLatin1String("blocks")).toArray().at(0).toString();
        return out;
    }

    // Messages of a code the server received.
    int CountReceived(int code) const
    {
        int n = 0;
        for (const QJsonObject &m : LogMessages())
            if (m.value(QLatin1String("dir")).toString() == QLatin1String("in") &&
                m.value(QLatin1String("code")).toInt() == code)
                ++n;
        return n;
    }

    QString LogPath() const { return dir.filePath(QStringLiteral("peer_log.jsonl")); }

    QTemporaryDir dir;
    PeerServer peer;
    QStringList boxes; // "caption|text|flags"
    // Answers message boxes; empty: IDOK.
    std::function<int(const QString &text, const QString &caption, unsigned flags)> answer;
    std::unique_ptr<platform::ScopedMessageBoxHook> hook;
    std::unique_ptr<TOrvCMainForm> window;
};
