#pragma once
// The data grid of a bridge on the widget side: a QTableView over the bound
// table's model. It moves the table's cursor when the user moves the current
// row, follows the cursor when the table moves it, reports title clicks,
// keys, mouse releases and focus changes to the bridge's handlers, and paints
// the sort column's title in its colour. Its cell delegate draws the view's
// solid grid lines (TGridLines).
//
// The view is not owned and may go first (the adapter then does nothing).
// The adapter owns its model. Main thread only.

#include "tessaly/cache/data_grid.h"
#include "tessaly/model/grid_columns.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QTableView;
class TGridCellDelegate;

namespace platform {
class LocalTableModel;
}

class ASDMGridView : public ASDMGrid
{
public:
    // `columns` are the fields shown, in order; empty shows every field.
    explicit ASDMGridView(QTableView *view, const QList<QByteArray> &columns = {});
    ~ASDMGridView() override;

    ASDMGridView(const ASDMGridView &) = delete;
    ASDMGridView &operator=(const ASDMGridView &) = delete;

    QTableView *View() const;
    // The grid's columns: fields, titles (centred in the header; the header
    // gives the field for Qt::UserRole), widths and editor rows. They stay
    // whatever the state of the table.
    void SetColumnTable(const std::vector<TGridColumnDef> &columns);
    const std::vector<TGridColumnDef> &ColumnTable() const;
    // The delegate that paints every cell through its draw handler.
    TGridCellDelegate *CellDelegate() const;
    // The stored value of any field of the record in a row, null outside.
    QVariant RowValue(int row, const QByteArray &field) const;
    platform::LocalTableModel *Model() const;

    void BindTable(platform::LocalTable *table) override;
    void SetGridEnabled(bool enabled) override;
    void HideFixedLines() override;
    int ColumnCount() const override;
    std::string ColumnFieldName(int column) const override;
    bool HasFocus() const override;
    int VisibleRowCount() const override;
    ASDMInputState InputState() const override;
    // A drag that began elsewhere holds the left button over this grid,
    // which saw no press: while set, the button counts as held.
    void SetDragButtonHeld(bool held);
    // A move of the grid asked for by a click elsewhere (on the map, say)
    // selects with the Shift and Ctrl of that click, not with the keys of the
    // grid's own last input; none gives the grid its own keys back.
    void SetOuterModifiers(std::optional<Qt::KeyboardModifiers> modifiers);
    int LeftColumn() const override;
    void SetLeftColumn(int column) override;
    int FirstDataColumn() const override { return 0; }
    void RepaintAll() override;
    void RepaintCurrentRow() override;
    void SetTitleColors(int sortColumn, std::uint32_t colour) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
