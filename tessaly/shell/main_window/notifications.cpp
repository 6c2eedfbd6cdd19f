// Server notifications (code 15) and the re-synchronisation of the cache with
// the changes of other clients.

#include "tessaly/shell/main_window.h"
#include "tessaly/views/find_address_form.h"

#include "platform/client_socket.h"
#include "platform/local_authorizer.h"
#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/stay_on_top.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/server_notification.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/message_list_window.h"
#include "tessaly/work/create_master_form.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// The Connect command's picture in the toolbar image lists.
constexpr int ConnectImage = 4;
// A re-query that gets no completion within this time is given up.
constexpr std::uint32_t SyncRequestTimeoutMs = 600000;
// Request kind of re-synchronisation queries.
constexpr std::int32_t SyncQueryKind = 18;

// Logged in on a live connection, whether or not the loading has finished:
// change notifications are queued from the log-in on, so that none of another
// client's changes made during the loading is missed; the queue is worked
// once the client is online.
bool AcceptsChangeNotifications()
{
    return SendThread && SendThread->Socket() && SendThread->Socket()->Active() &&
           CurrentUserId != 0;
}

std::string ToLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ToUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Queues what a change notification (kind 3) asks for; true when it queued.
bool QueueChange(const NUQ_AdminNotify_impl &notify)
{
    const std::string table = ToLower(notify.GetParam(1));
    const std::string operation = ToUpper(notify.GetParam(2));
    std::vector<std::string> commands;
    if (operation == "JUBSET") {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 4; i < notify.GetParamCount(); ++i)
            ids.push_back(notify.GetParamInt(i));
        // A change of many records is read again in several queries, each
        // short enough for the server to take.
        commands = NUQ_RequeryTexts(table, ids);
    } else {
        commands.push_back(notify.GetParam(3));
    }
    if (table.empty() || operation.empty() || !SyncRequests)
        return false;
    bool queued = false;
    for (std::string &command : commands) {
        if (command.empty())
            continue;
        auto *request = new TKT_SyncRequest;
        request->Table = table;
        request->Operation = operation;
        request->Command = std::move(command);
        SyncRequests->Add(request);
        queued = true;
    }
    return queued;
}

// Runs an "UPDATE" or "DELETE" of another client on the cache. The server's
// statement may change its own table only; anything else is refused.
// `error` gets the reason of a failure.
bool ApplyLocalChange(const TKT_SyncRequest &request, std::string &error)
{
    if (!DataModule)
        return false;
    try {
        auto db = NUQ_CacheDatabase();
        if (platform::ExecAuthorizedStatement(*db, QByteArray::fromStdString(request.Table),
                                              QByteArray::fromStdString(request.Command), &error))
            return true;
    } catch (const std::exception &e) {
        error = e.what();
        AReportCaught("TOrvCMainForm::ProcessSyncRequests");
        return false;
    }
    AGlobalError(error + "\nTOrvCMainForm::ProcessSyncRequests");
    return false;
}

