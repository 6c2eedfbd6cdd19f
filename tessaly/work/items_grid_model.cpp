/*
 * Adapts an items package to a read-only Qt table. Rows come from the package's items and columns
 * from the ItemColumns table, each cell showing that item's field for the column. SetPackage and
 * Reload reset the whole model and RowChanged refreshes one row, so whoever edits the package
 * calls one of them afterwards. Number fields are shown with the user's separator, tooltips go
 * through NUQ_PlainHint, and header captions come from the same column table.
 */
#include "tessaly/work/items_grid_model.h"

#include "tessaly/model/items_normalize.h"
#include "tessaly/model/items_package.h"
#include "tessaly/widgets/form_helpers.h"
#include "tessaly/widgets/number_display.h"

#include <QBrush>
#include <QColor>

TKT_ItemsGridModel::TKT_ItemsGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void TKT_ItemsGridModel::SetPackage(const TNUQ_Items *package)
{
    beginResetModel();
    Package = package;
    endResetModel();
}

void TKT_ItemsGridModel::Reload()
{
    beginResetModel();
    endResetModel();
}

void TKT_ItemsGridModel::RowChanged(int row)
{
    // For a null or empty package, row 0 is the placeholder row, so this check passes; data then
    // answers nothing for that row.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, ItemColumnCount - 1));
}

int TKT_ItemsGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // An empty package still shows one (empty) data row under the captions.
    return Package && Package->Count() > 0 ? Package->Count() : 1;
}

int TKT_ItemsGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ItemColumnCount;
}

QVariant TKT_ItemsGridModel::data(const QModelIndex &index, int role) const
{
    if (!Package || !index.isValid() || index.row() >= Package->Count())
        return {};
    const TNUQ_Item *item = Package->Item(index.row());
    const TNUQ_ItemField *field =
        item ? item->FindField(ItemColumns[index.column()].Field) : nullptr;
    // A missing item or field reads as an empty value, so the cell shows blank text instead of
    // failing.
    const std::string value = field ? field->value : std::string();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
        // Stored with "."; shown with the user's separator.
        const QString shown =
            IsItemNumberField(ItemColumns[index.column()].Field) ? ShownNumber(text) : text;
        // The hint shows a name such as "Valve <B>" as it stands.
        return role == Qt::ToolTipRole ? NUQ_PlainHint(shown) : shown;
    }
    case Qt::ForegroundRole:
        // Only the first column is coloured, and only when its value equals EmptyItemNo; every
        // other cell keeps the view's default colour.
        if (index.column() == 0 && value == EmptyItemNo)
            return QBrush(QColor(0, 0, 255));
        return {};
    default:
        return {};
    }
}

QVariant TKT_ItemsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ItemColumnCount)
        return QString::fromLatin1(ItemColumns[section].Caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}
