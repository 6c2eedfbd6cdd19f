// Closing a session: asking, waiting for the requests still pending in a
// progress window, tearing the connection down, a silent retry or the report
// to the user, the session-closed picture and, when asked, the program's end.

#include "tessaly/shell/main_window.h"

#include "platform/client_socket.h"
#include "platform/widgets/message_box.h"
#include "platform/window_messages.h"
#include "printlib/print_master.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/widgets/dialog_form.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/progress_window.h"

#include <QTimer>

namespace {

// The connection message: wParam 1 starts a new connection attempt.
constexpr int ConnectionMessage = 1224;

// Modes whose close comes from the connection itself failing.
bool IsConnectionFailure(int mode)
{
    return mode == 0 || mode == 4;
}

} // namespace

void TOrvCMainForm::CloseSession(int mode)
{
    // A close asked while another runs (the disconnect raised while the
    // question box is open, say) is not lost: it is remembered and run when
    // the running close returns. An exit (-1) wins over anything remembered.
    const auto remember = [this](int m) {
        if (!CloseDeferred || m == -1) {
            CloseDeferred = true;
            DeferredCloseMode = m;
        }
    };
    if (CloseSessionRunning) {
        remember(mode);
        return;
    }
    if (CloseWaitForm) {
        // The close waits for pending requests: a failed connection ends the
        // wait, and the close the user asked for goes on with its own mode
        // (an exit stays an exit); what was asked here runs after it.
        remember(mode);
        if (IsConnectionFailure(mode))
            CloseWaitForm->Cancel();
        return;
    }

    CloseSessionRunning = true;
    const QPointer<TOrvCMainForm> alive(this);
    try {
        RunCloseSession(mode);
    } catch (...) {
        AReportCaught("TOrvCMainForm::CloseSession");
    }
    if (!alive)
        return;
    CloseSessionRunning = false;

    if (!CloseDeferred)
        return;
    if (CloseWaitForm) {
        // Held until the wait ends; a lost connection ends it now.
        if (IsConnectionFailure(DeferredCloseMode))
            CloseWaitForm->Cancel();
        return;
    }
    CloseDeferred = false;
    CloseSession(DeferredCloseMode);
}

void TOrvCMainForm::mmEndClick()
{
    CloseSession(1);
}

void TOrvCMainForm::RunCloseSession(int mode)
{
    const QPointer<TOrvCMainForm> alive(this);
    if (mode == 1 || mode == 2) {
        const QString question = QStringLiteral("Do you want to close connection") +
                                 (mode == 2 ? QStringLiteral("\nand exit program") : QString()) +
                                 QStringLiteral(" ?");
        // No connection guard on this box: the answer must hold even when the
        // connection drops while the question is open.
        const int answer = platform::ShowMessageBox(nullptr, question, QStringLiteral("Connection"),
                                                    platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (!alive || answer != platform::IDYES)
            return;
        const int next = mode == 1 ? 0 : -1;
        SetStatusText(4, QStringLiteral(">>Wait for closing..."));
        if (PendingQueriesCount > 0) {
            setEnabled(false);
            auto *form = new TNUQProgressForm(
                this, QStringLiteral("Background server operations"),
                QStringLiteral("Please wait for finishing of the background server "
                               "operations.\r\nWARNING: Cancellation of this operations may "
                               "cause database damage!"),
                QStringLiteral("Cancel"));
            // A child window of a disabled window starts disabled; the
            // progress window's Cancel button must stay usable.
            form->setEnabled(true);
            form->Tag = next;
            form->OnTick = [this](TNUQProgressForm *f) { CloseWaitTick(f); };
            form->OnCancel = [this](TNUQProgressForm *f) { CloseWaitDone(f); };
            CloseWaitForm = form;
            form->Execute(false);
            return;
        }
        if (ClntSocket)
            ClntSocket->SetTag(0);
        mode = next;
    }

    TearDownConnection();

    const int counter = ClntSocket ? ClntSocket->Tag() : -1;
    if (counter > 0) {
        platform::PostWindowMessage(this, ConnectionMessage, 1, 0);
        return;
    }
    if (counter == 0) {
        if (mode == 4 && CurrentUserId != 0) {
            NUQ_MessageBox(nullptr, QStringLiteral("Connection is interrupted by server"),
                           QStringLiteral("ERROR"), platform::MB_ICONWARNING);
            if (!alive)
                return;
            SetSessionState(0, false);
        } else if (mode == 4) {
            SetSessionState(0, false);
            internal_LoadSetupOptions(this);
            NUQ_MessageBox(nullptr,
                           QStringLiteral("Connection failed.\nPlease edit connection "
                                          "settings\nor try to connect later."),
                           QStringLiteral("Session message"), platform::MB_ICONWARNING);
            if (!alive)
                return;
        } else {
            SetSessionState(0, false);
        }
    }
    if (PrintMaster && PrintMaster->GetActive())
        PrintMaster->Close();
    if (mode == -1)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TOrvCMainForm::TearDownConnection()
{
    if (ClntSocket) {
        // Closing raises neither the disconnect nor the error event.
        auto onDisconnect = std::move(ClntSocket->OnDisconnect);
        auto onError = std::move(ClntSocket->OnError);
        ClntSocket->OnDisconnect = nullptr;
        ClntSocket->OnError = nullptr;
        try {
            ClntSocket->Close();
        } catch (...) {
            // The rest of the teardown runs anyway.
        }
        ClntSocket->OnDisconnect = std::move(onDisconnect);
        ClntSocket->OnError = std::move(onError);
    }
    if (NopTimer)
        NopTimer->stop();
    if (SendThread)
        SendThread->ClearQueue();
    PendingMessage.reset();
    // No answer to a sent save or delete can come any more.
    PendingSaves.clear();
    PendingDeletes.clear();
    NUQ_ForgetAbandonedRequests();
}

void TOrvCMainForm::CloseWaitTick(TNUQProgressForm *form)
{
    // The event loop keeps running while the window waits in timer mode, so
    // the server's answers arrive and count down by themselves.
    if (form && !(PendingQueriesCount != 0 && NUQ_IsOnline()))
        form->Cancel();
}

void TOrvCMainForm::CloseWaitDone(TNUQProgressForm *form)
{
    setEnabled(true);
    PendingQueriesCount = 0;
    const int mode = form ? form->Tag : 0;
    CloseWaitForm = nullptr;
    if (form)
        form->close();
    CloseSession(mode);
}
