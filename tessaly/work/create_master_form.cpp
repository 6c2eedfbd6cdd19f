/*
 * A dialog that creates one record of a table and lets the editor change it in place. Phase 1
 * sends an insert for a record marked with a temporary str_id. Phase 2 finds that record in the
 * local cache, sets its str_no to the number prefix plus its record id, and ends the process. Save
 * posts block_user 0 and the final str_no. AfterSave then walks an optional chain: an area check
 * through phases 3 and 4, a time map, and finally applying to ApplyTarget, starting a new record
 * or staying. UpdateControls derives each control's enabled state from State, RecordId and
 * IsProcessing, and server calls go through the function members set in the constructor.
 */
#include "tessaly/work/create_master_form.h"

#include "platform/ini_file.h"
#include "platform/local_query.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/new_record_command.h"
#include "tessaly/widgets/apply_information.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <tuple>

using namespace platform;

namespace {

// Kept in the program directory, in sections named CRTMASTER_ plus the table name in upper case.
const QString SettingsFile = QStringLiteral("nuq_editors6.dat");
constexpr int QueryKind = 10;
// The same post kind serves the save post, the discard delete and the delete of an abandoned
// insert.
constexpr int PostSave = 101;
constexpr int AreaValue = 3;
constexpr int LongitudeNumber = 2;
constexpr unsigned ApplyQuestion = MB_YESNOCANCEL | MB_ICONQUESTION; // 35

} // namespace

// The clock, request numbering, server query, area search, apply and time-table calls are held in
// function members bound to the program's own functions. The code below calls them only through
// these members, and checks the optional ones before use.
TKT_CreateMasterFrm::TKT_CreateMasterFrm(QWidget *owner)
    : TNUQDialogForm(owner), Now([] { return QDateTime::currentDateTime(); }),
      NextRequestNumber([] { return RequestIdGenerator.Next(); }), SendQuery(NUQ_SendQuery),
      RequestAreaSearch([](TABook &book) { return NUQ_RequestAreaSearch(&book, QueryKind); }),
      ApplyInformation(NUQ_ApplyInformation), ShowTimeTable([](QWidget *dialog, TABook &book) {
          return NUQ_ShowTimeTableForm(dialog, &book);
      })
{
    BuildWindow();
    CentreOnScreen();
    NUQ_InitBookHandlers(&RecordBook);
    UpdateControls();
}

TKT_CreateMasterFrm::~TKT_CreateMasterFrm()
{
    // The editor holds a pointer to RecordBook. As a child widget it is deleted only after this
    // class's members, so it is detached while the book still exists.
    if (Editor)
        Editor->SetBook(nullptr);
}

