#include "tessaly/work/optimize_form.h"

#include "platform/ini_file.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/route_order.h"
#include "tessaly/widgets/caption_row_header.h"
#include "tessaly/widgets/form_helpers.h"
#include "tessaly/widgets/grid_lines.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/light_item_delegate.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/work/optimize_orders_model.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace platform;

namespace {

const QString Caption = QStringLiteral("Optimization");
const QString SettingsFile = QStringLiteral("nuq_editors6.dat");
const QString SettingsSection = QStringLiteral("OPTIMIZE_FRM");
constexpr int InitialWidths[TKT_OptimizeOrdersModel::ColumnCount] = {21, 94, 92, 87, 110, 76, 103};
constexpr int PostOptimized = 10;
// The reply kind of the free-time request.
constexpr int FreeTimeKind = 10;
constexpr int MaxDays = 30;

// Slots of an order's book item.
constexpr int AreaValue = 3;
constexpr int StaffValue = 4;
constexpr int AppointmentNumber = 0;
constexpr int LatitudeNumber = 1;
constexpr int LongitudeNumber = 2;
constexpr int StatusTextSlot = 1;

// A date picker that keeps to its range but lets a date be typed across it.
// The year comes first: a dispatcher typing a December day over a January
// one passes through dates outside the range (that January of the earlier
// year, say), which the picker would refuse keystroke by keystroke, so the
// typed date never arrived. Such a whole date counts as unfinished while it
// is typed, a full part moves on to the next as it does within the range,
// and a date still outside the range when the field is left goes back into
// it.
class RangeDateEdit : public QDateEdit
{
public:
    explicit RangeDateEdit(QWidget *parent) : QDateEdit(parent)
    {
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QDateEdit::keyPressEvent(event);
        if (!OutsideRange(text()))
            return;
        const Section section = currentSection();
        const int full = section == YearSection ? 4 : 2;
        const int next = currentSectionIndex() + 1;
        if (sectionText(section).size() == full && next < sectionCount()) {
            setCurrentSectionIndex(next);
            setSelectedSection(currentSection());
        }
    }

    QValidator::State validate(QString &input, int &pos) const override
    {
        const QString typed = input;
        const int typedPos = pos;
        const QValidator::State state = QDateEdit::validate(input, pos);
        if (state != QValidator::Invalid || !OutsideRange(typed))
            return state;
        input = typed;
        pos = typedPos;
        return QValidator::Intermediate;
    }

    void fixup(QString &input) const override
    {
        if (OutsideRange(input))
            input =
                std::clamp(QDate::fromString(input, displayFormat()), minimumDate(), maximumDate())
                    .toString(displayFormat());
        else
            QDateEdit::fixup(input);
    }

private:
    // A whole date, outside the range.
    bool OutsideRange(const QString &text) const
    {
        const QDate date = QDate::fromString(text, displayFormat());
        return date.isValid() && (date < minimumDate() || date > maximumDate());
    }
};

// Column 0 shows the switch picture centred on the button face.
class SwitchDelegate : public TLightItemDelegate
{
public:
    using TLightItemDelegate::TLightItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (index.column() != TKT_OptimizeOrdersModel::SwitchColumn) {
            TLightItemDelegate::paint(painter, option, index);
            return;
        }
        FillGridLines(*painter, option);
        painter->fillRect(option.rect, option.palette.button());
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull())
            painter->drawPixmap(option.rect.center() -
                                    QPoint(picture.width() / 2 - 1, picture.height() / 2 - 1),
                                picture);
    }
};

} // namespace

TKT_OptimizeForm::TKT_OptimizeForm(QWidget *owner) : TNUQDialogForm(owner)
{
    BuildWindow();
    CentreOnScreen();
    SendRequest = [](TABook &orders, const NUQ_TimeTableQuery &query) {
        return NUQ_SendTimeTableRequest(&orders, query, FreeTimeKind);
    };
    UpdateControls();
}

TKT_OptimizeForm::~TKT_OptimizeForm()
{
    TimeTable.Clear();
}

