#include "tessaly/cache/shipped_tables.h"

#include "platform/unique_handle.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

struct ShippedTable
{
    const char *file; // below the program folder
    const char *table;
    const char *columns; // those the client reads
};

const ShippedTable Tables[] = {
    {"KTTables/US_City.db", "US_City", "state,city,lat,lon"},
    {"KTTables/US_State.db", "US_State", "state_id,name,state,country,lon,lat,scale"},
};

// Runs one statement to its first row; the connection's message when it
// fails, else empty. `firstText` gets the first column of the first row.
QString FirstRow(sqlite3 *db, const QByteArray &sql, QString *firstText = nullptr)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    const platform::UniqueStatement statement(raw);
    const int step = sqlite3_step(raw);
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errmsg(db));
    if (firstText && step == SQLITE_ROW)
        *firstText = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)));
    return {};
}

// Why the file is not sound; empty when it is.
QString Problem(const QString &path, const ShippedTable &shipped)
{
    sqlite3 *raw = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const platform::UniqueSqlite db(raw);
    if (opened != SQLITE_OK)
        return QStringLiteral("does not open (%1)").arg(QString::fromUtf8(sqlite3_errstr(opened)));
    QString verdict;
    // The check reads each page once, so a few pages of cache serve it as
    // well as the default 2 MB. The default cache would grow this thread's
    // heap page by page and give it back the same way while the window is
    // being built, and each of those steps holds up the other threads.
    FirstRow(raw, "PRAGMA cache_size=8");
    if (const QString failed = FirstRow(raw, "PRAGMA quick_check", &verdict); !failed.isEmpty())
        return QStringLiteral("is not a sound database (%1)").arg(failed);
    if (verdict != QLatin1String("ok"))
        return QStringLiteral("is damaged (%1)").arg(verdict);
    const QByteArray probe =
        QByteArray("SELECT ") + shipped.columns + " FROM \"" + shipped.table + "\" LIMIT 1";
    if (const QString failed = FirstRow(raw, probe); !failed.isEmpty())
        return QStringLiteral("does not hold the table %1 as the program reads it (%2)")
            .arg(QLatin1String(shipped.table), failed);
    return {};
}

} // namespace

QStringList NUQ_CheckShippedTables(const QString &programDir)
{
    QStringList problems;
    for (const ShippedTable &shipped : Tables) {
        const QString path = QDir(programDir).filePath(QLatin1String(shipped.file));
        if (!QFileInfo::exists(path))
            continue; // a look-up without it finds nothing, as without the data
        if (const QString why = Problem(path, shipped); !why.isEmpty())
            problems << QLatin1String(shipped.file) + QLatin1Char(' ') + why;
    }
    return problems;
}
