#include "tessaly/shell/single_instance.h"

#include "platform/widgets/message_box.h"
#include "tessaly/common/global_error.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// What a later start writes to the running copy.
constexpr char RaiseRequest[] = "raise\n";
// How long a later start waits to hand its request over.
constexpr int HandOverTimeoutMs = 1000;

QString runtimeDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// Only a peer running as this user may make the window come forward; the
// socket's directory and mode already say so, this makes sure of it.
bool peerIsThisUser(QLocalSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return false;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString CurrentDesktopName()
{
    // The display the program shows on: a Wayland display, else an X display.
    // An X display's screen number (":0.1") names the same desktop.
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty())
        return wayland;
    QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    return display;
}

QString SingleInstanceServerName(const QString &desktop)
{
    // The main window's class and the application's title name the program,
    // as the desktop knew it; the desktop keeps copies on different displays
    // apart (one running copy per desktop), the user id keeps users apart
    // where the runtime directory is shared. The desktop's name comes from
    // the environment: only letters and digits of it reach the file name, and
    // a long one is shortened to its hash so the socket path stays short.
    QString safe;
    for (const QChar c : desktop)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    if (safe.size() > MaxDesktopNameLength)
        safe = QString::fromLatin1(
            QCryptographicHash::hash(desktop.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return QStringLiteral("TOrvCMainForm.Qel_Scheduler_Client.%1.%2").arg(safe).arg(::getuid());
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), Path(runtimeDirectory() + QLatin1Char('/') + name)
{}

SingleInstance::~SingleInstance() = default;

SingleInstance::Result SingleInstance::Claim()
{
    if (IsListening())
        return Result::FirstCopy;

    // Two copies started at once must not both find nobody and both listen.
    QLockFile lock(Path + QStringLiteral(".lock"));
    lock.tryLock(HandOverTimeoutMs);

    QLocalSocket probe;
    probe.connectToServer(Path, QIODevice::WriteOnly);
    if (probe.waitForConnected(HandOverTimeoutMs)) {
        probe.write(RaiseRequest);
        probe.waitForBytesWritten(HandOverTimeoutMs);
        probe.disconnectFromServer();
        return Result::AlreadyRunning;
    }

    // Nobody answers: whatever is left at the path is stale.
    QLocalServer::removeServer(Path);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(Path)) {
        AGlobalError(server->errorString().toStdString() + "\nSingleInstance::Claim");
        delete server;
        return Result::FirstCopy;
    }
    Server = server;
    connect(Server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Result::FirstCopy;
}

bool SingleInstance::IsListening() const
{
    return Server && Server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = Server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        auto handle = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine(64) == RaiseRequest && OnRaiseRequest)
                    OnRaiseRequest();
            }
            // A peer that writes anything else at length is not one of ours.
            if (socket->bytesAvailable() > 64)
                socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}

namespace {

// Restores a minimised window, shows it and brings it to the front.
void bringForward(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
}

} // namespace

void SingleInstance::RaiseWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isHidden()) {
        // The program hides the window while another stands in for it (the
        // print window does, and shows it again when it closes): that one
        // comes forward, and the hidden window stays hidden.
        QWidget *active = nullptr;
        for (QWidget *other : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = other->windowType();
            if (other == window || !other->isVisible() ||
                (type != Qt::Window && type != Qt::Dialog))
                continue;
            bringForward(other);
            if (!active || other == QApplication::activeModalWidget())
                active = other;
        }
        if (active) {
            active->activateWindow();
            return;
        }
    }
    bringForward(window);
    window->activateWindow();
    // Its floating tool windows belong above it: raised over them, the
    // window would leave them out of reach behind it. Not over a work dialog
    // that holds it disabled, nor over a message box.
    if (!window->isEnabled() || QApplication::activeModalWidget())
        return;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>())
        if (dock->isWindow() && dock->isVisible())
            dock->raise();
}

const char *const ColourDepthMessage =
    "Your computer supports a palette 256 colours.\n\nFor start of the programm  is necessary\n"
    " not less 64K(16 bpp) colours!\n\n Please update your system features...";

bool IsColourDepthSupported(int bitsPerPixel)
{
    return bitsPerPixel > 8;
}

bool CheckColourDepth(int bitsPerPixel)
{
    if (IsColourDepthSupported(bitsPerPixel))
        return true;
    // Shown before anything connects: the guard has nothing to check.
    NUQ_MessageBox(nullptr, QString::fromLatin1(ColourDepthMessage), QStringLiteral("Error"),
                   platform::MB_OK);
    return false;
}

bool CheckScreenColourDepth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return !screen || CheckColourDepth(screen->depth());
}

// Compiled here, not with the library's other meta-objects: only a program
// that claims the socket then links it, and with it Qt Network.
#include "moc_single_instance.cpp"
