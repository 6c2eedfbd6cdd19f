/*
 * Shows, for each day of a period and each time slot, whether a person is free to take an order's
 * appointment, and books the chosen slot for that person. The constructor copies the orders, reads
 * the last one's number, area and current appointment, sizes TimeTable for the days from FirstDay
 * to LastDay and starts waiting; RequestEnded ends the wait, and only then does FreeStaff consult
 * TimeTable. The grid paints through TMTGridDrawCell, while grid selection and pointer moves go
 * through TMTGridSelectCell, which enables reserving only for a free cell chosen in the grid.
 * MReserveClick writes the booking to the orders and posts it. Closing cancels a pending request,
 * unregisters the window and saves its placement.
 */
#include "tessaly/views/time_table_form.h"

#include "platform/widgets/message_box.h"
#include "platform/widgets/tabbed_text.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/time_table_cells.h"
#include "tessaly/views/schedule_grid.h"
#include "tessaly/widgets/dialog_registry.h"
#include "tessaly/widgets/form_placement.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr std::int32_t FreeTimeKind = 108;
const QColor FreeGreen(0xDF, 0xEF, 0xA0);
const QColor Fuchsia(255, 0, 255);
const QColor BusyGrey(128, 128, 128);
// The section and file in the program directory where the placement is saved on close and loaded
// on show.
const char PlacementSection[] = "TIMEMAP_FRM";
const char PlacementFile[] = "nuq_editors6.dat";
// Cell times are compared to the minute's part: a quarter hour is far wider.
constexpr double TimeEpsilon = 1e-7;

QString DateTimeText(double value)
{
    return QString::fromStdString(ADoubleToDateTimeText(value));
}

// Looks the id up among the objects of StaffNames; known turns false, and the fixed text comes
// back, when the list is missing or lacks the id.
QString StaffName(std::int32_t staffId, bool *known = nullptr)
{
    const int at = StaffNames ? StaffNames->IndexOfObject(staffId) : -1;
    if (known)
        *known = at >= 0;
    return at >= 0 ? QString::fromStdString(StaffNames->Strings(at))
                   : QStringLiteral("Unavailable name");
}

// A dialog window, which the window manager keeps above the owner it disables
// while it is open, with the buttons of an ordinary window.
constexpr Qt::WindowFlags WindowFlags = Qt::Dialog | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                        Qt::WindowCloseButtonHint;

} // namespace