void TKT_OptimizeForm::BuildWindow()
{
    setObjectName(QStringLiteral("TKT_OptimizeForm"));
    setWindowTitle(QStringLiteral("Qel Scheduler  - Optimization "));
    setMinimumSize(600, 400);
    resize(600, 440);
    SetMessage(QStringLiteral("Optimized reservation of selected orders."));
    btSave->setText(QStringLiteral("Start"));
    connect(btSave, &QPushButton::clicked, this, &TKT_OptimizeForm::btSaveClick);

    auto *layout = new QVBoxLayout(pnClient);
    layout->setContentsMargins(4, 2, 4, 2);
    // The date range stands in the info panel under the message, beside the
    // Close button (PlaceDates).
    lbFrom = new QLabel(QStringLiteral("From :"), pnInfo);
    dtFrom = new RangeDateEdit(pnInfo);
    lbTo = new QLabel(QStringLiteral("To :"), pnInfo);
    dtTo = new RangeDateEdit(pnInfo);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo->setObjectName(QStringLiteral("dtTo"));
    const QDate today = QDate::currentDate();
    for (QDateEdit *picker : {dtFrom, dtTo}) {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
        picker->setDateRange(today, today.addDays(MaxDays));
    }
    dtFrom->setDate(today);
    dtTo->setDate(today.addDays(MaxDays));
    connect(dtFrom, &QDateEdit::editingFinished, this, [this] {
        if (dtTo->date() < dtFrom->date())
            dtTo->setDate(dtFrom->date());
    });
    connect(dtTo, &QDateEdit::editingFinished, this, [this] {
        if (dtFrom->date() > dtTo->date())
            dtFrom->setDate(dtTo->date());
    });

    grOrders = new QTableView(pnClient);
    grOrders->setObjectName(QStringLiteral("grOrders"));
    Model = new TKT_OptimizeOrdersModel(grOrders);
    // A run changes every row several times while the grid shows a few.
    Model->ShownRows = [this]() -> std::pair<int, int> {
        if (!grOrders->isVisible())
            return {0, Model->rowCount() - 1};
        const int first = grOrders->rowAt(0);
        const int last = grOrders->rowAt(grOrders->viewport()->height() - 1);
        if (first < 0)
            return {0, -1}; // no row in sight
        return {first, last < 0 ? Model->rowCount() - 1 : last};
    };
    grOrders->setHorizontalHeader(new TCaptionRowHeader(grOrders));
    auto *delegate = new SwitchDelegate(grOrders);
    grOrders->setItemDelegate(delegate);
    // Filled beside each cell, the grid's lines cost a small part of the
    // view's own pixel by pixel lines at each repaint of a run.
    Lines = std::make_unique<TGridLines>(grOrders, *delegate);
    grOrders->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the next control, not to the next cell.
    grOrders->setTabKeyNavigation(false);
    grOrders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grOrders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line a row: a text wider than its cell is cut at the cell's edge.
    grOrders->setWordWrap(false);
    grOrders->verticalHeader()->hide();
    grOrders->viewport()->installEventFilter(this);
    grOrders->installEventFilter(this);
    QPalette palette = grOrders->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Button));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::ButtonText));
    grOrders->setPalette(palette);
    QFont bold = grOrders->horizontalHeader()->font();
    bold.setBold(true);
    grOrders->horizontalHeader()->setFont(bold);
    // The style's own minimum would widen the narrow switch column.
    grOrders->horizontalHeader()->setMinimumSectionSize(InitialWidths[0]);
    // The model comes once the grid's look is set: the header then measures
    // its captions with their own font once, not again at each change.
    grOrders->setModel(Model);
    for (int c = 0; c < TKT_OptimizeOrdersModel::ColumnCount; ++c)
        grOrders->setColumnWidth(c, InitialWidths[c]);
    layout->addWidget(grOrders, 1);

    pmGrid = new QMenu(this);
    QAction *mmSwitch = pmGrid->addAction(QStringLiteral("Optimization On/Off"));
    mmSwitch->setObjectName(QStringLiteral("mmSwitch"));
    connect(mmSwitch, &QAction::triggered, this, &TKT_OptimizeForm::ToggleRows);

    pnSettings = new QWidget(pnClient);
    pnSettings->setObjectName(QStringLiteral("pnSettings"));
    auto *settings = new QGridLayout(pnSettings);
    settings->setContentsMargins(0, 2, 0, 2);
    lbStaffCount =
        new QLabel(QStringLiteral("Personnel amount in the analysis  ( 1-100 ) "), pnSettings);
    edStaffCount = new QLineEdit(QStringLiteral("1"), pnSettings);
    edStaffCount->setObjectName(QStringLiteral("edStaffCount"));
    edStaffCount->setMaxLength(3);
    edStaffCount->setMaximumWidth(50);
    connect(edStaffCount, &QLineEdit::textEdited, this, [this] { edStaffCountExit(false); });
    connect(edStaffCount, &QLineEdit::editingFinished, this, [this] { edStaffCountExit(true); });
    auto *count = new QHBoxLayout;
    count->addWidget(lbStaffCount);
    count->addWidget(edStaffCount);
    count->addStretch(1);
    settings->addLayout(count, 0, 0, 1, 2);
    const auto box = [&](QCheckBox *&target, const char *name, const char *text, int row,
                         int column) {
        target = new QCheckBox(QString::fromLatin1(text), pnSettings);
        target->setObjectName(QString::fromLatin1(name));
        target->setChecked(true);
        settings->addWidget(target, row, column);
        connect(target, &QCheckBox::clicked, this,
                [this] { UpdateEligibility(0, Model->rowCount()); });
    };
    box(cbPersonnel, "cbPersonnel", "Change of appointed personnel", 1, 0);
    box(cbSchedOrders, "cbSchedOrders", "Optimizing of scheduled orders", 2, 0);
    box(cbNoSchedOrders, "cbNoSchedOrders", "Reserving of not scheduled orders", 3, 0);
    box(cbHoldNoFree, "cbHoldNoFree", "Set 'Hold' if free time is not found", 4, 0);
    box(cbUseHomePoints, "cbUseHomePoints", "Use of personnel home points", 1, 1);
    box(cbTTWLevel, "cbTTWLevel", "Use of personnel work level", 2, 1);
    box(cbTTLoading, "cbTTLoading", "Use of personnel loading", 3, 1);
    layout->addWidget(pnSettings);

    StatusText->setFixedWidth(150);
    CountPanel = new QLabel(StatusBar);
    CountPanel->setObjectName(QStringLiteral("CountPanel"));
    CountPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CountPanel->setFixedWidth(250);
    StatusBar->addWidget(CountPanel);
    // While a run goes on the bar stands over the order count.
    ProgressBar = new QProgressBar(CountPanel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    // The bar fills its own background with the window colour that shows
    // around it anyway, so that it counts as opaque: each move then repaints
    // the bar alone, not the window, the status bar and the hidden order
    // count below it as well.
    ProgressBar->setAutoFillBackground(true);
    ProgressBar->hide();
    auto *over = new QHBoxLayout(CountPanel);
    over->setContentsMargins(0, 0, 0, 0);
    over->addWidget(ProgressBar);
    // The bar follows the run eight times a second, still a steady movement
    // to the eye: painting it at every step cost more than the step itself,
    // and each paint of the style's bar costs about as much as a step.
    ProgressTimer = new QTimer(this);
    ProgressTimer->setSingleShot(true);
    ProgressTimer->setInterval(125);
    connect(ProgressTimer, &QTimer::timeout, this, [this] {
        ProgressTimerRunning = false;
        ProgressBar->setValue(ProgressValue);
        // The grid follows the run at the bar's pace: scrolled at every
        // order, it would repaint its rows many times for each one shown.
        if (IsProcessing())
            ShowCurrentRow();
    });
    edStaffCountExit(true);
}

