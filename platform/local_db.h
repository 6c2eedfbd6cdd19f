#pragma once
// The local database engine: the cache database of one alias directory and
// the shipped reference tables beside it, on SQLite.
//
// A LocalDatabase is one SQLite file (`FileName`) in the alias directory,
// opened with syncing off and the journal in memory (no journal file, yet
// rollback works): the cache is rebuilt every run, so speed counts and a
// crash loses nothing of value. Tables are made by
// plain "CREATE TABLE" texts whose column types keep their desktop meaning:
//   INTEGER          32-bit integer
//   NUMERIC          floating-point number
//   CHARACTER(n)     text of at most n bytes (longer texts are cut)
//   BLOB(n,1)        memo (text kept as bytes)
//   BLOB(n,2), BLOB  binary
// Writes through a table cursor (LocalTable) keep those rules: texts are cut
// to n bytes, and an empty text or blob is stored as NULL.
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

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class LocalTable;

// A failure of the local database: a bad statement, an unknown table or
// field, a value that does not convert to its column's type, a constraint.
class LocalDbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The desktop meaning of a column's declared type.
enum class LocalFieldType {
    Integer, // INTEGER: 32-bit integer
    Float,   // NUMERIC, REAL, FLOAT, DOUBLE
    String,  // CHARACTER(n), CHAR, VARCHAR, TEXT: text bytes
    Memo,    // BLOB(n,1): text bytes kept as a blob
    Blob,    // BLOB(n,2), BLOB: raw bytes
};

// One column of a table, in table order.
struct LocalFieldDef
{
    QByteArray name;
    LocalFieldType type = LocalFieldType::String;
    int size = 0; // String: the n of CHARACTER(n), 0 for no limit
};

// One index of a table as the engine keeps it.
struct LocalIndexDef
{
    QByteArray name;                // empty for the primary key
    std::vector<QByteArray> fields; // in key order
    bool unique = false;
    bool caseInsensitive = false; // text keys compare without regard to case
    bool descending = false;
};

// What AddIndex makes.
struct LocalIndexOptions
{
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

// The columns and indexes of one table. Field look-ups ignore case.
struct LocalTableSchema
{
    QByteArray name;       // as the engine knows it
    QByteArray database;   // "main", or the attached file of a shipped table
    QByteArray sqlName;    // quoted, schema-qualified name to put into SQL
    bool readOnly = false; // a shipped table
    std::vector<LocalFieldDef> fields;
    std::vector<int> primaryKey; // field positions, empty when none

    // Position of a field, −1 when the table has none of that name.
    int FieldIndex(const QByteArray &fieldName) const;
};

// A prepared statement, finalized when it goes. Binds QVariant values.
class LocalStatement
{
public:
    LocalStatement() = default;
    LocalStatement(sqlite3 *db, const QByteArray &sql); // throws LocalDbError
    LocalStatement(LocalStatement &&other) noexcept;
    LocalStatement &operator=(LocalStatement &&other) noexcept;
    LocalStatement(const LocalStatement &) = delete;
    LocalStatement &operator=(const LocalStatement &) = delete;
    ~LocalStatement();

