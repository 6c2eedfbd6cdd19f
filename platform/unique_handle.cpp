#include "platform/unique_handle.h"

#include <netdb.h>
#include <sqlite3.h>
#include <unistd.h>

namespace platform {

void SqliteCloser::operator()(sqlite3 *db) const noexcept
{
    sqlite3_close_v2(db);
}

void SqliteFinalizer::operator()(sqlite3_stmt *statement) const noexcept
{
    sqlite3_finalize(statement);
}

void DirCloser::operator()(DIR *dir) const noexcept
{
    ::closedir(dir);
}

void AddrInfoFreer::operator()(addrinfo *list) const noexcept
{
    ::freeaddrinfo(list);
}

void UniqueFd::reset(int fd) noexcept
{
    // POSIX leaves the descriptor's state unspecified after EINTR; on Linux
    // it is closed, so the call is never repeated (a repeat could close a
    // descriptor another thread has just been given).
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
}

UniqueDir AdoptDirectory(UniqueFd fd)
{
    if (!fd)
        return {};
    UniqueDir dir(::fdopendir(fd.get()));
    if (dir)
        fd.release(); // closedir closes it now
    return dir;
}

} // namespace platform
