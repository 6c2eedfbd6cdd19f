// The property grid's structure: fields, rows, sizes and the update lock.
#include "tessaly/widgets/custom_db_editor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int InitialCaptionWidth = 120;
// The caption column keeps at least this much of itself and of the values.
constexpr int MinColumnWidth = 20;
constexpr int MinRowHeight = 19;

} // namespace

TNUQCustomDBEditor::TNUQCustomDBEditor(QWidget *owner) : platform::DrawGrid(owner)
{
    setObjectName(QStringLiteral("PropertyGrid"));
    VisibleFields.OwnsItems = false;
    Fields.OnAfterAdd = [this](AClassesList<TNUQEditorField> &, TNUQEditorField *field) {
        FieldAdded(field);
    };
    Fields.OnAfterDelete = [this](AClassesList<TNUQEditorField> &, TNUQEditorField *field) {
        FieldDeleted(field);
    };
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    SetColCount(2);
    SetRowCount(2);
    SetFixedCols(1);
    SetFixedRows(1);
    SetGridLines(true, false);
    WantedCaptionWidth = InitialCaptionWidth;
    SetColWidth(0, WantedCaptionWidth);
    BuildMenus();
    UpdateRowHeight();
    Rebuild();
}

TNUQCustomDBEditor::~TNUQCustomDBEditor()
{
    ClearSizingMarker();
    CloseEditor();
    // Emptying the lists rebuilds nothing.
    Fields.OnAfterAdd = nullptr;
    Fields.OnAfterDelete = nullptr;
    VisibleFields.Clear();
    Fields.Clear();
}

void TNUQCustomDBEditor::SetActive(bool active)
{
    if (active == Active)
        return;
    Active = active;
    SelectFieldsButton->setEnabled(Active);
    Rebuild();
}

void TNUQCustomDBEditor::BeginUpdate()
{
    UpdateCount = std::max(UpdateCount + 1, 1);
}

void TNUQCustomDBEditor::EndUpdate()
{
    if (UpdateCount == 0)
        return;
    UpdateCount = std::max(UpdateCount - 1, 0);
    if (UpdateCount == 0)
        Rebuild();
}

void TNUQCustomDBEditor::UpdateRows()
{
    BeginUpdate();
    EndUpdate();
}

void TNUQCustomDBEditor::SetCaptionWidth(int width)
{
    // The width asked for is kept apart from the one the client leaves room
    // for: a grid laid out narrow for a while (or measured at a child's
    // default size before its owner placed it) gets it back when it widens.
    WantedCaptionWidth = width;
    if (width == GetCaptionWidth())
        return;
    SetColWidth(0, FittingCaptionWidth(width));
    Relayout();
}

int TNUQCustomDBEditor::FittingCaptionWidth(int width) const
{
    const int client = viewport()->width();
    return std::max(std::min(width, client - MinColumnWidth), MinColumnWidth);
}

TNUQEditorField *TNUQCustomDBEditor::GetFieldAtRow(int row) const
{
    const int index = RowToFieldIndex(row);
    return index >= 0 && index < VisibleFields.Count() ? VisibleFields[index] : nullptr;
}

bool TNUQCustomDBEditor::GetRowRects(int row, QRect &caption, QRect &value) const
{
    if (row < FixedRows() || row >= RowCount())
        return false;
    caption = CellRect(0, row);
    value = CellRect(1, row);
    return true;
}

bool TNUQCustomDBEditor::GetFieldRects(const TNUQEditorField *field, QRect &caption,
                                       QRect &value) const
{
    const int index = VisibleFields.IndexOf(field);
    return index >= 0 && GetRowRects(FieldIndexToRow(index), caption, value);
}

void TNUQCustomDBEditor::InvalidateValue(const TNUQEditorField *field)
{
    if (!Active)
        return;
    const int row = FieldIndexToRow(VisibleFields.IndexOf(field));
    if (row >= FixedRows() && row < RowCount())
        InvalidateCell(1, row);
}

void TNUQCustomDBEditor::InvalidateCaption(const TNUQEditorField *field)
{
    if (!Active)
        return;
    const int row = FieldIndexToRow(VisibleFields.IndexOf(field));
    if (row >= FixedRows() && row < RowCount())
        InvalidateCell(0, row);
}

void TNUQCustomDBEditor::Rebuild()
{
    if (UpdateCount != 0)
        return;
    BeginUpdate();
    CloseEditor();
    SetColCount(2);
    SetFixedCols(1);
    SetFixedRows(1);
    VisibleFields.Clear();
    for (int i = 0; i < Fields.Count(); ++i)
        if (Fields[i]->Visible)
            VisibleFields.Add(Fields[i]);
    SetRowCount(std::max(VisibleFields.Count() + 1, 2));
    SetGridLines(true, false);
    SetRangeSelect(false);
    Relayout();
    UpdateCount = std::max(UpdateCount - 1, 0);
    InvalidateGrid();
}

void TNUQCustomDBEditor::Relayout()
{
    if (ColCount() < 2)
        return;
    CloseEditor();
    SetColWidth(0, FittingCaptionWidth(WantedCaptionWidth));
    SetColWidth(1, viewport()->width() - ColWidth(0) - 1);
    const QRect header(0, 0, ColWidth(0), RowHeight(0));
    SelectFieldsButton->setGeometry(header.adjusted(0, 0, -4, -1));
}

void TNUQCustomDBEditor::UpdateRowHeight()
{
    const int h = QFontMetrics(font()).height();
    SetDefaultRowHeight(std::max(MinRowHeight, h + 4));
    TextOffset = DefaultRowHeight() / 2 - h / 2;
    SelectFieldsButton->setFont(font());
    Relayout();
}

void TNUQCustomDBEditor::FieldAdded(TNUQEditorField *field)
{
    field->Editor = this;
    Rebuild();
}

void TNUQCustomDBEditor::FieldDeleted(TNUQEditorField *field)
{
    // The field is about to be freed: its editor must not commit into it,
    // even while an update defers the rebuild.
    if (field == EditingField)
        CloseEditor();
    VisibleFields.List().erase(
        std::remove(VisibleFields.List().begin(), VisibleFields.List().end(), field),
        VisibleFields.List().end());
    Rebuild();
}

void TNUQCustomDBEditor::paintEvent(QPaintEvent *event)
{
    if (UpdateCount == 0)
        platform::DrawGrid::paintEvent(event);
}

void TNUQCustomDBEditor::resizeEvent(QResizeEvent *event)
{
    // The editor would no longer lie over its cell; what was typed in it is
    // kept, as when it is left.
    CommitChangedEditor();
    platform::DrawGrid::resizeEvent(event);
    Relayout();
}

void TNUQCustomDBEditor::changeEvent(QEvent *event)
{
    platform::DrawGrid::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateRowHeight();
}

void TNUQCustomDBEditor::TopLeftChanged()
{
    CommitChangedEditor();
    CloseEditor();
    platform::DrawGrid::TopLeftChanged();
}
