#pragma once
// Test helpers for the server link: a loopback TCP listener standing in for
// the server's end of the connection, a client socket connected to it, and
// waiting on the event loop with a deadline.

#include "platform/client_socket.h"
#include "platform/unique_handle.h"
#include "support/wait_for.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace link_test {

// An owned descriptor of the test's end of a connection.
using Fd = platform::UniqueFd;

// Runs the event loop until `done` holds or `timeoutMs` passed.
inline bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    return test_support::WaitFor(done, timeoutMs);
}

// A listening socket on 127.0.0.1 and an ephemeral port. `receiveBuffer`
// (bytes, 0 for the default) is inherited by accepted connections.
class LoopbackListener
{
public:
    explicit LoopbackListener(int receiveBuffer = 0)
        : Listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (receiveBuffer > 0)
            ::setsockopt(Listener.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer,
                         sizeof(receiveBuffer));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(Listener.get(), reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(Listener.get(), 4);
        socklen_t size = sizeof(address);
        ::getsockname(Listener.get(), reinterpret_cast<sockaddr *>(&address), &size);
        PortNumber = ntohs(address.sin_port);
    }

    int Port() const { return PortNumber; }

    // Waits up to `timeoutMs` for a connection; -1 when none came.
    Fd Accept(int timeoutMs = 5000)
    {
        pollfd ready{Listener.get(), POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return Fd();
        return Fd(::accept4(Listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

    void Close() { Listener.reset(); }

private:
    Fd Listener;
    int PortNumber = 0;
};

// Reads exactly `count` bytes from a blocking descriptor; fewer when the
// connection ends or nothing comes for `timeoutMs`.
inline std::vector<std::uint8_t> ReadExactly(int fd, std::size_t count, int timeoutMs = 5000)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count);
    std::uint8_t chunk[65536];
    while (bytes.size() < count) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            break;
        const std::size_t want = std::min(sizeof(chunk), count - bytes.size());
        const ssize_t got = ::recv(fd, chunk, want, 0);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

// A client socket connected to a loopback listener, with the accepted peer.
struct ConnectedSocket
{
    explicit ConnectedSocket(int receiveBuffer = 0) : Listener(receiveBuffer)
    {
        Socket.SetAddress("127.0.0.1");
        Socket.SetPort(Listener.Port());
        bool connected = false;
        Socket.OnConnect = [&connected](platform::ClientSocket &) { connected = true; };
        if (Socket.Open() && PumpUntil([&connected] { return connected; }))
            Peer = Listener.Accept();
        Socket.OnConnect = nullptr;
    }

    bool Ok() const { return Socket.Connected() && Peer.get() >= 0; }

    LoopbackListener Listener;
    platform::ClientSocket Socket;
    Fd Peer;
};

} // namespace link_test