void TKT_CreateMasterFrm::BuildWindow()
{
    setObjectName(QStringLiteral("TKT_CreateMasterFrm"));
    setWindowTitle(QStringLiteral("Create master"));
    setMinimumSize(440, 440);
    resize(440, 480);
    btSave->setText(QStringLiteral("Apply"));
    connect(btSave, &QPushButton::clicked, this, &TKT_CreateMasterFrm::btSaveClick);

    cbCreateNew = new QCheckBox(QStringLiteral("Create new after save"), pnInfo);
    cbCheckArea = new QCheckBox(QStringLiteral("Check area after save"), pnInfo);
    cbTimeMap = new QCheckBox(QStringLiteral("Create 'Time map' after save "), pnInfo);
    // Placed again on each show and each pnInfo resize, since the buttons move.
    PlaceCheckBoxes();
    cbCreateNew->setObjectName(QStringLiteral("cbCreateNew"));
    cbCheckArea->setObjectName(QStringLiteral("cbCheckArea"));
    cbTimeMap->setObjectName(QStringLiteral("cbTimeMap"));
    cbCheckArea->setChecked(true);

    Editor = new TKT_MultiEditor(pnClient);
    Editor->setObjectName(QStringLiteral("Editor"));
    auto *layout = new QVBoxLayout(pnClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Editor);
    Editor->SetAccess(AccessRights);
    Editor->SetBook(&RecordBook);
    // Every field change goes through EditorChanged, which marks the record modified unless a save
    // is running.
    Editor->OnChange = [this](TKT_MultiEditor *, TNUQEditorField *) { EditorChanged(); };
    // Typed notes are stored at once like any field: the record is changed.
    Editor->OnNotesChange = [this](TKT_MultiEditor *) { EditorChanged(); };

    TBProcessing = new QToolBar(QStringLiteral("Processing"), this);
    TBProcessing->setObjectName(QStringLiteral("TBProcessing"));
    TBProcessing->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TBProcessing->setOrientation(Qt::Vertical);
    addToolBar(Qt::LeftToolBarArea, TBProcessing);
    // Actions are owned by the dialog; a null hint leaves no tooltip.
    const auto action = [this](const char *name, const char *text, const char *hint) {
        auto *a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        if (hint)
            a->setToolTip(QString::fromLatin1(hint));
        return a;
    };
    btMultiNew = new QToolButton(TBProcessing);
    btMultiNew->setObjectName(QStringLiteral("btMultiNew"));
    btMultiNew->setText(QStringLiteral("New"));
    btMultiNew->setToolTip(QStringLiteral("Cerate new..."));
    btMultiNew->setPopupMode(QToolButton::InstantPopup);
    auto *newMenu = new QMenu(btMultiNew);
    btNewOrder = action("btNewOrder", "Order", nullptr);
    btNewCust = action("btNewCust", "Customer", nullptr);
    newMenu->addAction(btNewOrder);
    newMenu->addAction(btNewCust);
    btMultiNew->setMenu(newMenu);
    btMultiNewAction = TBProcessing->addWidget(btMultiNew);
    btNew = action("btNew", "New", "Create new");
    btSaveItem = action("btSaveItem", "Save", nullptr);
    btClear = action("btClear", "Clear", "Clear information");
    TBProcessing->addAction(btNew);
    TBProcessing->addAction(btSaveItem);
    TBProcessing->addAction(btClear);
    btSearch = new QToolButton(TBProcessing);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    btSearch->setText(QStringLiteral("Search"));
    btSearch->setToolTip(QStringLiteral("Search tools"));
    btSearch->setPopupMode(QToolButton::InstantPopup);
    auto *searchMenu = new QMenu(btSearch);
    QAction *findAddress = action("mmFindaddress", "Find address", nullptr);
    searchMenu->addAction(findAddress);
    connect(findAddress, &QAction::triggered, this, [] { NUQ_ShowFindAddressForm(); });
    // Each find action opens the multi-find for its table, with RecordBook as the target and an
    // empty value.
    for (const auto &[name, text, table] :
         {std::tuple{"mmFindorder", "Find order", "disp_order"},
          std::tuple{"mmFindcustomer", "Find customer", "disp_cust"},
          std::tuple{"mmFindpersonnel", "Find personnel", "disp_staff"}}) {
        QAction *find = action(name, text, nullptr);
        searchMenu->addAction(find);
        // Copied into a std::string that the lambda owns by value.
        const std::string searched = table;
        connect(find, &QAction::triggered, this,
                [this, searched] { NUQ_ShowMultiFind(this, &RecordBook, searched, QString()); });
    }
    btSearch->setMenu(searchMenu);
    btSearchAction = TBProcessing->addWidget(btSearch);
    btItems = action("btItems", "Items", "Order Items");
    BtArea = action("BtArea", "Area", "Check served area");
    BtReserve = action("BtReserve", "Time map", "Table of free time");
    btStop = action("btStop", "Stop", nullptr);
    for (QAction *a : {btItems, BtArea, BtReserve, btStop})
        TBProcessing->addAction(a);
    // Hidden until SetTableName shows those that belong to the table.
    btClear->setVisible(false);
    btMultiNewAction->setVisible(false);
    btNew->setVisible(false);

    connect(btNew, &QAction::triggered, this, &TKT_CreateMasterFrm::btNewClick);
    connect(btNewOrder, &QAction::triggered, this, &TKT_CreateMasterFrm::btNewClick);
    connect(btSaveItem, &QAction::triggered, this, &TKT_CreateMasterFrm::btSaveItemClick);
    connect(btClear, &QAction::triggered, this, [this] {
        AskSaveModified();
        NewRecord();
    });
    connect(BtArea, &QAction::triggered, this, &TKT_CreateMasterFrm::StartAreaCheck);
    connect(btStop, &QAction::triggered, this, &TKT_CreateMasterFrm::StopProcess);
    connect(btItems, &QAction::triggered, this,
            [this] { NUQ_ShowItemsEditor(this, &RecordBook, 12); });
    connect(BtReserve, &QAction::triggered, this, [this] {
        if (ShowTimeTable)
            ShowTimeTable(this, RecordBook);
    });
    connect(btNewCust, &QAction::triggered, this,
            [this] { NUQ_ShowCreateMaster(this, &RecordBook, "disp_cust"); });

    StatusText->setFixedWidth(100);
    ProcessPanel = new QLabel(StatusBar);
    ProcessPanel->setObjectName(QStringLiteral("ProcessPanel"));
    ProcessPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar->addWidget(ProcessPanel, 1);
}

