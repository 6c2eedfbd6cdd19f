// Local SQL queries on the cache database.
#include "platform/local_query.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_statement.h"
#include "platform/local_values.h"

namespace platform {

LocalQuery::LocalQuery(QObject *parent) : LocalDataSet(parent) {}

LocalQuery::~LocalQuery() = default;

// Dropping db_ makes the next ResolveDatabase look up the new alias through LocalSession rather
// than keep using the old database.
void LocalQuery::SetDatabaseName(const QString &alias)
{
    Close();
    alias_ = alias;
    db_.reset();
}

void LocalQuery::SetDatabase(std::shared_ptr<LocalDatabase> db)
{
    Close();
    // With the alias cleared, DatabaseName returns empty while a database object is set directly.
    alias_.clear();
    db_ = std::move(db);
}

void LocalQuery::SetSql(const QByteArray &sql, const QVariantList &values)
{
    Close();
    sql_ = sql;
    values_ = values;
}

// Looks the database up by alias only once, on first use, and keeps it in db_; it throws when
// neither a database nor an alias is set.
std::shared_ptr<LocalDatabase> LocalQuery::ResolveDatabase()
{
    if (!db_) {
        if (alias_.isEmpty()) {
            throw LocalDbError("No database is set for the query");
        }
        db_ = LocalSession::Database(alias_);
    }
    return db_;
}

void LocalQuery::Open()
{
    Close();
    ResolveDatabase();
    db_->FlushPendingPosts();
    LocalStatement statement = db_->Prepare(sql_, true);
    statement.Bind(values_);
    std::vector<LocalFieldDef> fields;
    std::vector<bool> declared;
    // declared[i] records whether column i has a declared type; an empty type marks an expression
    // column, which the loop below settles from its values.
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const QByteArray type = statement.ColumnDeclType(i);
        fields.push_back(LocalFieldFromDeclaration(statement.ColumnName(i), type));
        declared.push_back(!type.isEmpty());
    }
    std::vector<std::vector<QVariant>> rows;
    while (statement.Step()) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (int i = 0; i < statement.ColumnCount(); ++i) {
            row.push_back(statement.Column(i));
        }
        rows.push_back(std::move(row));
    }
    // An expression column has no declared type: its first value tells.
    for (size_t i = 0; i < fields.size(); ++i) {
        // Scans down column i only until its first non-null value. For a column reading null then
        // 3, the null is skipped and the 3 (LongLong) makes the field Integer; a first text leaves
        // the declared type unchanged.
        for (size_t r = 0; !declared[i] && r < rows.size(); ++r) {
            const int type = rows[r][i].metaType().id();
            if (type == QMetaType::LongLong || type == QMetaType::Double) {
                fields[i].type =
                    type == QMetaType::LongLong ? LocalFieldType::Integer : LocalFieldType::Float;
                declared[i] = true;
            } else if (!rows[r][i].isNull()) {
                declared[i] = true;
            }
        }
    }
    fields_ = std::move(fields);
    FieldsChanged();
    rows_ = std::move(rows);
    state_ = LocalDataSetState::Browse;
    row_ = -1;
    // An empty result leaves no current row (-1); otherwise the cursor is on row 0.
    SetCurrentRow(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
    NotifyRowsReset();
    if (!rows_.empty()) {
        FireAfterScroll();
    }
}

void LocalQuery::Open(const QByteArray &sql, const QVariantList &values)
{
    SetSql(sql, values);
    Open();
}

void LocalQuery::Close()
{
    if (!Active()) {
        return;
    }
    state_ = LocalDataSetState::Inactive;
    rows_.clear();
    fields_.clear();
    ResetCursorState();
    NotifyRowsReset();
}

int LocalQuery::ExecSql()
{
    Close();
    ResolveDatabase()->ExecSql(sql_, values_);
    // db_ is set here, because ResolveDatabase either filled it or threw.
    return db_->Changes();
}

int LocalQuery::RowCountInOrder()
{
    return static_cast<int>(rows_.size());
}

void LocalQuery::LoadCurrentRow(int row)
{
    // Takes no bounds check, so row must be within 0 and RowCountInOrder() - 1.
    current_ = rows_[static_cast<size_t>(row)];
}

} // namespace platform
