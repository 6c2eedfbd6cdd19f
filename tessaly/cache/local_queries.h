#pragma once
// Questions the client answers from its local cache instead of the server:
// queries on the per-run cache database, lists filled from them, display
// texts of records, and the served area that holds a point. Every value goes
// into a statement as a bound value, never as SQL text.
//
// Main thread only (the cache is used only there). Nothing here throws: a
// failure is the result (false, or an output left unchanged).

#include <QByteArray>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <string>

class AStringList;

namespace platform {
class LocalDataSet;
class LocalQuery;
} // namespace platform

// A new query on the cache database (alias CacheAliasName); no owner.
std::unique_ptr<platform::LocalQuery> NUQ_NewLocalQuery();
// Closes the dataset when it is open, then frees it.
void NUQ_FreeDataSet(std::unique_ptr<platform::LocalQuery> dataSet);

// Closes the query, sets the statement and its values, opens it and moves to
// its first record. False for no query or when opening fails.
bool NUQ_OpenQuery(platform::LocalQuery *query, const QByteArray &sql,
                   const QVariantList &values = {});
// Runs one statement that returns no rows on the cache; false on failure.
bool NUQ_ExecLocalSql(const QByteArray &sql, const QVariantList &values = {});

// Appends one entry per record of the query: the key field's integer as the
// object, NUQ_FormatRecordText (first, second) as the text. The list is not
// emptied first. False when the query cannot be opened or reading fails.
bool NUQ_FillListFromQuery(AStringList *list, const QByteArray &sql, const QByteArray &keyField,
                           const QByteArray &firstField, const QByteArray &secondField,
                           const QVariantList &values = {});
// The same over an open dataset, from its first record to its end.
bool NUQ_FillListFromDataSet(AStringList *list, platform::LocalDataSet *dataSet,
                             const QByteArray &keyField, const QByteArray &firstField,
                             const QByteArray &secondField);
// The display text of the current record: the first field's value, then,
// when a second field is named, " (" second ")" after a non-empty first value
// or the second value alone. Empty for no dataset.
std::string NUQ_FormatRecordText(platform::LocalDataSet *dataSet, const QByteArray &firstField,
                                 const QByteArray &secondField);
// Appends every entry of `source` with its object to `destination`.
void NUQ_CopyStringsWithObjects(AStringList *destination, const AStringList *source);

// Moves every open grid of the table to the first record whose key fields
// (';'-separated) start with the values, compared with regard to case.
void NUQ_LocateInGrids(const std::string &tableName, const QByteArray &keyFields,
                       const QVariantList &keyValues);

// The centre of a served area's box; both outputs are 0 and the result false
// when the area id is 0 or not cached.
bool NUQ_GetAreaCenter(std::int64_t areaId, double *longitude, double *latitude);
// The served area whose box holds the point (the first by name where boxes
// meet); false when a coordinate is 0 or no box holds it.
bool NUQ_FindAreaByPoint(double longitude, double latitude, std::int64_t *areaId,
                         std::string *areaName);
