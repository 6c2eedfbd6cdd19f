#pragma once
// The local database engine: the cache database of one alias directory and
// the shipped reference tables beside it, on SQLite.
//
// A LocalDatabase is one SQLite file (`FileName`) in the alias directory,
// opened with syncing off and the journal in memory (no journal file, yet
// rollback works): the cache is rebuilt every run, so speed counts and a
// crash loses nothing of value. Tables are made by plain "CREATE TABLE"
// texts whose column types keep their desktop meaning (local_schema.h).
// Writes through a table cursor (LocalTable) keep those rules: texts are cut
// to n characters, and an empty text or blob is stored as NULL.
//
// A double-quoted table name holding a path ("..\KTTables\US_State") names a
// shipped table: the table `US_State` inside the SQLite file
// "<alias dir>/../KTTables/US_State.db" (file and table names ignore case).
// Such files are attached read-only on demand, so statements that name them
// run unchanged; the first use must come outside a transaction. Only that
// form reaches a file: any other path is refused, and names in comments,
// literals or other quotes are left alone.
//
// Values always travel as bound parameters (QVariant: null, integers, double,
// QByteArray or QString as text). Table and column names are checked against
// the schema before they are put into SQL.
//
// Threads: one database is used from one thread (the main thread); nothing
// here is locked. Failures throw LocalDbError with SQLite's message.

#include "platform/local_schema.h"
#include "platform/local_statement.h"
#include "platform/unique_handle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
typedef long long int sqlite3_int64;

namespace platform {

class LocalTable;

// The cache database of one alias. Owned by LocalSession (or by a test);
// cursors and queries hold it through a shared pointer.
class LocalDatabase
{
public:
    // The file the database keeps in its directory.
    static constexpr const char *FileName = "local_cache.sqlite";

    // Opens or creates "<directory>/local_cache.sqlite". Throws LocalDbError.
    explicit LocalDatabase(const QString &directory);
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase &) = delete;
    LocalDatabase &operator=(const LocalDatabase &) = delete;

    const QString &Directory() const { return directory_; }

    // Runs one statement that returns no rows (CREATE TABLE, DELETE, …) with
    // its values bound to "?" placeholders. More than one statement, an
    // ATTACH/DETACH or a PRAGMA in the text is refused. Throws LocalDbError.
    void ExecSql(const QByteArray &sql, const QVariantList &params = {});
    // Runs one statement exactly as written, for a text from outside that
    // was checked before (local_authorizer.h): no shipped-name rewrite (so
    // nothing is attached), a double-quoted word must name a table or column,
    // and ATTACH, DETACH, PRAGMA and more than one statement are refused as
    // by ExecSql. Throws LocalDbError.
    void ExecSqlAsWritten(const QByteArray &sql);
    // Rows changed by the last ExecSql.
    int Changes() const;

    // Names of the tables of the database (not the shipped ones), sorted.
    QStringList GetTableNames() const;
    // True for a cache table or a shipped path name that resolves to a table.
    bool TableExists(const QByteArray &name);
    // The schema of a cache table or shipped path name; cached until the
    // table's schema changes. Throws LocalDbError for an unknown table.
    std::shared_ptr<const LocalTableSchema> Schema(const QByteArray &table);

    // Indexes of a table, the primary key (empty name) first when there is one.
    std::vector<LocalIndexDef> Indexes(const QByteArray &table);
    // Index names only, the primary key left out.
    QStringList IndexNames(const QByteArray &table);
    // Creates an index on the ';'-separated fields of a table. Throws for an
    // unknown table or field, an existing name or a unique index the rows break.
    void AddIndex(const QByteArray &table, const QByteArray &indexName, const QByteArray &fields,
                  LocalIndexOptions options);

    // Transactions nest: the outermost Commit writes, Rollback undoes back to
    // the matching BeginTransaction. Held-back posts are written first (so a
    // rollback takes them too). Open cursors keep their rows until Refresh.
    // A shipped table must be named once before a transaction begins: files
    // cannot be attached inside one.
    void BeginTransaction();
    void Commit();
    void Rollback();
    int TransactionDepth() const { return static_cast<int>(savepoints_); }

    // --- for the cursors and queries of this layer ---

