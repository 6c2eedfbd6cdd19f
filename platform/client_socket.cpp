#include "platform/client_socket.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstring>
#include <utility>

namespace platform {

namespace {

// The most read events one readiness of the socket raises (see ReadReady).
constexpr int ReadsPerEvent = 4;

// Resolves the connection's IPv4 address; false when there is none.
bool resolve(const std::string &address, const std::string &host, int port, sockaddr_in &out)
{
    if (port < 0 || port > 65535)
        return false;
    const bool numeric = !address.empty();
    const std::string &name = numeric ? address : host;
    if (name.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numeric ? AI_NUMERICHOST : 0;
    addrinfo *list = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    const UniqueAddrInfo found(list);
    if (rc != 0 || !found)
        return false;
    std::memcpy(&out, found->ai_addr, sizeof(out));
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

void releaseNotifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
    notifier = nullptr;
}

} // namespace

ClientSocket::ClientSocket(QObject *parent) : QObject(parent) {}

ClientSocket::~ClientSocket()
{
    Deactivate();
}

bool ClientSocket::Open()
{
    if (Active())
        return true; // already open or opening
    sockaddr_in target{};
    if (!resolve(NumericAddress, HostName, PortNumber, target))
        return false;
    UniqueFd owned(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!owned)
        return false;
    // Stays valid while this thread uses it: only this thread closes it.
    const int fd = owned.get();
    // Every message is written whole by one send, so delaying small writes
    // would only add latency to the requests.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    {
        std::lock_guard lock(HandleMutex);
        Handle = std::move(owned);
    }
    ++Generation;
    SendErrorReported = false;
    CurrentState = State::Connecting;

    int result = 0;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof(target));
    } while (result < 0 && errno == EINTR);
    if (result < 0 && errno != EINPROGRESS) {
        const int error = errno;
        ReleaseHandle();
        FailAsync(ErrorEvent::Connect, error);
        return true; // reported through OnError, as a failure after opening
    }
    // Completion (or failure) of the connect shows as writability.
    ConnectNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(ConnectNotifier, &QSocketNotifier::activated, this, &ClientSocket::ConnectReady);
    return true;
}

void ClientSocket::Close()
{
    const bool wasActive = Active();
    Deactivate();
    if (wasActive && OnDisconnect)
        OnDisconnect(*this);
}

bool ClientSocket::Active() const
{
    return CurrentState.load() != State::Inactive;
}

bool ClientSocket::Connected() const
{
    return CurrentState.load() == State::Connected;
}

void ClientSocket::Deactivate()
{
    ++Generation; // drops every event still queued for this connection
    ReleaseHandle();
}

void ClientSocket::ReleaseHandle()
{
    releaseNotifier(ConnectNotifier);
    releaseNotifier(ReadNotifier);
    std::lock_guard lock(HandleMutex);
    CurrentState = State::Inactive;
    // Closed under the lock: a SendBuf never writes to a descriptor number
    // that has meanwhile been given to another file.
    Handle.reset();
}

int ClientSocket::SendBuf(const void *data, int length)
{
    if (!data || length < 0)
        return -1;
    std::lock_guard lock(HandleMutex);
    const State state = CurrentState.load();
    if (!Handle || state == State::Inactive)
        return -1;
    if (state == State::Connecting)
        return 0; // not writable yet: the writer retries
    if (length == 0)
        return 0;
    const ssize_t sent =
        ::send(Handle.get(), data, static_cast<std::size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0)
        return static_cast<int>(sent);
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOBUFS)
        return 0;
    // A broken connection: the owner hears of it once, on its own thread.
    if (!SendErrorReported.exchange(true))
        FailAsync(ErrorEvent::Send, error);
    return -1;
}

int ClientSocket::ReceiveLength() const
{
    if (!Handle || CurrentState.load() != State::Connected)
        return 0;
    int waiting = 0;
    if (::ioctl(Handle.get(), FIONREAD, &waiting) < 0)
        return 0;
    return waiting;
}

