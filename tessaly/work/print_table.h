#pragma once
// The print table of the orders reports: its own SQLite file
// "<directory><name>.db" holding one table of that name with the 48 report
// columns, written through its own connection. Texts are cut to their
// CHARACTER(n) length as the cache cuts them. Rows are written in chunks:
// Commit ends the open transaction, so nothing is held open across a pump
// of the event loop. Main thread only.

#include "platform/unique_handle.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace platform {
class LocalStatement;
}

class TReportPrintTable
{
public:
    // The columns in table order: name and declared type.
    struct Column
    {
        const char *Name;
        const char *Type;
    };
    static const std::vector<Column> &Columns();
    // The index of a column, letter case ignored; -1 when there is none.
    static int ColumnIndex(const QByteArray &name);

    TReportPrintTable();
    ~TReportPrintTable();
    TReportPrintTable(const TReportPrintTable &) = delete;
    TReportPrintTable &operator=(const TReportPrintTable &) = delete;

    // Removes the file and its side files (journal, write-ahead log), then
    // creates the empty table. False, with `error` set, on failure.
    bool Create(const QString &directory, const QString &name, QString *error = nullptr);
    bool IsOpen() const { return Db != nullptr; }

    // Starts a new row; the row before it is written. All columns null.
    void Append();
    // Sets a column of the current row (ignored without one or for a bad
    // index).
    void Set(int column, const QVariant &value);
    void Set(const char *column, const QVariant &value) { Set(ColumnIndex(column), value); }
    // Drops the current row unwritten.
    void DropRow();
    // Writes the current row, if any, and commits what was written.
    void Commit();
    // Commits and closes the file.
    void Close();
    // Rows written so far.
    int RowCount() const { return Written; }

    // Deletes the print tables and their side files from a directory.
    static void ClearDirectory(const QString &directory);

private:
    void WriteRow();
    void Begin();

    platform::UniqueSqlite Db;
    std::unique_ptr<platform::LocalStatement> Insert;
    std::vector<QVariant> Row;
    bool HasRow = false;
    bool InTransaction = false;
    int Written = 0;
};
