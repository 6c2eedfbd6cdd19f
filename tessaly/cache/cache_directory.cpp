#include "tessaly/cache/cache_directory.h"

#include "platform/local_database.h"
#include "platform/unique_handle.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::UniqueFd;

// Names of the entries of an open directory (its descriptor is duplicated).
std::vector<std::string> ListEntries(int dirFd)
{
    std::vector<std::string> names;
    const platform::UniqueDir dir = platform::AdoptDirectory(UniqueFd(::dup(dirFd)));
    if (!dir)
        return names;
    ::rewinddir(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

// Deletes the regular cache files of a directory (never through a link).
void DeleteCacheFiles(int dirFd, bool withLockFile)
{
    for (const std::string &name : ListEntries(dirFd)) {
        const QString qname = QString::fromStdString(name);
        if (!CacheDirectoryLock::IsCacheFile(qname))
            continue;
        if (!withLockFile && qname == QLatin1String(CacheDirectoryLock::LockFileName))
            continue;
        struct stat st
        {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        ::unlinkat(dirFd, name.c_str(), 0);
    }
}

// Opens a subdirectory without following a link; −1 when it is none.
int OpenSubdirectory(int parentFd, const char *name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Takes the lock of an open cache directory without waiting; the lock file is
// made when missing. None when it is held elsewhere or cannot be had.
UniqueFd LockDirectory(int dirFd, bool create)
{
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    if (create)
        flags |= O_CREAT;
    UniqueFd fd(::openat(dirFd, CacheDirectoryLock::LockFileName, flags, 0600));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return {};
    return fd;
}

} // namespace

bool CacheDirectoryLock::IsCacheFile(const QString &name)
{
    const QString db = QString::fromLatin1(platform::LocalDatabase::FileName);
    return name == QLatin1String(LockFileName) || name == db ||
           name == db + QLatin1String("-journal") || name == db + QLatin1String("-wal") ||
           name == db + QLatin1String("-shm");
}

bool CacheDirectoryLock::Acquire(const QString &directory, QString *error)
{
    const auto fail = [&](const QString &what) {
        if (error)
            *error = what + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    if (Fd)
        return true;
    QString path = directory;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QLatin1String("Cannot create the cache directory ") + path);
    const UniqueFd dir(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        return fail(QLatin1String("Cannot open the cache directory ") + path);
    UniqueFd lock = LockDirectory(dir.get(), true);
    if (!lock)
        return fail(QLatin1String("Cannot lock the cache directory ") + path);
    Fd = std::move(lock);
    Path = path;
    DeleteCacheFiles(dir.get(), false);
    return true;
}

void CacheDirectoryLock::RemoveDirectory()
{
    if (!Fd)
        return;
    const QByteArray native = QFile::encodeName(Path);
    const UniqueFd dir(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir)
        DeleteCacheFiles(dir.get(), true);
    Fd.reset();
    ::rmdir(native.constData());
}

int ARemoveStaleCacheDirectories(const QString &programDir)
{
    const QByteArray native = QFile::encodeName(programDir);
    const UniqueFd parent(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent)
        return 0;
    int removed = 0;
    for (const std::string &name : ListEntries(parent.get())) {
        if (name.rfind("SCTEMP_", 0) != 0)
            continue;
        struct stat st
        {};
        if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode))
            continue; // links and files are not caches
        const UniqueFd dir(OpenSubdirectory(parent.get(), name.c_str()));
        if (!dir)
            continue;
        // A directory without a lock file is a left-over too; take its lock so
        // that no copy can start using it while it is cleared.
        const UniqueFd lock = LockDirectory(dir.get(), true);
        if (!lock)
            continue; // in use by a running copy
        DeleteCacheFiles(dir.get(), true);
        if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0)
            ++removed;
    }
    return removed;
}