QList<QCheckBox *> TKT_OptimizeForm::CheckBoxes() const
{
    return {cbPersonnel,     cbSchedOrders, cbNoSchedOrders, cbHoldNoFree,
            cbUseHomePoints, cbTTWLevel,    cbTTLoading};
}

OptimizeOptions TKT_OptimizeForm::Options() const
{
    OptimizeOptions options;
    options.ChangePersonnel = cbPersonnel->isChecked();
    options.ScheduledOrders = cbSchedOrders->isChecked();
    options.UnscheduledOrders = cbNoSchedOrders->isChecked();
    return options;
}

void TKT_OptimizeForm::SetOrders(const TABook *book)
{
    Orders.Assign(nullptr);
    if (book)
        Orders.Assign(book);
    SortOrdersByRoute();
    RefreshGrid();
}

void TKT_OptimizeForm::SortOrdersByRoute()
{
    std::vector<RoutePoint> points;
    for (int i = 0; i < Orders.Count(); ++i)
        points.push_back(
            {Orders[i]->GetNumber(LongitudeNumber), Orders[i]->GetNumber(LatitudeNumber)});
    const std::vector<int> order = RouteOrder(points);
    std::vector<void *> items;
    for (const int index : order)
        items.push_back(Orders.List()[static_cast<std::size_t>(index)]);
    Orders.List() = std::move(items); // the same items, reordered without events
}

void TKT_OptimizeForm::RefreshGrid()
{
    const int current = grOrders->currentIndex().row();
    Model->SetOrders(&Orders);
    UpdateEligibility(0, Model->rowCount());
    if (current >= 0)
        grOrders->setCurrentIndex(Model->index(std::min(current, Model->rowCount() - 1), 1));
    UpdateControls();
}

void TKT_OptimizeForm::FillGrid(int first, int end)
{
    Model->FillRows(first, end);
}

