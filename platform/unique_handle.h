#pragma once
// Owners of the C handles the program opens: an SQLite connection or
// statement, a file descriptor, a directory stream, a resolved address list.
// Each closes its handle when it goes; nothing is closed by hand.
//
// The pointer handles are std::unique_ptr with a deleter (a null handle is
// never passed to the close function); UniqueFd is the same for a descriptor,
// with −1 as "none". Closing ignores the close function's result: a handle
// that fails to close is gone just the same.

#include <dirent.h>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct addrinfo;

namespace platform {

struct SqliteCloser
{
    void operator()(sqlite3 *db) const noexcept;
};
struct SqliteFinalizer
{
    void operator()(sqlite3_stmt *statement) const noexcept;
};
struct DirCloser
{
    void operator()(DIR *dir) const noexcept;
};
struct AddrInfoFreer
{
    void operator()(addrinfo *list) const noexcept;
};

// An SQLite connection, closed with sqlite3_close_v2 (so the close waits for
// statements still open on it).
using UniqueSqlite = std::unique_ptr<sqlite3, SqliteCloser>;
// A prepared statement, finalized.
using UniqueStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;
// A directory stream, closed with closedir (which closes its descriptor).
using UniqueDir = std::unique_ptr<DIR, DirCloser>;
// A getaddrinfo result, freed with freeaddrinfo.
using UniqueAddrInfo = std::unique_ptr<addrinfo, AddrInfoFreer>;

// A file descriptor (file, directory, socket), closed when it goes. Movable,
// not copyable.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    // The descriptor, −1 when none is held.
    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it; the caller owns it then.
    int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held and holds `fd` instead.
    void reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};

// A directory stream over an open descriptor: the stream takes the
// descriptor over; when no stream can be made (null result) the descriptor
// is closed all the same.
UniqueDir AdoptDirectory(UniqueFd fd);

} // namespace platform
