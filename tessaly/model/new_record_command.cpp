/*
 * Maps the five tables that the create master makes records in to their key column and
 * record-number prefix, and builds the texts around a new record. Find matches a table name
 * against Tables without regard to case. NewRecordPrefix, NewRecordKeyField and InsertNextCommand
 * all go through Find, so each gives an empty result for a table outside Tables. TemporaryStrId
 * makes the str_id that InsertNextCommand writes into the record. AreaCheckMessage chooses the
 * text that reports the served-area check.
 */
#include "tessaly/model/new_record_command.h"

#include "tessaly/common/vocabulary.h"

#include <QByteArray>

#include <array>

namespace {

struct NewRecordTable
{
    const char *Table;
    const char *Key;
    const char *Prefix;
};

// InsertNextCommand branches on Key, and any found key not caught by its first four branches gets
// the disp_item command. A new entry here therefore needs its own branch there.
constexpr std::array<NewRecordTable, 5> Tables = {{
    {"disp_order", "order_id", "NQO"},
    {"disp_owner", "own_id", "NQW"},
    {"disp_cust", "cust_id", "NQC"},
    {"disp_staff", "staff_id", "NQP"},
    {"disp_item", "item_id", "NQI"},
}};

const NewRecordTable *Find(const std::string &table)
{
    for (const NewRecordTable &t : Tables)
        if (QByteArray::fromStdString(table).compare(t.Table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace

std::string NewRecordPrefix(const std::string &table)
{
    const NewRecordTable *t = Find(table);
    return t ? t->Prefix : "";
}

std::string NewRecordKeyField(const std::string &table)
{
    const NewRecordTable *t = Find(table);
    return t ? t->Key : "";
}

std::string TemporaryStrId(const std::string &prefix, const QDateTime &now, std::int32_t userId,
                           std::int32_t counter)
{
    // In Qt, "MM" is the month and "mm" the minute, and the year has two digits. Example: prefix
    // "NQO", user 7 and counter 3 give "NQO::" plus that time text plus "::7::3". The counter
    // tells apart records that one user makes within the same minute.
    return prefix + "::" + now.toString(QStringLiteral("yy:MM:dd:hh:mm")).toStdString() +
           "::" + std::to_string(userId) + "::" + std::to_string(counter);
}

std::string InsertNextCommand(const std::string &table, const std::string &strId,
                              std::int32_t userId, const std::string &today)
{
    const NewRecordTable *t = Find(table);
    if (!t)
        return {};
    const std::string user = std::to_string(userId);
    const std::string key = t->Key;
    // Branching on the key, not on the caller's table text, makes the case of that text
    // irrelevant; each command names its table in lower case.
    if (key == "order_id")
        return "INSERTNEXT order_id INTO disp_order SET ( str_id='" + strId + "',status='" +
               OrderStatusOrdered + "', country='USA',block_user='" + user + "', xtype='" +
               StaffTypeSales + "', add_date='" + today +
               "') RETURN (order_id,str_id,status,xtype,country,add_date,block_user )";
    if (key == "own_id")
        return "INSERTNEXT own_id INTO disp_owner SET ( str_id='" + strId +
               "', name='New Vendor', country='USA',block_user='" + user +
               "')  RETURN (own_id,str_id,name,country,block_user )";
    if (key == "cust_id")
        return "INSERTNEXT cust_id INTO disp_cust SET ( str_id='" + strId +
               "', name='New Customer', country='USA',block_user='" + user +
               "')  RETURN (cust_id,str_id,name,country,block_user )";
    if (key == "staff_id")
        return "INSERTNEXT staff_id INTO disp_staff SET ( str_id='" + strId +
               "', name='New Personnel', country='USA',block_user='" + user + "', xtype='" +
               StaffTypeSales + "')  RETURN (staff_id,str_id,name,xtype,country,block_user )";
    // Reached only for item_id, because Find returned one of the five entries and the four other
    // keys returned above.
    return "INSERTNEXT item_id INTO disp_item SET ( str_id='" + strId +
           "', item_name='New Item', block_user='" + user +
           "')  RETURN (item_id,str_id,item_name,block_user )";
}

std::string AreaCheckMessage(std::int32_t areaId, double longitude, bool chainRunning,
                             bool timeMapStepFollows, const std::optional<std::string> &areaName)
{
    // The check counts as found for a positive area, or for a running chain with a time map step
    // to follow. Within that, a running chain gives an empty text. Example: area 0, chain running
    // and no time map step falls through to the longitude test.
    if (areaId > 0 || (chainRunning && timeMapStepFollows)) {
        if (chainRunning)
            return {};
        return "Served area is found successfully\n" +
               (areaName ? *areaName : std::string("but area name is not accessible for you."));
    }
    // A longitude of exactly 0 is taken as no geographical point at all.
    if (longitude != 0)
        return "Geographical point is found successfully,\nbut this addres are not served.";
    return "Geographical point for address is not found.";
}
