/*
 * Searches for an address from a state, city, street and ZIP, and lists the matches in a
 * five-column grid. Find builds the search conditions with a list of city candidates and sends one
 * network search per candidate, last candidate first. A decoded reply fills the grid or moves on
 * to the next candidate, and an exhausted or refused search falls back to the local US city table.
 * Each row keeps its latitude in the City item's UserRole and its longitude in the Address item's
 * UserRole; a zero coordinate is stored as no value, and such a row cannot be put on the map or
 * copied back. The Find button's caption doubles as the searching state. While online, closing
 * only hides the window, and the timer then blinks the status indicator.
 */
#include "tessaly/views/find_address_form.h"

#include "platform/local_query.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/sql_text.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/address_search.h"
#include "tessaly/views/address_result_delegate.h"
#include "tessaly/widgets/clipboard.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Column indices of the result grid. Besides their text, the State item holds a quality value,
// City the latitude, Address the longitude and Area the area id, all in UserRole.
constexpr int ColumnCount = 5;
constexpr int StateColumn = 0;
constexpr int CityColumn = 1;
constexpr int AddressColumn = 2;
constexpr int ZipColumn = 3;
constexpr int AreaColumn = 4;
// Address text of a row that is a city from the local table rather than a street. CopyConditions
// leaves the street field alone for such rows.
const char CityPoint[] = "CITY POINT";

QString FromBytes(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// The calls keep this order: controls first, then the states, whose item 0 is "Any state".
// ResetResults leaves one empty row, and SetSearching(false) sets the enabled states. The window
// is then centred over the owner's frame.
TFindAddrForm::TFindAddrForm(QWidget *owner, const QString &caption, const QPixmap &picture)
    : QWidget(owner,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FindAddressForm"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Qel Scheduler  - Find  address") : caption);
    resize(544, 319);
    setMinimumSize(500, 240);
    BuildControls(picture);
    FillStates();
    StateCombo->setCurrentIndex(0);
    ResetResults();
    SetSearching(false);
    if (owner) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - rect().center());
    }
}

TFindAddrForm::~TFindAddrForm()
{
    // The global FindAddressForm is cleared only when it still points at this window.
    IndTimer->stop();
    if (FindAddressForm == this)
        FindAddressForm = nullptr;
}