void TKT_OptimizeForm::UpdateEligibility(int first, int end)
{
    Model->UpdateEligibility(first, end, Options());
}

bool TKT_OptimizeForm::IsRowEligible(int row) const
{
    return Model->IsRowEligible(row);
}

void TKT_OptimizeForm::ShowCurrentRow()
{
    // The grid cannot be scrolled while it is disabled for the run: it
    // follows the order being worked on itself.
    if (CurrentRow >= 0 && CurrentRow < Model->rowCount())
        grOrders->setCurrentIndex(Model->index(CurrentRow, TKT_OptimizeOrdersModel::StateColumn));
}

void TKT_OptimizeForm::SetRowText(int row, std::int32_t code, const QString &text)
{
    Model->SetState(row, code, text);
}

bool TKT_OptimizeForm::Start()
{
    if (IsProcessing() || Orders.Count() == 0)
        return false;
    CurrentRow = 0;
    ShowCurrentRow();
    RequestOrders.Clear();
    RequestRows.clear();
    for (int row = 0; row < Orders.Count(); ++row)
        if (Model->State(row).Code >= RowNoResult)
            Model->SetCode(row, RowQueued);
    ProgressValue = 0;
    ProgressMaximum = OptimizeProgressMaximum(Model->rowCount() + 1);
    ProgressBar->setValue(0);
    ProgressBar->setMaximum(ProgressMaximum);
    ProgressBar->show();
    StatusText->setText(QStringLiteral("Optimizing..."));
    NUQ_SuspendTripsRefresh();
    StartProcess(IsRowEligible(0) ? 2 : 1);
    UpdateControls();
    return true;
}

bool TKT_OptimizeForm::StartProcess(std::int32_t phase)
{
    return TNUQDialogForm::StartProcess(phase);
}

bool TKT_OptimizeForm::NextOrder()
{
    while (CurrentRow < Orders.Count() - 1) {
        ++CurrentRow;
        // No repaint of the whole grid: each row's change repaints that row
        // alone while the server works, and the grid moves to the order being
        // worked on with the progress bar (see ProgressStep).
        if (IsRowEligible(CurrentRow)) {
            ProgressStep(ProgressStepsEligible);
            RequestDone(0);
            return true;
        }
        ProgressStep(ProgressStepsSkipped);
    }
    ShowCurrentRow();
    ShowCompleted();
    return false;
}

bool TKT_OptimizeForm::ProcessStep()
{
    TNUQDialogForm::ProcessStep();
    RequestKey = 0;
    switch (ProcessPhase) {
    case 1:
        NextOrder();
        break;
    case 2: {
        const std::int32_t key = SendFreeTimeRequest();
        if (key) {
            RequestKey = key;
            SetRowText(CurrentRow, RowRequestSent, QStringLiteral("Analysis..."));
        } else {
            RequestFailed(key);
        }
        break;
    }
    case 3: {
        ProgressStep(1);
        ChooseFreeTime();
        const std::int32_t key = SaveOrderResult();
        if (ProcessPhase == 3) {
            if (key) {
                RequestKey = key;
                Model->SetState(CurrentRow, Model->State(CurrentRow).Code,
                                QStringLiteral("Saving..."));
            } else {
                SetRowText(CurrentRow, RowNoResult, QStringLiteral("Not free time"));
                ProgressStep(1);
                SetProcessPhase(1);
            }
        }
        break;
    }
    case 4:
        ProgressStep(1);
        if (IsRowEligible(CurrentRow)) {
            TABookItem *order = Orders[CurrentRow];
            // Only the cells of the fields that change here are shown anew:
            // the order's number never changes, and an order often keeps its
            // served area or status.
            const auto show = [this](bool changed, int column) {
                if (changed)
                    Model->FillRows(CurrentRow, CurrentRow + 1, column, column);
            };
            if (ChosenStaff && ChosenArea && ChosenAppointment != 0) {
                SetRowText(CurrentRow, RowDone, QStringLiteral("Processed"));
                show(order->GetText(StatusTextSlot) != OrderStatusScheduled,
                     TKT_OptimizeOrdersModel::StatusColumn);
                show(order->GetNumber(AppointmentNumber) != ChosenAppointment,
                     TKT_OptimizeOrdersModel::AppointmentColumn);
                show(order->GetValue(StaffValue) != ChosenStaff,
                     TKT_OptimizeOrdersModel::PersonnelColumn);
                show(order->GetValue(AreaValue) != ChosenArea, TKT_OptimizeOrdersModel::AreaColumn);
                order->SetValue(StaffValue, ChosenStaff);
                order->SetText(StatusTextSlot, OrderStatusScheduled);
                order->SetValue(AreaValue, ChosenArea);
                order->SetNumber(AppointmentNumber, ChosenAppointment);
            } else {
                SetRowText(CurrentRow, RowNoResult, QStringLiteral("Not free time"));
                show(order->GetText(StatusTextSlot) != OrderStatusHold,
                     TKT_OptimizeOrdersModel::StatusColumn);
                order->SetText(StatusTextSlot, OrderStatusHold);
            }
        }
        SetProcessPhase(1);
        break;
    default:
        break;
    }
    return true;
}

