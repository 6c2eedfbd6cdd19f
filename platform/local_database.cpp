// The cache database of one alias on SQLite: opening, Local SQL with shipped
// table paths, schemas and indexes, transactions.
#include "platform/local_database.h"

#include "platform/local_table.h"
#include "platform/local_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>

#include <sqlite3.h>

namespace platform {

namespace {

// What statements prepared from outside text may do.
enum AuthorizerMode {
    AuthorizeAll = 0,      // our own statements
    AuthorizeReadOnly = 1, // queries and filters: read only
    AuthorizeExec = 2,     // ExecSql: no ATTACH, DETACH or PRAGMA
};

QByteArray QuoteName(const QByteArray &name)
{
    return LocalQuoteName(name);
}

const QString IndexPrefixSeparator = QStringLiteral("__");

bool IsPlainName(const QByteArray &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return pattern.match(QString::fromLatin1(name)).hasMatch();
}

// The folder of the shipped tables, beside the cache directories.
constexpr const char *ShippedFolder = "KTTables";

// A counted table's name against one asked for, case-insensitive as SQLite
// names are, without a copy of either.
bool SameTableName(const std::string &counted, const QByteArray &table)
{
    // Names of another length never match: most counted tables are passed by
    // their size alone.
    return static_cast<qsizetype>(counted.size()) == table.size() &&
           qstrnicmp(counted.data(), table.size(), table.constData(), table.size()) == 0;
}

bool IsShippedPath(const QByteArray &name)
{
    return name.contains('\\') || name.contains('/');
}

// SQLite counts every allocation for its memory statistics under one global
// lock; nothing here reads them, and a save allocates hundreds of times. The
// setting holds only before SQLite's first use (later it is refused, which
// changes nothing) and must not meet another thread's use of SQLite: it is
// made while the program starts, before main and any thread, and again by the
// first database for a global made earlier.
void LeaveMemoryUncounted()
{
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

[[maybe_unused]] const bool memoryUncountedAtStart = (LeaveMemoryUncounted(), true);

} // namespace

LocalDatabase::LocalDatabase(const QString &directory) : directory_(QDir(directory).absolutePath())
{
    LeaveMemoryUncounted();
    const QByteArray file =
        QFile::encodeName(QDir(directory_).filePath(QString::fromLatin1(FileName)));
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                       SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    db_.reset(handle);
    if (rc != SQLITE_OK) {
        throw LocalDbError("Cannot open the local database in '" + directory_.toStdString() +
                           "': " + (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc)));
    }
    // The cache is rebuilt every run: no syncing, and the journal stays in
    // memory (no file), which keeps rollback working. Its directory belongs
    // to this run alone, so the file stays locked once used: no lock taken,
    // file checked and lock dropped again around every statement.
    for (const char *pragma :
         {"PRAGMA journal_mode=MEMORY", "PRAGMA synchronous=OFF", "PRAGMA temp_store=MEMORY",
          "PRAGMA cache_size=-32768", "PRAGMA locking_mode=EXCLUSIVE"}) {
        if (sqlite3_exec(db_.get(), pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
            ThrowLastError(pragma);
        }
    }
    sqlite3_set_authorizer(db_.get(), &LocalDatabase::Authorize, this);
    sqlite3_update_hook(db_.get(), &LocalDatabase::NoteRowWritten, this);
    sqlite3_rollback_hook(db_.get(), &LocalDatabase::NoteRollback, this);
}

namespace {

void CountRow(std::vector<std::pair<std::string, std::int64_t>> &counts, const char *table)
{
    for (auto &[name, count] : counts) {
        if (name == table) {
            ++count;
            return;
        }
    }
    counts.emplace_back(table, 1);
}

} // namespace

void LocalDatabase::NoteRowWritten(void *self, int operation, const char *, const char *table,
                                   sqlite3_int64 rowId)
{
    auto *db = static_cast<LocalDatabase *>(self);
    ++db->rowsSeen_;
    CountRow(db->rowsWritten_, table);
    if (operation == SQLITE_INSERT) {
        auto found =
            std::find_if(db->rowsInserted_.begin(), db->rowsInserted_.end(),
                         [table](const Inserts &inserts) { return inserts.table == table; });
        if (found == db->rowsInserted_.end()) {
            found = db->rowsInserted_.insert(found, Inserts{table});
        }
        if (found->count > 0 && rowId <= found->last) {
            ++found->unordered;
        }
        found->smallest = found->smallest || rowId == std::numeric_limits<sqlite3_int64>::min();
        found->last = rowId;
        ++found->count;
    }
}

void LocalDatabase::NoteRollback(void *self)
{
    ++static_cast<LocalDatabase *>(self)->rollbacks_;
}

LocalDatabase::WriteCounts LocalDatabase::Writes(const QByteArray &table)
{
    WriteCounts counts;
    counts.allRows = sqlite3_total_changes64(db_.get());
    counts.rollbacks = rollbacks_;
    counts.mainSchema = SchemaVersion(mainSchemaVersion_, "PRAGMA main.schema_version");
    counts.tempSchema = SchemaVersion(tempSchemaVersion_, "PRAGMA temp.schema_version");
    for (const Inserts &inserts : rowsInserted_) {
        if (SameTableName(inserts.table, table)) {
            counts.tableInserts = inserts.count;
            counts.unorderedInserts = inserts.unordered;
            counts.lastInserted = inserts.last;
            counts.smallestInserted = inserts.smallest;
        }
    }
    return counts;
}

std::int64_t LocalDatabase::SchemaVersion(LocalStatement *&kept, const char *sql)
{
    if (!kept)
        kept = &CachedStatement(sql);
    LocalStatement &version = *kept;
    version.Bind({});
    const std::int64_t value = version.Step() ? version.ColumnInt(0) : -1;
    version.Reset();
    return value;
}

std::int64_t LocalDatabase::TableVersion(const QByteArray &table)
{
    // SQLite's own count takes in rows that the hook does not see (a whole
    // table emptied at once): any such moment moves every version.
    const std::int64_t unseen = sqlite3_total_changes64(db_.get()) - rowsSeen_;
    if (unseen != rowsUnseen_) {
        rowsUnseen_ = unseen;
        ++unseenWrites_;
    }
    std::int64_t written = 0;
    for (const auto &[name, count] : rowsWritten_) {
        if (SameTableName(name, table)) {
            written += count;
        }
    }
    // The unseen moments weigh more than any count of rows can reach.
    return written + (unseenWrites_ << 40);
}

LocalDatabase::~LocalDatabase()
{
    // Statements go before the connection; a held-back post is lost with a
    // cursor that outlives its database only if it was never flushed.
    if (pendingPoster_) {
        try {
            FlushPendingPosts();
        } catch (const LocalDbError &) {
            // The database closes anyway; nothing can be reported from here.
        }
    }
    statements_.clear();
}

int LocalDatabase::Authorize(void *self, int action, const char *, const char *, const char *,
                             const char *)
{
    const int mode = static_cast<LocalDatabase *>(self)->authorizerMode_;
    if (mode == AuthorizeReadOnly) {
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
        }
    }
    if (mode == AuthorizeExec &&
        (action == SQLITE_ATTACH || action == SQLITE_DETACH || action == SQLITE_PRAGMA)) {
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

void LocalDatabase::ThrowLastError(const char *what) const
{
    throw LocalDbError(std::string(what) + ": " + sqlite3_errmsg(db_.get()));
}

bool IsStorageFailure(const std::string &message)
{
    for (const int code : {SQLITE_FULL, SQLITE_IOERR, SQLITE_READONLY, SQLITE_CANTOPEN}) {
        if (message.find(sqlite3_errstr(code)) != std::string::npos)
            return true;
    }
    return false;
}

int LocalDatabase::Changes() const
{
    return sqlite3_changes(db_.get());
}

LocalStatement &LocalDatabase::CachedStatement(const QByteArray &sql)
{
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        found = statements_.emplace(sql, std::make_unique<LocalStatement>(db_.get(), sql)).first;
    }
    return *found->second;
}

void LocalDatabase::ForgetCachedStatement(const QByteArray &sql)
{
    const auto found = statements_.find(sql);
    if (found == statements_.end())
        return;
    // A kept look-up of it goes with it.
    LocalStatement *gone = found->second.get();
    for (std::vector<LocalStatement *> *kept : {&savepointBegins_, &savepointReleases_})
        std::replace(kept->begin(), kept->end(), gone, static_cast<LocalStatement *>(nullptr));
    for (LocalStatement **kept : {&mainSchemaVersion_, &tempSchemaVersion_})
        if (*kept == gone)
            *kept = nullptr;
    statements_.erase(found);
}

LocalStatement LocalDatabase::Prepare(const QByteArray &sql, bool readOnly)
{
    const QByteArray rewritten = RewriteShippedNames(sql);
    authorizerMode_ = readOnly ? AuthorizeReadOnly : AuthorizeExec;
    try {
        LocalStatement statement(db_.get(), rewritten);
        authorizerMode_ = AuthorizeAll;
        return statement;
    } catch (...) {
        authorizerMode_ = AuthorizeAll;
        throw;
    }
}

void LocalDatabase::ExecSql(const QByteArray &sql, const QVariantList &params)
{
    FlushPendingPosts();
    LocalStatement statement = Prepare(sql, false);
    statement.Bind(params);
    const bool changesSchema = !sqlite3_stmt_readonly(statement.Handle());
    while (statement.Step()) {
    }
    if (changesSchema) {
        ClearSchemaCaches();
    }
}

void LocalDatabase::ExecSqlAsWritten(const QByteArray &sql)
{
    FlushPendingPosts();
    // A double-quoted word that names nothing is an error here, not a text:
    // the statement reads only what its names name.
    int quotedStrings = 1;
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, -1, &quotedStrings);
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    authorizerMode_ = AuthorizeExec;
    std::optional<LocalStatement> statement;
    try {
        statement.emplace(db_.get(), sql);
    } catch (...) {
        authorizerMode_ = AuthorizeAll;
        sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, quotedStrings, nullptr);
        throw;
    }
    authorizerMode_ = AuthorizeAll;
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, quotedStrings, nullptr);
    const bool changesSchema = !sqlite3_stmt_readonly(statement->Handle());
    while (statement->Step()) {
    }
    if (changesSchema) {
        ClearSchemaCaches();
    }
}

