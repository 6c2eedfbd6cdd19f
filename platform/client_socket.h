#pragma once
// The client's connection to the dispatch server: a non-blocking TCP client
// socket whose connect, read, disconnect and error events arrive on the
// owner's event loop (a level-triggered QSocketNotifier), and whose SendBuf
// may be called from the send thread.

#include "platform/unique_handle.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class QSocketNotifier;

namespace platform {

// What the send thread needs of a connection. Active and SendBuf may be
// called from any thread; Deactivate only from the owner's thread.
class SocketWriter
{
public:
    SocketWriter() = default;
    SocketWriter(const SocketWriter &) = delete;
    SocketWriter &operator=(const SocketWriter &) = delete;
    virtual ~SocketWriter() = default;

    // True while the connection is being opened or is open.
    virtual bool Active() const = 0;
    // Writes without blocking: the bytes accepted, 0 when none could be taken
    // now (full buffer, connection still opening), -1 when the connection is
    // closed or broken.
    virtual int SendBuf(const void *data, int length) = 0;
    // Ends the connection without any event; a writer on another thread sees
    // Active false and SendBuf -1 from then on.
    virtual void Deactivate() = 0;
};

// A non-blocking client socket on the thread it was created in (the main
// thread). Events are closures the owner assigns; they run on that thread's
// event loop, never inside SendBuf. Nothing here throws.
class ClientSocket : public QObject, public SocketWriter
{
    Q_OBJECT

public:
    enum class ErrorEvent { General, Send, Receive, Connect, Disconnect, Accept };

    using SocketEvent = std::function<void(ClientSocket &socket)>;
    using SocketErrorEvent =
        std::function<void(ClientSocket &socket, ErrorEvent event, int errorCode)>;

    explicit ClientSocket(QObject *parent = nullptr);
    // Deactivates without events.
    ~ClientSocket() override;

    // Where Open connects: the numeric Address when set, else Host, resolved
    // by name (IPv4; the lookup blocks the calling thread while it runs).
    const std::string &Host() const { return HostName; }
    void SetHost(const std::string &host) { HostName = host; }
    const std::string &Address() const { return NumericAddress; }
    void SetAddress(const std::string &address) { NumericAddress = address; }
    int Port() const { return PortNumber; }
    void SetPort(int port) { PortNumber = port; }

    // A free value kept for the owner (the main window counts its connection
    // attempts here).
    int Tag() const { return TagValue; }
    void SetTag(int tag) { TagValue = tag; }

    // Starts connecting; OnConnect or OnError(Connect) follows from the event
    // loop. False, with nothing to follow, when the address cannot be resolved
    // or no socket can be made. Does nothing (true) while already active.
    bool Open();

    // Ends the connection. When it was active, OnDisconnect runs before Close
    // returns (the socket is already inactive by then).
    void Close();

    // SocketWriter.
    bool Active() const override;
    int SendBuf(const void *data, int length) override;
    void Deactivate() override;

    bool Connected() const;

    // Which connection this is: changes whenever one opens or ends and stays
    // the same while one lasts, so that what an ended connection delivered
    // can be told from what a later one does.
    std::uint64_t Connection() const { return Generation.load(); }

    // Reading, on the owner's thread: the bytes waiting, and a read of at most
    // `count` of them (bytes read, 0 when none is waiting, -1 on error or when
    // not connected).
    int ReceiveLength() const;
    int ReceiveBuf(void *buffer, int count);
    // One read into two places: the first `headCount` bytes to `head`, what
    // follows (at most `restCount` bytes) to `rest`. Returns as ReceiveBuf.
    int ReceiveBuf(void *head, int headCount, void *rest, int restCount);
    // While OnRead runs: the bytes that were waiting when the event was
    // raised (so many can be read at once); 0 otherwise.
    int ReadyLength() const { return Ready; }

    // The socket's descriptor while active, else -1 (for socket options).
    int SocketHandle() const;

    // OnRead runs while bytes are waiting, again on every pass of the event
    // loop until they were read; a handler must read at least some of them.
    // Bytes that came while a handler ran, after it read all that was waiting
    // for it, raise the event again at once (a few times at most).
    SocketEvent OnConnect;
    SocketEvent OnDisconnect;
    SocketEvent OnRead;
    SocketErrorEvent OnError;

private:
    enum class State { Inactive, Connecting, Connected };

    void ConnectReady();
    void ReadReady();
    void FailAsync(ErrorEvent event, int errorCode);
    void Fail(ErrorEvent event, int errorCode);
    void ReleaseHandle();

    std::string HostName;
    std::string NumericAddress;
    int PortNumber = 0;
    int TagValue = 0;
    int Ready = 0;               // see ReadyLength
    std::uint64_t BytesRead = 0; // by the Receive calls, all told

    std::atomic<State> CurrentState = State::Inactive;
    // Counts the connections; a queued event of an older one is dropped.
    std::atomic<std::uint64_t> Generation = 0;
    std::atomic<bool> SendErrorReported = false;

    // Handle is set and closed on the owner's thread only, under HandleMutex,
    // so that a SendBuf on another thread never writes to a descriptor that
    // is being closed. The owner's thread reads it without the lock: nothing
    // else changes it, and its reads then never wait for a send in progress.
    mutable std::mutex HandleMutex;
    UniqueFd Handle;
    // Children of this object; released with deleteLater, because a close may
    // come from a handler running inside the notifier's own activation.
    QSocketNotifier *ConnectNotifier = nullptr;
    QSocketNotifier *ReadNotifier = nullptr;
};

} // namespace platform
