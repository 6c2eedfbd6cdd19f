#pragma once
// The reports dialog: one window, kept hidden between uses, in two modes.
// Printing mode picks a report type and filter conditions, gathers the data
// step by step (server queries, trip routes, then the print table) and hands
// the report to the print master's preview. Templates mode creates report
// types from the shipped templates, deletes them and opens them in the
// report editor. Main thread only; re-entered from the event loop by the
// request-done handling and by its own close while it pumps.

#include <QDate>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AStringList;
class NUQ_RoundsList;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TReportPrintTable;

namespace platform {
class LocalQuery;
}

class TOrvCReportsFrm : public QWidget
{
    Q_OBJECT

public:
    // The items of an order's package as the print table takes them: one map
    // of item field name to text per item.
    using TReportItems = std::vector<std::map<std::string, std::string>>;

    explicit TOrvCReportsFrm(QWidget *owner);
    ~TOrvCReportsFrm() override;

    // Mode 0 printing, 1 templates; the picture is copied.
    void ShowMode(std::uint8_t mode, const QImage *picture);
    void NextProcessingStep();
    std::int32_t GetProcessingStep() const { return ProcessingStep; }

    // The step machine of the print table: −2 a close was asked for, −1
    // failed, 0 waits for the server, 1 the table is ready.
    std::int32_t GenerateReportTable(const std::string &templateId,
                                     const std::string &typeCondition, bool templatesMode);
    // The WHERE condition of the dialog's filters, as the server reads it.
    std::string OrdersFilter() const;
    // The same with the area, person and dates as bound values, for the
    // cache.
    std::string LocalOrdersFilter(QVariantList &values) const;
    // The order-type condition of the chosen type; empty for "All".
    std::string TypeCondition() const;
    std::int32_t EnsureTripRound(const double from[2], const double to[2]);
    void FillTripInfo(const double from[2], const double to[2]);
    QString UniqueReportName(const QString &name) const;
    // The print master's head for a report of this description: in printing
    // mode with the filter conditions and dates.
    QString ReportHead(const QString &desc) const;

    void FillListBoxes();
    void UpdateButtons();
    void ReportsListClick();
    void TemplatesListClick();
    void BtEditClick();
    void BtCreateClick();
    void BtDelClick();
    void CbAreaEnter();
    void CbAreaChange();
    void CbAllDatesClick();
    void SetBusy(bool busy);

    // The program directory, ending in "/": the report files, the print
    // table and the settings file are kept below it.
    QString ProgramDir;
    // The settings file of the window's placement.
    QString SettingsFile() const;
    QString ReportsDirectory() const;
    QString TemplatesDirectory() const;
    QString PrintTableDirectory() const;

    // The main window's trips list, which the trip reports extend; none
    // without a schedule map.
    NUQ_RoundsList *Trips = nullptr;
    // Requests the routes of the trips list still missing (reply kind 13);
    // true when a request went out. Without it no route is requested.
    std::function<bool(NUQ_RoundsList &trips)> SendRoundsRequest;
    // Reads an order's items package (ItemsFromBlob unless replaced); an
    // unreadable package gives none.
    std::function<TReportItems(const QByteArray &blob)> ReadItems = &ItemsFromBlob;
    // The items of an `ord_items` blob, each as field name → value (the
    // first field of a name wins, as the item's look-up finds it).
    static TReportItems ItemsFromBlob(const QByteArray &blob);

    QLabel *imInfo = nullptr;
    QLabel *stMess = nullptr;
    QPushButton *BtGenerate = nullptr;
    QPushButton *BtClose = nullptr;
    QGroupBox *GbReports = nullptr;
    QListWidget *ReportsList = nullptr;
    QLabel *ShTrInfo = nullptr; // round lamps
    QLabel *ShByItem = nullptr;
    QPushButton *BtEdit = nullptr;
    QPushButton *BtDel = nullptr;
    QWidget *pnOpts = nullptr;
    QComboBox *CbArea = nullptr;
    QComboBox *CbPersonnel = nullptr;
    QComboBox *CBOrdType = nullptr;
    QDateEdit *DpFrom = nullptr;
    QDateEdit *DpTo = nullptr;
    QLabel *LbDFrom = nullptr;
    QLabel *LbDTo = nullptr;
    QCheckBox *CbAllDates = nullptr;
    QWidget *pnTmpls = nullptr;
    QListWidget *TemplatesList = nullptr;
    QLineEdit *EdNewName = nullptr;
    QPushButton *BtCreate = nullptr;
    QStatusBar *StatBar = nullptr;
    QLabel *StatusText = nullptr;
    QProgressBar *ProgressBar = nullptr;

    QStringList TemplateFiles;
    QStringList ReportFiles;
    bool TemplatesMode = false;
    bool WithTrips = false;
    bool WithItems = false;
    std::int32_t ProcessingStep = 0;
    // A GenerateReportTable call is under way. Its walks pump the event
    // loop, and a request-done delivered there asks for the next step
    // again: that call waits, as for the server, instead of running the
    // steps a second time under the walk's feet.
    bool Generating = false;
    // Why the last GenerateReportTable failed, when it knows: the message of
    // the print table's file.
    QString GenerationError;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    void FormShow();
    void SetStatus(const QString &text);
    void PostClose();
    QString SelectedReportFile() const;
    bool ReadOrders(const std::string &sql, const QVariantList &values);
    bool ReadPersonnel();
    bool CollectTripLegs();
    int OrderField(const char *name) const;
    bool FillPrintTable(const std::string &templateId);
    bool PumpAndCheck(int counter);

    // A person of the personnel query: what the trip rows take.
    struct Person
    {
        QByteArray Name;
        QByteArray Type;
        double Home[2] = {0, 0};
        double Home2[2] = {0, 0};
    };
    QPointer<QWidget> Owner;
    QImage Picture;
    // Orders and personnel read from the cache before any pump: a pump may
    // change the cache under an open query.
    std::vector<QByteArray> OrderFields; // lower case
    std::vector<bool> OrderBlobs;
    std::vector<QVariantList> Orders;
    std::map<qint64, Person> Personnel;
    std::unique_ptr<TReportPrintTable> PrintTable;
    // The ids of the report files' lines: entry i of ReportFiles is the line
    // ReportLines[i] of ReportsList.
    std::vector<int> ReportLines;
    std::vector<int> TemplateLines;
};