void TFindAddrForm::BuildControls(const QPixmap &picture)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    pnTop->setFixedHeight(105);
    auto *grid = new QGridLayout(pnTop);
    auto *imInfo = new QLabel(pnTop);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    imInfo->setPixmap(picture);
    grid->addWidget(imInfo, 0, 0, 3, 1, Qt::AlignTop);
    const auto label = [pnTop](const char *name, const char *text) {
        auto *l = new QLabel(QLatin1String(text), pnTop);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Each edit clears the results on any change, since they no longer match the conditions. The
    // event filter lets Enter start a search.
    const auto edit = [pnTop, this](const char *name, int maxLength) {
        auto *e = new QLineEdit(pnTop);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        connect(e, &QLineEdit::textChanged, this, [this] { EdCountryChange(); });
        e->installEventFilter(this);
        return e;
    };
    StateCombo = new TAComboBox(pnTop);
    StateCombo->setObjectName(QStringLiteral("StateCombo"));
    // The combo's OnChange clears the results as well.
    StateCombo->ImmediateChange = true;
    StateCombo->OnChange = [this](TAComboBox *) { EdCountryChange(); };
    StateCombo->installEventFilter(this);
    edCity = edit("edCity", 128);
    edStreet = edit("edStreet", 255);
    edZip = edit("edZip", 10);
    grid->addWidget(label("Label1", "State"), 0, 1);
    grid->addWidget(StateCombo, 0, 2);
    grid->addWidget(label("lbZip", "ZIP"), 0, 3);
    grid->addWidget(edZip, 0, 4);
    grid->addWidget(label("Label3", "City"), 1, 1);
    grid->addWidget(edCity, 1, 2, 1, 3);
    grid->addWidget(label("Label4", "Street"), 2, 1);
    grid->addWidget(edStreet, 2, 2, 1, 3);
    BtFind = new QPushButton(QStringLiteral("Find"), pnTop);
    BtFind->setObjectName(QStringLiteral("BtFind"));
    connect(BtFind, &QPushButton::clicked, this, [this] { BtOkClick(); });
    BtShowInMap = new QPushButton(QStringLiteral("Map label >"), pnTop);
    BtShowInMap->setObjectName(QStringLiteral("BtShowInMap"));
    BtShowInMap->setEnabled(false);
    connect(BtShowInMap, &QPushButton::clicked, this, [this] { BtShowInMapClick(); });
    grid->addWidget(BtFind, 0, 5);
    grid->addWidget(BtShowInMap, 1, 5);
    grid->setColumnStretch(2, 1);
    layout->addWidget(pnTop);

    grResults = new QTableWidget(1, ColumnCount, this);
    grResults->setObjectName(QStringLiteral("grResults"));
    grResults->setHorizontalHeaderLabels({QStringLiteral("State"), QStringLiteral("City"),
                                          QStringLiteral("Address"), QStringLiteral("ZIP code"),
                                          QStringLiteral("Served area")});
    grResults->verticalHeader()->hide();
    grResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control, not to the next cell.
    grResults->setTabKeyNavigation(false);
    grResults->setSelectionMode(QAbstractItemView::SingleSelection);
    grResults->setContextMenuPolicy(Qt::CustomContextMenu);
    grResults->setItemDelegate(new TAddressResultDelegate(grResults));
    const int widths[ColumnCount] = {49, 120, 156, 73, 128};
    for (int c = 0; c < ColumnCount; ++c)
        grResults->setColumnWidth(c, widths[c]);
    QFont bold = grResults->horizontalHeader()->font();
    bold.setBold(true);
    grResults->horizontalHeader()->setFont(bold);
    // Map label is enabled only outside a search and only for a row with both coordinates.
    connect(grResults, &QTableWidget::currentCellChanged, this, [this](int row, int, int oldRow) {
        BtShowInMap->setEnabled(!Searching() && CurrentHasPosition());
        // The row highlight moves with the current row.
        for (const int r : {oldRow, row})
            if (r >= 0)
                grResults->viewport()->update(QRect(0, grResults->rowViewportPosition(r),
                                                    grResults->viewport()->width(),
                                                    grResults->rowHeight(r)));
    });
    connect(grResults, &QTableWidget::cellDoubleClicked, this, [this] { CopyConditions(); });
    grResults->installEventFilter(this);
    // The vertical scroll bar comes and goes with the rows after they are
    // listed; the last column follows the room it leaves.
    grResults->viewport()->installEventFilter(this);
    layout->addWidget(grResults, 1);

    FindStatus = new QLabel(this);
    FindStatus->setObjectName(QStringLiteral("FindStatus"));
    FindStatus->setFrameShape(QFrame::Panel);
    FindStatus->setFrameShadow(QFrame::Sunken);
    FindStatus->setTextFormat(Qt::PlainText);
    layout->addWidget(FindStatus);

    // Every 500 ms, for the blinking indicator run by IndTimerTimer.
    IndTimer = new QTimer(this);
    IndTimer->setInterval(500);
    connect(IndTimer, &QTimer::timeout, this, [this] { IndTimerTimer(); });

    ppMenu = new QMenu(this);
    ppMenu->setObjectName(QStringLiteral("ppMenu"));
    QAction *copyCond = ppMenu->addAction(QStringLiteral("Change conditions"));
    copyCond->setObjectName(QStringLiteral("mmCopyCond"));
    // The menu actions follow BtShowInMap's enabled state each time the menu opens, and Copy
    // requires a current cell with text.
    ppMenu->setDefaultAction(copyCond);
    QAction *mapLabel = ppMenu->addAction(QStringLiteral("Map label"));
    mapLabel->setObjectName(QStringLiteral("mmMapLabel"));
    ppMenu->addSeparator();
    QAction *copy = ppMenu->addAction(QStringLiteral("Copy as text"));
    copy->setObjectName(QStringLiteral("mmCopy"));
    ppMenu->setToolTipsVisible(true);
    const std::pair<QAction *, QString> hints[] = {
        {copyCond, QStringLiteral("Change conditions")},
        {mapLabel, QStringLiteral("Put map label")},
        {copy, QStringLiteral("Copy selection as text")},
    };
    for (const auto &[action, hint] : hints) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    connect(copyCond, &QAction::triggered, this, [this] { CopyConditions(); });
    connect(mapLabel, &QAction::triggered, this, [this] { BtShowInMapClick(); });
    connect(copy, &QAction::triggered, this, [this] {
        if (const QTableWidgetItem *item = grResults->currentItem())
            NUQ_CopyTextToClipboard(item->text());
    });
    connect(ppMenu, &QMenu::aboutToShow, this, [this, copy, mapLabel, copyCond] {
        const QTableWidgetItem *item = grResults->currentItem();
        copy->setEnabled(item && !item->text().isEmpty());
        mapLabel->setEnabled(BtShowInMap->isEnabled());
        copyCond->setEnabled(BtShowInMap->isEnabled());
    });
    connect(grResults, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A right click first makes the clicked cell current, so the menu acts on it. A click
        // outside any cell keeps the current cell.
        const QModelIndex cell = grResults->indexAt(at);
        if (cell.isValid())
            grResults->setCurrentCell(cell.row(), cell.column());
        ppMenu->popup(grResults->viewport()->mapToGlobal(at));
    });
}

