#pragma once
// A table model over a LocalTable cursor for the data grids: one row per
// record in the cursor's order, one column per shown field. It reads only the
// rows a view asks for, through the cursor's row ids, and keeps a small cache
// of them, so a cursor of 100,000 records costs a view nothing up front. Of a
// row it reads only the fields asked for so far (a grid paints a few of its
// columns at a time, and a table has dozens of fields). The
// current record shows its edit buffer. It follows the cursor's signals:
// RowsReset resets the model, RowChanged repaints one row, ValuesChanged
// (rows kept, values changed) reads the values again and signals every row
// changed instead of resetting, then emits ValuesReloaded: a view that needs
// what a reset does to it (its selection and current cell dropped) does it
// there. When the columns or the row count came out different after all,
// ValuesChanged resets like RowsReset.
//
// Display values: texts as QString (UTF-8), numbers as numbers, blobs as
// "(BLOB)"; EditRole gives the stored value (QByteArray for texts).
// The cursor is not owned and must outlive the model or be detached with
// SetTable(nullptr). Main thread only.

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include "platform/local_table.h"

#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class LocalTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Rows kept in the read cache.
    static constexpr int RowCacheSize = 512;

    explicit LocalTableModel(QObject *parent = nullptr);
    explicit LocalTableModel(LocalTable *table, QObject *parent = nullptr);

    void SetTable(LocalTable *table);
    LocalTable *Table() const { return table_; }
    // The fields to show, in order; empty shows every field of the table.
    void SetColumns(const QList<QByteArray> &fieldNames);
    // The field shown in a column, empty for none.
    QByteArray FieldOfColumn(int column) const;
    // The stored value (as EditRole gives it) of any field of the table in a
    // row, shown or not; null for a row or field that is not there.
    QVariant RowValue(int row, const QByteArray &field) const;
    // Rows read from the database since the model was made (for tests).
    qint64 RowsRead() const { return rowsRead_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The values were read again in place of a reset (see above).
    void ValuesReloaded();

private:
    // The columns and row count of the cursor as they are now.
    struct Shape
    {
        std::vector<int> columns;
        std::vector<QByteArray> columnNames;
        int rows = 0;
    };
    Shape CurrentShape() const;
    void Reload();
    void OnValuesChanged();
    void OnRowChanged(int row);
    // The value of the field at `field` (a position in the table) in a row,
    // read with the row's other wanted fields when not cached; null pointer
    // for a row or field that is not there.
    const QVariant *CachedValue(int row, int field) const;
    void ClearCache() const;
    // The table's FieldIndex of a name, answered from the names asked
    // recently where the table still has that field there: a repaint asks
    // the same few names for every cell, and comparing a few names costs
    // less than hashing one.
    int FieldPosition(const LocalTable &table, const QByteArray &field) const;

    QPointer<LocalTable> table_;
    QList<QByteArray> requested_;
    std::vector<int> columns_;            // field positions shown
    std::vector<QByteArray> columnNames_; // their names, as at the last reload
    int rows_ = 0;
    // The fields read of each row, in the order first asked (positions in
    // the table), and per position its place there (-1: never asked). The
    // list only grows until a reset: a row read when it held n fields holds
    // the values of its first n, in that order.
    mutable std::vector<int> wanted_;
    mutable std::vector<int> wantedAt_;
    // Read cache: row → values of the first wanted fields, least recently
    // used at the back.
    mutable std::list<std::pair<int, std::vector<QVariant>>> lru_;
    mutable std::unordered_map<int, decltype(lru_)::iterator> cache_;
    mutable qint64 rowsRead_ = 0;
    // Names asked by RowValue with their positions (see FieldPosition).
    mutable std::vector<std::pair<QByteArray, int>> fieldPositions_;
};

} // namespace platform