    // Resets the statement and binds the values to ?1, ?2, …
    void Bind(const QVariantList &values);
    // Binds one value (position from 1): QByteArray and QString as text.
    void BindValue(int position, const QVariant &value);
    // Binds bytes as a blob (a null array as NULL).
    void BindBlob(int position, const QByteArray &bytes);
    // Binds the bytes of a QByteArray value (text, or blob when `blob`)
    // without copying them: the caller keeps `value` alive and unchanged
    // until the statement has been stepped and reset. Other values bind as
    // BindValue does.
    void BindStored(int position, const QVariant &value, bool blob);
    // Steps once: true when a row is ready, false when done. Throws on error.
    bool Step();
    void Reset();
    int ColumnCount() const;
    QByteArray ColumnName(int column) const;
    // The declared type of a result column taken from a table, empty otherwise.
    QByteArray ColumnDeclType(int column) const;
    // The column's value: null, qint64, double or QByteArray.
    QVariant Column(int column) const;
    qint64 ColumnInt(int column) const;
    sqlite3_stmt *Handle() const { return stmt_; }

private:
    sqlite3 *db_ = nullptr; // not owned
    sqlite3_stmt *stmt_ = nullptr;
};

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
    // Prepares Local SQL after rewriting shipped table names, refusing more
    // than one statement and, when readOnly, anything that writes.
    LocalStatement Prepare(const QByteArray &sql, bool readOnly);
    // Writes the posts that a cursor holds back (LocalTable::SetDeferredPost)
    // before any other statement runs. Cheap when there are none.
    void FlushPendingPosts();
    void SetPendingPoster(LocalTable *table);
    void ForgetPendingPoster(const LocalTable *table);
    // Throws LocalDbError with the connection's last message.
    [[noreturn]] void ThrowLastError(const char *what) const;
    sqlite3 *Handle() const { return db_.get(); }

private:
    struct Shipped
    {
        QByteArray schema; // attached schema name
        QByteArray table;  // the table's name inside the file
    };
    struct Closer
    {
        void operator()(sqlite3 *db) const;
    };
    QByteArray RewriteShippedNames(const QByteArray &sql);
    void ClearSchemaCaches();

    QString directory_;
    std::unique_ptr<sqlite3, Closer> db_;
    std::map<QByteArray, std::unique_ptr<LocalStatement>> statements_;
    std::map<QByteArray, std::shared_ptr<const LocalTableSchema>> schemas_;
    std::map<QString, Shipped> attached_; // shipped file path → attached table
    LocalTable *pendingPoster_ = nullptr; // not owned
    unsigned savepoints_ = 0;
    int authorizerMode_ = 0;
    // SQLite's authorizer: refuses what the current mode does not allow.
    static int Authorize(void *self, int action, const char *, const char *, const char *,
                         const char *);
    Shipped AttachShipped(const QByteArray &path);
};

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

// The process's named databases ("aliases"): an alias names a directory, and
// its database opens on first use. Main thread only.
class LocalSession
{
public:
    // Registers an alias for a directory (replacing one of the same name,
    // which closes its database). Names compare without regard to case.
    static void AddAlias(const QString &alias, const QString &directory);
    // Forgets the alias and closes its database once no cursor holds it.
    static void DeleteAlias(const QString &alias);
    static bool IsAlias(const QString &alias);
    static QStringList AliasNames();
    static QString AliasPath(const QString &alias); // empty when unknown
    // The alias's database, opened on demand. Throws LocalDbError for an
    // unknown alias or a database that cannot be opened.
    static std::shared_ptr<LocalDatabase> Database(const QString &alias);
    // Table names of an alias's database, as GetTableNames.
    static QStringList GetTableNames(const QString &alias);
};

// A name in double quotes for SQL, inner quotes doubled.
QByteArray LocalQuoteName(const QByteArray &name);

// Converts a text to a field's type the way the engine does on assignment:
// Integer "12" (32-bit range, blanks around allowed), Float "12.5" ("." as the
// separator, locale-independent), String cut to `size` bytes (never inside a
// UTF-8 sequence), Memo and Blob as they are; an empty text gives null.
// Throws LocalDbError when the text is no number.
QVariant LocalConvertText(const LocalFieldDef &field, const QByteArray &text);
// Converts any value to what the field stores (null stays null; texts as
// LocalConvertText).
QVariant LocalConvertValue(const LocalFieldDef &field, const QVariant &value);
// As above; a value that already keeps the field's rules is moved, not copied.
QVariant LocalConvertValue(const LocalFieldDef &field, QVariant &&value);
// The field a column of the declared type makes ("CHARACTER(32)" → String
// of 32 bytes, "BLOB(128,1)" → Memo, …).
LocalFieldDef LocalFieldFromDeclaration(const QByteArray &name, const QByteArray &declaredType);

} // namespace platform
