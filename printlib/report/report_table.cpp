/*
 * Opens a read-only SQLite table file and walks its rows with a cursor in rowid order. Open finds
 * the table, lists every rowid once and prepares one row query, all on a connection shared through
 * Db. MoveTo and its wrappers only set Current and Past. Value then fetches the current row
 * through LoadRow, which caches it until the cursor moves. ScanColumn runs its own statement over
 * a range of rows and leaves the cursor and that cache alone.
 */
#include "printlib/report/report_table.h"

#include "platform/local_statement.h"
#include "platform/local_values.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace vokprint {

namespace {

// Doubling the embedded double quotes keeps the name a single SQL identifier; a"b becomes "a""b".
QByteArray quoted(const QString &name)
{
    QByteArray text = name.toUtf8();
    text.replace('"', "\"\"");
    return '"' + text + '"';
}

} // namespace

ReportTable::~ReportTable()
{
    // Statements go before their connection.
    RowQuery.reset();
}

std::unique_ptr<ReportTable> ReportTable::Open(const QString &file, QString *error)
{
    const auto fail = [error](const QString &text) -> std::unique_ptr<ReportTable> {
        if (error)
            *error = text;
        return nullptr;
    };
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("no table file %1").arg(file));
    sqlite3 *raw = nullptr;
    const QByteArray path = QFile::encodeName(file);
    const int rc = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The deleter is attached before rc is checked, so a handle that SQLite returns with a failed
    // open is closed on every return path.
    std::shared_ptr<sqlite3> db(raw, [](sqlite3 *h) { sqlite3_close_v2(h); });
    if (rc != SQLITE_OK)
        return fail(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory"));
    std::unique_ptr<ReportTable> table(new ReportTable);
    table->Db = db;
    try {
        // completeBaseName drops only the last suffix, so "legs.v1.db" looks for a table named
        // "legs.v1".
        const QString name = QFileInfo(file).completeBaseName();
        // The table's own name, as the file names it; the name is quoted and
        // must exist, so it never changes what the statement does.
        platform::LocalStatement find(raw, "select name from sqlite_master where type='table' "
                                           "and name=? collate nocase");
        find.Bind({name.toUtf8()});
        if (!find.Step())
            return fail(QStringLiteral("no table %1 in %2").arg(name, file));
        // The spelling stored in sqlite_master is kept, because the lookup ignored case and the
        // later statements quote the name exactly.
        const QString stored = QString::fromUtf8(find.Column(0).toByteArray());
        table->Table = stored;
        platform::LocalStatement ids(raw,
                                     "select rowid from " + quoted(stored) + " order by rowid");
        // Record number n maps to RowIds[n-1] from here on; rows added to the file later are never
        // seen.
        while (ids.Step())
            table->RowIds.push_back(ids.ColumnInt(0));
        // The query is prepared once and rebound for each row in LoadRow; its result columns also
        // give the field names.
        table->RowQuery = std::make_unique<platform::LocalStatement>(
            raw, "select * from " + quoted(stored) + " where rowid=?");
        for (int i = 0; i < table->RowQuery->ColumnCount(); ++i)
            table->Fields << QString::fromUtf8(table->RowQuery->ColumnName(i));
    } catch (const std::exception &e) {
        // Any statement failure returns null, and the half-built table is destroyed with the
        // unique_ptr.
        return fail(QString::fromUtf8(e.what()));
    }
    table->First();
    return table;
}

int ReportTable::FieldIndex(const QString &name) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// With 5 rows, Next from row 5 asks for 6: Past becomes true and Current stays 5. MoveTo(0) gives
// row 1 with Past false.
void ReportTable::MoveTo(int recNo)
{
    Past = recNo > RecordCount();
    Current = RowIds.empty() ? 0 : std::clamp(recNo, 1, RecordCount());
}

void ReportTable::LoadRow() const
{
    if (LoadedRow == Current)
        return;
    Values.clear();
    // LoadedRow is set before the query, so if the read throws, the row stays cached as empty and
    // Value returns null without reading it again.
    LoadedRow = Current;
    if (Current < 1 || !RowQuery)
        return;
    // The reset comes before the bind because a stepped statement cannot be rebound. The reset
    // after the step ends the statement's read between calls.
    RowQuery->Reset();
    RowQuery->Bind({RowIds[static_cast<std::size_t>(Current - 1)]});
    if (RowQuery->Step())
        for (int i = 0; i < RowQuery->ColumnCount(); ++i)
            Values.push_back(RowQuery->Column(i));
    RowQuery->Reset();
}

void ReportTable::ScanColumn(int column, int first, int count,
                             const std::function<void(const QVariant &)> &visit) const
{
    if (column < 0 || column >= Fields.size() || count <= 0 || first < 1 || first > RecordCount())
        return;
    try {
        platform::LocalStatement scan(Db.get(), "select " + quoted(Fields[column]) + " from " +
                                                    quoted(Table) +
                                                    " where rowid>=? order by rowid limit ?");
        // The scan starts at the rowid of record `first`; with rowids 3, 7, 9, 12, first 2 and
        // count 2 visit rows 7 and 9.
        scan.Bind({RowIds[static_cast<std::size_t>(first - 1)], count});
        while (scan.Step())
            visit(scan.Column(0));
    } catch (const std::exception &) {
        // A table that cannot be read counts nothing.
    }
}

QVariant ReportTable::Value(int column) const
{
    if (Eof())
        return {};
    try {
        LoadRow();
    } catch (const std::exception &) {
        return {};
    }
    if (column < 0 || column >= static_cast<int>(Values.size()))
        return {};
    return Values[static_cast<std::size_t>(column)];
}

} // namespace vokprint
