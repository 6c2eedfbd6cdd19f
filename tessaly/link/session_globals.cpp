/*
 * Defines the link's shared values in their start state: logged out, nothing pending, stage 7, no
 * send thread.
 */
#include "tessaly/link/session_globals.h"

std::string ProtocolSignature = "1QR40";
std::int32_t CurrentUserId = 0;
std::int32_t PendingQueriesCount = 0;
std::int32_t LoadingStage = 7;
OrvClientSendTh *SendThread = nullptr;
a_critic::AIDGenerator RequestIdGenerator(0, 0, 0, true);
std::function<void()> RefreshStatusBar;
