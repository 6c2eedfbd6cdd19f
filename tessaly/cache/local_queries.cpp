/*
 * Wraps platform::LocalQuery for one-off questions to the cache database named by CacheAliasName.
 * Each function that makes its own query creates it with NUQ_NewLocalQuery, opens it through
 * NUQ_OpenQuery, reads it and hands it to NUQ_FreeDataSet, which closes it and destroys it on
 * return. Exceptions from the platform layer are caught inside each function and become a false
 * result or zeroed outputs. NUQ_LocateInGrids works instead on the grid tables of DataModule's
 * bridges.
 */
#include "tessaly/cache/local_queries.h"

#include "platform/local_query.h"
#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"

#include <QString>

#include <exception>

namespace {

// Table names are compared without regard to case, so a bridge whose table name differs only in
// case still matches.
bool SameTable(const std::string &a, const std::string &b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

std::unique_ptr<platform::LocalQuery> NUQ_NewLocalQuery()
{
    auto query = std::make_unique<platform::LocalQuery>();
    query->SetDatabaseName(QString::fromStdString(CacheAliasName));
    return query;
}

// The query is taken by value, so it is destroyed when this function returns, whether or not
// closing succeeded.
void NUQ_FreeDataSet(std::unique_ptr<platform::LocalQuery> dataSet)
{
    if (dataSet && dataSet->Active()) {
        try {
            dataSet->Close();
        } catch (const std::exception &) {
            // Closing a query only drops its rows; the query goes either way.
        }
    }
}

bool NUQ_OpenQuery(platform::LocalQuery *query, const QByteArray &sql, const QVariantList &values)
{
    if (!query)
        return false;
    try {
        // Closed first, so the same query object can be reopened with a new statement.
        if (query->Active())
            query->Close();
        query->SetSql(sql, values);
        query->Open();
        query->First();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool NUQ_ExecLocalSql(const QByteArray &sql, const QVariantList &values)
{
    auto query = NUQ_NewLocalQuery();
    try {
        query->SetSql(sql, values);
        query->ExecSql();
    } catch (const std::exception &) {
        NUQ_FreeDataSet(std::move(query));
        return false;
    }
    NUQ_FreeDataSet(std::move(query));
    return true;
}

bool NUQ_FillListFromQuery(AStringList *list, const QByteArray &sql, const QByteArray &keyField,
                           const QByteArray &firstField, const QByteArray &secondField,
                           const QVariantList &values)
{
    auto query = NUQ_NewLocalQuery();
    // The && stops at a failed open and leaves the list untouched; a read failure partway through
    // keeps the entries already added.
    const bool filled =
        NUQ_OpenQuery(query.get(), sql, values) &&
        NUQ_FillListFromDataSet(list, query.get(), keyField, firstField, secondField);
    NUQ_FreeDataSet(std::move(query));
    return filled;
}

bool NUQ_FillListFromDataSet(AStringList *list, platform::LocalDataSet *dataSet,
                             const QByteArray &keyField, const QByteArray &firstField,
                             const QByteArray &secondField)
{
    if (!list || !dataSet)
        return false;
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            // The integer key becomes the entry's object; for example, a record with key 42 and
            // first field "North" adds ("North", 42).
            const auto key = static_cast<std::intptr_t>(dataSet->AsInteger(keyField));
            list->Add(NUQ_FormatRecordText(dataSet, firstField, secondField), key);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::string NUQ_FormatRecordText(platform::LocalDataSet *dataSet, const QByteArray &firstField,
                                 const QByteArray &secondField)
{
    if (!dataSet)
        return {};
    std::string text;
    if (!firstField.isEmpty())
        text = dataSet->AsString(firstField).toStdString();
    if (!secondField.isEmpty()) {
        // With first "Smith" and second "12" the text is "Smith (12)"; with an empty first value
        // it is just "12", without parentheses.
        const bool first = !text.empty();
        if (first)
            text += " (";
        text += dataSet->AsString(secondField).toStdString();
        if (first)
            text += ")";
    }
    return text;
}

void NUQ_CopyStringsWithObjects(AStringList *destination, const AStringList *source)
{
    if (!destination || !source)
        return;
    for (const ANameItem &item : source->Items)
        destination->Add(item.Text, item.Object);
}

void NUQ_LocateInGrids(const std::string &tableName, const QByteArray &keyFields,
                       const QVariantList &keyValues)
{
    if (!DataModule)
        return;
    platform::LocalLocateOptions options;
    options.partialKey = true;
    for (int i = 0; i < DataModule->Bridges.Count(); ++i) {
        ASDMBridge *bridge = DataModule->Bridges.Items(i);
        if (!bridge || !bridge->Active || !SameTable(bridge->TableName, tableName))
            continue;
        platform::LocalTable *grid = bridge->GridTable.get();
        if (!grid || !grid->Active())
            continue;
        try {
            grid->Locate(keyFields, keyValues, options);
        } catch (const std::exception &) {
            // A grid that cannot locate keeps its place; the others still move.
        }
    }
}

bool NUQ_GetAreaCenter(std::int64_t areaId, double *longitude, double *latitude)
{
    if (longitude)
        *longitude = 0;
    if (latitude)
        *latitude = 0;
    // The outputs are zeroed before these checks, so a caller gets 0 and 0 even when the id is 0.
    if (areaId == 0 || !longitude || !latitude)
        return false;
    auto query = NUQ_NewLocalQuery();
    bool found = false;
    try {
        if (NUQ_OpenQuery(query.get(), "select * from disp_area where area_id=?",
                          {QVariant::fromValue<qint64>(areaId)}) &&
            !query->IsEmpty()) {
            // The centre is the midpoint of each pair of bounds: frlon 10 and tolon 12 give 11,
            // and latitude works the same way.
            const double frlon = query->AsFloat("frlon");
            const double frlat = query->AsFloat("frlat");
            *longitude = frlon + (query->AsFloat("tolon") - frlon) * 0.5;
            *latitude = frlat + (query->AsFloat("tolat") - frlat) * 0.5;
            found = true;
        }
    } catch (const std::exception &) {
        *longitude = 0;
        *latitude = 0;
        found = false;
    }
    NUQ_FreeDataSet(std::move(query));
    return found;
}

bool NUQ_FindAreaByPoint(double longitude, double latitude, std::int64_t *areaId,
                         std::string *areaName)
{
    // A coordinate equal to 0 counts as no position and gives false without running a query.
    if (longitude == 0 || latitude == 0 || !areaId || !areaName)
        return false;
    auto query = NUQ_NewLocalQuery();
    bool found = false;
    // Box edges count as inside (<= and >=); where boxes overlap, the rows come ordered by name
    // and only the first row is read.
    try {
        // The box bounds are compared as numbers: the cache keeps them in
        // numeric columns, and a bound double compares numerically.
        if (NUQ_OpenQuery(query.get(),
                          "select area_id,name from disp_area where frlon <= ? and tolon >= ? "
                          "and frlat <= ? and tolat >= ? order by name",
                          {longitude, longitude, latitude, latitude}) &&
            !query->IsEmpty()) {
            *areaId = query->AsInteger("area_id");
            *areaName = query->AsString("name").toStdString();
            found = true;
        }
    } catch (const std::exception &) {
        found = false;
    }
    NUQ_FreeDataSet(std::move(query));
    return found;
}
