#pragma once
// The optimisation dialog's grid: one row per order to optimise, in route
// order, with the row's switch, its state code and text, and the order's
// number, status, appointment, person and served area. The orders themselves
// stay in the dialog's book; the model keeps the per-row state and tells the
// view what changed. Main thread only.

#include "tessaly/model/optimize_rules.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

class QTimer;

class TABook;

class TKT_OptimizeOrdersModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        SwitchColumn,
        StateColumn,
        OrderColumn,
        StatusColumn,
        AppointmentColumn,
        PersonnelColumn,
        AreaColumn,
        ColumnCount
    };

    struct RowState
    {
        bool SwitchOn = true;
        std::int32_t Code = RowTakesPart;
        QString Text;
        // The order has an id, as read when the model was last given or
        // told about the order (SetOrders, FillRows, UpdateEligibility).
        // A run asks for the rows that take part at every request: read
        // here they cost no visit to each remaining order.
        bool HasId = false;
    };

    explicit TKT_OptimizeOrdersModel(QObject *parent = nullptr);

    // The orders shown (not owned, may be null): every switch on, every code 0.
    void SetOrders(const TABook *orders);
    int OrderCount() const;

    // Re-reads the order columns of rows first .. end - 1 (limited to the
    // rows), and whether their orders have an id; only the columns
    // firstColumn .. lastColumn change on screen when the caller knows that
    // the others did not change.
    void FillRows(int first, int end, int firstColumn = OrderColumn, int lastColumn = AreaColumn);
    // Applies the eligibility rules to rows first .. end - 1 (and re-reads
    // whether their orders have an id).
    void UpdateEligibility(int first, int end, const OptimizeOptions &options);
    // The row takes part in a run: an order with an id, code 0 or above,
    // switch on. The id is the one last read (see RowState::HasId).
    bool IsRowEligible(int row) const;
    // The rows from `first` on that take part, in order: each request of a
    // run lists them all, so the rule is read here in one pass.
    std::vector<int> EligibleRows(int first) const;

    const RowState &State(int row) const { return Rows[static_cast<std::size_t>(row)]; }
    void SetState(int row, std::int32_t code, const QString &text);
    void SetCode(int row, std::int32_t code);
    void SetSwitch(int row, bool on);
    // Rows with this code.
    int CountCode(std::int32_t code) const;

    // The rows a view shows now, first and last; unset (or a view that is
    // hidden) means every row. Only changes of these rows are told: a row
    // coming into sight is painted from its data anyway. With an active
    // accessibility client every change is told.
    std::function<std::pair<int, int>()> ShownRows;

    // The switch picture: 1 when on (0 off), plus 2 when the code is below -1.
    static QPixmap SwitchPicture(int index);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // How often at most the view hears of changed cells (a frame).
    static constexpr int FrameMs = 16;

private:
    // Notes whether the order of the row has an id.
    void ReadOrderId(int row);
    void RowUpdated(int row);
    // Notes the cells first .. last of one row as changed; the view hears of
    // them at the next frame.
    void CellsUpdated(int row, int first, int last);
    // Tells the view of the changed cells when the event loop is about to
    // wait and a frame has passed since it last heard of any.
    void FlushIfDue();
    // Tells the view of every cell changed since the last frame.
    void FlushChanges();

    const TABook *Orders = nullptr;
    std::vector<RowState> Rows;
    // Per row a bit for each column changed since the view last heard of
    // changes, and the first and last row with any (none: last is -1). A
    // run marks and clears a few bytes near its current row, without
    // allocating.
    std::vector<std::uint8_t> ChangedColumns;
    int FirstChanged = std::numeric_limits<int>::max();
    int LastChanged = -1;
    // Tells the view of changes that no waiting event loop took in time.
    QTimer *FrameTimer = nullptr;
    // Since the view last heard of changes (invalid before the first time).
    QElapsedTimer SinceFlush;
    // The switch pictures, drawn on first use: a view asks for the picture at
    // every paint of a cell.
    mutable std::array<QPixmap, 4> SwitchPictures;
};