QString TKT_CreateMasterFrm::TableCaption() const
{
    return NUQ_GetTableCaption(QString::fromStdString(RecordBook.TableName));
}

void TKT_CreateMasterFrm::SetTableName(const std::string &table)
{
    // The name is compared after the book's own SetTableName has processed it, so a name that ends
    // up equal changes nothing.
    TABook probe;
    probe.SetTableName(table);
    if (probe.TableName == RecordBook.TableName)
        return;
    RecordBook.SetTableName(table);
    const std::string name = RecordBook.TableName;
    // Items, time map and the New menu belong to orders only; disp_item hides search and area
    // checking.
    const bool order = name == "disp_order";
    btMultiNewAction->setVisible(order);
    btItems->setVisible(order);
    cbTimeMap->setVisible(order);
    BtReserve->setVisible(order);
    btNew->setVisible(!order);
    btSearchAction->setVisible(name != "disp_item");
    BtArea->setVisible(name != "disp_item");
    cbCheckArea->setVisible(name != "disp_item");
    SetInfoImage(NUQ_GetTableBitmap(QString::fromStdString(name), 2));
    setWindowTitle(QStringLiteral("Create a new ") + TableCaption());
}

void TKT_CreateMasterFrm::SetApplyTarget(const TABook *book)
{
    // Assigning null and clearing the name empties the target. UpdateControls then re-evaluates
    // Apply, which needs a non-empty target.
    ApplyTarget.Assign(nullptr);
    ApplyTarget.TableName.clear();
    if (book)
        ApplyTarget.Assign(book);
    UpdateControls();
}

