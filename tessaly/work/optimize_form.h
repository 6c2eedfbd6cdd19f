#pragma once
// The optimisation dialog: reserves free time for the orders selected in the
// main window. The orders stand in route order; for each order that takes
// part the server's free-time table of the remaining orders is asked for, a
// person and the earliest slot are chosen from it and staff, status, served
// area and appointment are stored; without free time the order can be set
// to "Hold". Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/cache/time_table_request.h"
#include "tessaly/link/free_time_table.h"
#include "tessaly/link/time_table_receiver.h"
#include "tessaly/model/optimize_rules.h"
#include "tessaly/widgets/dialog_form.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTableView;
class QTimer;
class TGridLines;
class TKT_OptimizeOrdersModel;

class TKT_OptimizeForm : public TNUQDialogForm, public NUQ_TimeTableReceiver
{
    Q_OBJECT
    Q_INTERFACES(NUQ_TimeTableReceiver)

public:
    // Sends the free-time request (message 108, reply kind 10) for the
    // orders of the book, the current one first; the request key, 0 when
    // nothing was sent.
    using FreeTimeSender =
        std::function<std::int32_t(TABook &orders, const NUQ_TimeTableQuery &query)>;

    explicit TKT_OptimizeForm(QWidget *owner = nullptr);
    ~TKT_OptimizeForm() override;

    // A copy of the selected orders, put into route order, in the grid.
    void SetOrders(const TABook *book);
    const TABook &GetOrders() const { return Orders; }
    void SortOrdersByRoute();
    void RefreshGrid();
    // Data rows first .. end - 1.
    void FillGrid(int first, int end);
    void UpdateEligibility(int first, int end);
    bool IsRowEligible(int row) const;
    bool Start();
    bool NextOrder();
    std::int32_t SendFreeTimeRequest();
    bool ChooseFreeTime();
    std::int32_t SaveOrderResult();
    void ShowCompleted();
    void UpdateControls();
    bool ConfirmBreak();
    void ToggleRows();
    int GetStaffCount() const;
    void ProgressStep(int n);

    bool SaveSettings(const QString &fileName, const QString &section) override;
    bool LoadSettings(const QString &fileName, const QString &section) override;
    bool StartProcess(std::int32_t phase) override;
    void StopProcess() override;
    void EndProcess() override;
    bool ProcessStep() override;
    bool RequestFailed(std::int32_t key) override;
    OrvDTimeTable &TimeTableTarget() override { return TimeTable; }

    void btSaveClick();
    void edStaffCountExit(bool fromUser);
    OptimizeOptions Options() const;

    // The data row being worked on (-1 before the first).
    int CurrentRow = -1;

    TABook Orders;
    std::int32_t ChosenArea = 0;
    std::int32_t ChosenStaff = 0;
    double ChosenAppointment = 0;
    QProgressBar *ProgressBar = nullptr;
    // Where the run is (0 … the bar's maximum); the bar shows it shortly.
    int ProgressValue = 0;
    // The bar's maximum: its own default until Start() sets it, and nothing
    // else sets it.
    int ProgressMaximum = 100;
    // Shows ProgressValue on the bar once, 125 ms after a step found it
    // idle, and moves the grid to the order being worked on. ProgressTimerRunning is true from that
    // start to the timeout (the single-shot timer is started and stopped nowhere else).
    QTimer *ProgressTimer = nullptr;
    bool ProgressTimerRunning = false;
    OrvDTimeTable TimeTable;

    QLabel *lbFrom = nullptr;
    QLabel *lbTo = nullptr;
    QDateEdit *dtFrom = nullptr;
    QDateEdit *dtTo = nullptr;
    QTableView *grOrders = nullptr;
    QWidget *pnSettings = nullptr;
    QLineEdit *edStaffCount = nullptr;
    QLabel *lbStaffCount = nullptr;
    QCheckBox *cbPersonnel = nullptr;
    QCheckBox *cbSchedOrders = nullptr;
    QCheckBox *cbNoSchedOrders = nullptr;
    QCheckBox *cbHoldNoFree = nullptr;
    QCheckBox *cbUseHomePoints = nullptr;
    QCheckBox *cbTTWLevel = nullptr;
    QCheckBox *cbTTLoading = nullptr;
    QMenu *pmGrid = nullptr;
    QLabel *CountPanel = nullptr;
    TKT_OptimizeOrdersModel *Model = nullptr;

    // The free-time request; the main window's by default (a test may watch
    // or refuse it).
    FreeTimeSender SendRequest;

protected:
    bool CloseQuery() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Brings RequestOrders to the eligible rows from the current one on.
    void UpdateRequestOrders();

    // What the free-time requests list: copies of the eligible orders from
    // the current row on, and the row of each. Kept from one request to the
    // next, where the list only loses its head, so that a run of n orders
    // copies n orders rather than n²/2.
    TABook RequestOrders;
    std::vector<int> RequestRows;
    // The order grid's lines, drawn by its delegate; gone before the grid.
    std::unique_ptr<TGridLines> Lines;
    // The staff count's text as last parsed, and its count: every request
    // of a run reads the count while the text seldom changes.
    mutable QString StaffCountText;
    mutable int StaffCount = 0;
    mutable bool StaffCountParsed = false;

    void BuildWindow();
    void FitLastColumn();
    // Puts the date range into the info panel under the message.
    void PlaceDates();
    QList<QCheckBox *> CheckBoxes() const;
    void SetRowText(int row, std::int32_t code, const QString &text);
    // Makes the row being worked on the grid's current row, in sight.
    void ShowCurrentRow();
    bool SettingsLoaded = false;
};