// Item 0 is "Any state" with data 0. Every other item reads "XX (Name)": BuildConditions and
// CopyConditions take the state code from its first two characters. The query is freed whether or
// not it opened.
void TFindAddrForm::FillStates()
{
    StateCombo->addItem(QStringLiteral("Any state"), 0);
    auto query = NUQ_NewLocalQuery();
    if (NUQ_OpenQuery(query.get(),
                      "select state_id,name,state from \"..\\KTTables\\US_State\" where "
                      "country='USA' order by name,state")) {
        for (; !query->Eof(); query->Next())
            StateCombo->addItem(QString::fromUtf8(query->AsString("state")) + QStringLiteral(" (") +
                                    QString::fromUtf8(query->AsString("name")) + QLatin1Char(')'),
                                query->Value("state_id"));
    }
    NUQ_FreeDataSet(std::move(query));
}

bool TFindAddrForm::Searching() const
{
    // Searching is true exactly while the button does not read "Find". SetSearching switches the
    // caption.
    return BtFind->text() != QLatin1String("Find");
}

void TFindAddrForm::SetSearching(bool searching)
{
    if (searching) {
        // Starting a search stops the blinking, shows busy cursors and disables every input and
        // Map label. Only Find, now "Stop", stays usable.
        IndTimer->stop();
        setCursor(Qt::BusyCursor);
        grResults->setCursor(Qt::BusyCursor);
        BtFind->setText(QStringLiteral("Stop"));
        for (QWidget *w : {static_cast<QWidget *>(StateCombo), static_cast<QWidget *>(edCity),
                           static_cast<QWidget *>(edStreet), static_cast<QWidget *>(edZip),
                           static_cast<QWidget *>(BtShowInMap)})
            w->setEnabled(false);
        SetStatus(QStringLiteral(">>Search process...wait"));
        return;
    }
    unsetCursor();
    grResults->unsetCursor();
    BtFind->setText(QStringLiteral("Find"));
    StateCombo->setEnabled(true);
    edCity->setEnabled(true);
    // Street and ZIP are re-enabled only as UpdateStreetZip allows. The blink timer restarts only
    // while the window is hidden.
    UpdateStreetZip();
    if (isHidden())
        IndTimer->start();
    // The grid always has a current row; refilling the rows drops it, so the
    // first result becomes current again.
    if (grResults->currentRow() < 0 && grResults->rowCount() > 0)
        grResults->setCurrentCell(0, std::max(0, grResults->currentColumn()));
    BtShowInMap->setEnabled(CurrentHasPosition());
    FitLastColumn();
}

void TFindAddrForm::UpdateStreetZip()
{
    // Street and ZIP can be used only with a state chosen and a non-empty city.
    const bool on = StateCombo->currentIndex() > 0 && !edCity->text().isEmpty();
    edStreet->setEnabled(on);
    edZip->setEnabled(on);
}