void TKT_OptimizeForm::UpdateRequestOrders()
{
    std::vector<int> rows = Model->EligibleRows(CurrentRow);
    const std::size_t dropped =
        RequestRows.size() >= rows.size() ? RequestRows.size() - rows.size() : 0;
    const bool tail = RequestRows.size() >= rows.size() &&
                      std::equal(rows.begin(), rows.end(),
                                 RequestRows.begin() + static_cast<std::ptrdiff_t>(dropped));
    if (tail && RequestOrders.Count() == static_cast<int>(RequestRows.size())) {
        for (std::size_t i = 0; i < dropped; ++i)
            RequestOrders.Delete(0);
        RequestRows.erase(RequestRows.begin(),
                          RequestRows.begin() + static_cast<std::ptrdiff_t>(dropped));
        return;
    }
    RequestOrders.Clear();
    RequestOrders.SetTableName(Orders.TableName);
    NUQ_InitBookHandlers(&RequestOrders);
    for (const int row : rows) {
        auto *copy = new TABookItem;
        copy->Assign(*Orders[row]);
        RequestOrders.Add(copy);
    }
    RequestRows = std::move(rows);
}

std::int32_t TKT_OptimizeForm::SendFreeTimeRequest()
{
    TimeTable.Clear();
    UpdateRequestOrders();
    if (RequestOrders.Count() == 0 || !SendRequest)
        return 0;
    const TABookItem *first = RequestOrders[0];
    NUQ_TimeTableQuery query;
    query.StaffId =
        cbPersonnel->isChecked() ? 0 : static_cast<std::int32_t>(first->GetValue(StaffValue));
    query.AreaId = static_cast<std::int32_t>(first->GetValue(AreaValue));
    query.FromDate = ADateToDouble(dtFrom->date());
    query.ToDate = ADateToDouble(dtTo->date());
    query.StaffCount = GetStaffCount();
    query.HomePoints = cbUseHomePoints->isChecked() ? 1 : 0;
    // The ticks count even while the boxes are disabled.
    query.Options = (cbTTWLevel->isChecked() ? 1 : 0) + (cbTTLoading->isChecked() ? 2 : 0);
    return SendRequest(RequestOrders, query);
}

bool TKT_OptimizeForm::ChooseFreeTime()
{
    const FreeTimeChoice choice = ::ChooseFreeTime(TimeTable);
    ChosenArea = choice.Area;
    ChosenStaff = choice.Staff;
    ChosenAppointment = choice.Appointment;
    return choice.Found();
}

std::int32_t TKT_OptimizeForm::SaveOrderResult()
{
    Orders.ClearUpdates();
    if (CurrentRow < 0 || CurrentRow >= Orders.Count())
        return 0;
    // The order goes alone through the orders' post handler: posting all of
    // them would mark every selected order as being saved, once per order.
    TABook saved;
    saved.SetTableName(Orders.TableName);
    saved.OnPost = Orders.OnPost;
    auto *order = new TABookItem;
    order->Assign(*Orders[CurrentRow]);
    saved.Add(order);
    if (ChosenStaff && ChosenArea && ChosenAppointment != 0) {
        order->AddUpdate("staff_id", std::to_string(ChosenStaff));
        order->AddUpdate("status", OrderStatusScheduled);
        order->AddUpdate("area_id", std::to_string(ChosenArea));
        order->AddUpdate("appointment", ADoubleToDateTimeText(ChosenAppointment));
    } else if (cbHoldNoFree->isChecked()) {
        order->AddUpdate("status", OrderStatusHold);
    } else {
        return 0;
    }
    const std::int32_t key = saved.DoPost(PostOptimized);
    if (key == 0)
        RequestFailed(0);
    return key;
}

void TKT_OptimizeForm::ShowCompleted()
{
    EndProcess();
    const int failed = Model->CountCode(RowNoResult);
    QString text = QStringLiteral("Optimization completed.");
    if (failed > 0)
        text += QStringLiteral("\n\nWARNING : Some orders (") + QString::number(failed) +
                QStringLiteral(") was not optimized because\nfree time was not found for these "
                               "orders\nYou can change optimization settings and try again.");
    NUQ_MessageBox(this, text, Caption, MB_OK | MB_ICONINFORMATION);
}

