/*
 * A dialog that, on its first show, trims Value, reads the table's caption and picture, and starts
 * the process at Searching. ProcessStep looks in the local cache; on a miss it sends BuildQuery to
 * the server, and the Fetched phase checks the cache again. The process ends in Found or NotFound
 * with the buttons set to match. The buttons only set ModalResult and close. CloseQuery applies
 * the found record when Apply was chosen, and an accepted closeEvent opens the multi-find or
 * create-master window for Advanced or New, passing on CallerRecords.
 */
#include "tessaly/work/auto_find_form.h"

#include "platform/local_query.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/sql_text.h"
#include "tessaly/widgets/apply_information.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

namespace {

// Applied by setFixedSize only after the buttons have been rearranged.
constexpr int ClientWidth = 476;
constexpr int ClientHeight = 137;
// The reply kind of a record fetch for a dialog.
constexpr std::int32_t FetchKind = 10;
// The search windows' picture of a table.
constexpr int FindPictureUse = 1;

// The values ProcessPhase takes; Found and NotFound each end the process.
enum Phase : std::int32_t { Searching = 1, Fetched = 2, Found = 3, NotFound = 4 };

} // namespace

TKT_AutoFindForm::TKT_AutoFindForm(QWidget *owner) : TNUQDialogForm(owner)
{
    setObjectName(QStringLiteral("KT_AutoFindForm"));
    setWindowTitle(QStringLiteral("Qel Scheduler - Fast find"));
    setMinimumSize(0, 0);
    pnClient->hide();
    btSave->setText(QStringLiteral("Apply"));
    btSave->setEnabled(false);
    btNew = new QPushButton(QStringLiteral("New"), pnInfo);
    btNew->setObjectName(QStringLiteral("btNew"));
    // The three buttons stand in a column at the right: Apply, New, Cancel.
    btNew->setGeometry(btClose->geometry());
    // Close moves down by the Save-to-Close spacing and New takes Close's old place: Save at y 10
    // and Close at 40 put New at 40 and Close at 70.
    btClose->move(btClose->x(), btClose->y() + (btClose->y() - btSave->y()));
    btNew->setEnabled(false);
    btClose->setText(QStringLiteral("Cancel"));
    StatusText->setText(QStringLiteral(">>Search process..."));

    // The base form's own btClose handlers are removed, so Cancel only sets the result and closes
    // through the lambda below.
    disconnect(btClose, nullptr, this, nullptr);
    connect(btSave, &QPushButton::clicked, this, [this] {
        // SaveResult is Apply or Advanced, whichever phase was reached, so this one button stands
        // for both.
        ModalResult = SaveResult;
        close();
    });
    connect(btNew, &QPushButton::clicked, this, [this] {
        ModalResult = NewResult;
        close();
    });
    connect(btClose, &QPushButton::clicked, this, [this] {
        ModalResult = CancelResult;
        close();
    });
    setFixedSize(ClientWidth, ClientHeight);
    CentreOnScreen();
}

TKT_AutoFindForm::~TKT_AutoFindForm() = default;

void TKT_AutoFindForm::SetSelection(const TABook *book)
{
    // The table name is cleared too, so a null book leaves nothing of an earlier selection.
    CallerRecords.Clear();
    CallerRecords.TableName.clear();
    if (book)
        CallerRecords.Assign(book);
}

QStringList TKT_AutoFindForm::Forms() const
{
    // The value as typed, in lower case and in upper case: "ab12" gives "ab12", "ab12" and "AB12".
    // A str_no stored in mixed case matches only as typed.
    return {Value, Value.toLower(), Value.toUpper()};
}

std::string TKT_AutoFindForm::BuildQuery() const
{
    const QStringList forms = Forms();
    // The value parts are quoted by NUQ_QuoteSql; TableName goes in as it stands.
    return "select * from " + TableName +
           " where ( str_no=" + NUQ_QuoteSql(forms[0].toStdString()) +
           " or str_no=" + NUQ_QuoteSql(forms[1].toStdString()) +
           " or str_no=" + NUQ_QuoteSql(forms[2].toStdString()) + " )";
}

namespace {

// The cached records of the table whose str_no is one of the forms; null
// when the query does not open.
std::unique_ptr<platform::LocalQuery> OpenLookUp(const std::string &table, const QStringList &forms)
{
    // Callers treat a null result as not found.
    auto query = NUQ_NewLocalQuery();
    if (!query)
        return nullptr;
    // The table name is the caller's own; only the value is outside input.
    const QByteArray sql = "select * from \"" + QByteArray::fromStdString(table) +
                           "\" where ( str_no=? or str_no=? or str_no=? )";
    // The three forms are bound to the three placeholders in order.
    if (!NUQ_OpenQuery(query.get(), sql, {forms[0], forms[1], forms[2]}))
        return nullptr;
    return query;
}

} // namespace

// Any exception reads as not found. An opened query is handed back through NUQ_FreeDataSet whether
// it held rows or not.
bool TKT_AutoFindForm::FoundInCache() const
{
    try {
        auto query = OpenLookUp(TableName, Forms());
        const bool found = query && !query->IsEmpty();
        if (query)
            NUQ_FreeDataSet(std::move(query));
        return found;
    } catch (...) {
        return false;
    }
}

