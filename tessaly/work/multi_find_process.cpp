// The find window's search process, page loading and controls.

#include "tessaly/work/multi_find_form.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/cache_tables.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/model/find_module.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"

#include "platform/local_table.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace {

// Reply kinds: a search and a record fetch.
constexpr std::int32_t SearchKind = 15;
constexpr std::int32_t FetchKind = 10;
// Appended directly after the item's command, so it joins that command's condition with "and" and
// keeps only records whose block_user is '0' or null.
const char *const Unblocked = " and ( block_user='0' or block_user is null )";

// Whether the cache table keeps the field as text.
bool IsTextColumn(const std::string &table, const QByteArray &field)
{
    // Each column definition is split at its first blank into name and type, and the name is
    // compared without regard to case. For example, "CITY CHARACTER(40)" matches the field "city"
    // and counts as text. A definition with no blank, or one starting with a blank, is passed
    // over.
    for (const LocalCacheTable &t : LocalCacheTables()) {
        if (table != t.name)
            continue;
        for (const char *column : t.columns) {
            const QByteArray definition(column);
            const qsizetype blank = definition.indexOf(' ');
            if (blank > 0 && definition.left(blank).compare(field, Qt::CaseInsensitive) == 0)
                return definition.mid(blank + 1).startsWith("CHARACTER");
        }
    }
    // An unknown table or field is not text, so FillFieldBox leaves it out of the field list.
    return false;
}

} // namespace

void TKT_MultiFindForm::StartFind()
{
    // Text made only of blanks counts as empty: the user is warned and no process starts.
    if (cbFindText->currentText().trimmed().isEmpty()) {
        NUQ_MessageBox(this, QStringLiteral("Filed 'Text' can not be empty."),
                       QStringLiteral("Qel Search"), platform::MB_ICONWARNING);
        cbFindText->setFocus();
        return;
    }
    StartProcess(Searching);
    // Run after StartProcess so that the controls are disabled and the button reads Stop for the
    // new run.
    UpdateControls();
}

bool TKT_MultiFindForm::BuildSearchCommand(std::string &command)
{
    // Cleared first, so a false result always leaves the command empty.
    command.clear();
    TKT_FindItem *item = GetFindItem();
    if (!item || !item->BuildQuery(command))
        return false;
    command += Unblocked;
    return true;
}

bool TKT_MultiFindForm::ProcessStep()
{
    TNUQDialogForm::ProcessStep();
    // The key is reset at every step, so a phase that sends nothing leaves no stale key for
    // RequestFailed to test.
    RequestKey = 0;
    TKT_FindItem *item = GetFindItem();
    if (!item) {
        EndProcess();
        return false;
    }
    switch (ProcessPhase) {
    case Searching: {
        // Here RequestPage only refilters the grid for the cleared result, and its key is dropped.
        // ApplyOptions then copies the controls into the item, which BuildSearchCommand reads, so
        // it must run before the command is built.
        StatusText->setText(QStringLiteral(">>Find records..."));
        item->ClearResult();
        RequestPage();
        ApplyOptions();
        std::string command;
        if (BuildSearchCommand(command))
            RequestKey = NUQ_SendQuery(command, SearchKind);
        // The reply of a search stopped before this one may still be on its
        // way: it must not become this search's result.
        item->AwaitResult(RequestKey);
        // A zero key means no command was built or the send failed. With RequestKey still 0,
        // RequestFailed reports "Text can not be empty".
        if (RequestKey == 0)
            RequestFailed(RequestKey);
        return true;
    }
    case Searched:
        // A new result always opens on its first page.
        item->SetPage(0);
        return SetProcessPhase(LoadingPage);
    case LoadingPage:
        StatusText->setText(QStringLiteral(">>Getting of page information..."));
        RequestKey = RequestPage();
        // A zero key means every record of the page was already cached, or the page is empty, so
        // the process ends at once. Otherwise the fetch reply is awaited.
        if (RequestKey != 0) {
            UpdateControls();
            // UpdateControls has just enabled the Find/Stop button, so it is disabled again and a
            // page fetch cannot be stopped.
            btSave->setEnabled(false);
        } else {
            EndProcess();
        }
        return true;
    case PageLoaded:
        // Lets the grid show the records the fetch put into the cache.
        if (Bridge)
            Bridge->Refresh();
        EndProcess();
        return true;
    default:
        return true;
    }
}

std::int32_t TKT_MultiFindForm::RequestPage()
{
    TKT_FindItem *item = GetFindItem();
    if (!Bridge || !item)
        return 0;
    try {
        // The grid shows the page's cached records; the ids are bound.
        QByteArray filter = "JUBNETRECORDID=?";
        QVariantList values{0};
        const std::vector<std::int32_t> &ids = item->GetPageIds().List();
        for (std::int32_t id : ids) {
            filter += " or JUBNETRECORDID=?";
            values << id;
        }
        Bridge->SetFilter(filter, values);
        if (ids.empty())
            return 0;
        // Only ids the bridge cannot locate are fetched. If 7 is cached and 9 is not, the command
        // is "select * from <table> where ( block_user='0' or block_user is null ) and (
        // JUBNETRECORDID='9' )".
        std::string terms;
        for (std::int32_t id : ids) {
            if (Bridge->LocateRecord(id))
                continue;
            terms += (terms.empty() ? "" : " or ") + std::string("JUBNETRECORDID='") +
                     std::to_string(id) + "'";
        }
        if (terms.empty())
            return 0;
        const std::string command = "select * from " + TableName +
                                    " where ( block_user='0' or block_user is null ) and ( " +
                                    terms + " )";
        return NUQ_SendQuery(command, FetchKind);
    } catch (...) {
        return 0;
    }
}