std::string TKT_CreateMasterFrm::BuildInsertCommand()
{
    // TempStrId is built from the prefix, the time, the user and a request number. Phase 2 finds
    // the new record by it.
    NumberPrefix = NewRecordPrefix(RecordBook.TableName);
    TempStrId = TemporaryStrId(NumberPrefix, Now(), CurrentUserId, NextRequestNumber());
    const std::string command =
        InsertNextCommand(RecordBook.TableName, TempStrId, CurrentUserId,
                          Now().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    // The dash is appended after the command is built, so phase 2 only adds the id: prefix "P" and
    // id 57 give str_no "P-57".
    NumberPrefix += "-";
    return command;
}

// Refills RecordBook from the cache by RecordId and TempStrId. When either is missing, the table
// has no key field or the row is gone, both are reset and the dialog holds no record. With `show`
// the editor is loaded too, and cleared when nothing was found.
void TKT_CreateMasterFrm::ReloadRecord(bool show)
{
    RecordBook.Clear();
    bool found = false;
    if (RecordId != 0 && !TempStrId.empty() && !NewRecordKeyField(RecordBook.TableName).empty()) {
        // The table name is one of the create master's own; the values are
        // bound.
        std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
        if (NUQ_OpenQuery(query.get(),
                          "select * from " + QByteArray::fromStdString(RecordBook.TableName) +
                              " where JUBNETRECORDID=? and str_id=?",
                          {RecordId, QByteArray::fromStdString(TempStrId)}) &&
            !query->Eof()) {
            auto *item = new TABookItem;
            NUQ_FillBookItem(query.get(), item, RecordBook.TableName);
            RecordBook.Add(item);
            found = true;
            if (show)
                Editor->LoadFromDataSet(query.get());
        }
        NUQ_FreeDataSet(std::move(query));
    }
    if (!found) {
        RecordId = 0;
        TempStrId.clear();
        if (show)
            Editor->LoadFromDataSet(nullptr);
    }
}

void TKT_CreateMasterFrm::NewRecord()
{
    // State becomes Empty before StopProcess, which would otherwise mark the old record modified;
    // phase 1 then inserts a new record.
    State = StateEmpty;
    StopProcess();
    StartProcess(1);
}

bool TKT_CreateMasterFrm::StartProcess(std::int32_t phase)
{
    const bool started = TNUQDialogForm::StartProcess(phase);
    UpdateControls();
    return started;
}

void TKT_CreateMasterFrm::StopProcess()
{
    // Without a running process this does nothing, so State and the editor stay as they are.
    if (!IsProcessing())
        return;
    // The server makes the record all the same: it is discarded once made,
    // as an untouched record is, for no dialog will know it.
    if (ProcessPhase == 1)
        DiscardWhenCreated(RequestKey);
    TNUQDialogForm::StopProcess();
    // Zeroing the step breaks off any after-save chain.
    AfterSaveStep = 0;
    // Stopping leaves a record that was not empty marked modified.
    if (State != StateEmpty)
        State = StateModified;
    ReloadRecord(true);
    UpdateControls();
}

void TKT_CreateMasterFrm::EndProcess()
{
    TNUQDialogForm::EndProcess();
    ReloadRecord(true);
    UpdateControls();
}

bool TKT_CreateMasterFrm::ProcessStep()
{
    TNUQDialogForm::ProcessStep();
    RequestKey = 0;
    switch (ProcessPhase) {
    case 1: {
        const std::string command = BuildInsertCommand();
        // An empty command leaves RequestKey 0, which counts as a failed request.
        if (!command.empty())
            RequestKey = SendQuery(command, QueryKind);
        if (RequestKey == 0)
            RequestFailed(RequestKey);
        break;
    }
    case 2: {
        RecordId = 0;
        const std::string key = NewRecordKeyField(RecordBook.TableName);
        std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
        // The inserted record is the one with this temporary str_id still blocked by the current
        // user; its id comes from the table's key field.
        if (!key.empty() &&
            NUQ_OpenQuery(query.get(),
                          "select JUBNETRECORDID, " + QByteArray::fromStdString(key) + " from " +
                              QByteArray::fromStdString(RecordBook.TableName) +
                              " where str_id=? and block_user=?",
                          {QByteArray::fromStdString(TempStrId), CurrentUserId}) &&
            !query->Eof())
            RecordId = static_cast<std::int32_t>(query->AsInteger(QByteArray::fromStdString(key)));
        NUQ_FreeDataSet(std::move(query));
        // RecordId 0 means the insert's record was not found, which counts as a failed request.
        if (RecordId != 0) {
            NumberPrefix += std::to_string(RecordId);
            // The local update is followed by a refresh of the table in DataModule, when there is
            // one.
            NUQ_ExecLocalSql("update " + QByteArray::fromStdString(RecordBook.TableName) +
                                 " set str_no=? where JUBNETRECORDID=?",
                             {QByteArray::fromStdString(NumberPrefix), RecordId});
            if (DataModule)
                DataModule->RefreshTable(RecordBook.TableName);
            EndProcess();
        } else {
            RequestFailed(RequestKey);
        }
        break;
    }
    case 3:
        // Phase 3: an area search for the record as now stored. An unset search or a zero key
        // fails, and in phase 3 a failure is handled by RequestDone.
        ReloadRecord(false);
        if (RequestAreaSearch)
            RequestKey = RequestAreaSearch(RecordBook);
        if (RequestKey == 0)
            RequestFailed(RequestKey);
        break;
    // Phase 4: the area search's result, read from the stored record.
    case 4: {
        ReloadRecord(false);
        const TABookItem *record = RecordBook.Last();
        // With the record gone, the chain goes on first, and then the failure stops the process
        // with a warning.
        if (!record) {
            AfterSave();
            RequestFailed(RequestKey);
            break;
        }
        // The end of the process re-reads the record: take its values first.
        const auto area = static_cast<std::int32_t>(record->GetValue(AreaValue));
        const double longitude = record->GetNumber(LongitudeNumber);
        EndProcess();
        std::optional<std::string> name;
        // Without AreaNames, or when the area has no entry, no name is passed.
        const int index = AreaNames ? AreaNames->IndexOfObject(area) : -1;
        if (index >= 0)
            name = AreaNames->Strings(index);
        const std::string message =
            AreaCheckMessage(area, longitude, AfterSaveStep != 0,
                             !cbTimeMap->isHidden() && cbTimeMap->isChecked(), name);
        if (!message.empty())
            NUQ_MessageBox(this, QString::fromStdString(message), QStringLiteral("Area checking"),
                           MB_OK | MB_ICONINFORMATION);
        // Returns at once outside a chain, when AfterSaveStep is 0.
        AfterSave();
        break;
    }
    default:
        break;
    }
    return true;
}

bool TKT_CreateMasterFrm::RequestFailed(std::int32_t key)
{
    if (!TNUQDialogForm::RequestFailed(key))
        return false;
    if (ProcessPhase == 3) {
        RequestDone(key); // the record reports what it holds
        return true;
    }
    RequestKey = 0; // ended: nothing of it is left to wait for
    // The process is stopped before the message box opens, so the controls already show it
    // stopped.
    StopProcess();
    NUQ_MessageBox(this, QStringLiteral("Unkown warning or error while processing."),
                   QStringLiteral("Editor window"), MB_OK | MB_ICONWARNING);
    return true;
}

void TKT_CreateMasterFrm::AreaPointNotFound(std::int32_t request)
{
    // Only a report for the area search now awaited counts.
    if (ProcessPhase == 3 && RequestKey != 0 && request == RequestKey)
        RequestFailed(RequestKey);
}

void TKT_CreateMasterFrm::Save()
{
    // Notes or a value still being typed belong to the record being saved;
    // left for later they would reach it only after the next one is begun.
    Editor->FinishEditing();
    StopProcess();
    // A State below StateSaving is raised to it; any other stays as the caller set it.
    if (State < StateSaving)
        State = StateSaving;
    // Without a record nothing is posted and no chain starts.
    if (RecordId == 0)
        return;
    ReloadRecord(false);
    if (RecordBook.Count() == 0) {
        NUQ_MessageBox(this, QStringLiteral("Unkown error while save processing."),
                       QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        UpdateControls();
        return;
    }
    // block_user 0 releases the record to others; str_no gets the prefix plus the id.
    RecordBook.SetUpdate("block_user", "0");
    RecordBook.Last()->AddUpdate("str_no", NumberPrefix);
    // The updates are cleared whatever the post answers, so a later post does not resend them.
    const int key = RecordBook.DoPost(PostSave);
    RecordBook.ClearUpdates();
    if (key == 0) {
        // Not published: nothing may say "Saved" of a record no one else sees.
        State = StateModified;
        CreateNextPending = false;
        NUQ_MessageBox(this,
                       QStringLiteral("The record is not saved: it could not be sent to the "
                                      "server."),
                       QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        UpdateControls();
        return;
    }
    // Kept so SaveRefused can tell this save's refusal from any other.
    SaveKey = key;
    SavedRecordId = RecordId;
    NUQ_LocateInGrids(RecordBook.TableName, "JUBNETRECORDID", {RecordId});
    // The chain starts at step 1 with the area check.
    AfterSaveStep = 1;
    AfterSave();
}

void TKT_CreateMasterFrm::SaveRefused(std::int32_t request)
{
    // A refusal of another request, or of one already handled, is ignored.
    if (request == 0 || request != SaveKey)
        return;
    SaveKey = 0;
    if (RecordId == 0 || RecordId != SavedRecordId)
        return; // the dialog has gone on to another record
    // The record is still the creating user's alone: nothing may call it
    // saved. It stays changed, so that it can be saved again, and closing
    // asks before it is left so.
    CreateNextPending = false;
    StopProcess();
    AfterSaveStep = 0;
    if (State != StateEmpty)
        State = StateModified;
    ReloadRecord(true);
    UpdateControls();
    NUQ_MessageBox(this, QStringLiteral("The record is not saved: the server refused it."),
                   QStringLiteral("Error"), MB_OK | MB_ICONERROR);
}

// The chain runs in three steps: 1 the area check, 2 the time map, 3 the finish. A step that
// starts something returns and is resumed by phase 4 or by ChildDialogClosed.
void TKT_CreateMasterFrm::AfterSave()
{
    if (AfterSaveStep <= 0)
        return;
    if (AfterSaveStep == 1) {
        AfterSaveStep = 2;
        if (!cbCheckArea->isHidden() && cbCheckArea->isChecked()) {
            StartAreaCheck(); // its report goes on with the chain
            return;
        }
    }
    if (AfterSaveStep == 2) {
        AfterSaveStep = 3;
        if (!cbTimeMap->isHidden() && cbTimeMap->isChecked()) {
            const TABookItem *record = RecordBook.Last();
            // The time table opens only for a record with a positive area; when it does not open,
            // the chain goes on.
            if (record && record->GetValue(AreaValue) > 0 && ShowTimeTable &&
                ShowTimeTable(this, RecordBook))
                return; // its closing goes on with the chain
            if (!record || record->GetValue(AreaValue) <= 0)
                NUQ_MessageBox(this,
                               QStringLiteral("Creation of 'Time map' is  impossible\nbecause "
                                              "served area is not found or not served."),
                               QStringLiteral("After save"), MB_OK | MB_ICONWARNING);
        }
    }
    if (AfterSaveStep == 3) {
        AfterSaveStep = 0;
        // A grid may take the record only during the chain (an orders grid
        // filtered by area shows an order once its area search marked it):
        // the grids are moved to it again now that it is there.
        if (RecordId != 0)
            NUQ_LocateInGrids(RecordBook.TableName, "JUBNETRECORDID", {RecordId});
        // After Apply, the record goes to ApplyTarget with a Yes/No/Cancel question. Cancel keeps
        // the dialog on the saved record, and any other answer closes it.
        if (State == StateSavingToApply) {
            State = StateSaved;
            // The copy keeps records another client deleted while the
            // dialog was open; a save that named them would be refused
            // whole by the server.
            NUQ_RefreshBookItems(&ApplyTarget);
            const int answer =
                ApplyInformation ? ApplyInformation(&ApplyTarget, &RecordBook, ApplyQuestion) : 5;
            if (answer == IDCANCEL) {
                ReloadRecord(true);
                UpdateControls();
            } else {
                close();
            }
        } else if (cbCreateNew->isChecked() || CreateNextPending) {
            RecordId = 0;
            TempStrId.clear();
            NewRecord();
        } else {
            State = StateSaved;
            ReloadRecord(true);
            UpdateControls();
        }
        // Cleared on every branch of the finish.
        CreateNextPending = false;
    }
}

void TKT_CreateMasterFrm::DiscardRecord()
{
    ReloadRecord(false);
    // Only a record still in the cache is deleted; the editor is then emptied by the reload.
    if (RecordBook.Count() > 0) {
        RecordBook.DoDelete(PostSave);
        RecordId = 0;
        TempStrId.clear();
    }
    ReloadRecord(true);
}

void TKT_CreateMasterFrm::DiscardWhenCreated(std::int32_t key)
{
    // Without a request key or temporary str_id the record cannot be found later, so nothing is
    // watched.
    if (key == 0 || TempStrId.empty())
        return;
    // Everything is captured by value, so the callback does not depend on the dialog still
    // existing. A failed insert or a book without OnDelete leaves nothing to delete.
    NUQ_WatchAbandonedRequest(key, [table = RecordBook.TableName, strId = TempStrId,
                                    user = CurrentUserId,
                                    discard = RecordBook.OnDelete](bool success) {
        if (!success || !discard)
            return;
        std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
        std::int32_t id = 0;
        if (NUQ_OpenQuery(query.get(),
                          "select JUBNETRECORDID from " + QByteArray::fromStdString(table) +
                              " where str_id=? and block_user=?",
                          {QByteArray::fromStdString(strId), user}) &&
            !query->Eof())
            id = static_cast<std::int32_t>(query->AsInteger("JUBNETRECORDID"));
        NUQ_FreeDataSet(std::move(query));
        if (id == 0)
            return;
        TABook made;
        made.SetTableName(table);
        auto *item = new TABookItem;
        item->SetValue(0, id);
        made.Add(item);
        discard(made, PostSave);
    });
}

void TKT_CreateMasterFrm::StartAreaCheck()
{
    // Needs a created record; any running process is stopped before phase 3 starts.
    if (RecordId == 0)
        return;
    StopProcess();
    StartProcess(3);
}

bool TKT_CreateMasterFrm::AskSaveModified()
{
    // True lets the caller go on; without a record there is nothing to ask about.
    if (RecordId == 0)
        return true;
    // What is still being typed decides whether the record is changed.
    Editor->FinishEditing();
    if (State == StateModified) {
        const int answer = NUQ_MessageBox(
            this, QStringLiteral("Current information is not saved.\nDo you want to save it?"),
            QStringLiteral(" Editor"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            State = StateSaving;
            Save();
            // A save that did not go out leaves the record changed: it stays
            // here, as after Cancel, rather than give way to the next one.
            return State != StateModified;
        }
        // No: the created record is deleted and the editor emptied.
        DiscardRecord();
    }
    return true;
}

void TKT_CreateMasterFrm::EditorChanged()
{
    // Changes made during a save do not switch it back to Modified.
    if (State < StateSaving) {
        State = StateModified;
        // Reloaded so RecordBook holds the values the editor has just stored.
        ReloadRecord(true);
    }
    UpdateControls();
}

void TKT_CreateMasterFrm::btNewClick()
{
    // When Yes started a save chain that is still running, the next record waits for its end
    // through CreateNextPending; an empty record is already new.
    if (!AskSaveModified())
        return;
    CreateNextPending = false;
    if (State == StateSaving)
        CreateNextPending = true;
    else if (State != StateEmpty)
        NewRecord();
}

void TKT_CreateMasterFrm::btSaveItemClick()
{
    State = StateSaving;
    Save();
}

void TKT_CreateMasterFrm::btSaveClick()
{
    State = StateSavingToApply;
    Save();
}

void TKT_CreateMasterFrm::UpdateControls()
{
    const bool p = IsProcessing();
    const bool r = RecordId != 0;
    const bool notEmpty = State != StateEmpty;
    // Switched off for a process, the editor loses the focus, and the window
    // gives it to its first button (Apply) when it is active again, as after
    // the area message: Enter would then apply the record instead of going to
    // the editor. The editor takes the focus back when the process ends.
    if (p && Editor->isEnabled()) {
        // The editor's focused widget is remembered before the editor is disabled.
        QWidget *focus = focusWidget();
        if (focus && Editor->isAncestorOf(focus)) {
            EditorHadFocus = true;
            EditorFocus = focus;
        }
    }
    Editor->setEnabled(!p);
    if (!p && EditorHadFocus) {
        EditorHadFocus = false;
        // The remembered widget gets the focus back if it can still take it; otherwise the
        // property grid does.
        QWidget *focus = EditorFocus && EditorFocus->isEnabled() && EditorFocus->isVisible()
                             ? EditorFocus.data()
                             : Editor->PropertyGrid;
        EditorFocus = nullptr;
        if (focus)
            focus->setFocus();
    }
    btNew->setEnabled(!p && notEmpty);
    btNewOrder->setEnabled(!p && notEmpty);
    btNewCust->setEnabled(!p);
    btMultiNew->setEnabled(!p);
    // Apply needs a record, no process, a non-empty state and a target.
    btSave->setEnabled(r && !p && notEmpty && ApplyTarget.Count() > 0);
    btSaveItem->setEnabled(r && !p && State == StateModified);
    btClear->setEnabled(r && !p && notEmpty);
    BtArea->setEnabled(r && !p && notEmpty);
    BtReserve->setEnabled(r && !p && notEmpty);
    btStop->setEnabled(p);
    btClose->setEnabled(!p);
    btSearch->setEnabled(r && !p);
    btItems->setEnabled(r && !p);
    // The checkboxes are disabled during a process, and setEnabled is called only when the state
    // differs.
    for (QCheckBox *box : {cbCheckArea, cbCreateNew, cbTimeMap})
        if (box->isEnabled() == p)
            box->setEnabled(!p);
    UpdateStatus();
}

void TKT_CreateMasterFrm::UpdateStatus()
{
    // Without a record the status reads Creation... whatever State is.
    if (RecordId == 0)
        StatusText->setText(QStringLiteral("Creation..."));
    else if (State == StateEmpty)
        StatusText->setText(QStringLiteral("Empty"));
    else if (State == StateSaved)
        StatusText->setText(QStringLiteral("Saved"));
    else
        StatusText->setText(QStringLiteral("Modified"));
    ProcessPanel->setText(IsProcessing() ? QStringLiteral(">>Please wait...")
                                         : QStringLiteral("READY"));
    if (IsProcessing())
        Editor->setCursor(Qt::BusyCursor);
    else
        Editor->unsetCursor();
}

void TKT_CreateMasterFrm::ChildDialogClosed()
{
    // A child window closing while editing marks the record modified. During a save, it resumes
    // the after-save chain.
    if (State < StateSaving) {
        State = StateModified;
        ReloadRecord(true);
        UpdateControls();
    } else {
        ReloadRecord(false);
        AfterSave();
    }
}

bool TKT_CreateMasterFrm::CloseQuery()
{
    // Offline, the dialog closes without asking and without discarding anything.
    if (!NUQ_IsOnline())
        return true;
    // A value or notes still being typed belong to the record before
    // anything is asked or the untouched record is discarded.
    Editor->FinishEditing();
    QString question;
    if (IsProcessing())
        question = QStringLiteral("Do you want to break processing ?");
    else if (State != StateEmpty && State != StateSaved)
        question = QStringLiteral("'") + TableCaption() +
                   QStringLiteral("' is modified.\nDo you want to exit without saving?");
    if (!question.isEmpty() && NUQ_MessageBox(this, question, QStringLiteral("WARNING"),
                                              MB_YESNO | MB_ICONWARNING) == IDNO)
        return false;
    // An untouched record is deleted. StopProcess first marks a pending insert for deletion once
    // it is created.
    if (State == StateEmpty) {
        StopProcess();
        DiscardRecord();
    }
    return true;
}

void TKT_CreateMasterFrm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !SettingsLoaded) {
        SettingsLoaded = true;
        Editor->SetActive(false);
        Editor->SetActive(true);
        // The section name includes the table, so SetTableName must come before the first show.
        LoadSettings(NUQ_ProgramDir() + SettingsFile, QStringLiteral("CRTMASTER_"));
        NewRecord();
    }
    TNUQDialogForm::showEvent(event);
    PlaceCheckBoxes();
}

void TKT_CreateMasterFrm::PlaceCheckBoxes()
{
    // Below the message's first line, left of the Apply and Close buttons.
    // The processing bar takes its share of the window's width: the boxes
    // move left for the buttons (never over the picture), so that neither
    // their captions nor their own area lie over a button.
    constexpr int MessageLeft = 103;
    constexpr int Gap = 8;
    const QList<QCheckBox *> boxes{cbCreateNew, cbCheckArea, cbTimeMap};
    int widest = 0;
    for (const QCheckBox *box : boxes)
        widest = std::max(widest, box->sizeHint().width());
    const int pictureRight = imInfo->x() + imInfo->width() + Gap;
    // For example, with btSave at x 300 and the widest box at 170, min(103, 122) gives 103; with
    // btSave at 250 it gives 72, unless the picture's right side plus the gap lies further right.
    const int left = std::max(std::min(MessageLeft, btSave->x() - Gap - widest), pictureRight);
    int top = 40;
    for (QCheckBox *box : boxes) {
        box->setGeometry(left, top, box->sizeHint().width(), 18);
        top += 18;
    }
}

bool TKT_CreateMasterFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The base filter runs first, so the buttons have already moved when the boxes are placed.
    const bool result = TNUQDialogForm::eventFilter(watched, event);
    if (watched == pnInfo && event->type() == QEvent::Resize)
        PlaceCheckBoxes(); // after the buttons have moved
    return result;
}

void TKT_CreateMasterFrm::closeEvent(QCloseEvent *event)
{
    TNUQDialogForm::closeEvent(event);
    // Settings are saved only for an accepted close.
    if (event->isAccepted())
        SaveSettings(NUQ_ProgramDir() + SettingsFile, QStringLiteral("CRTMASTER_"));
}

bool TKT_CreateMasterFrm::SaveSettings(const QString &fileName, const QString &prefix)
{
    const QString section = prefix + QString::fromStdString(RecordBook.TableName).toUpper();
    // Any failing part makes the result false, and an exception from the INI file returns false
    // straight away.
    bool ok = TNUQDialogForm::SaveSettings(fileName, section);
    ok = Editor->SaveSettings(fileName, section) && ok;
    try {
        platform::IniFile ini(fileName);
        for (QCheckBox *box : {cbCheckArea, cbCreateNew, cbTimeMap})
            ini.WriteBool(section, box->objectName() + QStringLiteral("_Checked"),
                          box->isChecked());
        ini.UpdateFile();
    } catch (...) {
        return false;
    }
    return ok;
}

bool TKT_CreateMasterFrm::LoadSettings(const QString &fileName, const QString &prefix)
{
    const QString section = prefix + QString::fromStdString(RecordBook.TableName).toUpper();
    bool ok = TNUQDialogForm::LoadSettings(fileName, section);
    ok = Editor->LoadSettings(fileName, section) && ok;
    try {
        const platform::IniFile ini(fileName);
        // The defaults match the constructor: area check on, the others off.
        cbCheckArea->setChecked(ini.ReadBool(section, QStringLiteral("cbCheckArea_Checked"), true));
        cbCreateNew->setChecked(
            ini.ReadBool(section, QStringLiteral("cbCreateNew_Checked"), false));
        cbTimeMap->setChecked(ini.ReadBool(section, QStringLiteral("cbTimeMap_Checked"), false));
    } catch (...) {
        return false;
    }
    return ok;
}
