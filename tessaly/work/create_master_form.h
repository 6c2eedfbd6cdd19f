#pragma once
// The create master: makes a new order, owner, customer, personnel record or
// item on the server with the INSERTNEXT command, finds it when it arrives in
// the cache, lets the user fill it in the record editor and on Save publishes
// it (until then it carries the creating user's id in `block_user`). After
// saving it can check the served area, open the time table for an order,
// apply the record to the caller's selection or go on with the next record.
// Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/dialog_form.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QMenu;
class QToolBar;
class QToolButton;
class TKT_MultiEditor;

class TKT_CreateMasterFrm : public TNUQDialogForm
{
    Q_OBJECT

public:
    enum RecordState : std::uint8_t {
        StateEmpty,
        StateModified,
        StateSaved,
        StateSaving,
        StateSavingToApply
    };

    explicit TKT_CreateMasterFrm(QWidget *owner = nullptr);
    ~TKT_CreateMasterFrm() override;

    void SetTableName(const std::string &table);
    void SetApplyTarget(const TABook *book);
    const TABook &GetApplyTarget() const { return ApplyTarget; }
    std::string GetTableName() const { return RecordBook.TableName; }
    std::string BuildInsertCommand();
    void ReloadRecord(bool show);
    void NewRecord();
    void Save();
    void AfterSave();
    void DiscardRecord();
    void StartAreaCheck();
    bool AskSaveModified();
    void EditorChanged();
    void UpdateControls();
    void UpdateStatus();
    // The server found no point for the address of area search `request`:
    // when it is the pending check, the check ends as a failed search does,
    // instead of waiting for ever; another search's notice changes nothing.
    void AreaPointNotFound(std::int32_t request);
    // The server refused save `request`: when it is the save that published
    // the record still shown, the record is not saved after all. The
    // after-save chain stops, the record stays changed and the user is told.
    void SaveRefused(std::int32_t request);

    bool SaveSettings(const QString &fileName, const QString &prefix) override;
    bool LoadSettings(const QString &fileName, const QString &prefix) override;
    bool StartProcess(std::int32_t phase) override;
    void StopProcess() override;
    void EndProcess() override;
    bool ProcessStep() override;
    bool RequestFailed(std::int32_t key) override;
    void ChildDialogClosed() override;

    void btNewClick();
    void btSaveItemClick();
    void btSaveClick();

    std::int32_t AfterSaveStep = 0;
    // The last save that published a record, and that record (0: none).
    std::int32_t SaveKey = 0;
    std::int32_t SavedRecordId = 0;
    bool CreateNextPending = false;
    std::int32_t RecordId = 0;
    std::string TempStrId;
    std::string NumberPrefix;
    RecordState State = StateEmpty;
    TABook RecordBook;
    TKT_MultiEditor *Editor = nullptr;
    TABook ApplyTarget;

    QToolBar *TBProcessing = nullptr;
    QToolButton *btMultiNew = nullptr;
    QAction *btMultiNewAction = nullptr;
    QAction *btNewOrder = nullptr;
    QAction *btNewCust = nullptr;
    QAction *btNew = nullptr;
    QAction *btSaveItem = nullptr;
    QAction *btClear = nullptr;
    QToolButton *btSearch = nullptr;
    QAction *btSearchAction = nullptr;
    QAction *btItems = nullptr;
    QAction *BtArea = nullptr;
    QAction *BtReserve = nullptr;
    QAction *btStop = nullptr;
    QCheckBox *cbCreateNew = nullptr;
    QCheckBox *cbCheckArea = nullptr;
    QCheckBox *cbTimeMap = nullptr;
    QLabel *ProcessPanel = nullptr;

    // Seams: the clock of the temporary str_id, the request counter, and the
    // main window's services this dialog calls (the real ones by default; a
    // test may replace them; empty: the step goes on without the service).
    std::function<QDateTime()> Now;
    std::function<std::int32_t()> NextRequestNumber;
    std::function<std::int32_t(const std::string &text, std::int32_t kind)> SendQuery;
    std::function<std::int32_t(TABook &book)> RequestAreaSearch;
    std::function<int(TABook *target, TABook *source, unsigned flags)> ApplyInformation;
    std::function<QWidget *(QWidget *owner, TABook &book)> ShowTimeTable;

protected:
    bool CloseQuery() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    // The three check boxes of the information panel, beside the buttons.
    void PlaceCheckBoxes();
    QString TableCaption() const;
    // The record that creation request `key` is making is deleted on the
    // server once made: the dialog stopped waiting for it.
    void DiscardWhenCreated(std::int32_t key);
    bool SettingsLoaded = false;
    // Where the focus was in the editor when a process switched it off.
    bool EditorHadFocus = false;
    QPointer<QWidget> EditorFocus;
};
