/*
 * A Qt table model for the optimisation dialog's order grid. It reads cell text from a borrowed
 * book of orders and keeps a RowState per row (switch, code, shown text, whether the order has an
 * id) beside it. Setters and fills do not signal the view at once: they mark changed columns per
 * row in a bitmask and widen a FirstChanged..LastChanged window. FlushChanges turns the marks into
 * dataChanged signals. It runs when the event loop is about to block and a frame has passed since
 * the last flush, or when a fallback single-shot timer fires.
 */
#include "tessaly/work/optimize_orders_model.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace {

// Slots of an order's book item.
constexpr int OrderIdValue = 1;
constexpr int AreaValue = 3;
constexpr int StaffValue = 4;
constexpr int AppointmentNumber = 0;
constexpr int StrNoText = 0;
constexpr int StatusText = 1;

// Gives "Empty" for id 0, "Unknown" for a missing list or an id not among its objects, and
// otherwise the string stored beside that id.
QString NameOf(const AStringList *names, std::intptr_t id)
{
    if (id == 0)
        return QStringLiteral("Empty");
    const int index = names ? names->IndexOfObject(id) : -1;
    if (index < 0)
        return QStringLiteral("Unknown");
    return QString::fromStdString(names->Strings(index));
}

// Passes the length explicitly, so the whole std::string is converted as UTF-8, embedded zero
// bytes included.
QString Text(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A switched-off row is teal whatever its code; codes not listed take the palette's window text
// colour.
QColor StateColour(const TKT_OptimizeOrdersModel::RowState &row)
{
    if (!row.SwitchOn)
        return QColor(0, 128, 128); // teal
    switch (row.Code) {
    case RowDone:
        return QColor(0, 0, 255);
    case RowNoResult:
        return QColor(255, 0, 255); // fuchsia
    case RowLeftOut:
        return QColor(128, 0, 0); // maroon
    case RowCannotTakePart:
        return QColor(255, 0, 0);
    default:
        return QPalette().color(QPalette::WindowText);
    }
}

} // namespace

TKT_OptimizeOrdersModel::TKT_OptimizeOrdersModel(QObject *parent) : QAbstractTableModel(parent)
{
    // rowCount() is Rows.size(), so the grid always has at least one row. With no orders that row
    // is blank, because data() returns nothing past OrderCount().
    Rows.resize(1);
    ChangedColumns.resize(1);
    // The changes go out when the loop is about to wait anyway (a run waits
    // for the server after every step) rather than on a timer of their own,
    // which would wake the thread once more each frame. The timer is only
    // the fallback for a loop that does not wait.
    FrameTimer = new QTimer(this);
    FrameTimer->setSingleShot(true);
    FrameTimer->setInterval(2 * FrameMs);
    connect(FrameTimer, &QTimer::timeout, this, &TKT_OptimizeOrdersModel::FlushChanges);
    // With no dispatcher for the model's thread, only the fallback timer flushes.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TKT_OptimizeOrdersModel::FlushIfDue);
}

void TKT_OptimizeOrdersModel::SetOrders(const TABook *orders)
{
    beginResetModel();
    // The reset repaints everything, so a pending flush is dropped.
    FrameTimer->stop();
    Orders = orders;
    // max(1, …) keeps the blank row for an empty or null book, and every state goes back to its
    // defaults.
    Rows.assign(static_cast<std::size_t>(std::max(1, OrderCount())), RowState());
    for (int row = 0; row < OrderCount(); ++row)
        ReadOrderId(row);
    // The reset repaints every row: nothing waits to be told.
    ChangedColumns.assign(Rows.size(), 0);
    // FirstChanged at the int maximum and LastChanged at -1 mean no row is marked.
    FirstChanged = std::numeric_limits<int>::max();
    LastChanged = -1;
    endResetModel();
}

int TKT_OptimizeOrdersModel::OrderCount() const
{
    return Orders ? Orders->Count() : 0;
}

void TKT_OptimizeOrdersModel::FillRows(int first, int end, int firstColumn, int lastColumn)
{
    // Only OrderColumn..AreaColumn are read from the book; the switch and state columns come from
    // RowState and are never marked here.
    end = std::min(end, rowCount());
    firstColumn = std::max(firstColumn, static_cast<int>(OrderColumn));
    lastColumn = std::min(lastColumn, static_cast<int>(AreaColumn));
    for (int row = std::max(first, 0); row < end; ++row)
        ReadOrderId(row);
    // HasId is refreshed for the rows even when the column range is empty.
    if (firstColumn > lastColumn)
        return;
    for (int row = std::max(first, 0); row < end; ++row)
        CellsUpdated(row, firstColumn, lastColumn);
}

