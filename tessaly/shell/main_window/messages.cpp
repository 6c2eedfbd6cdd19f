// The main window's private messages (1124 filter panel changed, 1224
// connection notices, 1424 page layout), its show and close requests, the
// client socket's events, focus changes and the keep-alive timer.

#include "tessaly/shell/main_window.h"

#include "platform/client_socket.h"
#include "platform/widgets/message_box.h"
#include "platform/window_messages.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/grid_books.h"
#include "tessaly/common/date_time.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/shell/status_panels.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/progress_window.h"
#include "tessaly/widgets/record_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDockWidget>
#include <QFontMetrics>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int FilterToolMessage = 1124;
constexpr int ConnectionMessage = 1224;
constexpr int PageLayoutMessage = 1424;

} // namespace

void TOrvCMainForm::RaiseFloatingTools()
{
    // Asked a moment after an activation or a click, which may have opened
    // a work dialog (it holds this window disabled) or a message box: the
    // tool windows then stay below it rather than cover part of it.
    if (!isEnabled() || QApplication::activeModalWidget())
        return;
    for (QDockWidget *dock : findChildren<QDockWidget *>())
        if (dock->isFloating() && dock->isVisible())
            dock->raise();
}

bool TOrvCMainForm::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // A window manager that raises this window when it is activated or
    // clicked may put it over its floating tool windows, which then lie out of
    // reach behind it: they go back on top, as windows owned by this one. Not
    // while a work dialog holds this window disabled; the dialog takes the
    // activation then.
    if (event->type() == QEvent::WindowActivate && isEnabled())
        QMetaObject::invokeMethod(this, &TOrvCMainForm::RaiseFloatingTools, Qt::QueuedConnection);
    if (event->type() != platform::WindowMessageEvent::EventType())
        return handled;
    const auto *message = static_cast<const platform::WindowMessageEvent *>(event);
    switch (message->Message) {
    case FilterToolMessage:
        FilterToolNotify(message->WParam, message->LParam);
        break;
    case ConnectionMessage:
        ConnectionNotify(message->WParam, message->LParam);
        break;
    case PageLayoutMessage:
        PageLayoutNotify(message->WParam);
        break;
    default:
        break;
    }
    return true;
}

void TOrvCMainForm::closeEvent(QCloseEvent *event)
{
    // A work dialog, or the wait of a closing session for the server's last
    // answers, holds this window disabled, yet a window manager still offers
    // its close box: that close ends neither the program nor the dialog with
    // what is typed in it, and the holder takes the activation. (A close
    // asked during the wait would otherwise come back once the session is
    // closed, as a question about a connection that is no longer there.)
    // The program's own closes go on.
    const bool dialogHolds = ModalForms && ModalForms->Count() > 0;
    if (event->spontaneous() && !isEnabled() && (CloseWaitForm || dialogHolds)) {
        event->ignore();
        QWidget *holder =
            CloseWaitForm ? CloseWaitForm.data() : qobject_cast<QWidget *>(ModalForms->Top());
        if (holder && holder->isVisible()) {
            holder->raise();
            holder->activateWindow();
        }
        return;
    }
    if (FormClose()) {
        // Written while the floating tool windows are still open: leaving
        // the program closes them before this window is destroyed, and their
        // state would be kept as closed.
        SaveSettingsOnExit();
        event->accept();
    } else
        event->ignore();
}

void TOrvCMainForm::FormShow()
{
    // The status bar holds a line of its font and the busy bar fits in it.
    if (StatBar) {
        const int height = QFontMetrics(StatBar->font()).height() + 6;
        if (StatBar->minimumHeight() < height)
            StatBar->setMinimumHeight(height);
    }
    StatBarResize();

    if (!FirstShowPending || StartFailed)
        return;
    FirstShowPending = false;
    // Floating tool windows restored from the interface file were opened
    // before this window: bring them above it once it is on screen.
    QTimer::singleShot(0, this, &TOrvCMainForm::RaiseFloatingTools);
    // A click anywhere in this window, which a window manager may answer by
    // raising it (see event()).
    if (QWindow *handle = windowHandle())
        handle->installEventFilter(this);
    // The closed-session picture (which closes the splash).
    SetSessionState(0, false);
    QThread::msleep(1);
    platform::PostWindowMessage(this, PageLayoutMessage, 0, 0);
    if (AutoConnect)
        platform::PostWindowMessage(this, ConnectionMessage, 1, 1);
}

bool TOrvCMainForm::FormClose()
{
    if (NUQ_IsOnline() || (ClntSocket && ClntSocket->Active())) {
        // The session is closed first, asking; the close comes again once
        // it is closed.
        CloseSession(2);
        return false;
    }
    platform::ProcessPendingEvents(1000, QEventLoop::AllEvents);
    return true;
}

void TOrvCMainForm::ClntSocketConnect()
{
    ClntSocket->SetTag(0);
    PendingMessage.reset();
    NopTimer->setInterval(Options.KeepAliveMs);
    NopTimer->start();
    SetStatusText(4, QStringLiteral(">> Authorization..."));
}

void TOrvCMainForm::ClntSocketDisconnect()
{
    CloseSession(4);
}

