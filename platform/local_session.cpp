// The process's aliases: names of cache directories and their databases.
#include "platform/local_session.h"

#include "platform/local_database.h"
#include "platform/local_schema.h"

#include <QHash>

namespace platform {

namespace {

// One registered alias: the name keeps the case it was registered with for AliasNames, while the
// hash key is lower case.
struct Alias
{
    QString name; // as registered
    QString directory;
    std::shared_ptr<LocalDatabase> db; // opened on first use
};

// Keyed by the alias in lower case. Main thread only.
QHash<QString, Alias> &Aliases()
{
    static QHash<QString, Alias> aliases;
    return aliases;
}

} // namespace

void LocalSession::AddAlias(const QString &alias, const QString &directory)
{
    // Inserting under an existing key replaces the entry and its database pointer, so the next
    // Database call opens a fresh one; holders of the old shared pointer keep theirs.
    Aliases().insert(alias.toLower(), Alias{alias, directory, nullptr});
}

void LocalSession::DeleteAlias(const QString &alias)
{
    Aliases().remove(alias.toLower());
}

bool LocalSession::IsAlias(const QString &alias)
{
    return Aliases().contains(alias.toLower());
}

QStringList LocalSession::AliasNames()
{
    QStringList names;
    for (const Alias &alias : std::as_const(Aliases())) {
        names << alias.name;
    }
    // The hash has no order of its own, so the names are sorted, ignoring case, for a stable list.
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString LocalSession::AliasPath(const QString &alias)
{
    const auto found = Aliases().constFind(alias.toLower());
    return found == Aliases().constEnd() ? QString() : found->directory;
}

std::shared_ptr<LocalDatabase> LocalSession::Database(const QString &alias)
{
    const auto found = Aliases().find(alias.toLower());
    if (found == Aliases().end()) {
        throw LocalDbError("Unknown database alias: " + alias.toStdString());
    }
    // Only the first request opens the database; later requests for the same alias share it.
    if (!found->db) {
        found->db = std::make_shared<LocalDatabase>(found->directory);
    }
    return found->db;
}

QStringList LocalSession::GetTableNames(const QString &alias)
{
    return Database(alias)->GetTableNames();
}

} // namespace platform