void LocalDatabase::ClearSchemaCaches()
{
    schemas_.clear();
}

// Double-quoted names holding a path name shipped tables; they become the
// attached file's table. The scan follows SQLite's own tokens: quotes inside
// '…' literals, `…` and […] names and -- or /* */ comments are left alone, so
// what is rewritten is exactly what SQLite reads as a double-quoted name.
QByteArray LocalDatabase::RewriteShippedNames(const QByteArray &sql)
{
    QByteArray out;
    out.reserve(sql.size());
    const qsizetype size = sql.size();
    // The position of the `close` that ends a run starting at `from` (a
    // doubled `close` stays inside the run when `doubled`); −1 when the text
    // ends first.
    const auto closing = [&](qsizetype from, char close, bool doubled) -> qsizetype {
        for (qsizetype at = from; at < size; ++at) {
            if (sql[at] == close) {
                if (doubled && at + 1 < size && sql[at + 1] == close) {
                    ++at;
                    continue;
                }
                return at;
            }
        }
        return -1;
    };
    const auto after = [&](qsizetype close) { return close < 0 ? size : close + 1; };
    qsizetype i = 0;
    while (i < size) {
        const char c = sql[i];
        const char next = i + 1 < size ? sql[i + 1] : '\0';
        qsizetype end = i + 1;
        if (c == '\'') {
            end = after(closing(i + 1, '\'', true));
        } else if (c == '`') {
            end = after(closing(i + 1, '`', true));
        } else if (c == '[') {
            end = after(closing(i + 1, ']', false));
        } else if (c == '-' && next == '-') {
            end = after(closing(i + 2, '\n', false));
        } else if (c == '/' && next == '*') {
            const qsizetype close = sql.indexOf("*/", i + 2);
            end = close < 0 ? size : close + 2;
        } else if (c == '"') {
            const qsizetype close = closing(i + 1, '"', true);
            end = after(close);
            // An unclosed name is left to SQLite, which refuses it.
            const QByteArray name =
                close < 0 ? QByteArray() : sql.mid(i + 1, close - i - 1).replace("\"\"", "\"");
            if (IsShippedPath(name)) {
                const Shipped shipped = AttachShipped(name);
                out += QuoteName(shipped.schema) + '.' + QuoteName(shipped.table);
                i = end;
                continue;
            }
        }
        out.append(sql.constData() + i, end - i);
        i = end;
    }
    return out;
}