void TOrvCMainForm::ClntSocketError(int errorEvent, int &errorCode)
{
    using Event = platform::ClientSocket::ErrorEvent;
    QString text;
    int mode = 0;
    switch (static_cast<Event>(errorEvent)) {
    case Event::General:
        text = QStringLiteral("Connection unknown error.");
        break;
    case Event::Send:
        text = QStringLiteral("Error of data sending.");
        break;
    case Event::Receive:
        text = QStringLiteral("Error of data receiving.");
        break;
    case Event::Connect:
        mode = 4;
        break;
    case Event::Disconnect:
        text = QStringLiteral("Error of disconnecting.");
        break;
    default:
        break;
    }
    errorCode = 0;
    const QPointer<TOrvCMainForm> alive(this);
    CloseSession(mode);
    if (alive && !text.isEmpty())
        NUQ_MessageBox(nullptr, text, QStringLiteral("Error"), platform::MB_ICONERROR);
}

void TOrvCMainForm::NopTimerTimer()
{
    WorkingDate = ADateToDouble(QDate::currentDate());
    NopTimer->stop();
    if (CurrentUserId == 0)
        return; // off until the next connection
    // The keep-alive is never counted as pending: it leaves the count only
    // when it was really queued, and the count never goes below 0.
    if (NUQ_SendNetMessage(0, 100, nullptr) != 0)
        PendingQueriesCount = std::max(PendingQueriesCount - 1, 0);
    UpdateStatusBar();
    NopTimer->start();
}

void TOrvCMainForm::FocusChanged()
{
    if (!NUQ_IsOnline()) {
        if (PropertyEditor)
            PropertyEditor->SetActive(false);
        return;
    }
    const QWidget *active = QApplication::focusWidget();
    QTableView *grid = nullptr;
    if (active && (active == OrdersGrid || active == ScheduleMap.data() ||
                   (ScheduleMap && ScheduleMap->isAncestorOf(active))))
        grid = OrdersGrid;
    else if (active == StaffGrid || active == OwnGrid || active == CustGrid || active == ItemsGrid)
        grid = const_cast<QTableView *>(static_cast<const QTableView *>(active));
    if (grid)
        AttachEditorToGrid(grid);
}

void TOrvCMainForm::AttachEditorToGrid(QTableView *grid)
{
    if (!PropertyEditor || !grid)
        return;
    // The layout of the table it showed is kept on every call.
    const QString file = AppDir() + QStringLiteral("nuq_editors6.dat");
    const QString prefix = QStringLiteral("MAIN_");
    PropertyEditor->SaveSettings(file, prefix);
    ASDMGridView *view = GridAdapterOf(grid);
    TABook *book = view ? NUQ_GetGridBook(view) : nullptr;
    if (!book || PropertyEditor->GetBook() == book)
        return;
    TNUQDBEditor *properties = PropertyEditor->PropertyGrid;
    properties->BeginUpdate();
    PropertyEditor->SetBook(book);
    PropertyEditor->LoadSettings(file, prefix);
    properties->EndUpdate();
    if (TBEditor)
        TBEditor->setWindowTitle(QLatin1Char(' ') +
                                 NUQ_GetTableCaption(QString::fromStdString(book->TableName)) +
                                 QStringLiteral(" properties editor"));
    if (ASDMBridge *bridge = DataModule ? DataModule->BridgeByGrid(view) : nullptr)
        DataModuleOnCursorChange(*bridge);
}

void TOrvCMainForm::ArrangeFilterPanel(bool created)
{
    if (!TBFilters || !TBFilters->widget())
        return;
    QWidget *content = TBFilters->widget();
    const int width = ToolWindowContentWidth(content);
    const int needed = ToolWindowContentHeight(content);
    // A floating panel is made as wide as its fields. Docked, the panel spans
    // the window and cuts off fields beyond its edge; no minimum width is set
    // either way, for it would go with the panel into the dock and widen the
    // whole window past the screen, the property editor with it.
    if (TBFilters->isFloating())
        TBFilters->resize(TBFilters->width() - content->width() + width, TBFilters->height());
    if (TBFilters->isFloating() || created || content->height() < needed)
        content->setMinimumHeight(needed);
}

void TOrvCMainForm::FilterToolNotify(std::intptr_t wParam, std::intptr_t lParam)
{
    // The last of a burst does the work.
    if (platform::FindNextMessage(this, FilterToolMessage, wParam, lParam))
        return;
    ArrangeFilterPanel(wParam == 4);
}

void TOrvCMainForm::ConnectionNotify(std::intptr_t wParam, std::intptr_t lParam)
{
    if (wParam == -1) {
        // The send thread could not write: the connection goes (closing the
        // session through the disconnect event), and so does what it queued.
        if (ClntSocket)
            ClntSocket->Close();
        if (SendThread)
            SendThread->ClearQueue();
        SetStatusText(4, QStringLiteral("  WARNING ! Sending data failed... reconnection... Plese "
                                        "send the inquiry later."));
    } else if (wParam == 1) {
        if (lParam == 1)
            repaint();
        Connect();
    }
}

void TOrvCMainForm::PageLayoutNotify(std::intptr_t wParam)
{
    if (platform::FindNextMessage(this, PageLayoutMessage, wParam, 0) || isMinimized())
        return;
    if (TBEditor)
        TBEditor->setMaximumWidth(std::max(width() - 50, 0));
    if (wParam == 0 && OrdMapPages) {
        for (int i = 0; i < OrdMapPages->count(); ++i) {
            QWidget *page = OrdMapPages->widget(i);
            const int height =
                page == OrderPage ? 0 : (MainInfoPanel ? MainInfoPanel->height() * 2 / 3 : 0);
            page->setProperty("pageHeight", height);
        }
    }
    platform::RemoveWindowMessages(this, PageLayoutMessage, wParam);
}