TKTTimeTableForm::TKTTimeTableForm(QWidget *owner, const TABook *book, const QPixmap &icon,
                                   double firstDay, double lastDay)
    : QWidget(owner, WindowFlags), Icon(icon), FirstDay(firstDay), LastDay(lastDay)
{
    setObjectName(QStringLiteral("TimeTableForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Qel Scheduler  - Free time for appointment "));
    setMinimumSize(448, 327);
    resize(440, 295);
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));
    // BuildControls must run before ReadOrder, which writes to lbWarning and stMess.
    Orders.Assign(book);
    BuildControls();
    ReadOrder();
    // Without an order id, an area, or a period running forwards there is no table: the window
    // reports it and closes.
    if (AreaId != 0 && OrderId != 0 && firstDay <= lastDay) {
        TimeTable.Clear();
        // Days are counted by whole dates: firstDay 10.75 and lastDay 12.2 give 12 - 10 + 1 = 3,
        // capped at TimeTableMaxDays.
        const double days = std::floor(lastDay) - std::floor(firstDay) + 1;
        TimeTable.StartDate = firstDay;
        TimeTable.Days = static_cast<std::int32_t>(std::min<double>(days, TimeTableMaxDays));
        TimeTable.SlotsPerDay = TimeTableSlotsPerDay;
        TimeTable.SlotCount = TimeTable.Days * TimeTableSlotsPerDay;
        // One staff id per slot; make_unique of an array value-initialises it, so every slot
        // starts at zero.
        TimeTable.SlotStaff =
            std::make_unique<std::int32_t[]>(static_cast<std::size_t>(TimeTable.SlotCount));
        TimeTable.HeadId = OrderId;
        TimeTable.AreaId = AreaId;
        resize(600, 440);
        // Centred on the primary screen: 300 and 220 are half of the 600 by 440 size.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->size().width() / 2 - 300, screen->size().height() / 2 - 220);
        LayoutGrid();
        // The grid shows nothing free until RequestEnded ends the wait.
        SetWaiting(true);
    } else {
        NUQ_MessageBox(this, QStringLiteral("Invalid timetable parameter!"),
                       QStringLiteral("Error.."), platform::MB_ICONERROR);
        // Queued, so the close and the deletion WA_DeleteOnClose brings come only after the
        // constructor has returned.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

TKTTimeTableForm::~TKTTimeTableForm()
{
    // When closeEvent ran it has unregistered already; otherwise the destructor does it.
    if (!Closing)
        NUQ_UnregisterDialog(parentWidget(), this);
    TimeTable.Clear();
}

void TKTTimeTableForm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *pnInfo = new QWidget(this);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    auto *info = new QHBoxLayout(pnInfo);
    auto *imInfo = new QLabel(pnInfo);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    imInfo->setPixmap(Icon);
    info->addWidget(imInfo, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    lbWarning = new QLabel(QStringLiteral("Scheduled"), pnInfo);
    lbWarning->setObjectName(QStringLiteral("lbWarning"));
    QFont bold = lbWarning->font();
    bold.setBold(true);
    lbWarning->setFont(bold);
    lbWarning->setStyleSheet(QStringLiteral("color: #ff0000"));
    // Shown by ReadOrder only for an order already scheduled.
    lbWarning->hide();
    stMess = new platform::TabbedLabel(pnInfo);
    stMess->setText(QStringLiteral("Dialog description"));
    stMess->setObjectName(QStringLiteral("stMess"));
    stMess->setTextFormat(Qt::PlainText);
    stMess->setWordWrap(true);
    texts->addWidget(lbWarning);
    texts->addWidget(stMess);
    info->addLayout(texts, 1);
    auto *buttons = new QVBoxLayout;
    btSave = new QPushButton(QStringLiteral("Reserve"), pnInfo);
    btSave->setObjectName(QStringLiteral("btSave"));
    // Enabled only by choosing a free cell in the grid.
    btSave->setEnabled(false);
    btClose = new QPushButton(QStringLiteral("Close"), pnInfo);
    btClose->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(btSave);
    buttons->addWidget(btClose);
    buttons->addStretch(1);
    info->addLayout(buttons);
    layout->addWidget(pnInfo);
    connect(btSave, &QPushButton::clicked, this, [this] { MReserveClick(); });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);

    SMPopupM = new QMenu(this);
    SMPopupM->setObjectName(QStringLiteral("SMPopupM"));
    MReserve = SMPopupM->addAction(QStringLiteral("Reserving"));
    MReserve->setObjectName(QStringLiteral("MReserve"));
    MReserve->setEnabled(false);
    SMPopupM->addSeparator();
    QAction *close1 = SMPopupM->addAction(QStringLiteral("Close"));
    close1->setObjectName(QStringLiteral("Close1"));
    connect(MReserve, &QAction::triggered, this, [this] { MReserveClick(); });
    connect(close1, &QAction::triggered, this, &QWidget::close);
    // The menu names the time to reserve only while reserving is possible.
    connect(SMPopupM, &QMenu::aboutToShow, this, [this] {
        MReserve->setText(MReserve->isEnabled()
                              ? QStringLiteral("Reserve ( ") + DateTimeText(SelectedTime) +
                                    QStringLiteral(" )")
                              : QStringLiteral("Reserve"));
    });

    Grid = new TNUQScheduleGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->FSetPV(false);
    Grid->FixedColor = palette().color(QPalette::Button);
    Grid->OnDrawCell = [this](QPainter &painter, const QRect &rect, int col, int row,
                              platform::DrawGrid::DrawState state) {
        TMTGridDrawCell(painter, rect, col, row,
                        state.testFlag(platform::DrawGrid::DrawStateFlag::Selected));
    };
    // Every cell may be selected; returning true lets the grid move to it.
    Grid->OnSelectCell = [this](int col, int row) {
        TMTGridSelectCell(true, col, row);
        return true;
    };
    // Only the day column's button opens the menu, just right of that row's header cell.
    Grid->OnTreeButtonClick = [this](int col, int row) {
        if (col != 0)
            return;
        const QRect header = Grid->CellRect(0, row);
        SMPopupM->popup(Grid->viewport()->mapToGlobal(header.topRight() + QPoint(1, 0)));
    };
    Grid->OnTreeResize = [this] { LayoutGrid(); };
    Grid->setMouseTracking(true);
    Grid->viewport()->setMouseTracking(true);
    // The viewport's mouse moves, double clicks, right presses and context menus are handled in
    // eventFilter.
    Grid->viewport()->installEventFilter(this);
    // The window comes back with the program after both were minimised.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        main->installEventFilter(this);
    layout->addWidget(Grid, 1);
    // A child of the viewport laid over the corner cell by LayoutGrid; it shows the time of the
    // hovered or chosen cell.
    TimeLabel = new QLabel(Grid->viewport());
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    TimeLabel->setAlignment(Qt::AlignCenter);
    TimeLabel->setFrameShape(QFrame::Box);
    // In the colour of a button face: the grid's white would show through
    // otherwise, for a child takes its parent's background.
    TimeLabel->setBackgroundRole(QPalette::Button);
    TimeLabel->setAutoFillBackground(true);

    StatBar = new QStatusBar(this);
    StatBar->setObjectName(QStringLiteral("StatBar"));
    StatBar->setSizeGripEnabled(false);
    // Panel 0 shows the wait state and panel 1 the free person of the cell; panel 1 gets the
    // stretch factor 1.
    for (int i = 0; i < 2; ++i) {
        Panels[i] = new QLabel(StatBar);
        Panels[i]->setTextFormat(Qt::PlainText);
        Panels[i]->setMinimumWidth(i == 0 ? 150 : 250);
        StatBar->addWidget(Panels[i], i);
    }
    layout->addWidget(StatBar);
}