bool TKT_OptimizeForm::RequestFailed(std::int32_t key)
{
    if (!TNUQDialogForm::RequestFailed(key))
        return false;
    const QString text = ProcessPhase == 1 || ProcessPhase == 2 ? QStringLiteral("Analysis failed")
                         : ProcessPhase == 3 || ProcessPhase == 4 ? QStringLiteral("Saving failed")
                                                                  : QStringLiteral("Unknown error");
    SetRowText(CurrentRow, RowNoResult, text);
    RequestKey = 0;
    ShowCurrentRow();
    EndProcess();
    StatusText->setText(QStringLiteral("ERROR : ") + text);
    return true;
}

void TKT_OptimizeForm::StopProcess()
{
    ShowCurrentRow();
    TNUQDialogForm::StopProcess();
    NUQ_ResumeTripsRefresh();
    ProgressBar->hide();
    UpdateEligibility(std::max(CurrentRow, 0), Model->rowCount());
    TimeTable.Clear();
    StatusText->setText(QStringLiteral("Interrupted"));
    UpdateControls();
}

void TKT_OptimizeForm::EndProcess()
{
    TNUQDialogForm::EndProcess();
    NUQ_ResumeTripsRefresh();
    ProgressBar->hide();
    TimeTable.Clear();
    if (DataModule)
        DataModule->ProcessRefreshQueue();
    UpdateControls();
    StatusText->setText(QStringLiteral("READY"));
}

void TKT_OptimizeForm::UpdateControls()
{
    const bool enabled = !IsProcessing() && Orders.Count() > 0;
    for (QWidget *control : {static_cast<QWidget *>(lbFrom), static_cast<QWidget *>(lbTo),
                             static_cast<QWidget *>(dtFrom), static_cast<QWidget *>(dtTo),
                             static_cast<QWidget *>(grOrders), static_cast<QWidget *>(pnSettings)})
        control->setEnabled(enabled);
    btSave->setText(IsProcessing() ? QStringLiteral("Stop") : QStringLiteral("Start"));
    if (!IsProcessing())
        edStaffCountExit(true);
    btSave->setEnabled(Orders.Count() > 0);
    CountPanel->setText(QStringLiteral("Orders count : ") + QString::number(Orders.Count()));
}

