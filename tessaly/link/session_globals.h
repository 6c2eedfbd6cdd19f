#pragma once
// The process-wide values of the server link: the protocol signature, the
// session's client id, loading stage and pending-request count, the send
// thread and the request-number generator. Main thread only, except
// RequestIdGenerator, which carries its own lock.

#include "tessaly/common/critical_section.h"

#include <cstdint>
#include <functional>
#include <string>

class OrvClientSendTh;

// Copied into every message header (at most its first 5 characters).
extern std::string ProtocolSignature;

// The client id from the server's log-in reply; 0 while not logged in.
extern std::int32_t CurrentUserId;

// Requests sent and not yet finished; shown as "Total : " and the count.
extern std::int32_t PendingQueriesCount;

// Stage of the start-up loading chain: 7 while connecting or logged out, 6 to
// 1 while the dictionaries load, 0 when everything is loaded.
extern std::int32_t LoadingStage;

// The send thread; created and destroyed by the main window, null otherwise.
// Not owned through this pointer.
extern OrvClientSendTh *SendThread;

// Numbers outgoing requests: 1, 2, 3, ...; 0 is never handed out.
extern a_critic::AIDGenerator RequestIdGenerator;

// Refreshes the status bar's request panels after the pending count changed.
// The main window sets it to its UpdateStatusBar when it is built and clears
// it when it is destroyed; empty until then.
extern std::function<void()> RefreshStatusBar;
