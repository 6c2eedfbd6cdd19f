#pragma once
// What the widgets, views and work dialogs need of the main window. They never
// include the window itself: the shell defines these functions, and the
// widgets report back through callbacks or signals.
//
// Main thread only.

#include <QString>

#include <cstdint>
#include <string>

class ASDMGridView;
class NUQ_RoundsList;
class QPoint;
class QWidget;
class TABook;
class TNUQCustomDBEditor;
class TOrvCMainForm;
class TKT_CreateMasterFrm;
class TKT_ItemsForm;
class TKT_MultiFindForm;
struct NUQ_TimeTableQuery;

// The main window as a widget; null while no window lives.
QWidget *NUQ_MainWindowWidget();

// The directory of the program's settings files, ending in "/": the main
// window's program directory, or the program file's without a window.
QString NUQ_ProgramDir();

// Appends "<mm-dd hh:nn> | <text>" to the "Server notifications" window,
// creating it (270 pixels high, with a beep) when it does not exist, and shows
// it. Always true.
bool NUQ_ShowServerNotification(TOrvCMainForm *mainWindow, const QString &text);

// Gives the book the main window's post event (saving the book's pending
// updates) and delete event; without a window both are emptied. Always true.
bool NUQ_InitBookHandlers(TABook *book);

// Forwarders to the main window; without one they do nothing and return 0.
// A query (code 1) of the reply kind; its request number, 0 when not sent.
std::int32_t NUQ_SendQuery(const std::string &sqlText, std::int32_t kind);
void NUQ_UpdateStatusBar();
void NUQ_RepaintStatusIcon();
// The free-time request (code 108) of the book's orders; its request number.
std::int32_t NUQ_SendTimeTableRequest(TABook *book, const NUQ_TimeTableQuery &query,
                                      std::int32_t kind);
// The served-area searches (code 101) of the book's records; the request
// number of the last one.
std::int32_t NUQ_RequestAreaSearch(TABook *book, std::int32_t kind);

// Gives the grid the columns of the main window's grid of the table (fields,
// titles, widths, visibility, order and editor rows). False, with the grid
// left without columns, for no grid, no window or a table without a grid of
// the main window.
bool NUQ_CopyGridColumns(ASDMGridView *grid, const QString &tableName);

// Rebuilds the property grid's fields from the columns of the main window's
// grid of the table that are marked for the editor: named by the column's
// field, captioned by its title, placed at the column's editor row. Existing
// fields are renamed in place; the rest are removed. A table without such a
// grid leaves no fields. Without a main window the grid's default columns
// serve.
void NUQ_FillEditorFields(TNUQCustomDBEditor *grid, const QString &tableName);

// Launchers of the work dialogs (defined in the shell). Each makes sure of
// what it needs, creates the dialog with `owner` as its owner, hands it a copy
// of the selection (none: no selection) and shows it, which registers it in
// the dialog stack. Each returns the new dialog, or null when it opened
// nothing; a refusal has been told to the user.
//
// The search window over the table; refused with 5 dialogs open or without
// read rights. A non-empty text goes into its search box; when it differs
// from the table's last search, that search's result is cleared first.
TKT_MultiFindForm *NUQ_ShowMultiFind(QWidget *owner, TABook *book, const std::string &tableName,
                                     const QString &text);
// The new-record dialog of the table; refused with 5 dialogs open or without
// create rights.
TKT_CreateMasterFrm *NUQ_ShowCreateMaster(QWidget *owner, TABook *book,
                                          const std::string &tableName);
// The items editor of the order; "Order is not selected" without one. The
// picture is the dialog image at `pictureIndex`.
TKT_ItemsForm *NUQ_ShowItemsEditor(QWidget *owner, TABook *book, int pictureIndex);
// The fast-find dialog of the table for the selection, searching `text`;
// null when the user may not read the table.
QWidget *NUQ_ShowAutoFind(QWidget *owner, TABook *book, const QString &text,
                          const std::string &tableName);
// The main window's address finder; always true.
bool NUQ_ShowFindAddressForm();
// The setup dialog owned by `owner`; false when none opened.
bool NUQ_ShowSetupDialog(QWidget *owner);
// The time table window for the order; null when none opened.
QWidget *NUQ_ShowTimeTableForm(QWidget *owner, TABook *book);

// Edit > Copy of the focused control: a data grid's record, the schedule
// map's selected order (the orders grid's record), a date-time field's
// "yyyy.MM.dd hh:mm", a string grid's current cell, or the control's own
// copy (edit boxes copy their selection).
void NUQ_CopyActiveControl();

// The schedule map's trip hint at the cursor for a hint over the schedule
// map: the text and whether there is one to show; other controls leave both
// unchanged.
void NUQ_GetScheduleMapHint(QString &hintText, bool &canShow, QWidget *hintControl,
                            const QPoint &cursorPos);

// The geographic map's labels (forwarders of the main window's AddMapLabel
// and ShowBookOnGeoMap): a label `name` at the point, shown on the map page
// when `show` is set; false when the point has no position or there is no
// window. The book's last record is labelled with its table's caption and
// its first text.
bool NUQ_AddGeoMapLabel(double longitude, double latitude, const std::string &name, bool show);
void NUQ_ShowBookOnGeoMap(TABook *book);
// The route request (code 102) for the legs of the list not asked yet, of
// the reply kind; its request number, 0 when nothing was sent.
std::int32_t NUQ_SendRoundsRequest(NUQ_RoundsList *list, std::int32_t kind);
// Hold back and resume the schedule map's route requests (the optimisation
// holds them while it works); resuming sends what was held back.
void NUQ_SuspendTripsRefresh();
void NUQ_ResumeTripsRefresh();
