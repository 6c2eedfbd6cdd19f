/*
 * Writes report rows into a fresh SQLite file through one prepared insert statement. Create
 * removes any earlier file and its side files, opens a connection, creates the table from
 * Columns() and prepares the insert. Append starts a buffered row that Set fills; that row reaches
 * the file only when the next Append, Commit or Close comes. WriteRow opens a transaction through
 * Begin, so rows gather in one transaction until Commit ends it. Close commits, then releases the
 * statement before the connection.
 */
#include "tessaly/work/print_table.h"

#include "platform/local_statement.h"
#include "platform/local_values.h"
#include "tessaly/common/file_helpers.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

// Side files SQLite may leave beside a database; a stale journal would be
// applied to the next file of the same name.
const char *const SideSuffixes[] = {"-journal", "-wal", "-shm"};

// One definition per column in table order, so defs[i] in WriteRow describes Row[i] and drives its
// conversion.
std::vector<platform::LocalFieldDef> fieldDefs()
{
    std::vector<platform::LocalFieldDef> defs;
    for (const TReportPrintTable::Column &column : TReportPrintTable::Columns())
        defs.push_back(platform::LocalFieldFromDeclaration(column.Name, column.Type));
    return defs;
}

} // namespace

// The single list in table order, 48 entries: Create builds the CREATE TABLE text and the insert's
// markers from it, and every index from ColumnIndex points into it.
const std::vector<TReportPrintTable::Column> &TReportPrintTable::Columns()
{
    static const std::vector<Column> columns{
        {"order_id", "INTEGER"},
        {"str_no", "CHARACTER(32)"},
        {"order_vendor", "CHARACTER(250)"},
        {"cust_no", "CHARACTER(32)"},
        {"order_area", "CHARACTER(250)"},
        {"staff_name", "CHARACTER(250)"},
        {"xtype", "CHARACTER(64)"},
        {"status", "CHARACTER(64)"},
        {"contactcomp", "CHARACTER(128)"},
        {"contactpost", "CHARACTER(128)"},
        {"contactname", "CHARACTER(128)"},
        {"phone1", "CHARACTER(50)"},
        {"phone2", "CHARACTER(50)"},
        {"pager", "CHARACTER(50)"},
        {"fax", "CHARACTER(50)"},
        {"contactstart", "CHARACTER(20)"},
        {"contactstop", "CHARACTER(20)"},
        {"contactcity", "CHARACTER(128)"},
        {"contactstate", "CHARACTER(2)"},
        {"contactzip", "CHARACTER(16)"},
        {"contactaddr", "CHARACTER(250)"},
        {"contactemail", "CHARACTER(250)"},
        {"contacturl", "CHARACTER(250)"},
        {"country", "CHARACTER(32)"},
        {"state", "CHARACTER(3)"},
        {"zip", "CHARACTER(32)"},
        {"city", "CHARACTER(128)"},
        {"address", "CHARACTER(250)"},
        {"add_date", "CHARACTER(21)"},
        {"deadline", "CHARACTER(21)"},
        {"appointment", "CHARACTER(21)"},
        {"ord_notes", "BLOB(128,1)"},
        {"timetowork", "INTEGER"},
        {"overdue", "INTEGER"},
        {"itemnumber", "CHARACTER(32)"},
        {"item_str_no", "CHARACTER(32)"},
        {"itemname", "CHARACTER(128)"},
        {"itemdesc", "CHARACTER(128)"},
        {"itemordered", "CHARACTER(32)"},
        {"itemshiped", "CHARACTER(32)"},
        {"itemprice", "CHARACTER(32)"},
        {"itemdiscount", "CHARACTER(32)"},
        {"itemcost", "CHARACTER(32)"},
        {"itemextprice", "CHARACTER(64)"},
        {"tripdesk", "BLOB(128,1)"},
        {"tripheader", "CHARACTER(128)"},
        {"timenext", "INTEGER"},
        {"distnext", "INTEGER"},
    };
    return columns;
}