QString JoinParams(const NUQ_AdminNotify_impl &notify)
{
    QStringList lines;
    for (std::int32_t i = 0; i < notify.GetParamCount(); ++i)
        lines << QString::fromStdString(notify.GetParam(i));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

void TOrvCMainForm::ReadServerNotifications(const _NetMess &message)
{
    std::unique_ptr<NetBufferList> view = NUQ_SplitNetBuffers(message);
    if (!view)
        return;
    const QPointer<TOrvCMainForm> alive(this);
    const _MessHeader &header = message.Header;
    NUQ_AdminNotify_impl notify;
    bool queued = false;
    try {
        for (int b = 0; b < view->Count() && alive; ++b) {
            const _NetBufItem *block = view->Item(b);
            notify.LoadFromBuffer(block->Data, block->Length);
            const std::int32_t kind = notify.GetKind();
            if (kind == 3) {
                if (AcceptsChangeNotifications() && notify.GetSender() != CurrentUserId &&
                    notify.GetParamCount() >= 4 && QueueChange(notify))
                    queued = true;
            } else if (kind == 5) {
                ReadGeoFailure(header, notify);
            } else {
                QString text = JoinParams(notify);
                if (text.isEmpty())
                    text = QStringLiteral("Unknown error on server.");
                if (kind == 2) {
                    // Taken before the failure is routed: a failed loading
                    // step closes the session, which resets both values,
                    // and the user must still be told why.
                    const bool duringLoading =
                        header.ClientId == CurrentUserId && LoadingStage != 0;
                    ReadRequestDone(message, false);
                    if (duringLoading) {
                        NUQ_MessageBox(nullptr,
                                       QStringLiteral("Unexpected error on the server\r\n\r\n") +
                                           text,
                                       QStringLiteral("Error"), platform::MB_ICONERROR);
                        break;
                    }
                }
                if (alive)
                    NUQ_ShowServerNotification(this, text);
            }
        }
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::ReadServerNotifications");
    }
    NUQ_ClearNetBuffers(view.get());
    if (queued && alive)
        ProcessSyncRequests(0);
}

void TOrvCMainForm::ReadGeoFailure(const _MessHeader &header, const NUQ_AdminNotify_impl &notify)
{
    if (header.ClientId == CurrentUserId) {
        PendingQueriesCount = std::max(PendingQueriesCount - 1, 0);
        UpdateStatusBar();
        // The search this notice ends (not found) takes its mark back.
        SettleAreaSearch(header.RequestNumber);
    }
    if (notify.GetParamCount() >= 1 && notify.GetParamInt(0) != 0) {
        // No point for an address: a create master waiting for its area
        // check reports from the record instead of waiting for ever.
        if (auto *master =
                ModalForms ? dynamic_cast<TKT_CreateMasterFrm *>(ModalForms->Top()) : nullptr)
            master->AreaPointNotFound(header.RequestNumber);
        return;
    }
    if (notify.GetParamCount() < 1)
        return;
    // The server's geographic part failed: the address search stops, trips
    // go off with their cached times, map requests are forgotten.
    if (FindAddressForm && FindAddressForm->Searching())
        FindAddressForm->BtFind->click();
    if (ScheduleMap && ScheduleMap->GetShowTrips()) {
        // Called, not triggered: switching trips off disables "Reload trip
        // times", and a disabled action ignores its trigger.
        mmTripsClick();
        mmClearCacheClick();
    }
    if (GeoMaps)
        GeoMaps->ResetRequests();
    ShowGeoBaseView();
    ResetAreaSearch(); // no search will be answered
    NUQ_ShowServerNotification(this,
                               QStringLiteral("Server detected error in the geographical part."));
    ContinueReports(true);
}

void TOrvCMainForm::RetrySyncRequestLater(TKT_SyncRequest &request)
{
    request.WaitingToRetry = true;
    request.SentTick = NUQ_SyncTickCount();
    QTimer::singleShot(std::max(Options.SyncRetryMs, 0), this, [this] { ProcessSyncRequests(0); });
}

void TOrvCMainForm::ProcessSyncRequests(std::int32_t finishedRequest)
{
    if (!NUQ_IsOnline() || !SyncRequests)
        return;
    std::vector<void *> &entries = SyncRequests->List();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto *request = static_cast<TKT_SyncRequest *>(entries[i]);
        if (!request)
            continue;
        bool drop = false;
        bool stop = false;
        if (!DataModule || !DataModule->BridgeByTable(request->Table, true) || !AccessRights ||
            (AccessRights->GetAccess(0, request->Table.c_str()) & 1) == 0) {
            drop = true;
        } else if (request->WaitingToRetry && request->RequestNumber == 0 &&
                   NUQ_SyncTickCount() - request->SentTick <
                       static_cast<std::uint32_t>(std::max(Options.SyncRetryMs, 0))) {
            // Refused by the cache before: it waits, and holds the ones after
            // it back, so that statements apply in order and only one
            // re-query is ever out (its completion must find it).
            stop = true;
        } else if (request->Operation == "JUBSET") {
            if (request->RequestNumber != 0 && request->RequestNumber != finishedRequest) {
                // One re-query in flight at a time; a lost one is given up.
                if (NUQ_SyncTickCount() - request->SentTick <= SyncRequestTimeoutMs)
                    stop = true;
                else
                    drop = true;
            } else if (request->RequestNumber != 0 && request->Unstored) {
                // Its query finished, but the cache could not store the
                // records: asked again once the wait has passed.
                request->Unstored = false;
                request->RequestNumber = 0;
                RetrySyncRequestLater(*request);
                stop = true;
            } else if (request->RequestNumber != 0) {
                drop = true; // its query finished
            } else if (FindLaterDuplicate(*SyncRequests, static_cast<std::int32_t>(i)) >= 0) {
                drop = true; // the later equal one goes in its place
            } else {
                // Re-queries are never counted as pending: lowered before
                // the send raises the count again and shows it.
                --PendingQueriesCount;
                const std::int32_t number = SendQuery(request->Command, SyncQueryKind);
                if (number != 0) {
                    request->RequestNumber = number;
                    request->SentTick = NUQ_SyncTickCount();
                    stop = true;
                } else {
                    ++PendingQueriesCount;
                    drop = true;
                }
            }
        } else if (request->Operation == "UPDATE" || request->Operation == "DELETE") {
            std::string error;
            if (ApplyLocalChange(*request, error)) {
                // A save of the dispatcher still out may have been written
                // over; the server's value is read again after it.
                NoteStatementApplied(request->Table);
                DataModule->QueueRefresh(request->Table);
                drop = true;
            } else if (platform::IsStorageFailure(error)) {
                // Kept, and the ones after it with it, until it can be stored.
                CacheWriteRefused(request->Table, error, true, true);
                RetrySyncRequestLater(*request);
                stop = true;
            } else {
                drop = true;
            }
        } else {
            drop = true;
        }
        if (drop) {
            entries[i] = nullptr;
            delete request;
        }
        if (stop)
            break;
    }
    entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
}

