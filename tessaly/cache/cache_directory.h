#pragma once
// The per-run cache directory "SCTEMP_<id>" in the program directory and the
// clean-up of the ones earlier runs left behind.
//
// A running copy holds an exclusive flock on the lock file inside its cache
// directory for as long as the cache lives, so the clean-up can tell a cache
// in use (by this or another copy) from a left-over: only directories whose
// lock is free are cleared. The clean-up never follows a symbolic link and
// deletes only the files a cache makes (CacheDirectoryLock::IsCacheFile);
// a directory still holding other files stays.
//
// POSIX only; main thread.

#include "platform/unique_handle.h"

#include <QString>

// Holds the lock of one cache directory; the lock is released when the object
// goes. Owns its file descriptor.
class CacheDirectoryLock
{
public:
    // The lock file's name inside a cache directory.
    static constexpr const char *LockFileName = "cache.lock";

    CacheDirectoryLock() = default;
    CacheDirectoryLock(const CacheDirectoryLock &) = delete;
    CacheDirectoryLock &operator=(const CacheDirectoryLock &) = delete;

    // Creates the directory (one level; an existing symbolic link is refused),
    // takes its lock (without waiting) and deletes the cache files in it.
    // False with `error` set when any of that fails.
    bool Acquire(const QString &directory, QString *error);

    // Deletes the cache files and the lock file, releases the lock and removes
    // the directory when it is empty. Does nothing when nothing is held.
    void RemoveDirectory();

    bool Held() const { return static_cast<bool>(Fd); }
    const QString &Directory() const { return Path; }

    // True for a file name a cache makes: the database file and its journals,
    // and the lock file.
    static bool IsCacheFile(const QString &name);

private:
    platform::UniqueFd Fd;
    QString Path;
};

// Removes the left-over cache directories "SCTEMP_*" of `programDir` whose lock
// is not held. Returns how many were removed.
int ARemoveStaleCacheDirectories(const QString &programDir);
