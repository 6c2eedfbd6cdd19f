#pragma once
// What a new record starts as on the server: the INSERTNEXT command of each
// table that the create master makes records in, the record-number prefix and
// the temporary `str_id` that finds the record when it arrives in the cache,
// and the text that reports a finished served-area check.

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>

// The record-number prefix of a table ("NQO" for orders), compared without
// regard to case; empty for a table the create master does not make.
std::string NewRecordPrefix(const std::string &table);

// The key column of such a table ("order_id"), empty for any other.
std::string NewRecordKeyField(const std::string &table);

// prefix "::" yy:mm:dd:hh:nn "::" user "::" counter.
std::string TemporaryStrId(const std::string &prefix, const QDateTime &now, std::int32_t userId,
                           std::int32_t counter);

// The INSERTNEXT command of the table, empty for any other. `strId` and the
// user id are the only values put into it; `today` is "yyyy-mm-dd". The
// temporary str_id is our own text of digits, colons and the prefix, so it
// needs no quoting.
std::string InsertNextCommand(const std::string &table, const std::string &strId,
                              std::int32_t userId, const std::string &today);

// What the served-area check tells once the record is back: nothing while an
// after-save chain runs (when the time map step reports instead), else found
// and named (or the name not accessible), a point outside the served areas,
// or no point at all. `areaName` is none when the name list has no entry.
std::string AreaCheckMessage(std::int32_t areaId, double longitude, bool chainRunning,
                             bool timeMapStepFollows, const std::optional<std::string> &areaName);