void TFindAddrForm::EdCountryChange()
{
    ResetResults();
    UpdateStreetZip();
}

void TFindAddrForm::ResetResults()
{
    // The grid always keeps at least one row, even when empty.
    grResults->clearContents();
    grResults->setRowCount(1);
    FitLastColumn();
    SetStatus(QStringLiteral(" READY  [ press \"Find\" to start search ]"));
    BtShowInMap->setEnabled(false);
}

void TFindAddrForm::BuildConditions()
{
    // The state code is the first two characters of the combo item, upper-cased. Cities pairs each
    // candidate of the SQL-escaped city with false, meaning not yet sent. TableCities keeps the
    // candidates of the raw city for the local LIKE search, which escapes them itself.
    Conditions = {};
    const int state = StateCombo->currentIndex();
    if (state > 0)
        Conditions.State = StateCombo->itemText(state).left(2).toUpper().toStdString();
    Conditions.Zip = NUQ_SqlSafeText(edZip->text().trimmed().toStdString());
    Conditions.Street = NUQ_SqlSafeText(edStreet->text().trimmed().toStdString());
    const std::string city = edCity->text().trimmed().toStdString();
    for (const std::string &candidate : NUQ_CityCandidates(NUQ_SqlSafeText(city)))
        Conditions.Cities.emplace_back(candidate, false);
    Conditions.TableCities = NUQ_CityCandidates(city);
}

void TFindAddrForm::SendNextSearch()
{
    // Picks the last candidate not yet sent and marks it sent. For example, candidates {A, B, C}
    // are sent as C, then B, then A, and after that the local search runs.
    std::string candidate;
    bool found = false;
    for (auto it = Conditions.Cities.rbegin(); it != Conditions.Cities.rend(); ++it) {
        if (!it->second) {
            it->second = true;
            candidate = it->first;
            found = true;
            break;
        }
    }
    // The network is used only with a candidate, a street and a non-zero request id. In every
    // other case the search goes to the local table at once.
    if (found && !Conditions.Street.empty()) {
        NetBufferList blocks;
        NUQ_AddressSearchBlocks(blocks, Conditions.State, candidate, Conditions.Street,
                                Conditions.Zip);
        SearchRequest = NUQ_SendNetMessage(AddressSearchCode, AddressSearchParam, &blocks);
        if (SearchRequest != 0) {
            SetSearching(true);
            return;
        }
    }
    LocalFind();
}

void TFindAddrForm::SearchRefused(std::int32_t n)
{
    // Zero, stale request ids and refusals that arrive after the user pressed Stop are all
    // ignored.
    if (n == 0 || n != SearchRequest || !Searching())
        return;
    SearchRequest = 0;
    LocalFind();
}

void TFindAddrForm::DecodeResultBuffer(const std::uint8_t *block, std::int32_t length)
{
    const TAddressReply reply = NUQ_DecodeAddressReply(block, length);
    // A short reply goes straight to the local table, while NotFound tries the next city
    // candidate.
    if (reply.Short) {
        LocalFind();
        return;
    }
    if (reply.NotFound) {
        SendNextSearch();
        return;
    }
    // A single row without a state counts as nothing decoded.
    if (reply.Rows.size() <= 1 && (reply.Rows.empty() || reply.Rows.front().State.empty())) {
        // Nothing decoded: the next shorter city.
        SendNextSearch();
        return;
    }
    FillRows(reply);
    const int n = ResultCount();
    SetStatus(QStringLiteral(" %1 %2 found")
                  .arg(n)
                  .arg(n == 1 ? QStringLiteral("address") : QStringLiteral("addresses")));
    SetSearching(false);
}

