#pragma once
// A temporary cache database with the nine cache tables and a few rows in
// each, and a fingerprint of a table's rows, for the harnesses that check
// that outside input changes no table but the one it names.

#include "fuzz_check.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "tessaly/cache/cache_tables.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

namespace fuzz {

// The cache of one harness run: alias "FuzzCache" in a temporary directory.
struct FuzzCache
{
    static constexpr const char *Alias = "FuzzCache";

    FuzzCache()
    {
        FUZZ_CHECK(dir.isValid(), "a temporary directory for the cache");
        platform::LocalSession::AddAlias(QString::fromLatin1(Alias), dir.path());
        db = platform::LocalSession::Database(QString::fromLatin1(Alias));
        FUZZ_CHECK(CreateLocalTables(*db).empty(), "every cache table is created");
        // Three rows per table, the key and the first text column set.
        for (const LocalCacheTable &table : LocalCacheTables()) {
            for (int id = 1; id <= 3; ++id)
                db->ExecSql(QByteArray("INSERT INTO \"") + table.name +
                                "\" (JUBNETRECORDID, grid_flag) VALUES (?, ?)",
                            {QVariant(id), QVariant(id * 7)});
        }
    }

    // Every row of a table (or of the schema) as one text.
    std::string Fingerprint(const char *table) const
    {
        std::string out;
        const std::string sql = std::string("SELECT * FROM \"") + table + "\"";
        sqlite3_stmt *raw = nullptr;
        FUZZ_CHECK(sqlite3_prepare_v2(db->Handle(), sql.c_str(), -1, &raw, nullptr) == SQLITE_OK,
                   "a table can be read");
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, sqlite3_finalize);
        while (sqlite3_step(raw) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(raw); ++c) {
                out += std::to_string(sqlite3_column_type(raw, c)) + ':';
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_blob(raw, c));
                out.append(text ? text : "",
                           static_cast<std::size_t>(sqlite3_column_bytes(raw, c)));
                out += '|';
            }
            out += '\n';
        }
        return out;
    }

    // Fingerprints of every cache table and of the schema.
    std::map<std::string, std::string> Tables() const
    {
        std::map<std::string, std::string> all;
        for (const LocalCacheTable &table : LocalCacheTables())
            all[table.name] = Fingerprint(table.name);
        all["sqlite_schema"] = Fingerprint("sqlite_schema");
        return all;
    }

    // The names of the databases the connection has open: main, and temp
    // once something used it.
    bool OnlyMainAttached() const
    {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db->Handle(), "PRAGMA database_list", -1, &raw, nullptr) !=
            SQLITE_OK)
            return false;
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, sqlite3_finalize);
        bool only = true;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char *>(sqlite3_column_text(raw, 1));
            only = only && (name == "main" || name == "temp");
        }
        return only;
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDatabase> db;
};

// Case-insensitive equality of ASCII names, as the cache compares them.
inline bool SameTableName(const std::string &a, const std::string &b)
{
    return QByteArray::fromStdString(a).compare(QByteArray::fromStdString(b),
                                                Qt::CaseInsensitive) == 0;
}

} // namespace fuzz