void TKTTimeTableForm::ReadOrder()
{
    if (Orders.Count() == 0)
        return;
    // Only the last order is read: text 0 its number, value 1 its id, value 3 its area, text 1 its
    // status, text 2 its type, number 0 its appointment.
    const TABookItem &order = *Orders.Last();
    OrderNumber = order.GetText(0);
    OrderId = static_cast<std::int32_t>(order.GetValue(1));
    AreaId = static_cast<std::int32_t>(order.GetValue(3));
    const int area = AreaNames ? AreaNames->IndexOfObject(AreaId) : -1;
    AreaText = area >= 0 ? AreaNames->Strings(area) : "Unaccessible";
    const bool scheduled = order.GetText(1) == OrderStatusScheduled;
    lbWarning->setVisible(scheduled);
    std::string text = "Order ID  \t: " + OrderNumber + "\r\nOrder Type\t: " + order.GetText(2) +
                       "\r\nOrder Status\t: " + order.GetText(1) +
                       "\r\nServed area\t: " + AreaText + "\r\n";
    if (scheduled) {
        CurrentStart = order.GetNumber(0);
        // A current appointment covers 15 minutes, counted in days: from noon, 0.5, it ends at 0.5
        // + 15/1440, which is 12:15.
        CurrentEnd = CurrentStart + 15.0 / (24 * 60);
        text += "Appointment\t: " + ADoubleToDateTimeText(CurrentStart) + "\r\n";
    }
    text += "\r\nSelect any available time for new appointment.";
    // The label takes plain line breaks; the tabs line up the fields in the TabbedLabel.
    stMess->setText(
        QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TKTTimeTableForm::LayoutGrid()
{
    Grid->setEnabled(true);
    // The fixed counts are zeroed while the counts change, then set back to one header row and
    // column: 3 days give 4 rows, and there is one column per slot plus the day column.
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetRowCount(TimeTable.Days + 1);
    Grid->SetColCount(TimeTable.SlotsPerDay + 1);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    const QRect corner = Grid->CellRect(0, 0);
    // Redone at every layout, as the corner cell's size can change with the grid.
    TimeLabel->setGeometry(corner);
    TimeLabel->update();
}

double TKTTimeTableForm::CellTime(int col, int row) const
{
    return NUQ_TimeTableCellTime(TimeTable.StartDate, col, row);
}

std::int32_t TKTTimeTableForm::FreeStaff(int col, int row) const
{
    // While waiting every cell reads as not free, so nothing can be reserved.
    return IsWaiting ? 0 : NUQ_TimeTableFreeStaff(TimeTable, col, row);
}

void TKTTimeTableForm::SetWaiting(bool waiting)
{
    IsWaiting = waiting;
    Grid->setCursor(waiting ? Qt::WaitCursor : Qt::ArrowCursor);
    // The current cell is selected again so that the buttons, the status and the marker colour
    // follow the new state.
    TMTGridSelectCell(true, Grid->Col(), Grid->Row());
    Grid->viewport()->update();
    SetStatus(0, waiting ? QStringLiteral(">>Please wait...") : QStringLiteral("READY"));
}

void TKTTimeTableForm::RequestEnded(int key)
{
    // A RequestKey of 0 takes the end of any request; otherwise only the matching key ends the
    // wait.
    if (IsWaiting && (RequestKey == 0 || key == RequestKey))
        SetWaiting(false);
}

void TKTTimeTableForm::TMTGridDrawCell(QPainter &painter, const QRect &rect, int col, int row,
                                       bool current)
{
    // Column 0 holds the dates: row r shows StartDate + r - 1, so row 1 is the first day; the
    // current row is highlighted.
    if (col == 0) {
        const bool currentRow = row == Grid->Row();
        if (currentRow)
            painter.fillRect(rect, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(currentRow ? QPalette::HighlightedText : QPalette::Text));
        const QString day =
            QStringLiteral(" ") +
            ADoubleToDate(TimeTable.StartDate + row - 1).toString(QStringLiteral("yyyy.MM.dd"));
        painter.drawText(rect.adjusted(1, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, day);
        return;
    }
    const std::int32_t p = FreeStaff(col, row);
    const double t = CellTime(col, row);
    // The appointment's span is half-open: with one at 9:00, the 9:00 cell is marked and the 9:15
    // one is not; the epsilon keeps a time a hair below 9:00 marked.
    const bool m =
        CurrentStart != 0 && t >= CurrentStart - TimeEpsilon && t < CurrentEnd - TimeEpsilon;
    // Free cells are green with a green hatch and busy ones grey with a black hatch; the
    // appointment's cells get a fuchsia hatch and border.
    painter.fillRect(rect, p != 0 ? FreeGreen : BusyGrey);
    painter.fillRect(
        rect, QBrush(m ? Fuchsia : (p != 0 ? FreeGreen : QColor(Qt::black)), Qt::DiagCrossPattern));
    if (m) {
        painter.setPen(Fuchsia);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // The selected cell gets a blue inner block.
    if (current)
        painter.fillRect(rect.adjusted(1, 2, -1, -2), QColor(0, 0, 255));
}

void TKTTimeTableForm::TMTGridSelectCell(bool fromGrid, int col, int row)
{
    // A selection from the grid also sets the buttons and SelectedTime; a hover only updates the
    // marker colour, the status, the time label and the tool tip.
    const std::int32_t p = FreeStaff(col, row);
    if (p != 0) {
        bool known = false;
        const QString name = StaffName(p, &known);
        // Green for a known person, fuchsia for an id with no name, red further down when nobody
        // is free.
        Grid->FSetMColor(known ? QColor(0, 255, 0) : Fuchsia);
        SetStatus(1, QStringLiteral(" Free personnel : ") + name);
        if (fromGrid) {
            btSave->setEnabled(true);
            MReserve->setEnabled(true);
        }
    } else {
        if (fromGrid) {
            btSave->setEnabled(false);
            MReserve->setEnabled(false);
        }
        Grid->FSetMColor(QColor(255, 0, 0));
        SetStatus(1, QStringLiteral(" Not available time"));
    }
    const double t = CellTime(col, row);
    if (fromGrid)
        SelectedTime = t;
    TimeLabel->setText(ADoubleToTime(t).toString(QStringLiteral("hh:mm")));
    if (CurrentStart != 0 && t >= CurrentStart - TimeEpsilon && t < CurrentEnd - TimeEpsilon)
        Grid->setToolTip(QStringLiteral("Current appointment : ") + DateTimeText(CurrentStart));
    else
        Grid->setToolTip(TimeLabel->text() + QStringLiteral(" [ ") + StatusText(1) +
                         QStringLiteral(" ]"));
    // Tool tips show only for a grid selection in a data cell; otherwise the text is cleared.
    Grid->setAttribute(Qt::WA_AlwaysShowToolTips, fromGrid && col > 0 && row > 0);
    if (!(fromGrid && col > 0 && row > 0))
        Grid->setToolTip(QString());
}

void TKTTimeTableForm::TMTGridMouseMove(const QPoint &at)
{
    int col = 0;
    int row = 0;
    // Only data cells are hovered; the cell already marked is left as it is.
    if (Grid->CellAt(at, col, row) && col >= 1 && col < Grid->ColCount() && row >= 1 &&
        row < Grid->RowCount()) {
        const TAGridCoord marker = Grid->MouseMarker();
        if (marker.Col == col && marker.Row == row)
            return;
        TMTGridSelectCell(false, col, row);
        Grid->FSetMouseMarker({col, row});
        return;
    }
    // Off the data cells the marker goes and the display turns back to the current cell.
    Grid->FSetMouseMarker({0, 0});
    TMTGridSelectCell(false, Grid->Col(), Grid->Row());
}

void TKTTimeTableForm::MReserveClick()
{
    if (IsWaiting)
        return;
    // Checked again at the current cell, as the wait and the menu state may have changed since the
    // selection.
    const std::int32_t p = FreeStaff(Grid->Col(), Grid->Row());
    if (p == 0 || !MReserve->isEnabled() || Orders.Count() == 0)
        return;
    const QString question =
        QStringLiteral("Order Number\t: ") + QString::fromStdString(OrderNumber) +
        QStringLiteral("\nServed area\t: ") + QString::fromStdString(AreaText) +
        QStringLiteral("\nPersonell\t\t: ") + StaffName(p) + QStringLiteral("\nAppointment\t: ") +
        DateTimeText(SelectedTime) + QStringLiteral("\n\n\nDo you want to set appointment ?");
    if (NUQ_MessageBox(this, question, QStringLiteral("Setting appointment..."),
                       platform::MB_YESNO) != platform::IDYES)
        return;
    // The free person, the scheduled status, the table's area and the chosen time are written to
    // the orders, which are posted before the window closes.
    Orders.SetUpdate("staff_id", std::to_string(p));
    Orders.AddUpdateToAll("status", OrderStatusScheduled);
    Orders.AddUpdateToAll("area_id", std::to_string(TimeTable.AreaId));
    Orders.AddUpdateToAll("appointment", ADoubleToDateTimeText(SelectedTime));
    Orders.DoPost(101);
    close();
}

QString TKTTimeTableForm::StatusText(int panel) const
{
    // Only panels 0 and 1 exist; any other index reads as empty.
    return panel >= 0 && panel < 2 ? Panels[panel]->text() : QString();
}

void TKTTimeTableForm::SetStatus(int panel, const QString &text)
{
    if (panel >= 0 && panel < 2)
        Panels[panel]->setText(text);
}

void TKTTimeTableForm::closeEvent(QCloseEvent *event)
{
    // A close while the hourglass shows cancels the request on the server.
    if (IsWaiting)
        NUQ_SendCancelRequest(FreeTimeKind);
    // Set first, so the destructor does not unregister a second time.
    Closing = true;
    NUQ_UnregisterDialog(parentWidget(), this);
    // Loaded again from the same section by showEvent.
    NUQ_SaveFormPlacement(this, NUQ_ProgramDir() + QLatin1String(PlacementFile),
                          QLatin1String(PlacementSection));
    event->accept();
}

void TKTTimeTableForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    NUQ_LoadFormPlacement(this, NUQ_ProgramDir() + QLatin1String(PlacementFile),
                          QLatin1String(PlacementSection));
    // Laid out again, as loading the placement may have changed the size.
    LayoutGrid();
}

void TKTTimeTableForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The constructor resizes the window before the grid exists.
    if (Grid)
        LayoutGrid();
}

void TKTTimeTableForm::keyPressEvent(QKeyEvent *event)
{
    // Enter reserves, Escape closes, and Space on the focused grid opens the menu for the current
    // row as its header button would.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MReserveClick();
        return;
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Space:
        if (Grid->hasFocus() && Grid->OnTreeButtonClick) {
            Grid->OnTreeButtonClick(0, Grid->Row());
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TKTTimeTableForm::changeEvent(QEvent *event)
{
    // Minimising the window minimises the whole program. A window manager
    // that minimises a dialog together with its owner has done so already:
    // the window then stays down, for bringing it back alone would bring the
    // owner back with it. It comes back when the program does.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
        if (!main || !main->isMinimized()) {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            if (main)
                main->showMinimized();
        }
    }
    QWidget::changeEvent(event);
}

bool TKTTimeTableForm::eventFilter(QObject *watched, QEvent *event)
{
    // When the program's window comes back from being minimised, this window comes back with it.
    if (event->type() == QEvent::WindowStateChange && parentWidget() &&
        watched == parentWidget()->window() && !parentWidget()->window()->isMinimized() &&
        isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (Grid && watched == Grid->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            TMTGridMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // The first press has made the cell current; the grid itself never sees the double
            // click.
            MReserveClick();
            return true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A right press makes the pressed cell current, so that the popup
            // menu acts on it.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            int col = 0;
            int row = 0;
            // A right press in a data row makes that row current; on the day column the current
            // column is kept, so only the row changes.
            if (mouse->button() == Qt::RightButton &&
                Grid->CellAt(mouse->position().toPoint(), col, row) && row >= Grid->FixedRows() &&
                col >= 0)
                Grid->SetCurrent(col >= Grid->FixedCols() ? col : Grid->Col(), row);
        } else if (event->type() == QEvent::ContextMenu) {
            // The grid's popup menu opens where the user asked for it.
            SMPopupM->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    // Every other event goes on to the base handling.
    return QWidget::eventFilter(watched, event);
}
