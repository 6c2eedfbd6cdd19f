// Building and tearing down the main window: the long-lived objects in their
// fixed order, the per-run cache (directory "SCTEMP_<id>" and alias
// "QelSClient_<id>"), the settings loaded at start and saved at the end.
//
// The <id> of the cache is a per-run number: the process id times 100 plus a
// sequence number of the windows built in this process. It is unique among
// running copies; a directory an earlier run left with the same number is
// cleared before use.

#include "tessaly/shell/main_window.h"
#include "tessaly/views/geo_map_tools.h"
#include "tessaly/views/geo_marker_places.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/views/geo_stop_labels.h"

#include "tessaly/widgets/focus_frame.h"
#include "tessaly/widgets/tool_window.h"

#include "platform/client_socket.h"
#include "platform/local_session.h"
#include "platform/widgets/colored_splitter.h"
#include "platform/widgets/message_box.h"
#include "printlib/print_master.h"
#include "tessaly/cache/cache_directory.h"
#include "tessaly/cache/cache_tables.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/dictionaries.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/shipped_tables.h"
#include "tessaly/common/file_helpers.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/drag_beginer.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/shell/splash_form.h"
#include "tessaly/shell/status_panels.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/drag_object.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/popup_menu.h"
#include "tessaly/widgets/record_editor.h"
#include "tessaly/widgets/skin_control.h"
#include "tessaly/widgets/status_image.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <stdexcept>
#include <system_error>

namespace {

// Window messages of the send thread and the filter designer.
constexpr int SendThreadMessage = 1224;
constexpr int FilterToolMessage = 1124;

std::atomic<int> WindowSequence{0};

} // namespace