bool TKT_MultiFindForm::RequestFailed(std::int32_t key)
{
    // When the base does not accept the failure, the form leaves it alone.
    if (!TNUQDialogForm::RequestFailed(key))
        return false;
    QString text;
    switch (ProcessPhase) {
    case Searching:
        // A zero RequestKey in this phase means ProcessStep built no command.
        text = RequestKey != 0 ? QStringLiteral("Searching data failed")
                               : QStringLiteral("Text can not be empty");
        break;
    case Searched:
        text = QStringLiteral("Searching data failed");
        break;
    case LoadingPage:
    case PageLoaded:
        text = QStringLiteral("Loading page information failed");
        break;
    default:
        text = QStringLiteral("Unknown error");
    }
    // The process is ended before the message box opens, so the window is idle while the box
    // waits.
    RequestKey = 0;
    EndProcess();
    NUQ_MessageBox(this, text, QStringLiteral("Qel Search"), platform::MB_ICONERROR);
    return true;
}

void TKT_MultiFindForm::StopProcess()
{
    TNUQDialogForm::StopProcess();
    UpdateControls();
}

void TKT_MultiFindForm::EndProcess()
{
    TNUQDialogForm::EndProcess();
    UpdateControls();
}

void TKT_MultiFindForm::GoToPage(std::int32_t page)
{
    // A running search or page load is stopped first, so only the new page is loaded.
    if (Running())
        StopProcess();
    if (TKT_FindItem *item = GetFindItem())
        item->SetPage(page);
    StartProcess(LoadingPage);
}

int TKT_MultiFindForm::SelectedCount() const
{
    return Bridge ? Bridge->Selection.Count() : 0;
}

bool TKT_MultiFindForm::HasResult() const
{
    const TKT_FindItem *item = GetFindItem();
    return item && item->GetCount() > 0;
}

void TKT_MultiFindForm::SetSelectionActions()
{
    const bool idle = !Running();
    const int selected = SelectedCount();
    btNew->setEnabled(idle);
    btSearch->setEnabled(idle);
    // Items and the map label need exactly one selected record; area check and delete need at
    // least one.
    btItems->setEnabled(idle && selected == 1);
    btMapLabel->setEnabled(idle && selected == 1);
    btArea->setEnabled(idle && selected > 0);
    btDelete->setEnabled(idle && selected > 0);
    // Apply also needs the opener's records. UpdateControls disables it again while running.
    BtOk->setEnabled(idle && !CallerRecords.IsEmpty() && selected == 1);
}

void TKT_MultiFindForm::UpdateControls()
{
    const bool running = Running();
    // These four direct children of the info panel stay usable while running; the button kept
    // enabled works as the Find/Stop toggle.
    for (QWidget *control : pnInfo->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control != btSave && control != imInfo && control != stMess && control != btClose)
            control->setEnabled(!running);
    }
    for (QAction *action : TBProcs->actions())
        action->setEnabled(!running);
    SetSelectionActions();
    btSave->setEnabled(true);
    TKT_FindItem *item = GetFindItem();
    if (running) {
        FindGrid->setCursor(Qt::BusyCursor);
        btNext->setEnabled(false);
        btBack->setEnabled(false);
        BtOk->setEnabled(false);
        btSave->setText(QStringLiteral("Stop"));
    } else {
        StatusText->setText(QStringLiteral("READY"));
        FindGrid->unsetCursor();
        btSave->setText(QStringLiteral("Find"));
        btNext->setEnabled(item && !item->IsLastPage());
        btBack->setEnabled(item && !item->IsFirstPage());
    }
    if (item && item->GetCount() > 0) {
        // Page is counted from 0, so page 0 of 3 pages shows "Page : 1 of 3".
        PageText = QStringLiteral("Page : %1 of %2").arg(item->Page + 1).arg(item->GetPageCount());
        edPage->setEnabled(!running);
        lbTotal->setText(QStringLiteral("Total : %1").arg(item->GetCount()));
        lbVisible->setText(QStringLiteral("Visible : %1").arg(item->GetPageIds().Count()));
    } else {
        PageText = QStringLiteral("Page : 0 of 0");
        edPage->setEnabled(false);
        lbTotal->setText(QStringLiteral("Total : 0"));
        lbVisible->setText(QStringLiteral("Visible : 0"));
    }
    // A page number being typed is not overwritten; PageText keeps the label for when editing
    // ends.
    if (!edPage->hasFocus())
        edPage->setText(PageText);
    // The field is wide enough for its text plus 10 px, and never narrower than 100 px.
    edPage->setFixedWidth(std::max(edPage->fontMetrics().horizontalAdvance(PageText) + 10, 100));
}