// Only the shipped folder beside the cache directory is reachable:
// "..\KTTables\<name>" (either separator, the folder in any case) with a plain
// table name. Any other path — more "..", an absolute one, another folder —
// is refused, so no text can reach a file elsewhere.
LocalDatabase::Shipped LocalDatabase::AttachShipped(const QByteArray &path)
{
    const QList<QByteArray> parts = QByteArray(path).replace('\\', '/').split('/');
    if (parts.size() != 3 || parts[0] != ".." ||
        parts[1].compare(ShippedFolder, Qt::CaseInsensitive) != 0 || !IsPlainName(parts[2])) {
        throw LocalDbError("Invalid table path: " + path.toStdString());
    }
    const QDir folder(
        QDir::cleanPath(directory_ + QStringLiteral("/../") + QString::fromLatin1(ShippedFolder)));
    QString file = folder.filePath(QString::fromLatin1(parts[2]) + QStringLiteral(".db"));
    if (!QFileInfo(file).isFile()) {
        // Names of the desktop system ignore case: take the file that matches so.
        const QFileInfo wanted(file);
        const QStringList candidates =
            wanted.dir().entryList({wanted.fileName()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        if (!candidates.isEmpty()) {
            file = wanted.dir().filePath(candidates.first());
        }
    }
    auto known = attached_.find(file);
    if (known != attached_.end()) {
        return known->second;
    }
    if (!QFileInfo(file).isFile()) {
        throw LocalDbError("Table does not exist: " + path.toStdString());
    }
    if (!sqlite3_get_autocommit(db_.get())) {
        throw LocalDbError("Cannot open the table " + path.toStdString() + " inside a transaction");
    }
    Shipped shipped;
    shipped.schema = "shipped_" + QByteArray::number(static_cast<qsizetype>(attached_.size()) + 1);
    {
        const QByteArray uri = QUrl::fromLocalFile(file).toEncoded() + "?mode=ro";
        LocalStatement attach(db_.get(), "ATTACH DATABASE ?1 AS " + QuoteName(shipped.schema));
        attach.Bind({uri});
        attach.Step();
    }
    LocalStatement find(db_.get(),
                        "SELECT name FROM " + QuoteName(shipped.schema) +
                            ".sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE");
    find.Bind({parts.last()});
    if (!find.Step()) {
        find = LocalStatement();
        LocalStatement detach(db_.get(), "DETACH DATABASE " + QuoteName(shipped.schema));
        detach.Step();
        throw LocalDbError("Table does not exist: " + path.toStdString());
    }
    shipped.table = find.Column(0).toByteArray();
    attached_.emplace(file, shipped);
    return shipped;
}

QStringList LocalDatabase::GetTableNames() const
{
    QStringList names;
    LocalStatement list(db_.get(), "SELECT name FROM main.sqlite_master WHERE type='table' AND "
                                   "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    while (list.Step()) {
        names << QString::fromUtf8(list.Column(0).toByteArray());
    }
    return names;
}

bool LocalDatabase::TableExists(const QByteArray &name)
{
    try {
        Schema(name);
        return true;
    } catch (const LocalDbError &) {
        return false;
    }
}

std::shared_ptr<const LocalTableSchema> LocalDatabase::Schema(const QByteArray &table)
{
    const QByteArray key = table.toLower();
    if (auto known = schemas_.find(key); known != schemas_.end()) {
        return known->second;
    }
    auto schema = std::make_shared<LocalTableSchema>();
    QByteArray schemaName = "main";
    if (IsShippedPath(table)) {
        const Shipped shipped = AttachShipped(table);
        schemaName = shipped.schema;
        schema->name = shipped.table;
        schema->readOnly = true;
    } else {
        LocalStatement find(db_.get(), "SELECT name FROM main.sqlite_master WHERE type='table' "
                                       "AND name=?1 COLLATE NOCASE AND name NOT LIKE 'sqlite\\_%' "
                                       "ESCAPE '\\'");
        find.Bind({table});
        if (!find.Step()) {
            throw LocalDbError("Table does not exist: " + table.toStdString());
        }
        schema->name = find.Column(0).toByteArray();
    }
    schema->database = schemaName;
    schema->sqlName = QuoteName(schemaName) + '.' + QuoteName(schema->name);
    LocalStatement columns(db_.get(),
                           "SELECT name, type, pk FROM pragma_table_info(?1, ?2) ORDER BY cid");
    columns.Bind({schema->name, schemaName});
    std::vector<std::pair<qint64, int>> keys;
    while (columns.Step()) {
        schema->fields.push_back(LocalFieldFromDeclaration(columns.Column(0).toByteArray(),
                                                           columns.Column(1).toByteArray()));
        if (const qint64 pk = columns.ColumnInt(2); pk > 0) {
            keys.emplace_back(pk, static_cast<int>(schema->fields.size()) - 1);
        }
    }
    std::sort(keys.begin(), keys.end());
    for (const auto &entry : keys) {
        schema->primaryKey.push_back(entry.second);
    }
    schemas_.emplace(key, schema);
    return schema;
}

std::vector<LocalIndexDef> LocalDatabase::Indexes(const QByteArray &table)
{
    FlushPendingPosts();
    const auto schema = Schema(table);
    const QByteArray &schemaName = schema->database;
    std::vector<LocalIndexDef> result;
    if (!schema->primaryKey.empty()) {
        LocalIndexDef primary;
        primary.unique = true;
        for (const int field : schema->primaryKey) {
            primary.fields.push_back(schema->fields[static_cast<size_t>(field)].name);
        }
        result.push_back(primary);
    }
    const QByteArray prefix = schema->name.toLower() + IndexPrefixSeparator.toLatin1();
    LocalStatement list(db_.get(), "SELECT name, \"unique\" FROM pragma_index_list(?1, ?2) "
                                   "WHERE origin='c' ORDER BY name");
    list.Bind({schema->name, schemaName});
    while (list.Step()) {
        LocalIndexDef index;
        const QByteArray stored = list.Column(0).toByteArray();
        index.name = stored.toLower().startsWith(prefix) ? stored.mid(prefix.size()) : stored;
        index.unique = list.ColumnInt(1) != 0;
        LocalStatement keys(db_.get(), "SELECT name, desc, coll FROM pragma_index_xinfo(?1, ?2) "
                                       "WHERE key=1 ORDER BY seqno");
        keys.Bind({stored, schemaName});
        while (keys.Step()) {
            index.fields.push_back(keys.Column(0).toByteArray());
            if (keys.ColumnInt(1) != 0) {
                index.descending = true;
            }
            if (keys.Column(2).toByteArray().compare("NOCASE", Qt::CaseInsensitive) == 0) {
                index.caseInsensitive = true;
            }
        }
        result.push_back(index);
    }
    return result;
}

QStringList LocalDatabase::IndexNames(const QByteArray &table)
{
    QStringList names;
    for (const LocalIndexDef &index : Indexes(table)) {
        if (!index.name.isEmpty()) {
            names << QString::fromUtf8(index.name);
        }
    }
    return names;
}

void LocalDatabase::AddIndex(const QByteArray &table, const QByteArray &indexName,
                             const QByteArray &fields, LocalIndexOptions options)
{
    FlushPendingPosts();
    const auto schema = Schema(table);
    if (schema->readOnly) {
        throw LocalDbError("Cannot add an index to the read-only table " + table.toStdString());
    }
    if (!IsPlainName(indexName)) {
        throw LocalDbError("Invalid index name: " + indexName.toStdString());
    }
    QByteArray columns;
    for (const QByteArray &field : fields.split(';')) {
        const int position = schema->FieldIndex(field.trimmed());
        if (position < 0) {
            throw LocalDbError("Field '" + field.trimmed().toStdString() + "' not found");
        }
        if (!columns.isEmpty()) {
            columns += ", ";
        }
        columns += QuoteName(schema->fields[static_cast<size_t>(position)].name);
        if (options.caseInsensitive) {
            columns += " COLLATE NOCASE";
        }
        if (options.descending) {
            columns += " DESC";
        }
    }
    const QByteArray sql = QByteArray("CREATE ") + (options.unique ? "UNIQUE " : "") + "INDEX " +
                           QuoteName(schema->name + IndexPrefixSeparator.toLatin1() + indexName) +
                           " ON " + QuoteName(schema->name) + " (" + columns + ")";
    LocalStatement create(db_.get(), sql);
    create.Step();
}

void LocalDatabase::BeginTransaction()
{
    FlushPendingPosts();
    // Kept prepared: a save opens and closes transactions by the hundred.
    LocalStatement &begin = SavepointStatement(savepointBegins_, "SAVEPOINT", savepoints_);
    begin.Step();
    begin.Reset();
    ++savepoints_;
}

LocalStatement &LocalDatabase::SavepointStatement(std::vector<LocalStatement *> &kept,
                                                  const char *verb, unsigned depth)
{
    if (kept.size() <= depth)
        kept.resize(depth + 1, nullptr);
    LocalStatement *&statement = kept[depth];
    if (!statement)
        statement =
            &CachedStatement(verb + QByteArrayLiteral(" local_sp") + QByteArray::number(depth));
    return *statement;
}

void LocalDatabase::Commit()
{
    if (savepoints_ == 0) {
        throw LocalDbError("No transaction is active");
    }
    FlushPendingPosts();
    LocalStatement &release = SavepointStatement(savepointReleases_, "RELEASE", savepoints_ - 1);
    release.Step();
    release.Reset();
    --savepoints_;
}

void LocalDatabase::Rollback()
{
    if (savepoints_ == 0) {
        throw LocalDbError("No transaction is active");
    }
    // Held-back posts belong to the transaction: write them so that they go too.
    try {
        FlushPendingPosts();
    } catch (const LocalDbError &) {
        // The rollback undoes the transaction whatever the flush managed.
    }
    if (sqlite3_get_autocommit(db_.get())) {
        // SQLite undid the whole transaction on its own (a full disk, say):
        // every savepoint of it went, and its rollback was counted then.
        savepoints_ = 0;
        ClearSchemaCaches();
        return;
    }
    const QByteArray name = "local_sp" + QByteArray::number(savepoints_ - 1);
    // Counted first: a failing undo may have undone part of the writes.
    ++rollbacks_;
    LocalStatement(db_.get(), "ROLLBACK TO " + name).Step();
    LocalStatement(db_.get(), "RELEASE " + name).Step();
    --savepoints_;
    ClearSchemaCaches();
}

void LocalDatabase::FlushPendingPosts()
{
    if (LocalTable *table = std::exchange(pendingPoster_, nullptr)) {
        table->Flush();
    }
}

void LocalDatabase::SetPendingPoster(LocalTable *table)
{
    if (pendingPoster_ && pendingPoster_ != table) {
        FlushPendingPosts();
    }
    pendingPoster_ = table;
}

void LocalDatabase::ForgetPendingPoster(const LocalTable *table)
{
    if (pendingPoster_ == table) {
        pendingPoster_ = nullptr;
    }
}

LocalTransaction::LocalTransaction(LocalDatabase &db) : db_(db)
{
    db_.BeginTransaction();
}

LocalTransaction::~LocalTransaction()
{
    if (!done_) {
        try {
            db_.Rollback();
        } catch (const LocalDbError &) {
            // Nothing more can be undone from a destructor.
        }
    }
}

void LocalTransaction::Commit()
{
    db_.Commit();
    done_ = true;
}

} // namespace platform
