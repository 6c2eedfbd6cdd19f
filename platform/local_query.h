#pragma once
// A query on a LocalDatabase: Local SQL with "?" placeholders and their
// values. Open runs a SELECT and keeps its rows (queries answer pick lists
// and look-ups, so their results are small); ExecSql runs a statement that
// returns none. Shipped tables are named by their quoted path, as in
// select state from "..\KTTables\US_State" where country=?
//
// A query that is opened may only read. Main thread only. Failures throw
// platform::LocalDbError.

#include "platform/local_dataset.h"

#include <memory>
#include <vector>

namespace platform {

class LocalDatabase;

class LocalQuery : public LocalDataSet
{
    Q_OBJECT
public:
    explicit LocalQuery(QObject *parent = nullptr);
    ~LocalQuery() override;

    // The alias of the database (LocalSession), or the database itself.
    void SetDatabaseName(const QString &alias);
    QString DatabaseName() const { return alias_; }
    void SetDatabase(std::shared_ptr<LocalDatabase> db);

    // The statement and its values; setting them closes the query.
    void SetSql(const QByteArray &sql, const QVariantList &values = {});
    const QByteArray &Sql() const { return sql_; }
    const QVariantList &Values() const { return values_; }

    // Runs the SELECT and moves to its first row.
    void Open();
    void Open(const QByteArray &sql, const QVariantList &values = {});
    void Close() override;
    // Runs a statement that returns no rows; gives the rows it changed.
    int ExecSql();

protected:
    int RowCountInOrder() override;
    void LoadCurrentRow(int row) override;

private:
    std::shared_ptr<LocalDatabase> ResolveDatabase();

    QString alias_;
    std::shared_ptr<LocalDatabase> db_;
    QByteArray sql_;
    QVariantList values_;
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace platform
