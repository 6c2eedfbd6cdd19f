#pragma once
// The data table of a report, read only: one SQLite file holding one table
// named as the file. The rows are taken in rowid order; the rowid list is
// read once on opening, each row when the cursor reaches it.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace platform {
class LocalStatement;
}

namespace vokprint {

class ReportTable
{
public:
    ~ReportTable();
    ReportTable(const ReportTable &) = delete;
    ReportTable &operator=(const ReportTable &) = delete;

    // Opens `file` read-only; null (with `error` set) when it does not open
    // or holds no table of its own name.
    static std::unique_ptr<ReportTable> Open(const QString &file, QString *error = nullptr);

    const QStringList &FieldNames() const { return Fields; }
    // The column of a field, letter case ignored; -1 when there is none.
    int FieldIndex(const QString &name) const;
    int RecordCount() const { return static_cast<int>(RowIds.size()); }

    // The cursor, 1-based; 0 on an empty table. Moves clamp to the rows.
    int RecNo() const { return Current; }
    void First() { MoveTo(1); }
    void Last() { MoveTo(RecordCount()); }
    void Next() { MoveTo(Current + 1); }
    void MoveTo(int recNo);
    bool Eof() const { return Past || RowIds.empty(); }

    // A value of the current row; null past the end or for a bad column.
    QVariant Value(int column) const;
    // The values of one column for `count` rows from row `first` (1-based),
    // read in one pass; the cursor does not move.
    void ScanColumn(int column, int first, int count,
                    const std::function<void(const QVariant &)> &visit) const;

private:
    ReportTable() = default;
    void LoadRow() const;

    std::shared_ptr<sqlite3> Db;
    QString Table;
    std::unique_ptr<platform::LocalStatement> RowQuery;
    QStringList Fields;
    std::vector<qint64> RowIds;
    int Current = 0;
    bool Past = false;
    mutable int LoadedRow = 0;
    mutable std::vector<QVariant> Values;
};

} // namespace vokprint