bool TKT_OptimizeForm::ConfirmBreak()
{
    if (!IsProcessing())
        return true;
    return NUQ_MessageBox(this, QStringLiteral("Do you want to break optimization process?"),
                          Caption, MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void TKT_OptimizeForm::ToggleRows()
{
    const int current = grOrders->currentIndex().row();
    if (current < 0 || current >= Model->rowCount())
        return;
    const bool on = !Model->State(current).SwitchOn;
    QList<int> rows;
    for (const QModelIndex &index : grOrders->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        rows << current;
    for (const int row : rows) {
        Model->SetSwitch(row, on);
        Model->SetCode(row, RowTakesPart);
        UpdateEligibility(row, row + 1);
    }
}

int TKT_OptimizeForm::GetStaffCount() const
{
    // The count follows from the text alone: the same text gives the count
    // it gave last time.
    const QString text = edStaffCount->text();
    if (!StaffCountParsed || text != StaffCountText) {
        StaffCount = ::GetStaffCount(text.toStdString());
        StaffCountText = text;
        StaffCountParsed = true;
    }
    return StaffCount;
}

void TKT_OptimizeForm::edStaffCountExit(bool fromUser)
{
    const int count = GetStaffCount();
    cbTTWLevel->setEnabled(count > 1 && pnSettings->isEnabled());
    cbTTLoading->setEnabled(count > 1 && pnSettings->isEnabled());
    // While typing the field may stay empty.
    if (fromUser || !edStaffCount->text().isEmpty()) {
        const QString text = QString::number(count);
        if (edStaffCount->text() != text)
            edStaffCount->setText(text);
    }
}

void TKT_OptimizeForm::ProgressStep(int n)
{
    // No pause and no forced repaint: the bar paints while the server works.
    // The maximum and whether the timer runs are the dialog's own copies: a
    // step then touches neither the bar nor the timer, which a thread woken
    // by the server no longer holds in its caches.
    ProgressValue = std::min(ProgressValue + n * ProgressPerStep, ProgressMaximum);
    if (!ProgressTimerRunning) {
        ProgressTimerRunning = true;
        ProgressTimer->start();
    }
}

void TKT_OptimizeForm::btSaveClick()
{
    if (!IsProcessing())
        Start();
    else if (ConfirmBreak() && IsProcessing()) // it may have ended meanwhile
        StopProcess();
}

bool TKT_OptimizeForm::CloseQuery()
{
    if (NUQ_IsOnline()) {
        if (!ConfirmBreak())
            return false;
        StopProcess();
    }
    return true;
}

void TKT_OptimizeForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !SettingsLoaded) {
        SettingsLoaded = true;
        LoadSettings(NUQ_ProgramDir() + SettingsFile, SettingsSection);
        EndProcess();
        grOrders->verticalHeader()->setDefaultSectionSize(
            std::max(grOrders->fontMetrics().height() + 4, 18));
        PlaceDates();
        // An appointment and every state a row can show fit their columns
        // whatever the screen font.
        const auto fit = [this](int column, int margins, const QStringList &texts) {
            int widest = 0;
            for (const QString &text : texts)
                widest = std::max(widest, grOrders->fontMetrics().horizontalAdvance(text));
            grOrders->setColumnWidth(column,
                                     std::max(grOrders->columnWidth(column), widest + margins));
        };
        fit(TKT_OptimizeOrdersModel::AppointmentColumn, 12, {QStringLiteral("8888-88-88 88:88")});
        fit(TKT_OptimizeOrdersModel::StateColumn, 8,
            {QStringLiteral("Full optimizing"), QStringLiteral("Fixed personnel"),
             QStringLiteral("Analysis..."), QStringLiteral("Processed"),
             QStringLiteral("Not free time"), QStringLiteral("Analysis failed"),
             QStringLiteral("Saving failed"), QStringLiteral("Unknown error"),
             QStringLiteral("Optimizing off"), QStringLiteral("Invalid status"),
             QStringLiteral("Invalid area")});
        // What they took comes off the served area when the columns would
        // run past the grid, down to the width of its caption.
        int total = 0;
        for (int c = 0; c < TKT_OptimizeOrdersModel::ColumnCount; ++c)
            total += grOrders->columnWidth(c);
        const int last = TKT_OptimizeOrdersModel::AreaColumn;
        const int room = grOrders->viewport()->width() - (total - grOrders->columnWidth(last));
        const QString caption =
            grOrders->model()->headerData(last, Qt::Horizontal, Qt::DisplayRole).toString();
        QFont bold = grOrders->horizontalHeader()->font(); // captions are bold
        bold.setBold(true);
        const int captionWidth = QFontMetrics(bold).horizontalAdvance(caption) + 12;
        if (room < grOrders->columnWidth(last))
            grOrders->setColumnWidth(last, std::max(room, captionWidth));
    }
    TNUQDialogForm::showEvent(event);
}

void TKT_OptimizeForm::closeEvent(QCloseEvent *event)
{
    TNUQDialogForm::closeEvent(event);
    if (event->isAccepted())
        SaveSettings(NUQ_ProgramDir() + SettingsFile, SettingsSection);
}

void TKT_OptimizeForm::resizeEvent(QResizeEvent *event)
{
    TNUQDialogForm::resizeEvent(event);
    PlaceDates();
    FitLastColumn();
}

void TKT_OptimizeForm::PlaceDates()
{
    // Across the message's width: "From" at its left, "To" at its middle,
    // the To picker ending at its right edge; the pickers a grid row and 4 px
    // high (no lower than they need), centred on the Close button, and the
    // labels on the pickers.
    if (!grOrders)
        return;
    const QRect message = stMess->geometry();
    const int height = std::max(grOrders->verticalHeader()->defaultSectionSize() + 4,
                                dtFrom->minimumSizeHint().height());
    const int top = btClose->y() + (btClose->height() - height) / 2;
    const auto label = [&](QLabel *text, int left) {
        const QSize size = text->sizeHint();
        text->setGeometry(left, top + (height - size.height()) / 2, size.width(), size.height());
    };
    const int middle = message.left() + message.width() / 2;
    label(lbFrom, message.left());
    label(lbTo, middle);
    const int fromLeft = lbFrom->geometry().right() + 1 + 5;
    dtFrom->setGeometry(fromLeft, top, std::max(middle - 10 - fromLeft, 0), height);
    const int toLeft = lbTo->geometry().right() + 1 + 5;
    dtTo->setGeometry(toLeft, top, std::max(message.right() + 1 - toLeft, 0), height);
}

void TKT_OptimizeForm::FitLastColumn()
{
    // The last column takes the room the others leave, but at least 50 px.
    NUQ_FitLastColumn(grOrders, 50);
}

bool TKT_OptimizeForm::eventFilter(QObject *watched, QEvent *event)
{
    // The date range joins the info panel before the grid is made.
    if (!grOrders)
        return TNUQDialogForm::eventFilter(watched, event);
    if (watched == pnInfo && event->type() == QEvent::Resize) {
        // The base lays the message out anew first.
        const bool done = TNUQDialogForm::eventFilter(watched, event);
        PlaceDates();
        return done;
    }
    if (watched == grOrders->viewport() && event->type() == QEvent::Resize)
        FitLastColumn();
    if (watched == grOrders->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = grOrders->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.row() < Orders.Count()) {
            if (mouse->button() == Qt::LeftButton &&
                index.column() == TKT_OptimizeOrdersModel::SwitchColumn) {
                if (grOrders->selectionModel()->selectedRows().size() < 3) {
                    grOrders->setCurrentIndex(index);
                    grOrders->selectRow(index.row());
                }
                ToggleRows();
                return true;
            }
            if (mouse->button() == Qt::RightButton) {
                if (!grOrders->selectionModel()->isRowSelected(index.row(), {}))
                    grOrders->selectRow(index.row());
                pmGrid->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    if (watched == grOrders && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space) {
            ToggleRows();
            return true;
        }
        if (key->key() == Qt::Key_Menu) {
            pmGrid->popup(grOrders->mapToGlobal(QPoint(1, grOrders->rowHeight(0) + 1)));
            return true;
        }
    }
    return TNUQDialogForm::eventFilter(watched, event);
}

bool TKT_OptimizeForm::SaveSettings(const QString &fileName, const QString &section)
{
    bool ok = TNUQDialogForm::SaveSettings(fileName, section);
    try {
        platform::IniFile ini(fileName);
        const QString opts = section + QStringLiteral("_OPTS");
        for (QCheckBox *box : CheckBoxes())
            ini.WriteBool(opts, box->objectName() + QStringLiteral("_Checked"), box->isChecked());
        ini.WriteString(opts, QStringLiteral("edStaffCount_Text"), edStaffCount->text());
        for (int c = 0; c < TKT_OptimizeOrdersModel::ColumnCount; ++c)
            ini.WriteInteger(opts, QStringLiteral("GR_FIELD_") + QString::number(c),
                             grOrders->columnWidth(c));
        ini.WriteInteger(opts, QStringLiteral("DATE_START"),
                         static_cast<int>(ADateToDouble(dtFrom->date())));
        ini.WriteInteger(opts, QStringLiteral("DATE_DELTA"),
                         static_cast<int>(dtFrom->date().daysTo(dtTo->date())));
        ini.UpdateFile();
    } catch (...) {
        ok = false;
    }
    return ok;
}

bool TKT_OptimizeForm::LoadSettings(const QString &fileName, const QString &section)
{
    bool ok = TNUQDialogForm::LoadSettings(fileName, section);
    try {
        const platform::IniFile ini(fileName);
        const QString opts = section + QStringLiteral("_OPTS");
        for (QCheckBox *box : CheckBoxes()) {
            const QSignalBlocker blocker(box);
            box->setChecked(ini.ReadBool(opts, box->objectName() + QStringLiteral("_Checked"),
                                         box->isChecked()));
        }
        edStaffCount->setText(
            ini.ReadString(opts, QStringLiteral("edStaffCount_Text"), edStaffCount->text()));
        for (int c = 0; c < TKT_OptimizeOrdersModel::ColumnCount; ++c)
            grOrders->setColumnWidth(
                c, ini.ReadInteger(opts, QStringLiteral("GR_FIELD_") + QString::number(c),
                                   grOrders->columnWidth(c)));
        const int start = ini.ReadInteger(opts, QStringLiteral("DATE_START"),
                                          static_cast<int>(ADateToDouble(dtFrom->date())));
        const QDate from = std::max(ADoubleToDate(start), dtFrom->date());
        const int delta =
            std::clamp(ini.ReadInteger(opts, QStringLiteral("DATE_DELTA"),
                                       static_cast<int>(dtFrom->date().daysTo(dtTo->date()))),
                       0, MaxDays);
        if (from > dtFrom->maximumDate() || from.addDays(delta) > dtTo->maximumDate()) {
            ok = false; // a date the pickers refuse ends the loading
        } else {
            dtFrom->setDate(from);
            dtTo->setDate(from.addDays(delta));
        }
    } catch (...) {
        ok = false;
    }
    edStaffCountExit(true);
    UpdateEligibility(0, Model->rowCount());
    return ok;
}
