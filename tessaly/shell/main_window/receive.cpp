// Receiving and dispatching the server's messages: whole messages are framed
// from the socket's bytes, queued, and handed to the handler of their code one
// after the other in arrival order, even while a handler pumps the event loop
// (dialogs, message boxes, long cache updates) and so lets further reads in.
// While a save writes the cache they wait, and are handled once it is done.

#include "tessaly/shell/main_window.h"
#include "tessaly/views/find_address_form.h"

#include "platform/client_socket.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/net_bytes.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <utility>

namespace {

// A complete message waiting for its handler, with the connection it came
// on (platform::ClientSocket::Connection).
struct IncomingMessage
{
    std::unique_ptr<_NetMess> Message;
    std::uint64_t Connection = 0;
};

// The dispatcher's queue: one per process; empty whenever no dispatch runs
// and no save holds the messages back. A message is owned here from its
// append until its handler returned.
std::deque<IncomingMessage> &IncomingMessages()
{
    static std::deque<IncomingMessage> queue;
    return queue;
}

// Whether a dispatch runs further up the stack, and how many saves hold the
// messages back (TOrvCMainForm::HoldNetMessages). Main thread only.
bool DispatchRunning = false;
int MessageHolds = 0;

// Whether a message just queued is to be dispatched now: no dispatch
// reaches it further up the stack, and no save holds it back.
bool DispatchDue()
{
    return !DispatchRunning && MessageHolds == 0 && !IncomingMessages().empty();
}

// The most bytes taken from the socket in one read event; the socket raises
// the event again while bytes are left, so the window stays responsive under
// a flood.
constexpr int BytesPerRead = 1 << 20;

// Where the bytes of one read event wait while they are framed. Reused from
// one event to the next; a nested read event (a handler pumping the loop)
// finds it free again, because every message is framed before any is
// handled.
std::vector<std::uint8_t> &ReadBuffer()
{
    static std::vector<std::uint8_t> buffer;
    return buffer;
}

// A message at the head of what is waiting whose body is at least this long
// has the body read straight into place (ReadInPlace): copying it out of the
// read buffer would cost more than reading its header apart.
constexpr int InPlaceBody = 16 * 1024;

// Reads the `waiting` bytes of a read event that starts with a new message in
// one read: its header apart, everything after it into `rest`, which becomes
// the message's body when that is long, so that a long body is never copied.
// Returns the byte count of what is left to frame and sets `bytes` to it (in
// `buffer` after a body taken over, else in `rest`); -1 when nothing could be
// read. The message goes to `complete` when it is whole, else stays in
// `pending`, marked broken (Received -1) when its header is malformed
// (`malformed` set, the reason in `error`).
int ReadInPlace(platform::ClientSocket &socket, int waiting, NetBytes &rest,
                std::vector<std::uint8_t> &buffer, const std::uint8_t **bytes,
                std::unique_ptr<_NetMess> &pending,
                std::vector<std::unique_ptr<_NetMess>> &complete, std::string *error,
                bool *malformed)
{
    std::uint8_t head[MessHeaderSize];
    rest = NUQ_TakeNetBytes(static_cast<std::size_t>(waiting - MessHeaderSize));
    const int got =
        socket.ReceiveBuf(head, MessHeaderSize, rest.data(), static_cast<int>(rest.size()));
    if (got <= 0)
        return -1;
    pending = std::make_unique<_NetMess>();
    _NetMess &message = *pending;
    const int headBytes = std::min(got, MessHeaderSize);
    const std::size_t restBytes = static_cast<std::size_t>(got - headBytes);
    *bytes = rest.data();
    std::size_t left = restBytes;
    NetReadResult result = NUQ_ReadNetMessage(message, head, headBytes, nullptr, error);
    if (result == NetReadResult::Incomplete && message.Received == MessHeaderSize) {
        const std::size_t body =
            std::min(static_cast<std::size_t>(message.Header.BodyLength), restBytes);
        // A short body among much more is framed like the rest: its buffer
        // would hold the memory of all of them.
        if (body >= static_cast<std::size_t>(InPlaceBody) && 2 * body >= restBytes) {
            left = restBytes - body;
            if (left > 0)
                std::memcpy(buffer.data(), rest.data() + body, left);
            *bytes = buffer.data();
            rest.resize(body);
            result = NUQ_TakeNetBody(message, std::move(rest), error);
        }
    }
    if (result == NetReadResult::Malformed) {
        *malformed = true;
        message.Received = -1; // marks the stream as broken
        return 0;
    }
    if (result == NetReadResult::Complete)
        complete.push_back(std::move(pending));
    return static_cast<int>(left);
}

// Address results are taken only while the Find address window searches: a
// late reply to a stopped search is dropped.
bool FindAddressSearching()
{
    return FindAddressForm != nullptr && FindAddressForm->Searching();
}

} // namespace

