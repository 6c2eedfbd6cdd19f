#pragma once
// The process's named databases ("aliases"): an alias names a directory, and
// its database opens on first use. Main thread only.

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class LocalDatabase;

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
    // Table names of an alias's database, as LocalDatabase::GetTableNames.
    static QStringList GetTableNames(const QString &alias);
};

} // namespace platform