void TKT_MultiFindForm::ReloadSelection()
{
    if (!Bridge || !Bridge->Active)
        return;
    try {
        NUQ_RefreshBookItems(&Bridge->Selection);
        TABookItem *last = Bridge->Selection.Last();
        // The editor shows the last selected record if the bridge can locate it; otherwise it is
        // emptied.
        if (last && Bridge->LocateRecord(last->GetValue(0)))
            Editor->LoadFromDataSet(Bridge->GetEditTable());
        else
            Editor->LoadFromDataSet(nullptr);
    } catch (...) {
        // A selection that cannot be read shows nothing in the editor.
    }
}

void TKT_MultiFindForm::GridSelectionChange()
{
    ReloadSelection();
    SetSelectionActions();
}

void TKT_MultiFindForm::GridDataRefresh()
{
    ReloadSelection();
}

std::int32_t TKT_MultiFindForm::GetPageSizeText() const
{
    bool ok = false;
    const int value = edPageSize->text().trimmed().toInt(&ok);
    // Text that is not a number gives 1. Otherwise the size is kept within 1 to 200, so "500"
    // gives 200 and "0" gives 1.
    if (!ok)
        return 1;
    return std::clamp(value, 1, 200);
}

void TKT_MultiFindForm::PageSizeDone()
{
    TKT_FindItem *item = GetFindItem();
    if (!item)
        return;
    // An emptied box gets back the item's size without reloading.
    if (edPageSize->text().trimmed().isEmpty()) {
        edPageSize->setText(QString::number(item->PageSize));
        return;
    }
    const std::int32_t size = GetPageSizeText();
    // Only a changed size reloads the current page. Either way the box then shows the size the
    // item kept.
    if (size != item->PageSize) {
        item->SetPageSize(size);
        edPageSize->setText(QString::number(item->PageSize));
        GoToPage(item->Page);
    } else {
        edPageSize->setText(QString::number(item->PageSize));
    }
}

void TKT_MultiFindForm::FillFieldBox()
{
    cbFindField->clear();
    // Entry 0 carries no field name and stands for all fields; ApplyOptions and ShowOptions rely
    // on that index.
    cbFindField->addItem(QStringLiteral("All fields"));
    if (GridAdapter) {
        for (const TGridColumnDef &column : GridAdapter->ColumnTable()) {
            // These two fields are never offered, whatever their column type.
            if (column.Field.compare("contactstart", Qt::CaseInsensitive) == 0 ||
                column.Field.compare("contactstop", Qt::CaseInsensitive) == 0)
                continue;
            if (IsTextColumn(TableName, column.Field))
                cbFindField->addItem(column.Title, QString::fromLatin1(column.Field));
        }
    }
    cbFindField->setCurrentIndex(0);
}

void TKT_MultiFindForm::ApplyOptions()
{
    TKT_FindItem *item = GetFindItem();
    if (!item)
        return;
    item->SetPageSize(GetPageSizeText());
    edPageSize->setText(QString::number(item->PageSize));
    std::uint8_t options = 0;
    if (cbAllWords->isChecked())
        options |= TKT_FindItem::ExactPhrase;
    if (cbCaseSens->isChecked())
        options |= TKT_FindItem::CaseSensitive;
    item->SetOptions(options);
    item->Fields.clear();
    const int index = cbFindField->currentIndex();
    // A chosen field searches that field alone; index 0 collects every listed text field.
    if (index > 0) {
        item->Fields << cbFindField->itemData(index).toString();
    } else {
        for (int i = 1; i < cbFindField->count(); ++i)
            item->Fields << cbFindField->itemData(i).toString();
    }
    item->SetExpression(cbFindText->currentText());
    const QString text = cbFindText->currentText();
    // Clearing the box also wipes its edit text, so the typed text is saved first and restored
    // after the history is refilled.
    cbFindText->clear();
    cbFindText->addItems(item->History);
    cbFindText->setEditText(text);
}

void TKT_MultiFindForm::ShowOptions()
{
    TKT_FindItem *item = GetFindItem();
    if (!item)
        return;
    cbAllWords->setChecked(item->Options & TKT_FindItem::ExactPhrase);
    cbCaseSens->setChecked(item->Options & TKT_FindItem::CaseSensitive);
    edPageSize->setText(QString::number(item->PageSize));
    cbFindText->clear();
    cbFindText->addItems(item->History);
    SetFindText(item->Expression);
    int field = 0;
    if (item->Fields.size() == 1)
        field = std::max(cbFindField->findData(item->Fields.first()), 0);
    // Anything but one known field falls back to all fields, and the item's list is emptied to
    // match.
    if (field == 0)
        item->Fields.clear();
    cbFindField->setCurrentIndex(field);
    // Reloads the stored page, which starts a page-loading process.
    GoToPage(item->Page);
}