void TFindAddrForm::FillRows(const TAddressReply &reply)
{
    // Each block fills the grid from its first row again.
    grResults->setRowCount(std::max<int>(1, static_cast<int>(reply.Rows.size())));
    for (int row = 0; row < static_cast<int>(reply.Rows.size()); ++row) {
        const TAddressResult &r = reply.Rows[static_cast<std::size_t>(row)];
        if (!r.State.empty())
            SetCell(row, StateColumn, FromBytes(r.State), static_cast<qlonglong>(r.Quality));
        if (!r.City.empty())
            SetCell(row, CityColumn, FromBytes(r.City), PackFloat(r.Latitude));
        if (!r.Address.empty())
            SetCell(row, AddressColumn, FromBytes(r.Address), PackFloat(r.Longitude));
        else if (QTableWidgetItem *item = grResults->item(row, AddressColumn))
            item->setData(Qt::UserRole, PackFloat(r.Longitude));
        else
            SetCell(row, AddressColumn, QString(), PackFloat(r.Longitude));
        SetCell(row, ZipColumn, FromBytes(r.Zip));
        std::int64_t area = 0;
        std::string name;
        // The served area is looked up only for a row with a position. Otherwise the cell reads
        // "Not served" in blue with area id 0.
        if (r.HasPosition() && NUQ_FindAreaByPoint(r.Longitude, r.Latitude, &area, &name)) {
            SetCell(row, AreaColumn, FromBytes(name), static_cast<qlonglong>(area));
        } else {
            SetCell(row, AreaColumn, QStringLiteral("Not served"), 0);
            grResults->item(row, AreaColumn)->setForeground(QColor(0, 0, 255));
        }
    }
    FitLastColumn();
}

void TFindAddrForm::LocalFind()
{
    // With neither a state nor a city there is nothing to query.
    if (Conditions.State.empty() && Conditions.TableCities.empty()) {
        SetStatus(QStringLiteral(" No results found"));
        SetSearching(false);
        return;
    }
    SetSearching(true);
    // The status is set before the queries, so it remains when none of them returns rows.
    SetStatus(QStringLiteral(" No results found"));
    QByteArray base = "select * from  \"..\\KTTables\\US_City\" where lat is not null and "
                      "lat<>'0' and lon is not null and lon<>'0'";
    QVariantList baseValues;
    if (!Conditions.State.empty()) {
        base += " and state like ? escape '\\'";
        baseValues << QByteArray::fromStdString(NUQ_LikeContains(Conditions.State));
    }
    auto query = NUQ_NewLocalQuery();
    try {
        // Candidates are tried in reverse, the same order as the network search. With no city at
        // all, a single state-only query runs (stateAlone).
        const std::vector<std::string> tries(Conditions.TableCities.rbegin(),
                                             Conditions.TableCities.rend());
        const bool stateAlone = tries.empty();
        for (std::size_t i = 0; stateAlone || i < tries.size(); ++i) {
            QByteArray sql = base;
            QVariantList values = baseValues;
            if (!stateAlone) {
                // Without a state, a candidate shorter than two characters ends the search rather
                // than matching almost every city.
                if (Conditions.State.empty() && tries[i].size() < 2)
                    break;
                sql += " and city like ? escape '\\'";
                values << QByteArray::fromStdString(NUQ_LikeContains(tries[i]));
            }
            sql += " order by state,city";
            if (NUQ_OpenQuery(query.get(), sql, values) && !query->Eof()) {
                // The first query that returns rows replaces the grid and ends the loop. Each row
                // is a CityPoint with no ZIP and area 0.
                grResults->setRowCount(0);
                for (; !query->Eof(); query->Next()) {
                    const int row = grResults->rowCount();
                    grResults->insertRow(row);
                    SetCell(row, StateColumn, QString::fromUtf8(query->AsString("state")), 0);
                    SetCell(row, CityColumn, QString::fromUtf8(query->AsString("city")),
                            PackFloat(query->Value("lat").toFloat()));
                    SetCell(row, AddressColumn, QLatin1String(CityPoint),
                            PackFloat(query->Value("lon").toFloat()));
                    SetCell(row, ZipColumn, QString());
                    SetCell(row, AreaColumn, QString(), 0);
                }
                const int n = grResults->rowCount();
                SetStatus(QStringLiteral(" %1 %2  found. But address is not found.")
                              .arg(n)
                              .arg(n == 1 ? QStringLiteral("city") : QStringLiteral("cities")));
                break;
            }
            if (stateAlone)
                break;
        }
    } catch (const std::exception &e) {
        // After a caught std::exception the error is reported, and the query is still freed and
        // the search state cleared below.
        AGlobalError(std::string(e.what()) + "\nTFindAddrForm::LocalFind");
    }
    NUQ_FreeDataSet(std::move(query));
    FitLastColumn();
    SetSearching(false);
}

