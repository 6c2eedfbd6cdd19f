// Connecting to the dispatch server, logging in and the start-up loading
// chain: one dictionary query per stage, then the session starts.
//
// The socket's tag counts the attempts left after the current one: Connect
// sets it to 3 when it is not above 0, and each retry (posted by the closing
// of a failed attempt) lowers it, so a host gets four attempts in all.

#include "tessaly/shell/main_window.h"

#include "platform/client_socket.h"
#include "platform/widgets/message_box.h"
#include "platform/window_messages.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/status_image.h"

#include <QDate>
#include <QtGlobal>

#include <algorithm>
#include <exception>

namespace {

// Bit 1 of a table's rights: read.
bool CanRead(const char *table)
{
    return AccessRights && (AccessRights->GetAccess(0, table) & 1) != 0;
}

struct LoadingStep
{
    const char *table;
    bool enabled;
    const char *status;
};

// The stages 6 to 1, by stage.
LoadingStep StepOf(int stage)
{
    switch (stage) {
    case 6:
        return {"disp_staff", true, " >> Receiving of personnel information..."};
    case 5:
        return {"disp_area", true, " >> Receiving of areas information..."};
    case 4:
        return {"disp_owner", NUQ_USE_OWNERS, " >> Receiving of owners information..."};
    case 3:
        return {"disp_cust", NUQ_USE_CUSTOMERS, " >> Receiving of customers information..."};
    case 2:
        return {"disp_serv", true, " >> Receiving of additional information..."};
    default:
        return {"disp_time", true, " >> Receiving of additional information..."};
    }
}

std::string StageQuery(int stage)
{
    switch (stage) {
    case 6:
        return "select staff_id,str_id,str_no,area_id,xtype,name,timemasklo,timemaskhi,homelat,"
               "homelon,homelat2,homelon2 from disp_staff where name<>'' and name is not null and "
               "( xtype='" +
               StaffTypeDelivery + "' or xtype='" + StaffTypeSales + "') order by xtype,name";
    case 5:
        return AreasLoadQuery;
    case 4:
        return "select own_id,str_id,str_no,company,name from disp_owner where ( name<>'' and "
               "name is not null ) or ( company<>'' and company is not null ) order by "
               "company,name";
    case 3:
        return CustomersLoadQuery;
    case 2:
        return ServiceLoadQuery;
    default:
        return TimeLoadQuery;
    }
}

} // namespace

void TOrvCMainForm::Connect()
{
    if (NUQ_IsOnline())
        return;
    // What is already waiting runs first (a retry's own posting among it).
    platform::ProcessPendingEvents(1000, QEventLoop::AllEvents);

    LoadingStage = 7;
    // No events: a close here must not count as a failed attempt.
    ClntSocket->Deactivate();
    PendingMessage.reset();
    if (CurrentUserId != 0) {
        // A session broken off while it was still loading (the setup
        // dialog accepted meanwhile): nothing it held is carried into the
        // next one. Its queue, its cache tables and its queued changes go,
        // as when a session closes.
        TearDownConnection();
        CurrentUserId = 0;
        PendingQueriesCount = 0;
        if (SyncRequests)
            SyncRequests->Clear();
        if (DataModule)
            DataModule->SetActive(false);
    }

    if (ServerHost == "is_empty") {
        // Never configured: the settings are asked for without a warning.
        ServerHost = "is_not_entered";
        internal_LoadSetupOptions(this);
        return;
    }
    if (ServerHost.empty() || ServerHost == "is_not_entered") {
        internal_LoadSetupOptions(this);
        NUQ_MessageBox(
            nullptr,
            QStringLiteral("Server address is not entered.\nPlease edit connection settings."),
            QStringLiteral("Connecting."), platform::MB_ICONWARNING);
        return;
    }

    // Where no secret store holds the password (a demo, a machine without a
    // desktop session), it may come from the environment; it is never
    // written to the settings file.
    if (LoginPassword.empty() && qEnvironmentVariableIsSet("TESSALY_PASSWORD"))
        LoginPassword = qEnvironmentVariable("TESSALY_PASSWORD").toStdString();

    ClntSocket->SetPort(ServerPort);
    ClntSocket->SetHost(ServerHost);
    ClntSocket->SetAddress(std::string());

    WorkingDate = ADateToDouble(QDate::currentDate());
    // A window left open overnight, or on another day, shows today again.
    if (ScheduleMap)
        ScheduleMap->FSetMainDate(WorkingDate);
    SetSessionState(1, true);
    SetStatusText(4, QStringLiteral(">> Connecting to ") + QString::fromStdString(ServerHost) +
                         QStringLiteral(" ..."));

    ClntSocket->SetTag(ClntSocket->Tag() > 0 ? ClntSocket->Tag() - 1 : 3);

    bool opened = false;
    try {
        opened = ClntSocket->Open();
        if (BusyIndicator)
            BusyIndicator->SetActive(true);
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::Connect");
        opened = false;
    }
    // An address that cannot be resolved counts as a failed attempt.
    if (!opened)
        CloseSession(4);
}

void TOrvCMainForm::SendLogin()
{
    NetBufferList blocks;
    blocks.AddText(LoginName);
    blocks.AddText(LoginPassword);
    blocks.AddText(DatabaseKey);
    NUQ_SendNetMessage(16, 1, &blocks);
}

bool TOrvCMainForm::ReadLoginReply(const _NetMess &message)
{
    // Client id 0 is no session: the server refused the log-in.
    if (message.Header.ClientId == 0 || !AccessRights)
        return false;
    std::unique_ptr<NetBufferList> view;
    bool loaded = false;
    try {
        view = NUQ_SplitNetBuffers(message);
        if (view->Count() == 1 && view->Item(0)->Length > 0 && view->Item(0)->Data)
            loaded = AccessRights->LoadFromBuffer(view->Item(0)->Data, view->Item(0)->Length) == 0;
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::ReadLoginReply");
        loaded = false;
    }
    NUQ_ClearNetBuffers(view.get());
    // Rights that did not load grant nothing.
    if (!loaded)
        AccessRights->Clear();
    return loaded;
}

void TOrvCMainForm::LoadNextDictionary()
{
    // Stages whose condition fails are passed at once.
    for (;;) {
        LoadingStage = std::max(LoadingStage - 1, 0);
        if (LoadingStage == 0) {
            SessionStarted();
            ProcessSyncRequests(0);
            return;
        }
        const LoadingStep step = StepOf(LoadingStage);
        if (!step.enabled || !CanRead(step.table))
            continue;
        SetStatusText(4, QString::fromLatin1(step.status));
        SendQuery(StageQuery(LoadingStage), 2);
        SetSessionState(2, true);
        return;
    }
}

std::int32_t TOrvCMainForm::SendQuery(const std::string &text, std::int32_t kind)
{
    NetBufferList blocks;
    blocks.AddText(text);
    return NUQ_SendNetMessage(1, kind, &blocks);
}