// Linear search: for example "STAFF_NAME" gives 5, and an unknown name gives -1, which Set then
// ignores.
int TReportPrintTable::ColumnIndex(const QByteArray &name)
{
    const std::vector<Column> &columns = Columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (name.compare(columns[i].Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TReportPrintTable::TReportPrintTable() = default;

// Close may rethrow a failed commit; the destructor swallows it because a destructor must not
// throw.
TReportPrintTable::~TReportPrintTable()
{
    try {
        Close();
    } catch (...) {
    }
}

void TReportPrintTable::ClearDirectory(const QString &directory)
{
    const std::string dir = QFile::encodeName(directory).toStdString();
    // The masks cover the table files and the side files SQLite leaves beside a .db file, such as
    // "<name>.db-journal".
    for (const char *mask : {"*.db", "*.mb", "*.px", "*.db-journal", "*.db-wal", "*.db-shm"})
        AClearDir(dir, false, mask);
}

bool TReportPrintTable::Create(const QString &directory, const QString &name, QString *error)
{
    // A file still open in this object is committed and closed first, so this object's own
    // connection does not hold the file removed below.
    Close();
    const QString file = QDir(directory).filePath(name + QStringLiteral(".db"));
    // The file and its side files are removed so the new table starts empty and no stale journal
    // is applied to it.
    QFile::remove(file);
    for (const char *suffix : SideSuffixes)
        QFile::remove(file + QLatin1String(suffix));
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is owned from here on, so a failed open or any throw below closes it; on failure
    // it still carries the error message read just after.
    platform::UniqueSqlite db(raw);
    try {
        if (rc != SQLITE_OK)
            throw platform::LocalDbError(raw ? sqlite3_errmsg(raw) : "out of memory");
        // A scratch file, made again for every report: no journal on disk
        // and no wait for the disk at each chunk's commit.
        sqlite3_exec(raw, "pragma journal_mode=memory; pragma synchronous=off", nullptr, nullptr,
                     nullptr);
        // For example, columns order_id INTEGER and str_no CHARACTER(32) give "(order_id INTEGER,
        // str_no CHARACTER(32))" and marks "?, ?"; the insert gets one marker for each column.
        QByteArray sql = "CREATE TABLE " + platform::LocalQuoteName(name.toUtf8()) + " (";
        QByteArray marks;
        for (const Column &column : Columns()) {
            if (!marks.isEmpty()) {
                sql += ", ";
                marks += ", ";
            }
            sql += QByteArray(column.Name) + ' ' + column.Type;
            marks += '?';
        }
        sql += ')';
        platform::LocalStatement create(raw, sql);
        create.Step();
        // Prepared once and reused by every WriteRow through Bind, Step and Reset.
        Insert = std::make_unique<platform::LocalStatement>(
            raw,
            "insert into " + platform::LocalQuoteName(name.toUtf8()) + " values (" + marks + ")");
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        // The statement goes before `db` leaves scope and closes the connection the statement was
        // prepared on.
        Insert.reset();
        return false;
    }
    // Db is set only on success, so IsOpen stays false after a failed Create, and Append then
    // starts no row.
    Db = std::move(db);
    Written = 0;
    return true;
}

void TReportPrintTable::Begin()
{
    // Called for each written row; only the first row after a Commit opens a transaction.
    if (InTransaction || !Db)
        return;
    sqlite3_exec(Db.get(), "begin", nullptr, nullptr, nullptr);
    InTransaction = true;
}

void TReportPrintTable::Append()
{
    WriteRow();
    // The pending row is written first; the new row starts with every column null. Without an open
    // file HasRow stays false, so Set ignores values.
    Row.assign(Columns().size(), QVariant());
    HasRow = Db != nullptr;
}

void TReportPrintTable::Set(int column, const QVariant &value)
{
    if (!HasRow || column < 0 || column >= static_cast<int>(Row.size()))
        return;
    Row[static_cast<std::size_t>(column)] = value;
}

void TReportPrintTable::DropRow()
{
    HasRow = false;
}

void TReportPrintTable::WriteRow()
{
    if (!HasRow || !Insert)
        return;
    // Cleared before writing, so a throw from Step does not cause a later call to write the same
    // row again.
    HasRow = false;
    // Built once, on the first write, and shared by every table, since the column list never
    // changes.
    static const std::vector<platform::LocalFieldDef> defs = fieldDefs();
    Begin();
    QVariantList values;
    values.reserve(static_cast<qsizetype>(Row.size()));
    for (std::size_t i = 0; i < Row.size(); ++i) {
        // A text that is no number in a number column stays empty.
        try {
            values << platform::LocalConvertValue(defs[i], Row[i]);
        } catch (const platform::LocalDbError &) {
            values << QVariant();
        }
    }
    Insert->Bind(values);
    Insert->Step();
    // Reset readies the prepared statement to run again for the next row.
    Insert->Reset();
    ++Written;
}

void TReportPrintTable::Commit()
{
    // The pending row goes into the same transaction before that transaction is committed.
    WriteRow();
    if (InTransaction && Db) {
        // Cleared before the commit is tried, so a throw still leaves the flag clear.
        InTransaction = false;
        if (sqlite3_exec(Db.get(), "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw platform::LocalDbError(sqlite3_errmsg(Db.get()));
    }
}

void TReportPrintTable::Close()
{
    if (!Db)
        return;
    try {
        Commit();
    } catch (...) {
        // After a failed commit the statement and the connection are still released, statement
        // first, and the error then goes on to the caller.
        Insert.reset();
        Db.reset();
        throw;
    }
    Insert.reset();
    Db.reset();
}
