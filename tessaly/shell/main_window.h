#pragma once
// The client's single main window. It owns every long-lived object of the
// client (send thread, cache, books, history, schedule map, print master) and
// shows the session: pages of data grids, the schedule and geographic maps,
// the filter panel, the property editor, the menus and the status bar.
//
// The class is declared here once; its methods live in files named after
// their concern, under tessaly/shell/main_window/:
//   construction.cpp      construction and shut-down
//   layout.cpp            widgets, docks, menus and toolbars
//   pages.cpp             the pages and their grids
//   status.cpp            status bar and busy bar
//   session_pictures.cpp  the session's pictures and status texts
//   settings.cpp          settings, interface and filter files
//   connect.cpp           connecting, logging in and loading
//   receive.cpp           reading the socket and dispatching messages
//   requests.cpp          queries and other requests to the server
//   replies.cpp           record sets, request-done and other replies
//   notifications.cpp     change notifications and re-synchronisation
//   messages.cpp          the window's private messages and socket events
//   close.cpp             closing a session
//   services.cpp          what widgets call through main_window_services.h
//   filters.cpp           the filter panel's combo boxes
//   navigation.cpp        the back/next history of pages and filters
//   grid_input.cpp        mouse, keys and menus of the data grids
//   used_filters.cpp      the Used filters menu
//   view_settings.cpp     tool windows, toolbar mode, page and field lists
//   look.cpp              skin, focus frames and the property editor's window
//   saving.cpp            saving edited records
//   clipboard.cpp         Edit > Copy and the grids' column copies
//   forwarders.cpp        the forwarders of main_window_services.h
//   printing.cpp          printing the grids and the map
//   commands.cpp          the menus' commands and Stop
//   schedule_commands.cpp the geography, trip and schedule commands
//   geo_pictures.cpp      map pictures: requests, replies, showing one
//   geo_page.cpp          the geographic page: its commands, tools and mouse
//   geo_navigate.cpp      moving between map views, map labels
//   geo_overlay.cpp       orders, trips and labels over the map; picking
//   geo_trips.cpp         the trip on show: on the map and described
//   dragging.cpp          dragging records between grids
//   deleting.cpp          deleting records
//   free_time.cpp         free-time requests and the time table window
//   area_search.cpp       served-area searches
//
// Main thread only. One instance per process (MainFormInstance points at it
// while it lives).

#include "tessaly/widgets/tool_window.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QImage;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class QUrl;
class QWidget;

class APopupMenu;

class TNUQSetupForm;
class TOrvCMainForm;
class BackNextList;
class OrvCGeoMapItem;
class OrvCGeoMapsList;
struct GeoFrame;
class TGeoMapTool;
class TGeoMarkerPlaces;
class TGeoStopLabels;
class TGeoPaintBox;
class QMouseEvent;
class OrvClientSendTh;
class TABook;
class TAComboBox;
class TAutoStatusImage;
class TKT_MultiEditor;
class TKT_OptimizeForm;
enum class TActivePage;
enum class TFindKind;
class TKT_ScheduleMap;
class NUQ_RoundsList;
class TOrvC30StartForm;
class TNUQProgressForm;
class TNUQ_DragObject;
class TKTTimeTableForm;
struct NUQ_TimeTableQuery;
class TNUQ_WidgetDragHost;
class QDrag;
class NUQ_AdminNotify_impl;
struct _MessHeader;
struct TKT_SyncRequest;
struct _NetMess;
class _BNValues;
class VokToolObject;
struct _VokObjectItem;
class StatusPanels;
class TCustomPrintMaster;
class TPrintGridView;
class TPrMField;
class TPrM_DrawParams;

class ASDMBridge;
class ASDMGridView;
enum class ASDMMouseButton;
class NetBufferList;
class QPainter;
enum class TGridKind;
struct TOrdersQuery;
class CacheDirectoryLock;

namespace platform {
class ClientSocket;
class ColoredSplitter;
} // namespace platform

// What the window is built with; the program keeps the defaults, tests pass
// their own. Read by the constructor and the destructor.
struct TOrvCMainFormOptions
{
    QString ProgramDir;            // empty: the program's own directory
    int SendThreadWaitMs = 120000; // the destructor's wait for the send thread
    int StartPauseMs = 100;        // pause at the end of a good start
    bool ShowSplash = true;        // the start-up splash (seen at least 200 ms)
    // Makes the send thread; empty: the real OrvClientSendTh. The window owns
    // what it returns and starts it.
    std::function<OrvClientSendTh *(TOrvCMainForm &)> MakeSendThread;
    // Called with the name of each destructor step as it begins, inside the
    // step's guard (a throw fails that step alone).
    std::function<void(const char *step)> OnDestructorStep;
    // The keep-alive timer's interval (code 0 while logged in).
    int KeepAliveMs = 120000;
    // Sends a request as NUQ_SendNetMessage does (its number, 0 when not
    // sent); empty: NUQ_SendNetMessage. Saving edited records sends by it.
    std::function<std::int32_t(std::int32_t code, std::int32_t param, const NetBufferList *blocks)>
        SendNetMessage;
    // Opens a web address; empty: the desktop's browser. True when opened.
    std::function<bool(const QUrl &url)> OpenUrl;
    // Runs a drag in place of QDrag::exec when set (tests: no drag loop).
    std::function<Qt::DropAction(QDrag &drag)> ExecDrag;
    // How long a re-query whose records the cache could not store waits
    // before it is sent again.
    int SyncRetryMs = 30000;
};

class TOrvCMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TOrvCMainForm(const TOrvCMainFormOptions &options = {}, QWidget *parent = nullptr);
    ~TOrvCMainForm() override;

    // ---- construction and shut-down (main_window/construction.cpp) ----
    void MainStartProcess();
    void DeleteAliasesAndDirectories();
    void CreateLocalTables();
    void RegisterFocusFrameControls();
    void GlobalErrorHook(const std::string &report);
    void PropertyEditorChange();
    // The program directory with a trailing "/" (see TOrvCMainFormOptions).
    QString AppDir() const;
    // Starts a connection attempt (main_window/connect.cpp).
    void Connect();
    // The About command: the splash as a box the user closes.
    void mmAboutClick();
    // The End command: closes the session after asking (main_window/close.cpp).
    void mmEndClick();

    // ---- settings files (main_window/settings.cpp) ----
    void LoadSetup();
    // False when the file could not be written; `error` then says why
    // (the file and the reason, never a value).
    bool SaveSetup(bool withLogin, QString *error = nullptr);
    void LoadMainInterface();
    void SaveMainInterface();
    bool LoadFiltersFile(bool defaultFile);
    // False when the file could not be written (the previous one stays);
    // `error` then names the file and the reason.
    bool SaveFiltersFile(bool defaultFile, QString *error = nullptr);
    // The setup, filter and interface files written on leaving, once.
    void SaveSettingsOnExit();

    // ---- session pictures (main_window_session_state.cpp) ----
    void SetSessionState(int kind, bool busy);
    void SessionStarted();
    void UpdateFilterControls(int kind, bool busy);
    // The appointment day filter on or off for the page now shown: off on
    // the Schedule page, elsewhere as the other filters are.
    void UpdateDayFilter();
    void ApplyPagesViewMode();
    // The name of a page of OrdMapPages ("Schedule", ...), whatever its tab
    // shows; empty outside the pages.
    QString PageName(int index) const;
    int ToolWindowContentHeight(const QWidget *toolWindow) const;
    int ToolWindowContentWidth(const QWidget *toolWindow) const;
    void SelectPage(QTabWidget *pages, int index);
    // Enables or disables every command of the menu and its submenus; a
    // command whose handler is not built yet stays disabled.
    void SetItemsEnabled(QMenu *menu, bool enabled);
    void SetCommandEnabled(QAction *action, bool enabled);
    // A command not built yet keeps " (not available yet)" at the end of its
    // hint and stays disabled; a built one loses that ending.
    void ShowBuiltState(QAction *action);
    void ShowBuiltState(QAction *action, const QVariant &mark);

    // ---- filters and the orders query (main_window/orders_query.cpp) ----
    // Mode 0 the orders grid's local filter, 1 the server's query, 2 a select
    // on the cached orders, all from the current history state's filters.
    TOrdersQuery BuildOrdersQuery(int mode) const;
    // Filters the orders grid and asks the server for the orders unless they
    // are cached or on their way; `sender` is the Load command when it asks.
    void LoadOrders(QObject *sender);

    // ---- filter combos (main_window/filters.cpp) ----
    // Fills a filter combo (the sender) and selects the current state's value.
    void VokObjBoxEnter(QObject *sender);
    // Records a pick as a new history state and refreshes the views.
    void VokObjBoxChange(TAComboBox *box);
    // Records a filter change made in `work` (a copy of the current state)
    // as a new history state, refills the combos that depend on `fields`
    // and refreshes the views; while a state is applied or a combo fills,
    // only the current state takes it.
    void RecordFilterChange(std::unique_ptr<_BNValues> &work, const QStringList &fields);
    // Puts back to their defaults, on every page, the filter values of the
    // fields the panel holds no combo for, and refreshes as a pick does.
    void DropUnshownFilterValues();
    // Makes a labelled combo a filter combo: one item "All", the enter and
    // change events above, enabled and filled only while online.
    void BindFilterCombo(_VokObjectItem &object);
    // "Used filters" (main_window/used_filters.cpp): checks the filters the
    // panel holds; adds or removes a filter combo, or switches the
    // constructor.
    void mmUsedfiltersPopup();
    void filtvendorClick(QAction *item);
    void BuildUsedFiltersCommands();

    // ---- the setup dialog (main_window/setup.cpp) ----
    // Opens the setup dialog owned by `owner` (this window when none), filled
    // from the present settings; a dialog already open is raised instead.
    // Always true.
    bool internal_LoadSetupOptions(QWidget *owner);
    // Applies a dialog confirmed by Ok.
    void internal_ApplySetupOptions(TNUQSetupForm *form);
    void BuildSetupCommands();
    QPointer<TNUQSetupForm> SetupForm;

    // ---- view settings (main_window/view_settings.cpp) ----
    // Tool windows, toolbar mode, active page and field lists, and the
    // default filter set.
    void BuildViewSettingsCommands();
    void mmToolbarsmodeClick(int mode);
    void FillPagesMenu(QMenu *menu);
    // The skin with the geographic toolbar kept on images, the page area's
    // flat tabs and the focus and wheel rules (main_window/look.cpp).
    void InitLook();
    void mmLoaddefaultClick();
    void mmSavecurerentClick();

    // ---- printing (main_window/printing.cpp) ----
    // The Print submenu's commands and their enabling on opening.
    void BuildPrintCommands();
    void mmPrintPopup();
    // Prints the orders, the personnel or the map, as `sender` says.
    void mmPrintordersClick(QObject *sender);
    // The map picture with its overlay; null when there is none. The caller
    // owns it.
    QImage *GetGeoMapBitmap();
    void DrawGeoOverlay(QPainter &painter, int mode);
    // The print master's window events.
    void SetPrintMasterEvents(TCustomPrintMaster &master);
    void PrintMasterShow(QWidget *printWindow);
    void PrintMasterClose(QWidget *sender);
    void PrintMasterDrawField(QWidget *sender, const TPrMField *field, int col,
                              TPrM_DrawParams *params, bool &defaultDraw);
    // Where print settings are kept ("KTReports/" in the program directory).
    QString PrintDirectory() const;
    // The print object of the open print window: a grid or the map picture.
    std::shared_ptr<TPrintGridView> PrintGrid;
    std::shared_ptr<QImage> PrintMapBitmap;
    // The window's own floating tool windows hidden while the print window
    // stands in for it; shown again when it closes.
    std::vector<QPointer<QWidget>> HiddenForPrint;

    // ---- reports (main_window/reports.cpp) ----
    // "Generate report" and "Templates master": the reports dialog in
    // printing (0) or templates (1) mode, created on first use.
    void BuildReportCommands();
    void ShowReports(std::uint8_t mode);
    // The reports dialog's next step after a request of kind 12 or 13 ended
    // (or the geographic part failed while it waits for routes).
    void ContinueReports(bool geoFailure);
    void FreeReports();

    // ---- back/next history (main_window/navigation.cpp) ----
    // Records `state` as the new current state and takes it (left null);
    // false when refused, and `state` stays with the caller.
    bool PushNavigation(std::unique_ptr<_BNValues> &state);
    void ApplyNavigation();
    void SetCurrentPageAndFilters();
    void UpdateNavigationCommands();
    void mmBackClick();
    void mmNextClick();
    void BuildNavigationCommands();

    // ---- data grids and bridge handlers (main_window/data_grids.cpp) ----
    // Gives the grids their columns and cell drawing and the bridges their
    // handlers; called once the bridges exist.
    void InitDataGrids();
    // Paints one data cell of any of the five grids; `clippedToCell` as for
    // NUQ_PaintGridCell.
    void OrdersGridDrawColumnCell(const ASDMGridView &grid, TGridKind kind, QPainter &painter,
                                  const QRect &rect, int row, int column,
                                  bool clippedToCell = false);
    void DataModuleOnRecordUpdate(ASDMBridge &bridge);
    void DataModuleOnCursorChange(ASDMBridge &bridge);
    void DataModuleOnDataRefresh(ASDMBridge &bridge);
    // Status-bar counts and the enabling of the order commands.
    void UpdateOrderActions();
    // The geographic page's overlay (none: without trips) and its orders.
    void GeoPaintBoxPaint(QWidget *sender);
    void FillDrawGeoOrdersList();
    // The grid adapter of a data grid, null for none.
    ASDMGridView *GridAdapterOf(const QTableView *view) const;

    // ---- geographic map (main_window/geo_*.cpp) ----
    // Map pictures (geo_pictures.cpp).
    void RequestGeoMapImage(OrvCGeoMapItem &view);
    void ReadMessToGeoMaps(const _NetMess &message);
    // Ends map request n. One the server refused leaves its view to be
    // asked for again at its next showing. True when n was a map request.
    bool SettleGeoMapRequest(std::int32_t n, bool success);
    // The descriptor each map request carried, until the request ends.
    std::map<std::int32_t, QByteArray> PendingGeoMapRequests;
    // Puts the view's picture on the page, or empties the page for none.
    // False when the view's picture could not be shown (the user is told).
    bool GeoMapToScreen(const OrvCGeoMapItem *view);
    // The page (geo_page.cpp): commands, tools, coordinates and mouse.
    void BuildGeoPage();
    void SelectGeoMapForState();
    void RefreshGeoMap();
    void UpdateGeoMapTools();
    void UpdateGeographyMenu();
    void mmZoomInClick(QAction *sender);
    void mmClearlabelClick();
    void mmCleartripinfoClick();
    void ShowGeoCoordinates(int x, int y);
    void GeoPaintBoxMouseDown(QMouseEvent *event);
    void GeoPaintBoxMouseMove(QMouseEvent *event);
    void GeoPaintBoxMouseUp(QMouseEvent *event);
    void GeoBoxMouseWheel(bool down);
    // The view shown by the current history state; none when there is none.
    OrvCGeoMapItem *CurrentGeoView() const;
    bool GeoPictureEmpty() const;
    bool GeoPageActive() const;
    // The Stop command's and the geographic failure's step: the current
    // state shows view 0, refreshed.
    void ShowGeoBaseView();
    // Moving between views (geo_navigate.cpp); `command` null for the mouse
    // tools.
    void GeoMapNavigate(QAction *command);
    bool CalcOrdersGeoFrame(const TABook *book, GeoFrame *frame);
    // Records a view as a new history state (or, while a state is applied,
    // in the current one) and shows it.
    void ShowGeoViewInHistory(int index, bool overwrite);
    bool AddMapLabel(const std::string &text, bool show, double longitude, double latitude);
    void ShowBookOnGeoMap(TABook *book);
    // The trip on show (geo_trips.cpp).
    bool FillTripInformation(bool oneTrip);
    bool ShowTripsOnGeoMap();
    bool ShowTripDescription();
    // Kind 0 map and description, 1 description, 2 map; of the day's trips
    // of the current schedule row, or of the trip at the current cell.
    void ShowTripInformation(int kind, bool oneTrip);
    void BuildTripCommands();
    // The overlay (geo_overlay.cpp).
    void GeoOrdSelTimerTimer();
    bool GeoMapObjectsAtPoint(int x, int y);
    void HintDisableTimerTimer();
    // The blink phase of selected markers and stops; flips at each step.
    bool GeoBlinkOn = false;
    std::unique_ptr<TGeoMapTool> GeoTool;
    QTimer *HintDisableTimer = nullptr;
    QLabel *lbLongiInfo = nullptr;
    QLabel *lbLatiInfo = nullptr;
    bool GeoLeftHeld = false;
    // A right press cancelled the region being drawn: the context menu that
    // the same click calls for is not shown.
    bool GeoRegionCancelled = false;

    // ---- saving edited records (main_window/saving.cpp) ----
    // The post event of record books: stores the book's pending updates in
    // the cache and sends them as one record set (code 2, `code` as its
    // kind). The request number, 0 when nothing was sent (a failed send
    // writes the replaced values back). The updates stay in the book.
    int SaveEditedRecords(TABook *book, int code);
    static bool JoinBuffers(NetBufferList *blocks);
    // The end of request n: a save the server refused has its records read
    // again from the server, and so has a stored one whose records a reply
    // to an earlier request wrote over meanwhile, or that another client's
    // statement still waiting in the queue may write over. True when n was
    // a save.
    bool SettleSaveRequest(std::int32_t n, bool success);
    // The table and record ids of each sent save, by request number, until
    // its request ends. `Overwritten`: a record set wrote some of its
    // records while it was pending. The server answers a client's requests
    // in turn, so such a set answers a request it handled before the save,
    // and holds the values from before the save. So it is when the save was
    // made in the pause of another save whose cache write was then undone
    // (its own write went with it).
    struct TPendingSave
    {
        std::string Table;
        std::vector<std::int32_t> RecordIds;
        bool Overwritten = false;
        // The records the save wrote anew into the cache, which no longer
        // held them; taken out again when the save is refused.
        std::vector<std::int32_t> Appended{};
    };
    std::map<std::int32_t, TPendingSave> PendingSaves;
    // Marks the pending saves and deletes of a record set's table whose
    // records the set wrote into the cache.
    void NoteRecordsWritten(const char *bytes, std::int64_t length);
    // Marks the pending saves of a table on which another client's statement
    // was run in the cache: which records it changed is not known, so each
    // is read again once its save is stored.
    void NoteStatementApplied(const std::string &table);
    // Queues a re-query of records of a table, read like another client's
    // change.
    void RequeryRecords(const std::string &table, const std::vector<std::int32_t> &ids);

    // ---- commands (main_window/commands.cpp) ----
    // Binds the commands of the session, actions, tools, selection,
    // additional and help menus, and of the geography and schedule menus.
    void BuildCommands();
    // Stop: the server drops this client's work (code 11), nothing pending
    // or busy is left, a loading dictionary page gives way to the orders.
    void mmStopClick();
    // A double click `y` pixels below the orders grid's top: the items editor
    // or the optimisation of the selection; nothing on the title row.
    void OrdersGridDblClick(int y);
    void mmOptSelectedClick();
    // The optimisation of every order the orders grid's filter admits.
    void mmOptVisibleClick();
    void mmCleareditlabelsClick();
    void mmQelSiteClick();
    // The search window of the table, starting from the orders shown in the
    // property editor (customer number or person).
    void FindWithPrefill(TFindKind kind, const char *table);
    TActivePage ActivePage() const;
    // The orders grid's selection and the property editor's book; null when
    // there is none.
    TABook *OrdersSelection() const;
    TABook *EditorBook() const;
    // A message without blocks, through the options' sender when set.
    std::int32_t SendMessage(std::int32_t code, std::int32_t param);

    // ---- geography, trip and schedule commands
    //      (main_window/schedule_commands.cpp) ----
    void BuildScheduleCommands();
    void mmGeographyPopup(QMenu *menu);
    void mmSchedulePopup();
    void mmTripsClick();
    void mmClearCacheClick();
    // 0 full, 1 the current row's area, 2 its person, through the filters.
    void SetScheduleViewMode(int mode);

    // ---- deleting records (main_window/deleting.cpp) ----
    // The delete event of record books: marks live selected orders
    // "Deleted", or deletes the records on the server and then in the cache.
    // The commit's result or the last delete command's request number; 0
    // when nothing was done.
    int DeleteSelected(TABook &book, int kind);
    // The end of request n: a delete the server refused has its records
    // read again from the server; a done one leaves the cache again with
    // records a reply to an earlier request brought back. True when n was
    // a delete.
    bool SettleDeleteRequest(std::int32_t n, bool success);
    // Sends a request as NUQ_SendNetMessage does, or through the options'
    // SendNetMessage when set.
    std::int32_t SendRequest(std::int32_t code, std::int32_t param, const NetBufferList *blocks);
    // The records of each sent delete command, until its request ends.
    std::map<std::int32_t, TPendingSave> PendingDeletes;

    // ---- free-time requests (main_window/free_time.cpp) ----
    // Asks for the free-time table of the book's orders (code 108); its
    // request number, 0 when not sent.
    int SendTimeTableRequest(TABook *book, const NUQ_TimeTableQuery &query, int kind);
    // Sends the request for the one order of the book and opens the time
    // table window; null when nothing was opened.
    TKTTimeTableForm *OpenTimeMap(QWidget *owner, TABook *book);

    // ---- served-area searches (main_window/area_search.cpp) ----
    // Marks each record of the book as waiting and sends one search (code
    // 101) per record; the request number of the last one, or 0.
    int RequestAreaSearch(TABook *book, int kind);
    // Takes back the pending marks of the orders, customers, personnel and
    // vendors.
    void ResetAreaSearch();
    void ResetAreaSearchEx(const std::string &table);
    // The end of request n, however it ended: the mark of its record is
    // taken back when it is still there. True when n was a search.
    bool SettleAreaSearch(std::int32_t n);
    // The table and record id of each sent search, until its request ends.
    std::map<std::int32_t, std::pair<std::string, std::int32_t>> PendingAreaSearches;

    // ---- dragging records (main_window/dragging.cpp) ----
    // Gives the drag starter its host and the grids their drag handling.
    void InitDragging();
    // The start-drag event of the grids and the schedule map: a new drag
    // object with its picture (null for no sender). Freed by its drag.
    TNUQ_DragObject *StartDragOrdersAnything(QObject *sender);
    // The drag starter's host on the window's controls.
    std::unique_ptr<TNUQ_WidgetDragHost> DragHost;
    // A mouse move over a grid (`x`, `y` from the grid's top-left corner,
    // title row included): takes a check point or starts a drag; true when
    // it ran a drag.
    bool BeginDragFromDBGrid(QObject *sender, Qt::MouseButtons buttons, int x, int y);
    // A drag over a grid: whether the grid takes it; an accepted drag makes
    // the row under the mouse the current one, as arrow keys would.
    void DragOrdersAnything(QObject *sender, TNUQ_DragObject *source, int x, int y, bool &accept);
    // A drop on a grid: queues ApplyDroppedRecords for after the drag.
    void DropOrdersAnything(QObject *sender, TNUQ_DragObject *source, int x, int y);
    // Applies the giving grid's record to the receiving grid's selection
    // (the orders always receive); the result of NUQ_ApplyInformation, or 0.
    int ApplyDroppedRecords(QWidget *target, QWidget *dragged);

    // ---- clipboard and small helpers (main_window/clipboard.cpp) ----
    // The optimisation dialog of the orders, owned by this window (picture 5
    // the selected, 6 the visible orders); null when the user may not change
    // the orders' appointments or read the personnel, or with no orders
    // ("Orders are not selected"). Defined with the dialog launchers.
    TKT_OptimizeForm *ShowOptimization(TABook *book, int pictureIndex);

    // The copy commands: Edit > Copy of the focused control.
    void mmCopyastextClick();
    // Scrolls the schedule map to the last selected order; false when the
    // map is not shown, nothing is selected or the map lacks the order.
    bool ScrollMapToSelectedOrder();

    // ---- schedule map events (main_window/schedule_events.cpp) ----
    // Assigns the map's events to the handlers below; once, at construction.
    void WireScheduleMap();
    // Asks the server for the routes of the legs not asked yet (code 102,
    // one 32-byte block of four doubles per leg, each leg then marked as
    // asked); the request number, 0 when nothing needed asking.
    std::int32_t SendRoundsRequest(NUQ_RoundsList *list, std::int32_t param);
    void SuspendTripsRefresh();
    // Sends the held-back route request when the map is active with trips.
    void ResumeTripsRefresh();
    void ScheduleMapDrawCell(QPainter &painter, const QRect &rect, int col, int row);
    // True when the key was used up.
    bool ScheduleMapKeyDown(QKeyEvent &event);
    void ScheduleMapKeyUp(QKeyEvent &event);
    void ScheduleMapMouseDown(QMouseEvent &event);
    void ScheduleMapDblClick();
    void ScheduleMapTreeButtonClick(int col, int row);
    void ScheduleMapChangeParams();
    void ScheduleMapSelectionChange();
    void ScheduleMapTripsNeeded();
    // Opens a popup menu with the map as its popup component.
    void PopupScheduleMenu(QMenu *menu, const QPoint &global);
    // Takes the place of popping a schedule menu up (tests); none: it pops up.
    std::function<void(QMenu *menu, const QPoint &global)> OnSchedulePopup;

    // ---- status bar (main_window/status.cpp) ----
    void UpdateStatusBar();
    void RepaintStatusIcon();
    void StatBarResize();
    void StatBarMouseMove(int x);
    void StatBarMouseDown(int x);
    void ShowFindAddressForm();
    // Panel texts 3 to 6 (plain text).
    void SetStatusText(int panel, const QString &text);
    QString StatusText(int panel) const;

    // ---- page area (main_window/pages.cpp) ----
    void OrdMapPagesChange();
    void OrdMapSplitterMoved();
    void OrdMapPagesResize();
    // Keeps the orders grid at least 40 pixels high and the property editor
    // narrower than the window, for a window of the new size; never refuses.
    bool FormCanResize(int newWidth, int newHeight);
    // Shows the current history state on the active page.
    void RestoreViewState();
    // The schedule map takes the personnel, area, state and type filters of
    // the current history state's Schedule item.
    void ApplyScheduleFilters();
    void DrawGeoOrdedMenuClick(QAction *item);
    // Grid input (main_window/grid_input.cpp): the mouse and keys of the five
    // data grids; `y` counts from the grid's top edge (title row first).
    void OrdersGridMouseUp(QTableView *grid, ASDMMouseButton button, int x, int y);
    // True when the key was used.
    bool OrdersGridKeyDown(QTableView *grid, int key, Qt::KeyboardModifiers modifiers);
    void FillColumnsMenu(QMenu *menu, QTableView *grid);
    void ListItemClick(QAction *item);
    void BindGridInput();
    // Gives the page control this height (at least its minimum), the orders
    // grid the rest.
    void SetPageAreaHeight(int height);

    // ---- online session ----
    // Receiving and dispatching (main_window/receive.cpp).
    // Reads every byte waiting (up to a limit) and frames all the messages
    // they complete; those go to the dispatcher in arrival order.
    void ClntSocketRead();
    // Takes a complete message and dispatches it in arrival order, or queues
    // it while a dispatch further up the stack runs.
    void ProcessNetMessage(std::unique_ptr<_NetMess> message);
    // Hands the queued messages to their handlers, the oldest first, until
    // the queue is empty or the connection is gone.
    void DispatchNetMessages();
    // While a save's cache transaction is open the server's messages are
    // queued, not handled: a record set written inside it would be undone
    // with the save. Each hold is released once; the last release hands
    // what was queued meanwhile to the dispatcher, unless a dispatch further
    // up the stack reaches it: at once, or `later` from the event loop.
    static void HoldNetMessages();
    void ReleaseNetMessages(bool later = false);
    // Connecting, log-in and loading (main_window/connect.cpp).
    void SendLogin();
    bool ReadLoginReply(const _NetMess &message);
    void LoadNextDictionary();
    // Sends the text as a query (code 1) of the kind; its request number, 0
    // when it was not sent.
    std::int32_t SendQuery(const std::string &text, std::int32_t kind);
    // Request completion and failure routing, code 18
    // (main_window/requests.cpp)
    void ReadRequestDone(const _NetMess &message, bool success);
    std::int32_t SendTripsRequest();
    // Window messages, socket events, keep-alive
    // (main_window/messages.cpp)
    void FormShow();
    // Puts the floating tool windows back above this window, unless a work
    // dialog or a message box holds it.
    void RaiseFloatingTools();
    // False when the close is refused (a session is closed first).
    bool FormClose();
    void ClntSocketConnect();
    void ClntSocketDisconnect();
    void ClntSocketError(int errorEvent, int &errorCode);
    void NopTimerTimer();
    void FocusChanged();
    void AttachEditorToGrid(QTableView *grid);
    void ArrangeFilterPanel(bool created);
    void FilterToolNotify(std::intptr_t wParam, std::intptr_t lParam);
    void ConnectionNotify(std::intptr_t wParam, std::intptr_t lParam);
    void PageLayoutNotify(std::intptr_t wParam);
    // Replies, notifications and closing (defined with the session's close).
    void ReadRecordSets(const _NetMess &message);
    // A write the cache refused (`reason`, SQLite's words): told once in the
    // message list until a set is stored again; `storage` when the disk or
    // folder would not take it, `kept` when the records are asked for again
    // (main_window/replies.cpp).
    void CacheWriteRefused(const std::string &table, const std::string &reason, bool storage,
                           bool kept);
    // Marks a re-sync request to be asked again after Options.SyncRetryMs
    // (main_window/notifications.cpp).
    void RetrySyncRequestLater(TKT_SyncRequest &request);
    // Says what could not be done or read in the message list window (the
    // caller logs it as it reports the failure).
    void ShowProblem(const QString &text);
    void ReadFindAddressReply(const _NetMess &message);
    void ReadMessToTimeTable(_NetMess &message);
    void ReadServerNotifications(const _NetMess &message);
    void ProcessSyncRequests(std::int32_t finishedRequest);
    // Sends again the re-query that a stop of all work ended on the server
    // (main_window/notifications.cpp).
    void ResendStoppedSyncRequests();
    void CloseSession(int mode);
    void CloseWaitTick(TNUQProgressForm *form);
    void CloseWaitDone(TNUQProgressForm *form);
    // ---- online session (replies, notifications, closing) ----
    // (main_window/close.cpp) Set while CloseSession
    // runs. A close asked meanwhile, or while the close waits for pending
    // requests, is remembered (CloseDeferred, DeferredCloseMode) and run
    // when the running close returns.
    bool CloseSessionRunning = false;
    bool CloseDeferred = false;
    int DeferredCloseMode = 0;
    // The progress window of a close waiting for pending requests.
    QPointer<TNUQProgressForm> CloseWaitForm;
    // CloseSession's steps after the re-entry check; may start the wait.
    void RunCloseSession(int mode);
    // Closes the socket without its events, stops the keep-alive, empties
    // the send queue and drops a partly received message.
    void TearDownConnection();
    // (main_window/replies.cpp) Where address-search results
    // go: the Find address window's decoder, set while that window lives.
    // Called once per result block, or once with no bytes and length 0 for an
    // empty result; the bytes are only valid during the call.
    std::function<void(const std::uint8_t *bytes, std::int32_t length)> OnFindAddressResult;
    // (main_window/notifications.cpp) A failure of the
    // server's geographic part (notification kind 5).
    void ReadGeoFailure(const _MessHeader &header, const NUQ_AdminNotify_impl &notify);
    // The message being received; null between messages.
    std::unique_ptr<_NetMess> PendingMessage;
    // The keep-alive timer (interval from the options, off at start).
    QTimer *NopTimer = nullptr;

    // A command of the menu tree by its name (null when there is none).
    QAction *Command(const char *name) const;
    // Commands found so far by name: the status bar asks for some of them
    // at every queued message, and a search of the whole window is slow.
    mutable QHash<QByteArray, QPointer<QAction>> CommandCache;
    // A submenu of the menu tree by its name (null when there is none).
    QMenu *Submenu(const char *name) const;
    // Submenus found so far by name: building the menu tree looks up each
    // entry's menu, and a search of the whole window is slow.
    mutable QHash<QByteArray, QPointer<QMenu>> SubmenuCache;

    // ---- settings members ----
    std::string ServerHost;
    std::string LoginName;
    std::string LoginPassword;
    std::string DatabaseKey;
    std::string PrintName;
    std::int32_t ServerPort = 8025;
    bool AutoConnect = true;
    bool AutoLoading = true;
    bool IdenticalFilters = false;
    std::int32_t TimeTableModeMask = 0x0FFFFFFF;
    bool TripsRefreshSuspended = false;
    std::uint8_t PagesViewMode = 0;
    bool FillingFilterBox = false;
    // The filters are off while the session is closed or orders load.
    bool FiltersBusy = true;
    bool FirstShowPending = true;
    bool StartFailed = false;
    bool SettingsSavedOnExit = false;
    bool ApplyingNavigation = false;
    // The shipped tables' check, run beside the start and read by
    // CheckShippedTables.
    std::future<QStringList> ShippedTablesProblems;

    // ---- long-lived objects ----
    std::unique_ptr<TAutoStatusImage> BusyIndicator;
    QTableView *FieldsMenuGrid = nullptr;
    QPointer<TKT_MultiEditor> PropertyEditor;
    std::unique_ptr<OrvCGeoMapsList> GeoMaps;
    std::unique_ptr<VokToolObject> FilterTool;
    std::unique_ptr<TABook> GeoOrdersBook;
    // Where the markers of GeoOrdersBook lie on the view on show, kept for
    // the blink timer's repaints; forgotten whenever the book is refilled.
    std::unique_ptr<TGeoMarkerPlaces> GeoMarkerPlaces;
    // The trip stops' numbers as laid out by earlier paints.
    std::unique_ptr<TGeoStopLabels> GeoStopLabels;
    std::unique_ptr<TABook> TripsBook;
    std::unique_ptr<BackNextList> History;
    std::unique_ptr<APopupMenu> GeoObjectsMenu;
    QPointer<TKT_ScheduleMap> ScheduleMap;
    QPointer<TOrvC30StartForm> Splash;
    QDeadlineTimer SplashPauseEnd; // the splash has been seen long enough

    // ---- widgets (main_window/layout.cpp); owned by the window ----
    platform::ClientSocket *ClntSocket = nullptr;
    QWidget *MainInfoPanel = nullptr;
    platform::ColoredSplitter *OrdMapSplitter = nullptr;
    QTabWidget *OrdMapPages = nullptr;
    QWidget *OrderPage = nullptr;
    QWidget *MapPage = nullptr;
    QWidget *GeoMapPage = nullptr;
    QWidget *StaffPage = nullptr;
    QWidget *OwnerPage = nullptr;
    QWidget *CustPage = nullptr;
    QWidget *ItemsPage = nullptr;
    QTableView *OrdersGrid = nullptr;
    QTableView *StaffGrid = nullptr;
    QTableView *OwnGrid = nullptr;
    QTableView *CustGrid = nullptr;
    QTableView *ItemsGrid = nullptr;
    // The data grids as the bridges see them; destroyed after the data module.
    std::vector<std::unique_ptr<ASDMGridView>> GridAdapters;
    QWidget *GeoDock3 = nullptr;
    QToolBar *TBGeoTools = nullptr;
    QScrollArea *GeoBox = nullptr;
    QLabel *GeoImage = nullptr;
    TGeoPaintBox *GeoPaintBox = nullptr;
    QTimer *GeoOrdSelTimer = nullptr;
    StatusPanels *StatBar = nullptr;
    QToolBar *TBSession = nullptr;
    QToolBar *TBActions = nullptr;
    QToolBar *TBNavigation = nullptr;
    QToolBar *TBTools = nullptr;
    QDockWidget *TBFilters = nullptr;
    TTAToolWindow *TBEditor = nullptr;
    QMenu *pmToolbars = nullptr;
    QMenu *pmSelection = nullptr;
    QMenu *pmScheduleMode = nullptr;
    QMenu *pmGridFields = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Private window messages (1124, 1224, 1424) and the close request.
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // main_window/layout.cpp
    void BuildLayout();
    void BuildPages();
    void BuildDocks();
    void BuildMenus();
    void BuildStatusBar();
    QDockWidget *MakeToolWindow(const char *name, const QString &caption);
    void BuildToolWindowCommands();

    // main_window/construction.cpp: the constructor's steps, in order
    void CreateOwnWidgets();
    void CreateBusyIndicator();
    void InstallFailureHooks();
    void SetErrorLogSwitch();
    void StartShippedTablesCheck();
    void ShowStartSplash();
    void TakeDownSplash();
    void SetDefaults();
    void StartSendThread();
    void PrepareGeoBox();
    void CreateGeoMaps();
    void CreateToolsAndBooks();
    void CreateScheduleMap();
    void CreatePrintMaster();
    void LimitPageArea();
    // MainStartProcess's steps, in order
    void CreateCacheDirectory();
    void CreateCacheTables();
    void CreatePropertyEditor();
    void DockToolsBar();
    void LoadFiltersOrWarn();
    void LeaveFilterDesignMode();
    void FinishStart();
    void PrepareFirstPaint();
    // Names each damaged shipped table in the message list.
    void CheckShippedTables();
    // True when a file can be made in the program folder.
    bool CanWriteProgramFolder() const;
    // the destructor's helpers
    void RemoveOwnCache();
    void StopSendThread();
    void RunDestructorStep(const char *name, const std::function<void()> &step);

    // main_window/data_grids.cpp
    void StoreOrderInHistory(std::int32_t orderId);

    // main_window/settings.cpp
    QString PasswordAccount() const;
    QWidget *FilterParent(const QString &name, QString *resolvedName) const;

    // main_window_session_state.cpp
    void CloseOtherForms();
    void ResetGridMarks();

    const TOrvCMainFormOptions Options;
    std::unique_ptr<CacheDirectoryLock> CacheLock;
    QString CacheId;                // decimal run number in the cache's names
    int SplitterHandleWidth = -1;   // the splitter's own handle width, once known
    bool CacheRefusalShown = false; // since the cache last stored a set
};

// A new item of a generated list (columns, pages) appended to `owner`: the
// caption, the component name when it is not empty, and the window's
// ListItemClick as its click. Owned by the menu.
QAction *NUQ_NewListMenuItem(TOrvCMainForm *form, QMenu *owner, const QString &caption,
                             const QString &name);