QString TOrvCMainForm::AppDir() const
{
    QString dir =
        Options.ProgramDir.isEmpty() ? QString::fromStdString(AGetAppDir()) : Options.ProgramDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

TOrvCMainForm::TOrvCMainForm(const TOrvCMainFormOptions &options, QWidget *parent)
    : QMainWindow(parent), Options(options)
{
    // Each step finishes before the next begins. The skin control (and with
    // it the program's style) comes before the first widget: installed later,
    // the style would polish every widget made so far a second time.
    NUQ_SkinControl();
    CreateOwnWidgets();
    // The status colours the grids and maps paint orders with.
    NUQ_InitStatusColors();
    InstallFailureHooks();
    SetErrorLogSwitch();
    StartShippedTablesCheck();
    // The splash goes up before the window's own widgets are made: their
    // making then runs while the splash is on screen, as the rest does.
    ShowStartSplash();
    BuildLayout();
    CreateBusyIndicator();
    SetDefaults();
    DeleteAliasesAndDirectories();
    StartSendThread();
    PrepareGeoBox();
    CreateGeoMaps();
    CreateToolsAndBooks();
    CreateScheduleMap();
    CreatePrintMaster();
    LimitPageArea();
    InitLook();
    MainStartProcess();
}

void TOrvCMainForm::CreateOwnWidgets()
{
    // The string members start empty.
    MainFormInstance = this;
    ClntSocket = new platform::ClientSocket(this);
    ClntSocket->setObjectName(QStringLiteral("ClntSocket"));
    ClntSocket->OnConnect = [this](platform::ClientSocket &) { ClntSocketConnect(); };
    ClntSocket->OnDisconnect = [this](platform::ClientSocket &) { ClntSocketDisconnect(); };
    ClntSocket->OnRead = [this](platform::ClientSocket &) { ClntSocketRead(); };
    ClntSocket->OnError = [this](platform::ClientSocket &, platform::ClientSocket::ErrorEvent e,
                                 int code) { ClntSocketError(static_cast<int>(e), code); };
    NopTimer = new QTimer(this);
    NopTimer->setObjectName(QStringLiteral("NopTimer"));
    NopTimer->setInterval(Options.KeepAliveMs);
    connect(NopTimer, &QTimer::timeout, this, &TOrvCMainForm::NopTimerTimer);
    connect(qApp, &QApplication::focusChanged, this, [this] { FocusChanged(); });
}

void TOrvCMainForm::CreateBusyIndicator()
{
    // The busy bar over panel 2 of the status bar.
    FieldsMenuGrid = nullptr;
    StatBar->ApplyPanelWidths(width());
    const StatusImageBounds b = StatBar->BusyIndicatorBounds();
    BusyIndicator = std::make_unique<TAutoStatusImage>(StatBar, b.left, b.top, b.right, b.bottom);
}

void TOrvCMainForm::InstallFailureHooks()
{
    // The failure hook and the status refresh of the link layer. What escapes
    // an event handler is reported by the application object
    // (TOrvCApplication).
    AOnGlobalError = [this](const std::string &report) { GlobalErrorHook(report); };
    RefreshStatusBar = [this] { UpdateStatusBar(); };
}

void TOrvCMainForm::SetErrorLogSwitch()
{
    // A first argument beginning with "err_on" in any case.
    const QStringList arguments = QCoreApplication::arguments();
    ASaveErrorLog =
        arguments.size() > 1 && AIsErrorLogSwitch(arguments.at(1).toLocal8Bit().constData());
}

void TOrvCMainForm::StartShippedTablesCheck()
{
    // The check reads the files through its own connections and needs nothing
    // of the window: it runs while the splash pauses, and its verdict is
    // taken at the same point of the start as before.
    // Without a thread to spare it runs in its place, as it always did.
    try {
        ShippedTablesProblems = std::async(
            std::launch::async, [dir = AppDir()] { return NUQ_CheckShippedTables(dir); });
    } catch (const std::system_error &) {
    }
}

void TOrvCMainForm::ShowStartSplash()
{
    // Shown while the rest is built; it goes at the first showing. Its pause
    // runs while the window is built: what is left of it is waited out at
    // the end of a good start, so the splash is on screen at least as long.
    if (Options.ShowSplash) {
        Splash = TOrvC30StartForm::ShowStartSplash(this, 0);
        SplashPauseEnd = QDeadlineTimer(TOrvC30StartForm::StartPauseMs);
    }
}

void TOrvCMainForm::TakeDownSplash()
{
    // A message of the start would open under the stay-on-top splash, where
    // nobody sees it and the start seems to hang: the splash goes first.
    if (Splash)
        Splash->close();
}

void TOrvCMainForm::SetDefaults()
{
    TripsRefreshSuspended = false;
    IdenticalFilters = false;
    AutoConnect = true;
    AutoLoading = true;
    ServerHost = "is_empty";
    ServerPort = 8025;
    TimeTableModeMask = 0x0FFFFFFF;
    TBEditor->FSetNoDockRect(QRect(0, 0, 200, 200));
    PagesViewMode = 0;
    FillingFilterBox = false;
    FirstShowPending = true;
    StartFailed = false;
    OrdMapSplitter->SetHandleColor(QColor(192, 201, 224));
}

void TOrvCMainForm::StartSendThread()
{
    SendThread = Options.MakeSendThread ? Options.MakeSendThread(*this)
                                        : new OrvClientSendTh(this, SendThreadMessage, ClntSocket);
    a_critic::ACriticalLocker locker(SendThread->Lock);
    SendThread->Resume();
}

void TOrvCMainForm::PrepareGeoBox()
{
    // An empty map picture; the map box's events pass the window first.
    GeoImage->clear();
    GeoBox->viewport()->installEventFilter(this);
}

void TOrvCMainForm::CreateGeoMaps()
{
    GeoMaps = std::make_unique<OrvCGeoMapsList>(AppDir() + QStringLiteral("KTMaps/"),
                                                QStringLiteral("USAMap.gif"), 36.195, -97.3, 33000,
                                                5, 7000, 1269, 903);
    BuildGeoPage();
}

void TOrvCMainForm::CreateToolsAndBooks()
{
    FilterTool = std::make_unique<VokToolObject>(this, FilterToolMessage);
    GeoOrdersBook = std::make_unique<TABook>();
    GeoMarkerPlaces = std::make_unique<TGeoMarkerPlaces>();
    GeoStopLabels = std::make_unique<TGeoStopLabels>();
    TripsBook = std::make_unique<TABook>();
    History = std::make_unique<BackNextList>(OrdMapPages->count());
    GeoObjectsMenu = std::make_unique<APopupMenu>(GeoPaintBox, 8);
}

void TOrvCMainForm::CreateScheduleMap()
{
    // The schedule map fills its page.
    ScheduleMap = new TKT_ScheduleMap(MapPage);
    ScheduleMap->setFont(MapPage->font());
    MapPage->layout()->addWidget(ScheduleMap);
    WireScheduleMap();
}

void TOrvCMainForm::CreatePrintMaster()
{
    // The print library's master; the print commands give it their objects.
    auto *master = new TCustomPrintMaster(this, nullptr);
    master->HeaderFont->SetSize(master->HeaderFont->GetSize() + 4);
    master->GrTitleFont->SetStyle(fsBold);
    master->SetPreviewZoom(100);
    master->SetMasterCaption(windowTitle().toUtf8().constData());
    const QIcon icon = windowIcon();
    master->SetMasterIcon(&icon);
    SetPrintMasterEvents(*master);
    PrintMaster = master;
}

void TOrvCMainForm::LimitPageArea()
{
    // The page area shrinks to its tab row at least; remembered heights.
    OrdMapPages->setMinimumHeight(OrdMapPages->tabBar()->sizeHint().height());
    OrderPage->setProperty("pageHeight", 0);
    MapPage->setProperty("pageHeight", 250);
    GeoMapPage->setProperty("pageHeight", 250);
}

void TOrvCMainForm::MainStartProcess()
{
    try {
        CreateCacheDirectory();
        CreateCacheTables();
        CreatePropertyEditor();
        DockToolsBar();
        LoadMainInterface();
        LoadFiltersOrWarn();
        LoadSetup();
        LeaveFilterDesignMode();
        RegisterFocusFrameControls();
        CheckShippedTables();
    } catch (...) {
        AReportCaught("TOrvCMainForm::MainStartProcess");
        StartFailed = true;
    }
    FinishStart();
}

void TOrvCMainForm::CreateCacheDirectory()
{
    // The per-run cache directory (locked) and its alias.
    CacheId = QString::number(static_cast<qint64>(QCoreApplication::applicationPid()) * 100 +
                              WindowSequence.fetch_add(1) % 100);
    const QString directory = AppDir() + QStringLiteral("SCTEMP_") + CacheId;
    CacheLock = std::make_unique<CacheDirectoryLock>();
    QString error;
    if (!CacheLock->Acquire(directory, &error))
        throw std::runtime_error(error.toStdString());
    CacheDirectory = (directory + QLatin1Char('/')).toStdString();
    CacheAliasName = "QelSClient_" + CacheId.toStdString();
    const QString alias = QString::fromStdString(CacheAliasName);
    if (platform::LocalSession::IsAlias(alias))
        platform::LocalSession::DeleteAlias(alias);
    platform::LocalSession::AddAlias(alias, directory);
}

void TOrvCMainForm::CreateCacheTables()
{
    // Tables and data module. The start goes on without the tables, but the
    // user is told: every load would fail, and a full disk or a folder that
    // cannot be written is not for the program to mend.
    try {
        CreateLocalTables();
    } catch (const std::exception &e) {
        AReportCaught("TOrvCMainForm::MainStartProcess");
        ShowProblem(QStringLiteral("The local cache in %1 could not be created: %2. Nothing the "
                                   "server sends can be stored or shown: mend that and start the "
                                   "program again.")
                        .arg(QDir::toNativeSeparators(QString::fromStdString(CacheDirectory)),
                             QString::fromUtf8(e.what())));
    }
}

void TOrvCMainForm::CreatePropertyEditor()
{
    // The record editor in its tool window.
    PropertyEditor = new TKT_MultiEditor(TBEditor->widget());
    TBEditor->widget()->layout()->addWidget(PropertyEditor);
    PropertyEditor->OnChange = [this](TKT_MultiEditor *, TNUQEditorField *) {
        PropertyEditorChange();
    };
    PropertyEditor->SetAccess(AccessRights);
}

void TOrvCMainForm::DockToolsBar()
{
    addToolBar(Qt::TopToolBarArea, TBTools);
    move(0, 0);
}

void TOrvCMainForm::LoadFiltersOrWarn()
{
    // The current filter file, else the default one, else a warning.
    if (LoadFiltersFile(false) || LoadFiltersFile(true))
        return;
    // Centred on the desktop (a maximised window stays as it is).
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && !windowState().testFlag(Qt::WindowMaximized))
        move(screen->availableGeometry().center() - rect().center());
    TakeDownSplash();
    NUQ_MessageBox(nullptr,
                   QStringLiteral("Default database filters are not found.\nFilters panel is "
                                  "empty...\n\n.Please use 'Used filters' menu for create it."),
                   QStringLiteral("Warning"), platform::MB_ICONWARNING);
}

