// One outside statement, compiled under an authorizer in a sandbox that
// holds only its table, then run on the local database.
#include "platform/local_authorizer.h"

#include "platform/local_database.h"
#include "platform/local_statement.h"
#include "platform/unique_handle.h"

#include <sqlite3.h>

namespace platform {

namespace {

// What the authorizer saw while the statement compiled.
struct Policy
{
    QByteArray table;
    bool changesTable = false; // an UPDATE or DELETE of the table
    std::string refused;       // the first action refused
};

bool IsTable(const Policy &policy, const char *name, const char *database)
{
    return name && database && qstrcmp(database, "main") == 0 &&
           policy.table.compare(QByteArray(name), Qt::CaseInsensitive) == 0;
}

int SandboxAuthorize(void *context, int action, const char *arg1, const char *arg2,
                     const char *database, const char *)
{
    Policy &policy = *static_cast<Policy *>(context);
    switch (action) {
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (IsTable(policy, arg1, database)) {
            policy.changesTable = true;
            return SQLITE_OK;
        }
        break;
    case SQLITE_READ:
        if (IsTable(policy, arg1, database))
            return SQLITE_OK;
        break;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    default:
        break;
    }
    if (policy.refused.empty()) {
        policy.refused = "action " + std::to_string(action);
        if (arg1)
            policy.refused += std::string(" on ") + arg1;
        if (arg2)
            policy.refused += std::string(".") + arg2;
    }
    return SQLITE_DENY;
}

// The largest string or blob an outside statement may make (a value the
// server sends is far smaller; the cache's own rows stay well under it).
constexpr int OutsideValueLength = 16 * 1024 * 1024;

// Lowers the connection's value length limit for as long as it lives.
class ValueLengthLimit
{
public:
    ValueLengthLimit(sqlite3 *db, int length)
        : db_(db), previous_(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, length))
    {}
    ~ValueLengthLimit() { sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, previous_); }
    ValueLengthLimit(const ValueLengthLimit &) = delete;
    ValueLengthLimit &operator=(const ValueLengthLimit &) = delete;

private:
    sqlite3 *db_;
    int previous_;
};

bool Fail(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool CheckAuthorizedStatement(LocalDatabase &db, const QByteArray &table, const QByteArray &sql,
                              std::string *error)
{
    try {
        // The table's own definition, as the cache made it.
        QByteArray tableName;
        QByteArray createSql;
        {
            LocalStatement find = db.Prepare("SELECT name, sql FROM sqlite_schema WHERE "
                                             "type = 'table' AND name = ?1 COLLATE NOCASE",
                                             true);
            find.Bind({QVariant(table)});
            if (!find.Step())
                return Fail(error, "No local table " + table.toStdString());
            tableName = find.Column(0).toByteArray();
            createSql = find.Column(1).toByteArray();
        }

        sqlite3 *handle = nullptr;
        const int rc = sqlite3_open_v2(":memory:", &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        UniqueSqlite sandbox(handle);
        if (rc != SQLITE_OK)
            return Fail(error, "Cannot open the statement sandbox");
        // A double-quoted name must name something; it never falls back to a
        // string here, so what passes names only the table and its columns.
        sqlite3_db_config(sandbox.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        if (sqlite3_exec(sandbox.get(), createSql.constData(), nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return Fail(error,
                        std::string("Cannot copy the table: ") + sqlite3_errmsg(sandbox.get()));

        Policy policy;
        policy.table = tableName;
        sqlite3_set_authorizer(sandbox.get(), &SandboxAuthorize, &policy);
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        const int prepared = sqlite3_prepare_v2(sandbox.get(), sql.constData(),
                                                static_cast<int>(sql.size()), &raw, &tail);
        UniqueStatement statement(raw);
        if (prepared != SQLITE_OK) {
            if (!policy.refused.empty())
                return Fail(error, "Statement refused: " + policy.refused);
            return Fail(error, std::string("Bad statement: ") + sqlite3_errmsg(sandbox.get()));
        }
        if (!statement)
            return Fail(error, "Empty statement");
        for (const char *p = tail; p && *p; ++p) {
            if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                return Fail(error, "Only one statement is allowed");
        }
        if (sqlite3_bind_parameter_count(statement.get()) != 0)
            return Fail(error, "The statement has parameters");
        if (!policy.changesTable || sqlite3_stmt_readonly(statement.get()))
            return Fail(error,
                        "The statement does not update or delete " + tableName.toStdString());
        return true;
    } catch (const std::exception &e) {
        return Fail(error, e.what());
    }
}

bool ExecAuthorizedStatement(LocalDatabase &db, const QByteArray &table, const QByteArray &sql,
                             std::string *error, int *changes)
{
    if (!CheckAuthorizedStatement(db, table, sql, error))
        return false;
    try {
        // No value it makes may be larger than what a server could send at
        // all: zeroblob(1e9) is refused, not allocated.
        const ValueLengthLimit limit(db.Handle(), OutsideValueLength);
        // The very text that was checked, as it was checked.
        db.ExecSqlAsWritten(sql);
        if (changes)
            *changes = db.Changes();
        return true;
    } catch (const std::exception &e) {
        return Fail(error, e.what());
    }
}

} // namespace platform
