#include "tessaly/link/global_func.h"

#include "tessaly/link/date_time.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// ---- dates ------------------------------------------------------------------

// Digit groups of a date or time text, in reading order; a group that does not
// fit the 16 bits of its slot makes the text invalid instead of wrapping round.
struct DateGroups
{
    std::array<int, 6> Values{};
    bool Valid = true;
};

DateGroups readDateGroups(const std::string &text, std::size_t slotCount)
{
    constexpr int SlotMax = 0xFFFF;
    DateGroups groups;
    std::size_t slot = 0;
    int value = 0;
    const std::size_t length = text.size();
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool last = i + 1 == length;
        if (isDigit(c)) {
            value = std::min(value * 10 + (c - '0'), SlotMax + 1);
            if (!last)
                continue;
        }
        // A separator, or the last character, closes the group (an empty group
        // is 0); groups after the last slot are ignored.
        if (slot < slotCount) {
            if (value > SlotMax)
                groups.Valid = false;
            groups.Values[slot++] = value;
        }
        value = 0;
    }
    return groups;
}

QDate dateOf(int year, int month, int day)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

// ---- directories ------------------------------------------------------------

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle openDirectory(const std::string &path, bool followLink)
{
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink)
        flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return {};
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return {};
    }
    return DirHandle(dir);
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

std::string trimmed(const std::string &text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

// [sign] digits [. digits] [(e|E) [sign] digits], with at least one digit
// before the exponent: the numbers the server writes, and nothing else
// (no "inf", no hexadecimal, no blanks inside).
bool isPlainNumber(const std::string &text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto digits = [&] {
        const std::size_t start = i;
        while (i < n && isDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < n && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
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

double AStringToDateTime(const std::string &text)
{
    if (text.empty())
        return 0.0;
    const DateGroups groups = readDateGroups(text, 6);
    const auto &v = groups.Values;
    const QDate date = dateOf(v[0], v[1], v[2]);
    if (!groups.Valid || !date.isValid() || !QTime::isValid(v[3], v[4], v[5]))
        return 0.0;
    return ADateTimeToDouble(date, QTime(v[3], v[4], v[5]));
}

double AStringToDate(const std::string &text)
{
    if (text.empty())
        return 0.0;
    const DateGroups groups = readDateGroups(text, 3);
    const auto &v = groups.Values;
    const QDate date = dateOf(v[0], v[1], v[2]);
    if (!groups.Valid || !date.isValid())
        return 0.0;
    return ADateToDouble(date);
}

double AStringToTime(const std::string &text)
{
    if (text.empty())
        return 0.0;
    const DateGroups groups = readDateGroups(text, 3);
    const auto &v = groups.Values;
    if (!groups.Valid || !QTime::isValid(v[0], v[1], v[2]))
        return 0.0;
    return ATimeToDouble(QTime(v[0], v[1], v[2]));
}

double AStrToDouble(const std::string &text)
{
    std::string number = trimmed(text);
    // The first character that is no digit, sign or blank is the separator,
    // whatever it is: a locale's comma comes in as well as the point.
    for (char &c : number) {
        if (!isDigit(c) && c != '-' && c != '+' && c != ' ') {
            c = '.';
            break;
        }
    }
    if (!isPlainNumber(number))
        return 0.0;
    const char *first = number.data();
    const char *last = first + number.size();
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return 0.0;
    return value;
}

std::string ADoubleToStr(double value)
{
    if (!std::isfinite(value))
        return "0.0";
    // Fixed notation for every magnitude: an exponent would not read back.
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, 6);
    if (error != std::errc())
        return {};
    std::string text(buffer.data(), end);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    return text;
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
    const DirHandle dir = openDirectory(path, false);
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
    std::string path = trimmed(directory);
    path = path.empty() ? AGetCurrentDir() : withTrailingSlash(path);
    if (path.empty())
        return false;
    const DirHandle dir = openDirectory(path, true);
    if (!dir)
        return false;
    return listDirectory(dir.get(), *list, attributes, mask.empty() ? std::string("*") : mask);
}

std::string AIntToTimeStamp(int seconds)
{
    const long long count = seconds;
    const long long magnitude = count < 0 ? -count : count;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld:%02lld", count < 0 ? "-" : "", magnitude / 60,
                  magnitude % 60);
    return text;
}

int GetTextLength(const char *text)
{
    constexpr std::size_t MaxCounted = 2'097'153;
    return text ? static_cast<int>(::strnlen(text, MaxCounted)) : 0;
}
