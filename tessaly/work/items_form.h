#pragma once
// The items editor: edits the items package of one order in a grid with a
// property editor beside it, picks items from the items table through Find
// and Fast find, normalises every row and on Ok writes the package back to
// the order on the server, offering to complete the order when everything is
// shipped. Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/model/items_package.h"
#include "tessaly/widgets/dialog_form.h"

#include <QString>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;
class TKT_ItemsGridModel;
class TNUQCustomDBEditor;
class TNUQDBEditor;
class TTAToolWindow;
class TNUQEditorField;

class TKT_ItemsForm : public TNUQDialogForm
{
    Q_OBJECT

public:
    // SavePackage's results.
    enum SaveResult { SaveClosed = 1, SaveStayOpen = 2, SaveFailedAsking = 3 };

    explicit TKT_ItemsForm(QWidget *owner = nullptr);
    ~TKT_ItemsForm() override;

    // Takes a copy of the caller's order selection (its last record is the
    // order) and loads that order's package.
    void SetOrder(const TABook *book);
    const TABook &GetOrder() const { return OrderBook; }
    void LoadPackage();
    // Refills the current row only when asked and the rows match the items,
    // else every row; normalises each refilled item.
    void FillGrid(bool currentRowOnly);
    void ShowItemInEditor(TNUQ_Item *item);
    bool NormalizeItem(TNUQ_Item *item);
    int SavePackage();
    int ApplyFoundItem(TABook &book, int code);
    void EditorFieldChanged(TNUQCustomDBEditor *editor, TNUQEditorField *field, bool &accepted);
    void SetModified();

    bool SaveSettings(const QString &fileName, const QString &section) override;
    bool LoadSettings(const QString &fileName, const QString &section) override;

    void btSaveClick();
    void btCloseClick();
    void btAddClick();
    void btDeleteClick();
    void mmFinditemClick();

    // The item of a grid row (0 = first data row), none past the items.
    TNUQ_Item *ItemOfRow(int row) const;
    int CurrentRow() const;
    void SetCurrentRow(int row);

    QToolBar *TBProcs = nullptr;
    QAction *btAdd = nullptr;
    QToolButton *btSearch = nullptr;
    QAction *mmFinditem = nullptr;
    QAction *btDelete = nullptr;
    TTAToolWindow *TBEditor = nullptr;
    QTableView *grItems = nullptr;
    QMenu *pmGrid = nullptr;
    QAction *mmAdd = nullptr;
    QAction *mmFind = nullptr;
    QAction *mmDelete = nullptr;
    QLabel *CountPanel = nullptr; // status panel 2; panel 1 is the base's StatusText

    TABook FoundItemBook;
    TNUQ_Items Package;
    // The order's package is there but could not be read: it is shown as
    // such, cannot be edited and is never saved over.
    bool PackageUnreadable = false;
    TABook OrderBook;
    TNUQDBEditor *Editor = nullptr;

protected:
    // Closing through Ok saves; any other close of a modified package asks.
    bool CloseQuery() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void FitLastColumn();
    void FitMessage();
    void PopupGridMenu(const QPoint &globalPos);
    // Takes a value still open in the property editor, as leaving it would;
    // drops a typed item number.
    void KeepTypedValue();
    // Closing through Ok runs the save.
    bool ClosingThroughOk = false;
    // A failure while asking closes without saving the settings.
    bool SkipSettings = false;
    bool SettingsLoaded = false;
    TKT_ItemsGridModel *Model = nullptr;
};