void TOrvCMainForm::ResendStoppedSyncRequests()
{
    if (!SyncRequests)
        return;
    // The server answers no request of this client from before the stop: a
    // re-query in flight would hold the queue until its time-out, and the
    // change it reads would be missed. It goes out again, after the stop.
    bool stopped = false;
    for (void *entry : SyncRequests->List()) {
        auto *request = static_cast<TKT_SyncRequest *>(entry);
        if (!request || request->RequestNumber == 0)
            continue;
        request->RequestNumber = 0;
        request->SentTick = 0;
        request->Unstored = false;
        request->WaitingToRetry = false;
        stopped = true;
    }
    if (stopped)
        ProcessSyncRequests(0);
}

bool NUQ_ShowServerNotification(TOrvCMainForm *mainWindow, const QString &text)
{
    if (!NotificationsWindow) {
        // The Connect command's big toolbar picture.
        auto *window = new TErrOrvCForm(
            mainWindow, NUQ_GetBigImages().Pixmap(ConnectImage),
            QStringLiteral("Server notifications"),
            QStringLiteral("Server have sent you some notifycations.\r\nYou can call to system "
                           "administrator for settling errors and warnings."));
        window->resize(window->width(), 270);
        NotificationsWindow = window;
    } else {
        NotificationsWindow->raise();
    }
    TErrOrvCForm *window = NotificationsWindow;
    window->setEnabled(true);
    window->AddText(QDateTime::currentDateTime().toString(QStringLiteral("MM-dd hh:mm")) +
                    QStringLiteral(" | ") + text);
    // A list the user minimised comes back: a new notice must be seen.
    const bool wasVisible = window->isVisible() && !window->isMinimized();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    // A question already waiting stays in sight above the list, which it
    // blocks until answered.
    platform::KeepModalWindowsAbove();
    if (!wasVisible) {
        window->repaint();
        QApplication::beep();
    }
    return true;
}
