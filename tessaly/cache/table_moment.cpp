/*
 * Takes and compares TTableMoment values. Of reads the table's version and all write counts from
 * the database. Following refreshes only the version and the rollback count of an earlier moment
 * and keeps its schema counts. Precedes accepts a later moment only if it belongs to the same
 * living database and the same table, with names compared case-insensitively, equal rollback and
 * schema counts, and a version that is not lower.
 */
#include "tessaly/cache/table_moment.h"

#include "platform/local_database.h"

TTableMoment TTableMoment::Of(const std::shared_ptr<platform::LocalDatabase> &database,
                              const QByteArray &table)
{
    TTableMoment moment;
    // A null database gives an unknown moment with Version -1, and no moment Precedes an unknown
    // one.
    if (!database)
        return moment;
    const platform::LocalDatabase::WriteCounts writes = database->Writes(table);
    moment.Database = database;
    moment.Table = table;
    moment.Version = database->TableVersion(table);
    moment.Rollbacks = writes.rollbacks;
    moment.MainSchema = writes.mainSchema;
    moment.TempSchema = writes.tempSchema;
    return moment;
}

TTableMoment TTableMoment::Following(const TTableMoment &before)
{
    const std::shared_ptr<platform::LocalDatabase> database = before.Database.lock();
    if (!database || !before.Known())
        return {};
    TTableMoment moment = before;
    moment.Version = database->TableVersion(before.Table);
    // The rollback count is read again, so an undone write since `before` makes `before` no longer
    // precede this moment.
    moment.Rollbacks = database->Rollbacks();
    return moment;
}

bool TTableMoment::Precedes(const TTableMoment &later) const
{
    // Equal versions count as preceding, which is how equal moments mean unchanged rows.
    if (!Known() || !later.Known() || later.Version < Version)
        return false;
    // A database gone and another made in its place starts its counts anew.
    const std::shared_ptr<platform::LocalDatabase> database = Database.lock();
    return database && database == later.Database.lock() &&
           Table.compare(later.Table, Qt::CaseInsensitive) == 0 && Rollbacks == later.Rollbacks &&
           MainSchema == later.MainSchema && TempSchema == later.TempSchema;
}
