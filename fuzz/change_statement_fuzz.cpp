// The UPDATE or DELETE of another client's change notification (kind 3): the
// block's text gives the table (parameter 1) and the statement (parameter 3),
// which is checked under the authorizer and then run on a real cache as the
// main window does. Whatever the statement, no table but the notification's
// changes, the schema stays, nothing is attached, and a refused statement
// changes nothing at all.
#include "cache_snapshot.h"

#include "platform/local_authorizer.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/server_notification.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::FuzzCache cache;
    static const std::map<std::string, std::string> before = cache.Tables();

    NUQ_AdminNotify_impl notify;
    if (notify.LoadFromBuffer(data, static_cast<std::int64_t>(size)) != S_OK ||
        notify.GetParamCount() < 4)
        return 0;
    std::string table = notify.GetParam(1);
    std::transform(table.begin(), table.end(), table.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string statement = notify.GetParam(3);

    platform::LocalDatabase &db = *cache.db;
    db.BeginTransaction();
    std::string error;
    const bool ran = platform::ExecAuthorizedStatement(
        db, QByteArray::fromStdString(table), QByteArray::fromStdString(statement), &error);
    FUZZ_CHECK(ran || !error.empty(), "a refused statement says why");
    const std::map<std::string, std::string> after = cache.Tables();
    for (const auto &[name, rows] : before) {
        if (!ran || !fuzz::SameTableName(name, table))
            FUZZ_CHECK(after.at(name) == rows,
                       "no table but the notification's changes, and a refused statement "
                       "changes nothing");
    }
    FUZZ_CHECK(cache.OnlyMainAttached(), "nothing is attached");
    db.Rollback();
    return 0;
}
