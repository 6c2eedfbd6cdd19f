/*
 * Drives the Python test server as a child process over its standard input and output, and reads
 * back its log of one JSON object per line. Start launches the server and takes its port from the
 * first output line, Command sends one line and waits for one reply line, and Stop asks it to
 * quit. ReadLine is the wait they share, and it keeps the Qt event loop running so a client in
 * this process goes on working. The log helpers reread the whole file on each call.
 */
#include "support/peer_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace test_support {

PeerServer::~PeerServer()
{
    Stop();
}

bool PeerServer::Start(const QString &logPath, const QStringList &extra, int waitMs)
{
    LogPath = logPath;
    // Seed 1 fixes the demo data, and port 0 lets the server pick a free port.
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
    // "PORT 5123" becomes "5123" and then 5123; text that is not a number gives 0, so Start
    // returns false.
    port = line->mid(5).trimmed().toInt();
    return port > 0;
}

QString PeerServer::Command(const QString &command, int waitMs)
{
    process.write((command + QLatin1Char('\n')).toUtf8());
    process.waitForBytesWritten(1000);
    return ReadLine(waitMs).value_or(QString());
}

void PeerServer::Stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Sends quit and closes stdin; a server still running after 5 s is killed.
    process.write("quit\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

std::optional<QString> PeerServer::ReadLine(int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    // Waits in 10 ms steps and gives nullopt on timeout, or when the process has exited without a
    // complete line buffered.
    while (!process.canReadLine()) {
        if (timer.elapsed() > waitMs || process.state() == QProcess::NotRunning)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForReadyRead(10);
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

std::vector<QJsonObject> PeerServer::LogMessages() const
{
    std::vector<QJsonObject> out;
    QFile file(LogPath);
    if (LogPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        // Each line is parsed on its own, and lines that are not JSON objects are skipped.
        const QJsonDocument doc = QJsonDocument::fromJson(file.readLine());
        if (doc.isObject())
            out.push_back(doc.object());
    }
    return out;
}

QStringList PeerServer::QueriesReceived() const
{
    QStringList out;
    for (const QJsonObject &m : LogMessages())
        if (m.value(QLatin1String("dir")).toString() == QLatin1String("in") &&
            m.value(QLatin1String("code")).toInt() == 1)
            out << m.value(QLatin1String("blocks")).toArray().at(0).toString();
    return out;
}

int PeerServer::CountReceived(int code) const
{
    int n = 0;
    for (const QJsonObject &m : LogMessages())
        if (m.value(QLatin1String("dir")).toString() == QLatin1String("in") &&
            m.value(QLatin1String("code")).toInt() == code)
            ++n;
    return n;
}

} // namespace test_support
