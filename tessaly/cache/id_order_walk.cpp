#include "tessaly/cache/id_order_walk.h"

#include "platform/local_database.h"
#include "platform/local_statement.h"
#include "platform/local_values.h"
#include "tessaly/cache/data_bridge.h"

#include <QVariant>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Ids this far apart or closer are reached by stepping along the rows in
// between (there are at most this many, the ids being integers and each
// record's own); farther ones are looked up.
constexpr std::uint64_t StepReach = 8;

QByteArray WalkSql(const QByteArray &table, const QByteArray &columns)
{
    const QByteArray id = platform::LocalQuoteName(ASDMBridge::RecordIdField);
    return "SELECT " + columns + " FROM " + platform::LocalQuoteName(table) + " WHERE " + id +
           " >= ?1 ORDER BY " + id;
}

// True when a unique index of the table on the record id alone leaves no
// record more than one row.
bool UniqueRecordIds(platform::LocalDatabase &db, const QByteArray &table)
{
    platform::LocalStatement &unique = db.CachedStatement(
        "SELECT EXISTS (SELECT 1 FROM pragma_index_list(?1) AS list WHERE list.\"unique\" = 1 "
        "AND list.partial = 0 AND (SELECT count(*) FROM pragma_index_info(list.name)) = 1 AND "
        "(SELECT name FROM pragma_index_info(list.name)) = ?2 COLLATE NOCASE)");
    unique.Bind({QString::fromUtf8(table), QString::fromLatin1(ASDMBridge::RecordIdField)});
    const bool found = unique.Step() && unique.ColumnInt(0) == 1;
    unique.Reset();
    return found;
}

} // namespace

TIdOrderWalk::TIdOrderWalk(platform::LocalDatabase &db, const QByteArray &table,
                           const QByteArray &columns)
    : Walk(db.CachedStatement(WalkSql(table, columns))), Unique(UniqueRecordIds(db, table))
{
    Walk.Reset();
}

TIdOrderWalk::~TIdOrderWalk()
{
    Walk.Reset();
}

void TIdOrderWalk::Step()
{
    OnRow = Walk.Step();
    if (OnRow && sqlite3_column_type(Walk.Handle(), 0) != SQLITE_INTEGER)
        throw std::runtime_error("a record id that is not an integer");
    RowId = OnRow ? sqlite3_column_int64(Walk.Handle(), 0) : 0;
}

bool TIdOrderWalk::MoveTo(std::int64_t id)
{
    // Apart as unsigned numbers: the difference of any two ids fits.
    if (Positioned && OnRow && RowId < id &&
        static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(RowId) <= StepReach) {
        for (std::uint64_t n = 0; OnRow && RowId < id && n < StepReach; ++n)
            Step();
    }
    if (!Positioned || (OnRow && RowId < id)) {
        Walk.Reset();
        Walk.BindValue(1, QVariant::fromValue<qint64>(id));
        Positioned = true;
        Step();
    }
    return OnRow && RowId == id;
}

bool TIdOrderWalk::LeaveRecord()
{
    if (Unique)
        return true;
    const std::int64_t left = RowId;
    Step();
    return !OnRow || RowId != left;
}