void TOrvCMainForm::ClntSocketRead()
{
    platform::ClientSocket *socket = ClntSocket;
    if (!socket || !socket->Connected())
        return;
    // Everything that is waiting comes in one read, and every message it
    // completes is framed from memory: one pass of the event loop hands
    // them all to the dispatcher. The read itself says how much was
    // waiting; the socket asked that already before raising the event.
    std::vector<std::uint8_t> &buffer = ReadBuffer();
    if (buffer.size() < static_cast<std::size_t>(BytesPerRead))
        buffer.resize(static_cast<std::size_t>(BytesPerRead));
    std::vector<std::unique_ptr<_NetMess>> complete;
    std::string error;
    bool malformed = false;
    int got = 0;
    const std::uint8_t *bytes = buffer.data(); // what is framed below
    NetBytes rest;                             // see ReadInPlace
    // What ReadInPlace read that no body took over is kept for the next.
    const struct GiveBack
    {
        NetBytes &bytes;
        ~GiveBack() { NUQ_GiveBackNetBytes(bytes); }
    } giveBack{rest};
    int waiting = 0;
    if (!PendingMessage) {
        waiting = socket->ReadyLength();
        if (waiting <= 0)
            waiting = socket->ReceiveLength(); // called outside a read event
    }
    if (waiting >= MessHeaderSize + InPlaceBody && waiting <= BytesPerRead) {
        got = ReadInPlace(*socket, waiting, rest, buffer, &bytes, PendingMessage, complete, &error,
                          &malformed);
        if (got < 0)
            return;
    } else {
        got = socket->ReceiveBuf(buffer.data(), BytesPerRead);
        // Past a malformed message the stream cannot be followed: what a
        // read event brings while the messages ahead of it are handled (a
        // handler pumping the loop) is dropped unframed (read all the same,
        // so that the socket does not raise the event on every pass of the
        // loop).
        if (got <= 0 || (PendingMessage && PendingMessage->Received < 0))
            return;
    }

    std::int64_t offset = 0;
    while (!malformed && offset < got) {
        if (!PendingMessage)
            PendingMessage = std::make_unique<_NetMess>();
        std::int64_t used = 0;
        const NetReadResult result =
            NUQ_ReadNetMessage(*PendingMessage, bytes + offset, got - offset, &used, &error);
        offset += used;
        if (result == NetReadResult::Malformed) {
            malformed = true;
            PendingMessage->Received = -1; // marks the stream as broken
            break;
        }
        if (result == NetReadResult::Complete)
            complete.push_back(std::move(PendingMessage));
        else if (used == 0)
            break; // nothing taken: cannot happen while bytes are left
    }

    // The messages before a malformed one are handled first, as they would
    // have been had they come in reads of their own.
    const QPointer<TOrvCMainForm> alive(this);
    auto &queue = IncomingMessages();
    const std::uint64_t connection = socket->Connection();
    for (std::unique_ptr<_NetMess> &message : complete)
        if (socket->Active())
            queue.push_back({std::move(message), connection});
    if (DispatchDue())
        DispatchNetMessages();
    // A connection opened meanwhile by a handler is not the broken one.
    if (!malformed || !alive || !socket->Connected() || socket->Connection() != connection)
        return;
    // The stream cannot be followed past a length that is wrong: the session
    // ends, and the user is told why. Nothing more is read from it, even when
    // a close already runs (which then finds the connection gone).
    PendingMessage.reset();
    socket->Deactivate();
    AGlobalError(error + "\nTOrvCMainForm::ClntSocketRead");
    CloseSession(0);
    if (alive)
        NUQ_MessageBox(nullptr, QString::fromStdString(error), QStringLiteral("NETWORK ERROR"),
                       platform::MB_ICONERROR);
}

