#pragma once
// The test server (tests/peer/peer.py) as a child process on a free loopback
// port: started with the demo data of seed 1, asked for its port ("PORT n"
// on its first output line), driven by control commands on its standard
// input, stopped with "quit". Its optional message log is read back as JSON
// objects, one per message in ("in") or out.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace test_support {

class PeerServer
{
public:
    PeerServer() = default;
    PeerServer(const PeerServer &) = delete;
    PeerServer &operator=(const PeerServer &) = delete;
    ~PeerServer();

    // Starts the server with a message log in `logPath` (none when empty)
    // plus `extra` arguments; false when it did not report its port within
    // the wait.
    bool Start(const QString &logPath, const QStringList &extra = {}, int waitMs = 60000);

    // Sends one control command and returns its answer line ("OK ..." or
    // "ERR ..."); empty when none came in time. The event loop runs while it
    // waits, so a client in this process keeps reading.
    QString Command(const QString &command, int waitMs = 10000);

    void Stop();

    // The message log: one object per message.
    std::vector<QJsonObject> LogMessages() const;
    // Texts of the queries (code 1) the server received, in order.
    QStringList QueriesReceived() const;
    // Messages of a code the server received.
    int CountReceived(int code) const;

    int port = 0;
    QProcess process;

private:
    std::optional<QString> ReadLine(int waitMs);

    QString LogPath;
};

} // namespace test_support
