// The grid model over a table cursor: row ids in the cursor's order, values
// read on demand through a small cache.
#include "platform/local_table_model.h"

#include "platform/local_schema.h"

namespace platform {

LocalTableModel::LocalTableModel(QObject *parent) : QAbstractTableModel(parent) {}

LocalTableModel::LocalTableModel(LocalTable *table, QObject *parent) : QAbstractTableModel(parent)
{
    SetTable(table);
}

void LocalTableModel::SetTable(LocalTable *table)
{
    if (table_) {
        disconnect(table_, nullptr, this, nullptr);
    }
    table_ = table;
    if (table_) {
        connect(table_, &LocalDataSet::RowsReset, this, &LocalTableModel::Reload);
        connect(table_, &LocalDataSet::ValuesChanged, this, &LocalTableModel::OnValuesChanged);
        connect(table_, &LocalDataSet::RowChanged, this, &LocalTableModel::OnRowChanged);
        connect(table_, &QObject::destroyed, this, &LocalTableModel::Reload);
    }
    Reload();
}

void LocalTableModel::SetColumns(const QList<QByteArray> &fieldNames)
{
    requested_ = fieldNames;
    Reload();
}

QByteArray LocalTableModel::FieldOfColumn(int column) const
{
    // Answered from the names kept at the last reload: the cursor may be
    // closed for a moment (a grid reopening it to sort asks the sort field).
    if (column < 0 || static_cast<size_t>(column) >= columnNames_.size()) {
        return {};
    }
    return columnNames_[static_cast<size_t>(column)];
}

LocalTableModel::Shape LocalTableModel::CurrentShape() const
{
    Shape shape;
    LocalTable *table = table_.data();
    const bool open = table && table->Active();
    if (!requested_.isEmpty()) {
        // Requested columns stay whatever the table's state: a grid keeps its
        // columns (and their layout) while its table is closed. A field the
        // table lacks shows as empty.
        for (const QByteArray &name : requested_) {
            shape.columns.push_back(open ? table->FieldIndex(name) : -1);
            shape.columnNames.push_back(name);
        }
    }
    if (open) {
        if (requested_.isEmpty()) {
            for (int i = 0; i < table->FieldCount(); ++i) {
                shape.columns.push_back(i);
                shape.columnNames.push_back(table->Fields()[static_cast<size_t>(i)].name);
            }
        }
        try {
            shape.rows = table->RecordCount();
        } catch (const LocalDbError &) {
            shape.rows = 0; // the view shows nothing rather than stale rows
        }
    }
    return shape;
}

// Called on every reset of the cursor. The QPointer is read once into a
// plain pointer in each function here: every read of it may give null.
void LocalTableModel::Reload()
{
    beginResetModel();
    ClearCache();
    wanted_.clear();
    wantedAt_.clear();
    fieldPositions_.clear();
    Shape shape = CurrentShape();
    columns_ = std::move(shape.columns);
    columnNames_ = std::move(shape.columnNames);
    rows_ = shape.rows;
    endResetModel();
}

// The same rows with other values: a view keeps its header and layout, and
// only repaints.
void LocalTableModel::OnValuesChanged()
{
    Shape shape = CurrentShape();
    if (shape.rows != rows_ || shape.columns != columns_ || shape.columnNames != columnNames_) {
        Reload();
        return;
    }
    ClearCache();
    if (rows_ > 0 && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
    }
    emit ValuesReloaded();
}

void LocalTableModel::OnRowChanged(int row)
{
    if (auto found = cache_.find(row); found != cache_.end()) {
        lru_.erase(found->second);
        cache_.erase(found);
    }
    if (row >= 0 && row < rows_ && !columns_.empty()) {
        emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
    }
}

int LocalTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int LocalTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

void LocalTableModel::ClearCache() const
{
    lru_.clear();
    cache_.clear();
}

const QVariant *LocalTableModel::CachedValue(int row, int field) const
{
    LocalTable *table = table_.data();
    if (!table || field < 0 || field >= table->FieldCount()) {
        return nullptr;
    }
    if (wantedAt_.size() != static_cast<size_t>(table->FieldCount())) {
        // Other fields than at the last reset: the reset is still on its way.
        ClearCache();
        wanted_.clear();
        wantedAt_.assign(static_cast<size_t>(table->FieldCount()), -1);
    }
    int &at = wantedAt_[static_cast<size_t>(field)];
    if (at < 0) {
        at = static_cast<int>(wanted_.size());
        wanted_.push_back(field);
    }
    const auto place = static_cast<size_t>(at);
    std::vector<QVariant> *values = nullptr;
    if (auto found = cache_.find(row); found != cache_.end()) {
        lru_.splice(lru_.begin(), lru_, found->second);
        values = &found->second->second;
        if (place < values->size()) {
            return &(*values)[place];
        }
    }
    // Read afresh with every field wanted now, so the row's next cells are
    // served from the cache.
    std::vector<QVariant> read;
    try {
        const qint64 rowId = table->RowIdAt(row);
        if (rowId == 0 || !table->ReadRow(rowId, wanted_, read)) {
            return nullptr;
        }
    } catch (const LocalDbError &) {
        return nullptr;
    }
    ++rowsRead_;
    if (values) {
        *values = std::move(read);
    } else {
        lru_.emplace_front(row, std::move(read));
        cache_[row] = lru_.begin();
        values = &lru_.front().second;
        if (lru_.size() > static_cast<size_t>(RowCacheSize)) {
            cache_.erase(lru_.back().first);
            lru_.pop_back();
        }
    }
    return &(*values)[place];
}

QVariant LocalTableModel::data(const QModelIndex &index, int role) const
{
    LocalTable *table = table_.data();
    if (!table || !table->Active() || !index.isValid() || index.row() >= rows_ ||
        static_cast<size_t>(index.column()) >= columns_.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const int field = columns_[static_cast<size_t>(index.column())];
    if (field < 0 || field >= table->FieldCount()) {
        return {}; // the fields changed and the reset has not reached the model yet
    }
    QVariant value;
    // The record being edited shows its edit buffer.
    if (table->State() == LocalDataSetState::Edit && table->CurrentRow() == index.row()) {
        value = table->Value(field);
    } else {
        const QVariant *cached = CachedValue(index.row(), field);
        if (!cached) {
            return {};
        }
        value = *cached;
    }
    if (role == Qt::EditRole || value.isNull()) {
        return value;
    }
    switch (table->Fields()[static_cast<size_t>(field)].type) {
    case LocalFieldType::String:
    case LocalFieldType::Memo:
        return QString::fromUtf8(value.toByteArray());
    case LocalFieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return value;
    }
}

QVariant LocalTableModel::RowValue(int row, const QByteArray &field) const
{
    LocalTable *table = table_.data();
    if (!table || !table->Active() || row < 0 || row >= rows_) {
        return {};
    }
    const int position = FieldPosition(*table, field);
    if (position < 0) {
        return {};
    }
    if (table->State() == LocalDataSetState::Edit && table->CurrentRow() == row) {
        return table->Value(position);
    }
    const QVariant *value = CachedValue(row, position);
    return value ? *value : QVariant();
}

int LocalTableModel::FieldPosition(const LocalTable &table, const QByteArray &field) const
{
    // Kept only for a name that is the field's own, byte for byte: a table
    // has no two fields of one name, so where that field still stands it is
    // what FieldIndex finds.
    const std::vector<LocalFieldDef> &fields = table.Fields();
    const auto isAt = [&fields, &field](int position) {
        return position >= 0 && static_cast<size_t>(position) < fields.size() &&
               fields[static_cast<size_t>(position)].name == field;
    };
    for (auto &[name, kept] : fieldPositions_) {
        if (name == field) {
            if (!isAt(kept)) {
                kept = table.FieldIndex(field);
            }
            return kept;
        }
    }
    const int position = table.FieldIndex(field);
    // Once the list is full the names kept stay: emptying it would make a
    // view that asks many names miss every one of them in turn.
    constexpr size_t KeptNames = 32;
    if (isAt(position) && fieldPositions_.size() < KeptNames) {
        // A copy of its own: the name asked may be raw data that goes.
        fieldPositions_.emplace_back(QByteArray(field.constData(), field.size()), position);
    }
    return position;
}

QVariant LocalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    return QString::fromUtf8(FieldOfColumn(section));
}

} // namespace platform