void TOrvCMainForm::ProcessNetMessage(std::unique_ptr<_NetMess> message)
{
    if (!message || !ClntSocket || !ClntSocket->Active())
        return; // destroyed unhandled
    IncomingMessages().push_back({std::move(message), ClntSocket->Connection()});
    // Otherwise a dispatch further up the stack, or the end of a save's
    // hold, reaches it.
    if (DispatchDue())
        DispatchNetMessages();
}

void TOrvCMainForm::HoldNetMessages()
{
    ++MessageHolds;
}

void TOrvCMainForm::ReleaseNetMessages(bool later)
{
    if (MessageHolds > 0)
        --MessageHolds;
    if (!DispatchDue())
        return;
    if (!ClntSocket) {
        IncomingMessages().clear(); // no connection left to handle them for
        return;
    }
    if (!later) {
        DispatchNetMessages();
        return;
    }
    // From the event loop, unless a read, a dispatch or the end of another
    // hold reaches them first. Gone with the window meanwhile, they would
    // wait for the next connection: they are dropped.
    QTimer::singleShot(0, QCoreApplication::instance(), [window = QPointer<TOrvCMainForm>(this)] {
        if (!DispatchDue())
            return;
        if (window && window->ClntSocket)
            window->DispatchNetMessages();
        else
            IncomingMessages().clear();
    });
}

void TOrvCMainForm::DispatchNetMessages()
{
    auto &queue = IncomingMessages();
    const QPointer<TOrvCMainForm> alive(this);
    // Messages that come while a handler runs are queued behind it.
    const struct Running
    {
        Running() : Outer(std::exchange(DispatchRunning, true)) {}
        ~Running() { DispatchRunning = Outer; }
        bool Outer;
    } running;
    bool status = false;
    // The queue grows while handlers pump the loop; its front is the message
    // being handled and stays in place until its handler returned.
    while (!queue.empty() && alive && ClntSocket->Active()) {
        // A handler may have ended the connection and opened another (a
        // reconnect while loading): what the ended one sent is dropped.
        if (queue.front().Connection != ClntSocket->Connection()) {
            queue.pop_front();
            continue;
        }
        _NetMess &current = *queue.front().Message;
        try {
            switch (current.Header.Code) {
            case 2:
                ReadRecordSets(current);
                break;
            case 12:
                if (!NUQ_IsOnline())
                    SendLogin();
                break;
            case 13:
                if (!NUQ_IsOnline()) {
                    PendingQueriesCount = 0;
                    CurrentUserId = current.Header.ClientId;
                    if (ReadLoginReply(current)) {
                        LoadNextDictionary();
                    } else {
                        // A reply that grants no session is a failed log-in,
                        // reported as such, not as a lost session.
                        CurrentUserId = 0;
                        CloseSession(4);
                    }
                }
                break;
            case 14:
                ReadRequestDone(current, true);
                break;
            case 15:
                ReadServerNotifications(current);
                break;
            case 105:
                if (FindAddressSearching())
                    ReadFindAddressReply(current);
                break;
            case 107:
                ReadMessToGeoMaps(current);
                break;
            case 109:
                ReadMessToTimeTable(current);
                break;
            default:
                // Unknown codes are dropped.
                break;
            }
        } catch (...) {
            AReportCaught("TOrvCMainForm::ProcessNetMessage");
        }
        if (current.Header.ClientId == CurrentUserId)
            status = true;
        queue.pop_front();
    }
    // Left over because the socket closed: destroyed unhandled.
    queue.clear();
    if (status && alive)
        UpdateStatusBar();
}