int ClientSocket::ReceiveBuf(void *buffer, int count)
{
    if (!buffer || count < 0)
        return -1;
    if (!Handle || CurrentState.load() != State::Connected)
        return -1;
    if (count == 0)
        return 0;
    const ssize_t got = ::recv(Handle.get(), buffer, static_cast<std::size_t>(count), MSG_DONTWAIT);
    if (got >= 0) {
        BytesRead += static_cast<std::uint64_t>(got);
        return static_cast<int>(got);
    }
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

int ClientSocket::ReceiveBuf(void *head, int headCount, void *rest, int restCount)
{
    if (!head || headCount < 0 || (!rest && restCount > 0) || restCount < 0)
        return -1;
    if (!Handle || CurrentState.load() != State::Connected)
        return -1;
    iovec parts[2] = {{head, static_cast<std::size_t>(headCount)},
                      {rest, static_cast<std::size_t>(restCount)}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    if (headCount + std::int64_t{restCount} == 0)
        return 0;
    const ssize_t got = ::recvmsg(Handle.get(), &message, MSG_DONTWAIT);
    if (got >= 0) {
        BytesRead += static_cast<std::uint64_t>(got);
        return static_cast<int>(got);
    }
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

int ClientSocket::SocketHandle() const
{
    std::lock_guard lock(HandleMutex);
    return Handle.get();
}

void ClientSocket::ConnectReady()
{
    if (CurrentState.load() != State::Connecting)
        return;
    int error = 0;
    socklen_t size = sizeof(error);
    const int fd = SocketHandle();
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        error = errno;
    if (error != 0) {
        Fail(ErrorEvent::Connect, error);
        return;
    }
    releaseNotifier(ConnectNotifier);
    CurrentState = State::Connected;
    ReadNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(ReadNotifier, &QSocketNotifier::activated, this, &ClientSocket::ReadReady);
    if (OnConnect)
        OnConnect(*this);
}

void ClientSocket::ReadReady()
{
    if (CurrentState.load() != State::Connected)
        return;
    if (int waiting = ReceiveLength(); waiting > 0) {
        if (OnRead) {
            // A handler that pumps the loop may see a nested event, which
            // leaves the count at 0 behind it; the handler may also end the
            // socket.
            const QPointer<ClientSocket> alive(this);
            // What came while the handler ran, after it had read everything
            // that was waiting (a reply's request-done right behind it), is
            // read at once: a pass of the event loop for it would find it
            // waiting anyway. Bytes a handler left are raised again by the
            // loop, so a flood still lets it run between reads. A handler
            // that stopped listening is not called again (the loop drops
            // what is left).
            for (int read = 0; read < ReadsPerEvent && waiting > 0 && OnRead; ++read) {
                const std::uint64_t before = BytesRead;
                Ready = waiting;
                OnRead(*this);
                if (!alive)
                    return;
                Ready = 0;
                if (BytesRead - before < static_cast<std::uint64_t>(waiting))
                    break;
                waiting = ReceiveLength(); // 0 once the handler ended the connection
            }
        } else {
            char discard[4096]; // nobody listens: keep the loop from spinning
            ReceiveBuf(discard, sizeof(discard));
        }
        return;
    }
    // Readable with nothing waiting: the peer closed, or the connection broke.
    char probe = 0;
    const ssize_t got = ::recv(Handle.get(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0)
        return; // data arrived meanwhile; the next pass reads it
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (got == 0) {
        ++Generation;
        ReleaseHandle();
        if (OnDisconnect)
            OnDisconnect(*this);
        return;
    }
    Fail(ErrorEvent::Receive, errno);
}

void ClientSocket::Fail(ErrorEvent event, int errorCode)
{
    ++Generation;
    ReleaseHandle();
    if (OnError)
        OnError(*this, event, errorCode);
}

void ClientSocket::FailAsync(ErrorEvent event, int errorCode)
{
    const std::uint64_t generation = Generation.load();
    const bool connectFailure = event == ErrorEvent::Connect;
    QMetaObject::invokeMethod(
        this,
        [this, event, errorCode, generation, connectFailure] {
            // A connect failure belongs to the attempt that made it; a send
            // failure only to the connection that is still open.
            if (Generation.load() != generation)
                return;
            if (!connectFailure && !Active())
                return;
            Fail(event, errorCode);
        },
        Qt::QueuedConnection);
}

} // namespace platform
