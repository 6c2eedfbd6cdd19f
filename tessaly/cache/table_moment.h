#pragma once
// A moment in the life of a cache table's rows, as far as its database can
// tell (LocalDatabase::TableVersion and Writes): between two moments of one
// table in one database that undid no write and changed no schema, the
// table's rows were written only as its version grew, one for each row
// written. Equal moments mean its rows are as they were. Main thread only.

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace platform {
class LocalDatabase;
}

struct TTableMoment
{
    // The table's moment now. Throws platform::LocalDbError.
    static TTableMoment Of(const std::shared_ptr<platform::LocalDatabase> &database,
                           const QByteArray &table);
    // The moment now of the table of `before`, when no statement that may
    // change a schema ran in its database since: the schemas' versions are
    // taken from `before` rather than read again. Unknown when `before` is,
    // or when its database is gone.
    static TTableMoment Following(const TTableMoment &before);

    // Whether `later` is a moment of the same table in the same (living)
    // database, with no write undone and no schema changed since this one:
    // its rows then differ only by the writes its version counts.
    bool Precedes(const TTableMoment &later) const;
    bool Known() const { return Version >= 0; }

    std::weak_ptr<platform::LocalDatabase> Database;
    QByteArray Table;
    std::int64_t Version = -1; // unknown below 0
    std::int64_t Rollbacks = 0;
    std::int64_t MainSchema = 0;
    std::int64_t TempSchema = 0;
};