    // A prepared statement kept for the life of the database (or until the
    // schema changes). The reference stays valid until then.
    LocalStatement &CachedStatement(const QByteArray &sql);
    // Finalizes a kept statement no longer wanted (one of many field lists a
    // cursor reads by); a later CachedStatement of it prepares it again.
    void ForgetCachedStatement(const QByteArray &sql);
    // Prepares Local SQL after rewriting shipped table names, refusing more
    // than one statement and, when readOnly, anything that writes.
    LocalStatement Prepare(const QByteArray &sql, bool readOnly);
    // Writes the posts that a cursor holds back (LocalTable::SetDeferredPost)
    // before any other statement runs. Cheap when there are none.
    void FlushPendingPosts();
    void SetPendingPoster(LocalTable *table);
    void ForgetPendingPoster(const LocalTable *table);
    // A count that grows with every row written in the table (or in any
    // table, when a write passed by the row-by-row count, as emptying a
    // whole table may): equal counts at two moments mean the table's rows
    // were not written in between. Rolled-back writes count too.
    std::int64_t TableVersion(const QByteArray &table);
    // Rows inserted into the table as the row-by-row count saw them, and
    // every row any statement of the connection wrote, seen or not (SQLite's
    // own count): when from one moment to another both grew by the same
    // number, that many rows were inserted into the table and nothing else
    // was written, apart from rows a REPLACE dropped (neither count sees
    // those). With them: the inserts whose row id was not above the one
    // inserted before it, the row id inserted last, and whether any insert
    // took the smallest row id there is. Neither count goes back when a
    // transaction is undone: `rollbacks` counts those moments. Nor does
    // either see a table made or dropped: the schemas' versions tell.
    struct WriteCounts
    {
        std::int64_t tableInserts = 0;
        std::int64_t allRows = 0;
        std::int64_t unorderedInserts = 0;
        std::int64_t lastInserted = 0;
        bool smallestInserted = false;
        std::int64_t rollbacks = 0;
        std::int64_t mainSchema = 0;
        std::int64_t tempSchema = 0;
    };
    WriteCounts Writes(const QByteArray &table);
    // Transactions undone so far (Writes' `rollbacks`).
    std::int64_t Rollbacks() const { return rollbacks_; }
    // Throws LocalDbError with the connection's last message.
    [[noreturn]] void ThrowLastError(const char *what) const;
    sqlite3 *Handle() const { return db_.get(); }

private:
    struct Shipped
    {
        QByteArray schema; // attached schema name
        QByteArray table;  // the table's name inside the file
    };
    QByteArray RewriteShippedNames(const QByteArray &sql);
    static void NoteRowWritten(void *self, int operation, const char *database, const char *table,
                               sqlite3_int64 rowId);
    void ClearSchemaCaches();
    // The kept statement `verb` followed by the savepoint's number, found
    // through `kept` (by depth) rather than by its text.
    LocalStatement &SavepointStatement(std::vector<LocalStatement *> &kept, const char *verb,
                                       unsigned depth);
    // A schema's version, by its kept PRAGMA statement.
    std::int64_t SchemaVersion(LocalStatement *&kept, const char *sql);

    QString directory_;
    UniqueSqlite db_;
    std::map<QByteArray, std::unique_ptr<LocalStatement>> statements_;
    std::map<QByteArray, std::shared_ptr<const LocalTableSchema>> schemas_;
    std::map<QString, Shipped> attached_; // shipped file path → attached table
    LocalTable *pendingPoster_ = nullptr; // not owned
    // Rows written per table name (as SQLite names it), their sum, and what
    // the connection's own count held beyond that sum when last looked at:
    // when that grows, rows were written unseen, and `unseenWrites_` counts
    // such moments (every table's version moves).
    std::vector<std::pair<std::string, std::int64_t>> rowsWritten_;
    struct Inserts
    {
        std::string table;
        std::int64_t count = 0;
        std::int64_t unordered = 0;
        std::int64_t last = 0;
        bool smallest = false;
    };
    std::vector<Inserts> rowsInserted_;
    std::int64_t rowsSeen_ = 0;
    // Transactions undone, by Rollback or by SQLite itself after an error.
    std::int64_t rollbacks_ = 0;
    static void NoteRollback(void *self);
    std::int64_t rowsUnseen_ = 0;
    std::int64_t unseenWrites_ = 0;
    unsigned savepoints_ = 0;
    // Statements of `statements_`, looked up once: a save opens and closes
    // transactions by the hundred and reads the schemas' versions as often.
    std::vector<LocalStatement *> savepointBegins_;
    std::vector<LocalStatement *> savepointReleases_;
    LocalStatement *mainSchemaVersion_ = nullptr;
    LocalStatement *tempSchemaVersion_ = nullptr;
    int authorizerMode_ = 0;
    // SQLite's authorizer: refuses what the current mode does not allow.
    static int Authorize(void *self, int action, const char *, const char *, const char *,
                         const char *);
    Shipped AttachShipped(const QByteArray &path);
};

// True when a failure's message carries SQLite's text for storage that
// cannot take a write (full, read-only, failing or not to be opened), as
// opposed to a value or a statement the database refused.
bool IsStorageFailure(const std::string &message);

// Begins a transaction and rolls it back unless Commit was called.
class LocalTransaction
{
public:
    explicit LocalTransaction(LocalDatabase &db);
    ~LocalTransaction();
    LocalTransaction(const LocalTransaction &) = delete;
    LocalTransaction &operator=(const LocalTransaction &) = delete;
    void Commit();

private:
    LocalDatabase &db_;
    bool done_ = false;
};

} // namespace platform
