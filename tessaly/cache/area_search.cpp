/*
 * Marks cache records as waiting for a served-area search and takes the marks back.
 * NUQ_MarkAreaSearch rewrites one record's area_id through the edit table. NUQ_AreaSearchBlocks
 * packs the record's address and the names of the fields the answer fills. Reset and undo share
 * UpdateMarks, which applies the same formula in SQL to the marked rows only.
 */
#include "tessaly/cache/area_search.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_table.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/sql_text.h"
#include "tessaly/link/message_format.h"

#include <QVariantList>

#include <algorithm>
#include <exception>

namespace {

bool IsOrders(const std::string &table)
{
    return QByteArray::fromStdString(table).compare("disp_order", Qt::CaseInsensitive) == 0;
}

// Runs one UPDATE of the marked rows (with the extra condition and values);
// the rows changed or -1.
int UpdateMarks(const std::string &table, const QByteArray &condition, const QVariantList &values)
{
    // The table name is joined into the SQL text, since a name cannot be bound, so only a plain
    // name goes on.
    if (!NUQ_IsPlainName(table))
        return -1;
    try {
        const std::shared_ptr<platform::LocalDatabase> db = NUQ_CacheDatabase();
        const QByteArray name = QByteArray::fromStdString(table);
        if (!db->TableExists(name))
            return -1;
        // The formula undoes itself: area 5 is marked as -105, and -(-105) - 100 gives 5 back. The
        // test "< -98" matches only marks, as NUQ_IsAreaSearchPending does.
        db->ExecSql("UPDATE " + name + " SET area_id = -area_id - 100 WHERE area_id < -98" +
                        condition,
                    values);
        return db->Changes();
    } catch (const std::exception &) {
        AReportCaught("NUQ_ResetAreaMarks");
        return -1;
    }
}

} // namespace

bool NUQ_MarkAreaSearch(platform::LocalTable &table)
{
    const qint64 area = table.AsInteger("area_id");
    // A second mark would take the first one back (-105 would become 5), so a pending record is
    // left alone.
    if (NUQ_IsAreaSearchPending(area))
        return false;
    table.Edit();
    try {
        table.SetValue("area_id", QVariant(static_cast<qint64>(NUQ_AreaSearchMark(area))));
        table.Post();
    } catch (...) {
        // Cancel takes the table out of edit state before the error goes on.
        table.Cancel();
        throw;
    }
    return true;
}

std::unique_ptr<NetBufferList> NUQ_AreaSearchBlocks(const platform::LocalTable &table,
                                                    const std::string &tableName)
{
    const bool orders = IsOrders(tableName);
    auto blocks = std::make_unique<NetBufferList>();
    // Column 0 is sent as the record id.
    blocks->AddText(std::to_string(table.Value(0).toLongLong()));
    for (const char *field : {"country", "state", "city", "address"})
        blocks->AddText(table.AsString(field).toStdString());
    blocks->AddText(table.AsString(orders ? "zip" : "zipcode").toStdString());
    blocks->AddText(tableName);
    blocks->AddText("area_id");
    if (orders) {
        blocks->AddText("longitude");
        blocks->AddText("latitude");
    } else {
        for (const char *field : {"homelon", "homelat", "homelon2", "homelat2"})
            blocks->AddText(field);
    }
    return blocks;
}

int NUQ_ResetAreaMarks(const std::string &tableName)
{
    return UpdateMarks(tableName, {}, {});
}

int NUQ_UndoAreaMark(const std::string &tableName, std::int32_t recordId)
{
    // The extra condition is appended to the WHERE clause; ?1 takes the record id, so only that
    // record's mark is taken back.
    return UpdateMarks(tableName, " AND JUBNETRECORDID = ?1",
                       {QVariant(static_cast<qint64>(recordId))});
}