void TFindAddrForm::CopyConditions()
{
    if (!CurrentHasPosition())
        return;
    // The cell texts are read into locals first: setting the city text fires textChanged, which
    // clears the grid through EdCountryChange.
    const int row = grResults->currentRow();
    const QString state = CellText(row, StateColumn);
    const QString city = CellText(row, CityColumn);
    const QString zip = CellText(row, ZipColumn);
    const QString address = CellText(row, AddressColumn);
    // Item 0 ("Any state") is skipped, and the state is matched on its first two characters,
    // case-insensitively.
    for (int i = 1; i < StateCombo->count(); ++i) {
        if (StateCombo->itemText(i).left(2).compare(state.left(2), Qt::CaseInsensitive) == 0) {
            StateCombo->FSetItemIndex(i);
            break;
        }
    }
    edCity->setText(city);
    edZip->setText(zip);
    if (address != QLatin1String(CityPoint))
        edStreet->setText(address);
}

void TFindAddrForm::BtOkClick()
{
    // While searching, the button acts as Stop: the network search is cancelled and the rows found
    // so far stay.
    if (Searching()) {
        NUQ_SendCancelRequest(AddressSearchCode);
        SetSearching(false);
        SetStatus(QStringLiteral(" Search interrupted"));
        return;
    }
    // Without a state the city must have at least two characters, which keeps the search from
    // matching almost every city.
    if (StateCombo->currentIndex() <= 0 && edCity->text().trimmed().size() < 2) {
        NUQ_MessageBox(nullptr,
                       QStringLiteral("Please enter 'City' longer than one letters,\nor select "
                                      "state."),
                       QString(), 48);
        return;
    }
    ResetResults();
    BuildConditions();
    SendNextSearch();
}

void TFindAddrForm::BtShowInMapClick()
{
    if (!CurrentHasPosition())
        return;
    const int row = grResults->currentRow();
    // The label reads "address ; city , state". The longitude comes from the Address column and
    // the latitude from the City column, in that order.
    const QString text = CellText(row, AddressColumn) + QStringLiteral(" ; ") +
                         CellText(row, CityColumn) + QStringLiteral(" , ") +
                         CellText(row, StateColumn);
    NUQ_AddGeoMapLabel(UnpackFloat(grResults->item(row, AddressColumn)->data(Qt::UserRole)),
                       UnpackFloat(grResults->item(row, CityColumn)->data(Qt::UserRole)),
                       text.toStdString(), true);
}

void TFindAddrForm::IndTimerTimer()
{
    // The timer is restarted by hand, so it only keeps running while the window is hidden. Then
    // the indicator flips every 500 ms; once the window is visible the indicator stays off.
    IndTimer->stop();
    if (isVisible()) {
        IndicatorOn = false;
    } else {
        IndicatorOn = !IndicatorOn;
        IndTimer->start();
    }
    NUQ_RepaintStatusIcon();
}

void TFindAddrForm::SetStatus(const QString &text)
{
    FindStatus->setText(text);
}

QString TFindAddrForm::Status() const
{
    return FindStatus->text();
}

QVariant TFindAddrForm::PackFloat(float value)
{
    // A zero coordinate is stored as an invalid QVariant, so SetCell adds no UserRole for it and
    // UnpackFloat reads it back as 0.
    return value == 0.0f ? QVariant() : QVariant(value);
}

float TFindAddrForm::UnpackFloat(const QVariant &slot)
{
    return slot.isValid() ? slot.toFloat() : 0.0f;
}

int TFindAddrForm::ResultCount() const
{
    // Rows with neither state nor city text, such as the empty placeholder row, are not counted.
    int n = 0;
    for (int row = 0; row < grResults->rowCount(); ++row)
        if (!CellText(row, StateColumn).isEmpty() || !CellText(row, CityColumn).isEmpty())
            ++n;
    return n;
}