int TKT_AutoFindForm::Apply()
{
    // The copy keeps records another client deleted while the dialog was
    // open; a save that named them would be refused whole by the server.
    NUQ_RefreshBookItems(&CallerRecords);
    // After the refresh removes records no longer in the cache, an empty book gives 5 before the
    // cache is read.
    if (CallerRecords.IsEmpty())
        return 5;
    TABook found;
    found.SetTableName(TableName);
    try {
        auto query = OpenLookUp(TableName, Forms());
        // One item is filled from the query into found, whose table is TableName.
        if (query && !query->IsEmpty()) {
            auto item = std::make_unique<TABookItem>();
            NUQ_FillBookItem(query.get(), item.get(), TableName);
            found.Add(item.release());
        }
        if (query)
            NUQ_FreeDataSet(std::move(query));
    } catch (...) {
        // A failure part-way leaves found empty, so Apply answers 0 instead of applying part of a
        // record.
        found.Clear();
    }
    if (found.IsEmpty())
        return 0;
    return NUQ_ApplyInformation(&CallerRecords, &found, 0);
}

void TKT_AutoFindForm::ShowState(const QString &status, const QString &message, bool red)
{
    StatusText->setText(status);
    // Cleared when not red, so a red message from the NotFound phase does not stay red.
    stMess->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
    SetMessage(message);
}

bool TKT_AutoFindForm::ProcessStep()
{
    // RequestKey is reset so the key of an earlier phase is not taken for this one.
    TNUQDialogForm::ProcessStep();
    RequestKey = 0;
    const QString subject =
        QStringLiteral("'") + TableCaption + QStringLiteral("' ( ") + Value + QStringLiteral(" )");
    switch (ProcessPhase) {
    case Searching:
        btSave->setEnabled(false);
        btNew->setEnabled(false);
        ShowState(QStringLiteral(">>Search process..."),
                  QStringLiteral("Scheduler system searches information about the '") +
                      TableCaption + QStringLiteral("' ( ") + Value + QStringLiteral(" )..."),
                  false);
        // A cache hit skips the server entirely.
        if (FoundInCache())
            return SetProcessPhase(Found);
        RequestKey = NUQ_SendQuery(BuildQuery(), FetchKind);
        // A zero key means nothing was sent; RequestFailed then reports it and moves to NotFound.
        if (RequestKey == 0)
            RequestFailed(0);
        return true;
    case Fetched:
        // Fetched: the cache alone decides between Found and NotFound.
        return SetProcessPhase(FoundInCache() ? Found : NotFound);
    case Found:
        // Found: Save becomes Apply; New stays disabled.
        SaveResult = ApplyResult;
        btSave->setText(QStringLiteral("Apply"));
        btSave->setEnabled(true);
        ShowState(QStringLiteral("READY"),
                  subject + QStringLiteral(" is found successfully.\nDo you want to change order "
                                           "information?"),
                  false);
        EndProcess();
        return true;
    case NotFound:
        // NotFound: Save becomes Advanced and New is enabled.
        SaveResult = AdvancedResult;
        btSave->setText(QStringLiteral("Advanced"));
        btSave->setEnabled(true);
        btNew->setEnabled(true);
        ShowState(QStringLiteral("Not found"),
                  subject +
                      QStringLiteral(" is NOT found.\r\nDo you want to use advanced search or "
                                     "create a new ") +
                      TableCaption + QStringLiteral(" ?"),
                  true);
        EndProcess();
        return true;
    default:
        return true;
    }
}

bool TKT_AutoFindForm::RequestFailed(std::int32_t key)
{
    // When the base class does not take the failure, nothing is shown and the phase stays.
    if (!TNUQDialogForm::RequestFailed(key))
        return false;
    RequestKey = 0;
    NUQ_MessageBox(this, QStringLiteral("Unknown error while finding process."),
                   QStringLiteral("Auto search"), platform::MB_ICONERROR);
    SetProcessPhase(NotFound);
    return true;
}

void TKT_AutoFindForm::EndProcess()
{
    TNUQDialogForm::EndProcess();
}

bool TKT_AutoFindForm::CloseQuery()
{
    try {
        // Breaking a running search needs a Yes; any other answer keeps the dialog open.
        if (IsProcessing()) {
            if (NUQ_MessageBox(this, QStringLiteral("Do you want to break process ?"), QString(),
                               platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
                return false;
            StopProcess();
        }
        // The apply happens here, after any process has stopped; its answer is not shown.
        if (ModalResult == ApplyResult)
            Apply();
    } catch (const NUQ_ConnectionClosed &) {
        // The session ended while a question was open: the dialog goes.
        StopProcess();
    }
    return true;
}

void TKT_AutoFindForm::showEvent(QShowEvent *event)
{
    // Spontaneous shows and every show after the first go straight to the base class, so the setup
    // and search run once.
    if (event->spontaneous() || Shown) {
        TNUQDialogForm::showEvent(event);
        return;
    }
    Shown = true;
    const QString table = QString::fromStdString(TableName);
    TableCaption = NUQ_GetTableCaption(table);
    SetInfoImage(NUQ_GetTableBitmap(table, FindPictureUse));
    Value = Value.trimmed();
    if (Value.isEmpty() || TableName.empty()) {
        // Nothing to look up: the dialog goes without a word.
        TNUQDialogForm::showEvent(event);
        // Deferred so the close comes after the show has finished.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    TNUQDialogForm::showEvent(event);
    // New moves into Save's column, on its own row.
    btNew->move(btSave->x(), btNew->y());
    StartProcess(Searching);
}

void TKT_AutoFindForm::closeEvent(QCloseEvent *event)
{
    // The base class decides acceptance; a refused close opens no follow-up window.
    TNUQDialogForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    QWidget *owner = parentWidget();
    // The follow-up window is owned by this dialog's parent, and it gets CallerRecords so the
    // caller's records can still be filled from it.
    if (ModalResult == AdvancedResult)
        NUQ_ShowMultiFind(owner, &CallerRecords, TableName, Value);
    else if (ModalResult == NewResult)
        NUQ_ShowCreateMaster(owner, &CallerRecords, TableName);
}
