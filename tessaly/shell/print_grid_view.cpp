/*
 * Adapts a data grid to the print library's grid interface. Column queries map the printed
 * position to the grid's column table through the header's visual order. Record queries read the
 * grid model's rows at a private row cursor that First, Next and SetRecNo move between 0 and the
 * row count. Fields are made on first request, cached under the lower-cased name, and read the
 * cursor's current row every time they are asked for a value.
 */
#include "tessaly/shell/print_grid_view.h"

#include "platform/local_table.h"
#include "platform/local_table_model.h"
#include "tessaly/model/grid_cell_rules.h"
#include "tessaly/widgets/data_grid_view.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

TPrintGridView::TPrintGridView(ASDMGridView &grid, TGridKind kind) : View(grid), GridKind(kind) {}

TPrintGridView::~TPrintGridView() = default;

bool TPrintGridView::Active() const
{
    const platform::LocalTableModel *model = View.Model();
    return model && model->Table() && model->Table()->Active();
}

QVariant TPrintGridView::CurrentValue(const QByteArray &field) const
{
    // Past the last row, for example after Next at the end, every field reads as an empty
    // QVariant.
    if (Row >= RecordCount())
        return {};
    return View.RowValue(Row, field);
}

int TPrintGridView::ColumnCount() const
{
    return static_cast<int>(View.ColumnTable().size());
}

int TPrintGridView::TableIndex(int index) const
{
    if (index < 0 || index >= ColumnCount())
        return -1;
    // The columns print in the order the grid shows them.
    const QTableView *view = View.View();
    // Visual to logical index: if the user dragged table column 2 to the front, TableIndex(0)
    // returns 2.
    const int shown = view ? view->horizontalHeader()->logicalIndex(index) : index;
    // A logical index outside the column table falls back to the position itself.
    return shown >= 0 && shown < ColumnCount() ? shown : index;
}

TPrMGridColumn TPrintGridView::Column(int index) const
{
    // An index outside the columns yields a default column.
    TPrMGridColumn column;
    const int table = TableIndex(index);
    if (table < 0)
        return column;
    const TGridColumnDef &def = View.ColumnTable()[static_cast<std::size_t>(table)];
    column.TitleCaption = def.Title;
    column.TitleAlignment = taCenter;
    column.FieldName = QString::fromLatin1(def.Field);
    // Visibility and width are filled in only when the grid has a view; without one they keep the
    // column's defaults.
    if (const QTableView *view = View.View()) {
        column.Showing = !view->isColumnHidden(table);
        column.Width = view->columnWidth(table);
    }
    return column;
}

void TPrintGridView::SetColumnWidth(int index, int width)
{
    const int table = TableIndex(index);
    if (QTableView *view = View.View(); view && table >= 0)
        view->setColumnWidth(table, width);
}

int TPrintGridView::RecordCount() const
{
    return View.Model() ? View.Model()->rowCount() : 0;
}

int TPrintGridView::RecNo() const
{
    // Row numbers are 1-based; 0 means the cursor is past the end.
    return Row < RecordCount() ? Row + 1 : 0;
}

void TPrintGridView::SetRecNo(int recNo)
{
    // With 5 rows, SetRecNo(9) sets Row to 5, which is Eof, and SetRecNo(0) lands on the first
    // row.
    Row = std::clamp(recNo - 1, 0, RecordCount());
}

void TPrintGridView::First()
{
    Row = 0;
}

void TPrintGridView::Next()
{
    // Stops at RecordCount, so repeated Next calls stay at Eof.
    Row = std::min(Row + 1, RecordCount());
}

bool TPrintGridView::Eof() const
{
    return Row >= RecordCount();
}

const TPrMField *TPrintGridView::FieldByName(const QString &fieldName) const
{
    // Keyed by the lower-cased name, so "Name" and "NAME" share one Field that keeps the spelling
    // first asked for; the map owns it, so the pointer lasts as long as this view.
    std::unique_ptr<Field> &field = Fields[fieldName.toLower()];
    if (!field)
        field = std::make_unique<Field>(*this, fieldName);
    return field.get();
}

TPrMFieldType TPrintGridView::Field::DataType() const
{
    switch (Value().typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return ftInteger;
    case QMetaType::Double:
        return ftFloat;
    default:
        // Any other type, including a null value, bools and dates, is reported as a string.
        return ftString;
    }
}

int TPrintGridView::Field::DataSize() const
{
    const QVariant value = Value();
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QByteArray || value.typeId() == QMetaType::QString)
        return static_cast<int>(Text().toUtf8().size()) + 1;
    // Every non-text value is sized as 8 bytes.
    return 8;
}

QVariant TPrintGridView::Field::Value() const
{
    // Read at call time, so the same Field follows the cursor as it moves.
    return Grid.CurrentValue(Name.toUtf8());
}

QString TPrintGridView::Field::Text() const
{
    return NUQ_GridEditText(Value());
}

QVariant TPrintGridView::Field::ValueByName(const QString &fieldName) const
{
    // Reads another field of the same record the cursor is on.
    return Grid.CurrentValue(fieldName.toUtf8());
}
