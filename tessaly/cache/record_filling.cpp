#include "tessaly/cache/record_filling.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_text.h"

#include <QString>

#include <exception>

namespace {

bool IsTable(const std::string &name, const char *table)
{
    return QString::fromStdString(name).compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
}

std::intptr_t ValueOf(platform::LocalDataSet &dataSet, const char *field)
{
    return static_cast<std::intptr_t>(dataSet.AsInteger(field));
}

std::string TextOf(platform::LocalDataSet &dataSet, const char *field)
{
    return dataSet.AsString(field).toStdString();
}

// The home coordinates that every table but orders and items carries.
void FillHomes(platform::LocalDataSet &dataSet, TABookItem &item)
{
    item.SetNumber(1, dataSet.AsFloat("homelat"));
    item.SetNumber(2, dataSet.AsFloat("homelon"));
    item.SetNumber(3, dataSet.AsFloat("homelat2"));
    item.SetNumber(4, dataSet.AsFloat("homelon2"));
}

// The bridge of a cached table with its edit table, or null.
ASDMBridge *CachedBridge(const std::string &tableName)
{
    if (!DataModule)
        return nullptr;
    ASDMBridge *bridge = DataModule->BridgeByTable(tableName, true);
    return bridge && bridge->GetEditTable() ? bridge : nullptr;
}

} // namespace

std::int32_t NUQ_OrderDuration(std::int64_t timeToWork)
{
    if (timeToWork < 15 || timeToWork > 300)
        return 60;
    return static_cast<std::int32_t>(timeToWork / 15 * 15);
}

void NUQ_FillOrderBookItem(platform::LocalDataSet *dataSet, TABookItem *item)
{
    if (!dataSet || !item)
        return;
    item->SetValue(0, ValueOf(*dataSet, "JUBNETRECORDID"));
    item->SetValue(1, ValueOf(*dataSet, "order_id"));
    item->SetValue(3, ValueOf(*dataSet, "area_id"));
    item->SetValue(4, ValueOf(*dataSet, "staff_id"));
    item->SetValue(8, NUQ_OrderDuration(dataSet->AsInteger("timetowork")));
    item->SetNumber(0, AStringToDateTime(TextOf(*dataSet, "appointment")));
    item->SetNumber(1, dataSet->AsFloat("latitude"));
    item->SetNumber(2, dataSet->AsFloat("longitude"));
    item->SetText(0, TextOf(*dataSet, "str_no"));
    item->SetText(1, TextOf(*dataSet, "status"));
    item->SetText(2, TextOf(*dataSet, "xtype"));
}

void NUQ_FillBookItem(platform::LocalDataSet *dataSet, TABookItem *item,
                      const std::string &tableName)
{
    if (!dataSet || !item)
        return;
    if (IsTable(tableName, "disp_order")) {
        NUQ_FillOrderBookItem(dataSet, item);
        return;
    }
    item->SetValue(0, ValueOf(*dataSet, "JUBNETRECORDID"));
    item->SetText(0, TextOf(*dataSet, "str_no"));
    if (IsTable(tableName, "disp_item"))
        return;
    if (IsTable(tableName, "disp_staff")) {
        item->SetValue(1, ValueOf(*dataSet, "staff_id"));
        item->SetValue(5, ValueOf(*dataSet, "cust_id"));
        item->SetValue(6, ValueOf(*dataSet, "own_id"));
        item->SetText(2, TextOf(*dataSet, "xtype"));
    } else {
        if (IsTable(tableName, "disp_cust"))
            item->SetValue(1, ValueOf(*dataSet, "cust_id"));
        else if (IsTable(tableName, "disp_owner"))
            item->SetValue(1, ValueOf(*dataSet, "own_id"));
        item->SetValue(3, ValueOf(*dataSet, "area_id"));
    }
    FillHomes(*dataSet, *item);
}

void NUQ_RefreshBookItems(TABook *book)
{
    if (!book || book->Count() == 0)
        return;
    ASDMBridge *bridge = CachedBridge(book->TableName);
    if (!bridge)
        return;
    try {
        int index = 0;
        while (index < book->Count()) {
            TABookItem *item = book->Item(index);
            if (bridge->LocateRecord(item->GetValue(0))) {
                NUQ_FillBookItem(bridge->GetEditTable(), item, book->TableName);
                ++index;
            } else {
                book->Delete(index);
            }
        }
    } catch (const std::exception &) {
        // The items refreshed so far stay; the rest keep their old values.
    }
}

void NUQ_SetGridFlag(TABook *book, std::int32_t value)
{
    if (!book)
        return;
    ASDMBridge *bridge = CachedBridge(book->TableName);
    if (!bridge)
        return;
    try {
        // One prepared statement for all records, in one transaction: a
        // save of thousands of records marks them at the cost of one
        // update each.
        const QString alias = bridge->Module && !bridge->Module->DatabaseName.isEmpty()
                                  ? bridge->Module->DatabaseName
                                  : QString::fromStdString(CacheAliasName);
        const std::shared_ptr<platform::LocalDatabase> db = platform::LocalSession::Database(alias);
        const QByteArray table = QByteArray::fromStdString(bridge->TableName);
        if (!db->TableExists(table) || db->Schema(table)->FieldIndex("grid_flag") < 0)
            return;
        platform::LocalTransaction transaction(*db);
        platform::LocalStatement &update = db->CachedStatement(
            "UPDATE " + table + " SET grid_flag = ?1 WHERE JUBNETRECORDID = ?2");
        for (int i = 0; i < book->Count(); ++i) {
            update.Bind({QVariant::fromValue<qint64>(value),
                         QVariant::fromValue<qint64>(book->Item(i)->GetValue(0))});
            update.Step();
        }
        update.Reset();
        transaction.Commit();
    } catch (const std::exception &) {
        // Nothing is marked: the transaction is rolled back.
    }
}