void TKT_OptimizeOrdersModel::UpdateEligibility(int first, int end, const OptimizeOptions &options)
{
    end = std::min(end, rowCount());
    // A handful of texts serve every row, mostly the same one in a run of
    // rows: a row with the text of the row before shares its converted text.
    std::string lastText;
    QString lastShown;
    bool converted = false;
    for (int row = std::max(first, 0); row < end; ++row) {
        // Skips only the blank row that stands in for an empty book.
        if (row >= OrderCount())
            continue;
        const TABookItem *order = Orders->Item(row);
        RowState &state = Rows[static_cast<std::size_t>(row)];
        state.HasId = order->GetValue(OrderIdValue) != 0;
        OptimizeRow input;
        input.SwitchOn = state.SwitchOn;
        input.Status = order->GetText(StatusText);
        input.AreaId = static_cast<std::int32_t>(order->GetValue(AreaValue));
        input.StaffId = static_cast<std::int32_t>(order->GetValue(StaffValue));
        input.Code = state.Code;
        RowEligibility result = EvaluateRow(input, options);
        state.Code = result.Code;
        // converted makes the first row convert even if its text is empty like lastText. For
        // example, texts "A", "A", "B" cost two conversions.
        if (!converted || result.Text != lastText) {
            lastShown = QString::fromStdString(result.Text);
            lastText = std::move(result.Text);
            converted = true;
        }
        state.Text = lastShown;
        RowUpdated(row);
    }
}

bool TKT_OptimizeOrdersModel::IsRowEligible(int row) const
{
    // A row is eligible only with a nonzero order id, a code of 0 or more, and its switch on.
    if (OrderCount() == 0 || row < 0 || row >= OrderCount())
        return false;
    const RowState &state = Rows[static_cast<std::size_t>(row)];
    return state.HasId && state.Code >= 0 && state.SwitchOn;
}

// Uses the same test as IsRowEligible, and lists rows in ascending order from first; a negative
// first counts from 0.
std::vector<int> TKT_OptimizeOrdersModel::EligibleRows(int first) const
{
    std::vector<int> rows;
    const int count = OrderCount();
    first = std::max(first, 0);
    if (first >= count)
        return rows;
    rows.reserve(static_cast<std::size_t>(count - first));
    for (int row = first; row < count; ++row) {
        const RowState &state = Rows[static_cast<std::size_t>(row)];
        if (state.SwitchOn && state.Code >= 0 && state.HasId)
            rows.push_back(row);
    }
    return rows;
}

void TKT_OptimizeOrdersModel::ReadOrderId(int row)
{
    if (row >= 0 && row < OrderCount())
        Rows[static_cast<std::size_t>(row)].HasId = Orders->Item(row)->GetValue(OrderIdValue) != 0;
}

void TKT_OptimizeOrdersModel::SetState(int row, std::int32_t code, const QString &text)
{
    if (row < 0 || row >= rowCount())
        return;
    Rows[static_cast<std::size_t>(row)].Code = code;
    Rows[static_cast<std::size_t>(row)].Text = text;
    RowUpdated(row);
}

void TKT_OptimizeOrdersModel::SetCode(int row, std::int32_t code)
{
    if (row < 0 || row >= rowCount())
        return;
    Rows[static_cast<std::size_t>(row)].Code = code;
    RowUpdated(row);
}

void TKT_OptimizeOrdersModel::SetSwitch(int row, bool on)
{
    if (row < 0 || row >= rowCount())
        return;
    Rows[static_cast<std::size_t>(row)].SwitchOn = on;
    RowUpdated(row);
}

int TKT_OptimizeOrdersModel::CountCode(std::int32_t code) const
{
    // Counts over the order rows only, so the blank row's default code is not counted for an empty
    // book.
    return static_cast<int>(std::count_if(Rows.begin(), Rows.begin() + OrderCount(),
                                          [code](const RowState &r) { return r.Code == code; }));
}

QPixmap TKT_OptimizeOrdersModel::SwitchPicture(int index)
{
    // Our own four 11 x 11 pictures: a box, ticked when on, greyed when the
    // row cannot take part.
    QPixmap picture(11, 11);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Bit 0 of index means on and bit 1 means blocked, giving the four pictures 0..3 that data()
    // caches.
    const bool on = index & 1;
    const bool blocked = index & 2;
    painter.setPen(blocked ? QColor(128, 128, 128) : QColor(0, 0, 0));
    painter.setBrush(blocked ? QColor(224, 224, 224) : QColor(255, 255, 255));
    // A 10 x 10 rectangle with a one-pixel pen covers the whole 11 x 11 picture.
    painter.drawRect(0, 0, 10, 10);
    if (on) {
        QPen tick(blocked ? QColor(128, 128, 128) : QColor(0, 128, 0));
        tick.setWidth(2);
        painter.setPen(tick);
        painter.drawLine(2, 5, 4, 8);
        painter.drawLine(4, 8, 8, 2);
    }
    return picture;
}

