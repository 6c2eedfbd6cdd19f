#pragma once
// The find window of one cached table: the server searches a text in one
// field or in all text fields, and the window pages through the found record
// ids in a grid fed from the local cache, fetching from the server only the
// records of the page that the cache lacks. From the result the dispatcher
// applies a record to the records of the window that opened this one, edits
// records in the property editor, deletes them on the server, checks their
// served area, labels one on the map, opens an order's items and starts
// further searches. All windows of one table share its find item, which
// outlives them.
//
// A modeless work dialog that frees itself when it closes. Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/dialog_form.h"

#include <QString>

#include <memory>
#include <string>

class ASDMBridge;
class ASDMGridView;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;
class TAComboBox;
class TFindGridDelegate;
class TKT_FindItem;
class TKT_MultiEditor;
class TTAToolWindow;

class TKT_MultiFindForm : public TNUQDialogForm
{
    Q_OBJECT

public:
    static constexpr int ApplyResult = 1;
    static constexpr int CloseResult = 2;

    // The process phases.
    enum Phase : std::int32_t { Searching = 1, Searched = 2, LoadingPage = 3, PageLoaded = 4 };

    // Builds the window for the table; without a bridge (it could not be
    // activated) the window reports the failure when shown and closes.
    TKT_MultiFindForm(QWidget *owner, const std::string &tableName);
    ~TKT_MultiFindForm() override;

    // Empties CallerRecords, then copies the book into it when given.
    void SetSelection(const TABook *book);
    // The text into the search box, selected and focused.
    void SetFindText(const QString &text);
    // The table's item of the global find module, created on first use.
    TKT_FindItem *GetFindItem() const;

    bool SaveSettings(const QString &fileName, const QString &section) override;
    bool LoadSettings(const QString &fileName, const QString &section) override;
    bool ProcessStep() override;
    bool RequestFailed(std::int32_t key) override;
    void StopProcess() override;
    void EndProcess() override;

    // Find (or Stop while running) as the Find button does.
    void StartFind();
    void GoToPage(std::int32_t page);
    // The search command as sent: the item's command restricted to records
    // not blocked by a user; false when the item builds none.
    bool BuildSearchCommand(std::string &command);
    // Shows the page's cached records and asks the server for the others;
    // the request's key, 0 when nothing was sent.
    std::int32_t RequestPage();
    void UpdateControls();
    // Places the search controls on the information panel.
    void LayoutInfoPanel();
    // The settings file and this window's section in it.
    static QString SettingsFile();
    QString SettingsSection() const;

    // Actions.
    void ApplyAndClose();
    void DeleteSelection();
    void ShowItems();
    void ShowMapLabel();
    void CheckArea();
    void ClearEditHistory();
    void FindOther(const std::string &table);

    std::string TableName;
    QString TableCaption;
    int ModalResult = CloseResult;
    TABook CallerRecords;

    // Controls.
    TAComboBox *cbFindText = nullptr;
    TAComboBox *cbFindField = nullptr;
    QPushButton *BtOk = nullptr;
    QCheckBox *cbCaseSens = nullptr;
    QCheckBox *cbAllWords = nullptr;
    QLineEdit *edPageSize = nullptr;
    QLabel *lbText = nullptr;
    QLabel *lbField = nullptr;
    QLabel *lbPageSize = nullptr;
    TTAToolWindow *TBFindResult = nullptr;
    QLabel *lbTotal = nullptr;
    QLabel *lbVisible = nullptr;
    QPushButton *btBack = nullptr;
    QPushButton *btNext = nullptr;
    QLineEdit *edPage = nullptr;
    TTAToolWindow *TBEditor = nullptr;
    QToolBar *TBProcs = nullptr;
    QAction *btNew = nullptr;
    QAction *btSearch = nullptr;
    QAction *btItems = nullptr;
    QAction *btMapLabel = nullptr;
    QAction *btArea = nullptr;
    QAction *btDelete = nullptr;
    QMenu *SearchMenu = nullptr;
    QAction *mmFindaddress = nullptr;
    QAction *mmFindorder = nullptr;
    QAction *mmFindcustomer = nullptr;
    QAction *mmFindpersonnel = nullptr;
    QTableView *FindGrid = nullptr;
    QMenu *pmSelection = nullptr;
    QMenu *pmGridFields = nullptr;
    TKT_MultiEditor *Editor = nullptr;
    ASDMBridge *Bridge = nullptr; // in the data module's list; null after a failed start

protected:
    bool CloseQuery() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void BuildDocks();
    void BuildMenus();
    void BuildBridge();
    void RemoveBridge();
    void PlaceWindow();
    void FillFieldBox();
    void ApplyOptions();
    void ShowOptions();
    std::int32_t GetPageSizeText() const;
    void PageSizeDone();
    void PageEntered();
    void GridSelectionChange();
    void GridDataRefresh();
    void ReloadSelection();
    void SetSelectionActions();
    void ShowSelectionMenu(const QPoint &at);
    void BuildColumnsMenu(const QPoint &at);
    void ColumnMenuClick(QAction *action);
    bool Running() const { return IsProcessing(); }
    int SelectedCount() const;
    bool HasResult() const;

    std::unique_ptr<ASDMGridView> GridAdapter;
    TFindGridDelegate *Delegate = nullptr;
    QString PageText; // edPage's text outside editing
    bool Shown = false;
};