bool TFindAddrForm::CurrentHasPosition() const
{
    const int row = grResults->currentRow();
    const QTableWidgetItem *lat = row >= 0 ? grResults->item(row, CityColumn) : nullptr;
    const QTableWidgetItem *lon = row >= 0 ? grResults->item(row, AddressColumn) : nullptr;
    // A row needs both a non-zero latitude and a non-zero longitude.
    return lat && lon && UnpackFloat(lat->data(Qt::UserRole)) != 0.0f &&
           UnpackFloat(lon->data(Qt::UserRole)) != 0.0f;
}

void TFindAddrForm::FitLastColumn()
{
    // The last column takes the viewport's remaining width, never less than 50 pixels. For
    // example, a 540-pixel viewport minus 49+120+156+73 = 398 leaves 142.
    int others = 0;
    for (int c = 0; c + 1 < ColumnCount; ++c)
        others += grResults->columnWidth(c);
    grResults->setColumnWidth(ColumnCount - 1,
                              std::max(50, grResults->viewport()->width() - others));
}

void TFindAddrForm::SetCell(int row, int column, const QString &text, const QVariant &value)
{
    // The new item replaces any item in the cell. An invalid value leaves its UserRole empty.
    auto *item = new QTableWidgetItem(text);
    if (value.isValid())
        item->setData(Qt::UserRole, value);
    grResults->setItem(row, column, item);
}

QString TFindAddrForm::CellText(int row, int column) const
{
    const QTableWidgetItem *item = grResults->item(row, column);
    return item ? item->text() : QString();
}

void TFindAddrForm::closeEvent(QCloseEvent *event)
{
    // While online the window only hides, so conditions and results stay.
    if (NUQ_IsOnline()) {
        // The window is deleted only while offline, and then it also clears the global pointer. In
        // both cases the status icon is repainted.
        event->ignore();
        hide();
    } else {
        event->accept();
        if (FindAddressForm == this)
            FindAddressForm = nullptr;
        deleteLater();
    }
    NUQ_RepaintStatusIcon();
}

void TFindAddrForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The title row in the light button face of the program's grids (it
    // follows the skin, so it is taken at each showing).
    for (int c = 0; c < ColumnCount; ++c)
        if (QTableWidgetItem *title = grResults->horizontalHeaderItem(c))
            title->setBackground(QColor::fromRgb(ButtonFaceLightColor));
    // Rows one line of the grid's text high, with a small margin.
    grResults->verticalHeader()->setDefaultSectionSize(
        std::max(grResults->fontMetrics().boundingRect(QStringLiteral("8")).height() + 4, 18));
    FitLastColumn();
    NUQ_RepaintStatusIcon();
}

void TFindAddrForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    NUQ_RepaintStatusIcon();
}

void TFindAddrForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitLastColumn();
}

bool TFindAddrForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a change of width refits: a horizontal scroll bar that the user's
    // own column sizing brings leaves the columns alone.
    if (watched == grResults->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent *>(event)->oldSize().width() !=
            static_cast<QResizeEvent *>(event)->size().width())
        FitLastColumn();
    // The current cell is highlighted only while the grid has the focus.
    if (watched == grResults &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        grResults->viewport()->update();
    // Keys reach this filter from the edits, the state combo and the grid. In the grid, Enter
    // copies the conditions, the copy shortcut copies the current cell, and the Menu key opens the
    // menu just above the current cell's bottom. Elsewhere, Enter runs Find but never Stop.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == grResults) {
            if (enter) {
                CopyConditions();
                return true;
            }
            if (key->matches(QKeySequence::Copy)) {
                if (const QTableWidgetItem *item = grResults->currentItem())
                    NUQ_CopyTextToClipboard(item->text());
                return true;
            }
            if (key->key() == Qt::Key_Menu) {
                const QRect cell = grResults->visualItemRect(grResults->currentItem());
                ppMenu->popup(grResults->viewport()->mapToGlobal(
                    QPoint(cell.center().x(), cell.bottom() - 4)));
                return true;
            }
        } else if (enter && !Searching()) {
            BtFind->click();
            return true;
        }
    }
    // Events not handled above go on unchanged.
    return QWidget::eventFilter(watched, event);
}