void TOrvCMainForm::LeaveFilterDesignMode()
{
    FilterTool->SetDesignMode(false);
}

void TOrvCMainForm::CheckShippedTables()
{
    // A damaged table would make every look-up answer nothing: name it.
    const QStringList problems = ShippedTablesProblems.valid() ? ShippedTablesProblems.get()
                                                               : NUQ_CheckShippedTables(AppDir());
    for (const QString &problem : problems) {
        AGlobalError(problem.toStdString() + "\nTOrvCMainForm::MainStartProcess");
        ShowProblem(problem +
                    QStringLiteral(": Find address, the state and city lists and the map's "
                                   "state views cannot use it. Please reinstall the "
                                   "program."));
    }
}

bool TOrvCMainForm::CanWriteProgramFolder() const
{
    // Tried for real: permission bits do not tell (a read-only mount, an
    // administrator's rights).
    QTemporaryFile probe(AppDir() + QStringLiteral("write_probe_XXXXXX"));
    return probe.open();
}

void TOrvCMainForm::FinishStart()
{
    // A failed start tells the user and closes the window once the event
    // loop runs; a good one pauses briefly.
    if (StartFailed) {
        // A folder the program cannot write to is the usual cause, and one
        // the user can mend: say which and why.
        const QString text =
            CanWriteProgramFolder()
                ? QStringLiteral("Error while start of \"Qel Scheduler client\".\nPlease restart "
                                 "application \n\nIf you will see this message again,\nplease "
                                 "reinstall application or call to the technical support.")
                : QStringLiteral("The program folder\n%1\nmust be writable: the program keeps its "
                                 "settings files and its local cache (SCTEMP_...) there.\n\nPlease "
                                 "allow writing there, or install the program where you may "
                                 "write, and start it again.")
                      .arg(QDir::toNativeSeparators(AppDir()));
        TakeDownSplash();
        NUQ_MessageBox(nullptr, text, QStringLiteral("Starting error.."), platform::MB_ICONWARNING);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else {
        // What is left of the splash's pause, then the start's own pause.
        const qint64 splashLeft = std::max<qint64>(SplashPauseEnd.remainingTime(), 0);
        const QDeadlineTimer pausesEnd(splashLeft + std::max(Options.StartPauseMs, 0));
        if (!pausesEnd.hasExpired())
            PrepareFirstPaint();
        if (const qint64 left = pausesEnd.remainingTime(); left > 0)
            QThread::msleep(static_cast<unsigned long>(left));
    }
}

void TOrvCMainForm::PrepareFirstPaint()
{
    // Drawn once while the start pauses anyway, into the window's own
    // buffer before the window is on screen: the fonts, pictures and style
    // caches of the window are then ready, and so is the buffer's memory,
    // which the system otherwise hands out page by page during the first
    // showing's paint. Nothing is shown: the window is made, not mapped, and
    // its first showing paints it whole again.
    winId();
    QBackingStore *store = backingStore();
    if (!store) {
        QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
        render(&picture);
        return;
    }
    store->resize(size());
    const QRegion whole(rect());
    store->beginPaint(whole);
    if (QPaintDevice *device = store->paintDevice()) {
        QPainter painter(device);
        render(&painter);
    }
    store->endPaint();
}

void TOrvCMainForm::CreateLocalTables()
{
    // The tables first, then the data module that serves them. Its bridges
    // bind the cache tables to the data grids and come with the grid views.
    if (!DataModule) {
        DataModule = new ASDMModule();
        DataModule->SetRefreshInterval(5000);
    }
    // Every bridge's selection book saves and deletes through this window.
    DataModule->InitBookHandlers = [](TABook &book) { NUQ_InitBookHandlers(&book); };
    DataModule->DatabaseName = QString::fromStdString(CacheAliasName);
    QString reason;
    const std::vector<QByteArray> failed =
        ::CreateLocalTables(QString::fromStdString(CacheAliasName), &reason);

    // One bridge per cache table, in this order: a table name is looked up
    // from the start of the list. The module is inactive, so nothing opens.
    struct BridgeDef
    {
        const char *name;
        const char *table;
        QTableView *grid;
        const char *filter;
        bool multiSelect;
    };
    const char *unblocked = "block_user='0' or block_user is null";
    const BridgeDef defs[] = {
        {"OrdersBridge", "disp_order", OrdersGrid, "status<>'X' and status<>'D' and  str_id<>'' ",
         true},
        {"OwnerBridge", "disp_owner", OwnGrid, unblocked, false},
        {"ItemsBridge", "disp_item", ItemsGrid, unblocked, false},
        {"StaffBridge", "disp_staff", StaffGrid, unblocked, false},
        {"CustomerBridge", "disp_cust", CustGrid, unblocked, false},
        {"AreasBridge", "disp_area", nullptr, nullptr, false},
        {"SevedBridge", "disp_serv", nullptr, nullptr, false},
        {"TimeBridge", "disp_time", nullptr, nullptr, false},
        {"DispRoundBridge", "disp_round", nullptr, nullptr, false},
    };
    for (const BridgeDef &def : defs) {
        if (DataModule->BridgeByTable(def.table, true))
            continue;
        auto *bridge = new ASDMBridge(DataModule);
        bridge->Name = def.name;
        bridge->SetTableName(def.table);
        if (def.filter)
            bridge->SetFilter(def.filter);
        if (def.grid) {
            GridAdapters.push_back(std::make_unique<ASDMGridView>(def.grid));
            bridge->SetGrid(GridAdapters.back().get());
        }
        bridge->MultiSelect = def.multiSelect;
        DataModule->Bridges.Add(bridge);
    }
    InitDataGrids();
    BindGridInput();
    InitDragging();

    if (!failed.empty()) {
        std::string names;
        for (const QByteArray &name : failed)
            names += (names.empty() ? "" : ", ") + name.toStdString();
        throw std::runtime_error("Cache tables not created: " + names + " (" +
                                 reason.toStdString() + ")");
    }
}

void TOrvCMainForm::RegisterFocusFrameControls()
{
    if (!FocusFrameControls)
        return;
    FocusFrameControls->clear();
    FocusFrameControls->append(OrdersGrid);
    FocusFrameControls->append(ScheduleMap.data());
    if (PropertyEditor) {
        FocusFrameControls->append(PropertyEditor->PropertyGrid);
        FocusFrameControls->append(PropertyEditor->NotesMemo);
    }
    FocusFrameControls->append(StaffGrid);
    FocusFrameControls->append(CustGrid);
    FocusFrameControls->append(OwnGrid);
    for (QObject *control : *FocusFrameControls)
        TFocusFrames::Prepare(qobject_cast<QWidget *>(control));
}

void TOrvCMainForm::GlobalErrorHook(const std::string &)
{
    // Reports are only logged; the window shows nothing.
}

void TOrvCMainForm::PropertyEditorChange()
{
    // The schedule shows the order just edited.
    ScrollMapToSelectedOrder();
}

void TOrvCMainForm::mmAboutClick()
{
    TOrvC30StartForm::ShowAbout(this);
}

void TOrvCMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

bool TOrvCMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A click on this window: its floating tool windows go back above it
    // once the window manager has raised it (see event()).
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle() && isEnabled())
        QMetaObject::invokeMethod(this, &TOrvCMainForm::RaiseFloatingTools, Qt::QueuedConnection);
    // The map box scrolls by 5 pixels a wheel notch, down or up; a sideways
    // turn of the wheel moves it neither way.
    if (GeoBox && watched == GeoBox->viewport() && event->type() == QEvent::Wheel) {
        const int turn = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (turn != 0)
            GeoBoxMouseWheel(turn < 0);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TOrvCMainForm::DeleteAliasesAndDirectories()
{
    try {
        // The session keeps alias names without regard to case, so the prefix
        // is compared the same way.
        for (const QString &alias : platform::LocalSession::AliasNames()) {
            if (alias.size() > 10 &&
                alias.startsWith(QLatin1String("QelSClient_"), Qt::CaseInsensitive))
                platform::LocalSession::DeleteAlias(alias);
        }
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::DeleteAliasesAndDirectories");
    }
    // The aliases live in this process only: there is no engine
    // configuration to save. The cache never makes temporary query files
    // ("_qsq*") in the program directory, so only cache directories are
    // cleared, and only unlocked ones.
    ARemoveStaleCacheDirectories(AppDir());
}

void TOrvCMainForm::RunDestructorStep(const char *name, const std::function<void()> &step)
{
    try {
        if (Options.OnDestructorStep)
            Options.OnDestructorStep(name);
        step();
    } catch (...) {
        AReportCaught("TOrvCMainForm::~TOrvCMainForm");
    }
}

void TOrvCMainForm::StopSendThread()
{
    if (!SendThread)
        return;
    if (!SendThread->Terminate())
        SendThread->WaitFor(Options.SendThreadWaitMs);
    OrvClientSendTh *thread = SendThread;
    SendThread = nullptr;
    delete thread;
}

void TOrvCMainForm::RemoveOwnCache()
{
    if (!CacheAliasName.empty())
        platform::LocalSession::DeleteAlias(QString::fromStdString(CacheAliasName));
    if (CacheLock)
        CacheLock->RemoveDirectory();
    CacheLock.reset();
    CacheAliasName.clear();
    CacheDirectory.clear();
}

void TOrvCMainForm::SaveSettingsOnExit()
{
    if (StartFailed || SettingsSavedOnExit)
        return;
    SettingsSavedOnExit = true;
    SaveSetup(false);
    SaveFiltersFile(false);
    SaveMainInterface();
}

TOrvCMainForm::~TOrvCMainForm()
{
    // Focus changes while the window comes apart reach no handler.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Each step runs under its own guard: a failure in one never skips
    // stopping the send thread or removing the cache.
    RunDestructorStep("SaveSettings", [this] { SaveSettingsOnExit(); });
    RunDestructorStep("DockEditor", [this] {
        if (TBEditor && TBEditor->isFloating())
            TBEditor->setFloating(false);
    });
    RunDestructorStep("CloseForms", [this] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget != this && widget->isVisible() && !widget->inherits("QMenu"))
                widget->close();
    });
    RunDestructorStep("FreeEditors", [this] {
        FreeReports();
        delete PropertyEditor.data();
        delete DataModule;
        DataModule = nullptr;
    });
    RunDestructorStep("FreeHistory", [this] {
        History.reset();
        FilterTool.reset();
    });
    RunDestructorStep("FreeGeoMaps", [this] {
        if (GeoBox)
            GeoBox->viewport()->removeEventFilter(this);
        GeoMaps.reset();
        if (GeoImage)
            GeoImage->clear();
    });
    RunDestructorStep("FreeBooks", [this] {
        GeoOrdersBook.reset();
        GeoMarkerPlaces.reset();
        GeoStopLabels.reset();
        TripsBook.reset();
    });
    RunDestructorStep("StopSendThread", [this] { StopSendThread(); });
    RunDestructorStep("FreePrintMaster", [this] {
        TCustomPrintMaster *master = PrintMaster;
        PrintMaster = nullptr;
        delete master;
        BusyIndicator.reset();
    });
    RunDestructorStep("RemoveCache", [this] {
        RemoveOwnCache();
        DeleteAliasesAndDirectories();
    });
    RunDestructorStep("FreeMap", [this] {
        delete ScheduleMap.data();
        GeoObjectsMenu.reset();
        if (FocusFrameControls)
            FocusFrameControls->clear();
    });

    if (DragBeginer && DragBeginer->Host == DragHost.get())
        DragBeginer->Host = nullptr;
    RefreshStatusBar = nullptr;
    AOnGlobalError = nullptr;
    if (MainFormInstance == this)
        MainFormInstance = nullptr;
}