int TKT_OptimizeOrdersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TKT_OptimizeOrdersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TKT_OptimizeOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= OrderCount())
        return {};
    const RowState &state = Rows[static_cast<std::size_t>(index.row())];
    const TABookItem *order = Orders->Item(index.row());
    const int column = index.column();
    if (role == Qt::DecorationRole && column == SwitchColumn) {
        // Adds 1 when on and 2 when the code is below -1. For example, on with code -2 gives 3, a
        // grey tick; code -1 is not greyed.
        const int picture = (state.SwitchOn ? 1 : 0) + (state.Code < -1 ? 2 : 0);
        // Each picture is built once, on first use, and then served from the cache.
        QPixmap &kept = SwitchPictures[static_cast<std::size_t>(picture)];
        if (kept.isNull())
            kept = SwitchPicture(picture);
        return kept;
    }
    if (role == Qt::ForegroundRole && column == StateColumn)
        return QBrush(StateColour(state));
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case StateColumn:
        // A switched-off row hides its stored text.
        return state.SwitchOn ? state.Text : QStringLiteral("Optimizing off");
    case OrderColumn:
        return Text(order->GetText(StrNoText));
    case StatusColumn:
        return Text(order->GetText(StatusText));
    case AppointmentColumn:
        // An appointment number of 0 shows as an empty cell.
        if (order->GetNumber(AppointmentNumber) == 0)
            return QString();
        return QString::fromStdString(ADoubleToDateTimeText(order->GetNumber(AppointmentNumber)));
    case PersonnelColumn:
        return NameOf(StaffNames, order->GetValue(StaffValue));
    case AreaColumn:
        return NameOf(AreaNames, order->GetValue(AreaValue));
    default:
        return {};
    }
}

QVariant TKT_OptimizeOrdersModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const
{
    // Indexed by section; the first column has no caption.
    static const char *const captions[ColumnCount] = {
        "", "Processing", "Order ID", "Status", "Appointment", "Personnel", "Served area"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return QString::fromLatin1(captions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TKT_OptimizeOrdersModel::RowUpdated(int row)
{
    // Marks the switch-to-state columns, the ones RowState drives.
    CellsUpdated(row, SwitchColumn, StateColumn);
}

void TKT_OptimizeOrdersModel::CellsUpdated(int row, int first, int last)
{
    // A run changes rows several times a frame; the view repaints at most
    // once a frame.
    if (row < 0 || row >= static_cast<int>(ChangedColumns.size()))
        return;
    std::uint8_t &columns = ChangedColumns[static_cast<std::size_t>(row)];
    // One bit per column in a byte. For example, columns 0..1 give 0b11.
    for (int column = first; column <= last; ++column)
        columns = static_cast<std::uint8_t>(columns | (1u << column));
    FirstChanged = std::min(FirstChanged, row);
    LastChanged = std::max(LastChanged, row);
    // Started only when idle, so the fallback fires 2 * FrameMs after the first pending change,
    // not the last.
    if (!FrameTimer->isActive())
        FrameTimer->start();
}

void TKT_OptimizeOrdersModel::FlushIfDue()
{
    // Flushes only when something is marked and FrameMs has passed since the last flush, or there
    // has been none.
    if (LastChanged >= 0 && (!SinceFlush.isValid() || SinceFlush.elapsed() >= FrameMs))
        FlushChanges();
}

void TKT_OptimizeOrdersModel::FlushChanges()
{
    FrameTimer->stop();
    // Restarted even when nothing is pending, so the next aboutToBlock waits a full frame.
    SinceFlush.start();
    if (LastChanged < 0)
        return;
    const int changedFirst = FirstChanged;
    const int changedLast = LastChanged;
    int first = changedFirst;
    int last = changedLast;
    // Without accessibility the window is cut to the rows in sight. Marks outside it are cleared
    // below without a signal, and the view asks for those rows again when it paints them.
    if (ShownRows && !QAccessible::isActive()) {
        const std::pair<int, int> shown = ShownRows();
        first = std::max(first, shown.first);
        last = std::min(last, shown.second);
    }
    // The rows in sight are taken and every mark cleared before the view
    // hears of any: what changes meanwhile waits for the next frame.
    std::vector<std::pair<int, std::uint8_t>> changed;
    for (int row = first; row <= last; ++row)
        if (const std::uint8_t columns = ChangedColumns[static_cast<std::size_t>(row)])
            changed.emplace_back(row, columns);
    // Clears the whole marked window, the rows cut off as out of sight included.
    std::fill(ChangedColumns.begin() + changedFirst, ChangedColumns.begin() + changedLast + 1,
              std::uint8_t{0});
    FirstChanged = std::numeric_limits<int>::max();
    LastChanged = -1;
    if (changed.empty())
        return;
    // Many rows: one range, and the view repaints what it shows once.
    constexpr std::size_t CellByCellRows = 8;
    // For example, 10 changed rows between 3 and 40 give one signal, from (3, 0) to (40, last
    // column), unchanged rows between included.
    if (changed.size() > CellByCellRows) {
        emit dataChanged(index(changed.front().first, 0),
                         index(changed.back().first, ColumnCount - 1));
        return;
    }
    // A few rows: cell by cell, so that a view repaints a changed cell alone
    // and only while it is in sight (a changed range repaints all it shows).
    for (const auto &[row, columns] : changed)
        for (int column = 0; column < ColumnCount; ++column)
            if (columns & (1u << column)) {
                const QModelIndex cell = index(row, column);
                emit dataChanged(cell, cell);
            }
}
