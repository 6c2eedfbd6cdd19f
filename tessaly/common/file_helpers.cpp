#include "tessaly/common/file_helpers.h"

#include "tessaly/common/number_text.h"

#include "platform/unique_handle.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

platform::UniqueDir openDirectory(const std::string &path, bool followLink)
{
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink)
        flags |= O_NOFOLLOW;
    return platform::AdoptDirectory(platform::UniqueFd(::open(path.c_str(), flags)));
}

// A directory entry's attributes in the listing mask (see AFileAttribute);
// 0 when it vanished meanwhile.
std::uint32_t attributesOf(int dirFd, const char *name)
{
    struct stat st = {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    std::uint32_t attributes = 0;
    if (S_ISREG(st.st_mode)) {
        attributes = AFileArchive | AFileNormal;
        if (!(st.st_mode & S_IWUSR))
            attributes |= AFileReadOnly;
    } else if (S_ISDIR(st.st_mode)) {
        attributes = AFileDirectory;
    } else if (S_ISLNK(st.st_mode)) {
        attributes = AFileSymLink;
    } else {
        attributes = AFileSystem;
    }
    if (name[0] == '.')
        attributes |= AFileHidden;
    return attributes;
}

// Wildcards "*" and "?" as the system's file masks know them, without regard
// to case; "*.*" matches every name, also one without a dot.
bool matchesMask(const std::string &mask, const char *name)
{
    if (mask == "*.*")
        return true;
    return ::fnmatch(mask.c_str(), name, FNM_NOESCAPE | FNM_CASEFOLD) == 0;
}

// Lists an open directory as AGetFilesList does.
bool listDirectory(DIR *dir, std::vector<std::string> &list, std::uint32_t attributes,
                   const std::string &mask)
{
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (!matchesMask(mask, name))
            continue;
        found = true;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (attributesOf(::dirfd(dir), name) & attributes)
            list.emplace_back(name);
    }
    return found;
}

} // namespace

std::string AGetAppDir()
{
    // A local static: filled once, safely even when two threads ask first.
    static const std::string directory = [] {
        if (QCoreApplication::instance())
            return withTrailingSlash(
                QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
        std::error_code error;
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return std::string();
        return withTrailingSlash(program.parent_path().string());
    }();
    return directory;
}

std::string AGetCurrentDir()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return {};
    return withTrailingSlash(current.string());
}

void AClearDir(const std::string &directory, bool removeDirectory, const std::string &mask)
{
    // Without trailing slashes: "link/" would make the system resolve the link.
    std::string path = directory;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st = {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // Names and deletions go through the descriptor of the directory opened
    // without following a link, so a link swapped in meanwhile is never entered.
    const platform::UniqueDir dir = openDirectory(path, false);
    if (!dir)
        return;
    std::vector<std::string> names;
    listDirectory(dir.get(), names, AFileAnyFile, mask.empty() ? std::string("*") : mask);
    const int fd = ::dirfd(dir.get());
    for (const std::string &name : names) {
        struct stat entry = {};
        if (::fstatat(fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode))
            ::unlinkat(fd, name.c_str(), 0);
    }
    if (removeDirectory)
        ::rmdir(path.c_str());
}

bool AGetFilesList(std::vector<std::string> *list, std::uint32_t attributes,
                   const std::string &directory, const std::string &mask)
{
    if (!list)
        return false;
    std::string path = ATrimmed(directory);
    path = path.empty() ? AGetCurrentDir() : withTrailingSlash(path);
    if (path.empty())
        return false;
    const platform::UniqueDir dir = openDirectory(path, true);
    if (!dir)
        return false;
    return listDirectory(dir.get(), *list, attributes, mask.empty() ? std::string("*") : mask);
}
