/*
 * Turns a failure text into a report stamped with the local time, appends it to a per-day log file
 * in the current directory when ASaveErrorLog is set, and passes it to the AOnGlobalError hook.
 * AReportCaught builds that text from the exception being handled, and every step is wrapped so
 * nothing escapes.
 */
#include "tessaly/common/global_error.h"

#include "platform/unique_handle.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <exception>

bool ASaveErrorLog = false;
std::function<void(const std::string &)> AOnGlobalError;

namespace {

std::string currentDirectoryWithSlash()
{
    std::array<char, 512> buffer{};
    // On failure, such as a path longer than 511 characters, the result is empty and the bare file
    // name is opened relative to the current directory anyway.
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    std::string dir(buffer.data());
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// Appends without following a symbolic link planted under the log's name; the
// log may hold server texts, so only the user can read it.
void appendToFile(const std::string &path, const std::string &bytes)
{
    const platform::UniqueFd file(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file)
        return;
    std::size_t written = 0;
    // Repeats partial writes and retries after EINTR; any other error or a zero write stops,
    // leaving the report cut short.
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
}

} // namespace

std::string AComposeErrorReport(const std::string &timeStamp, const std::string &text)
{
    return timeStamp + " Application has error :\n" + text + "\n\n";
}

std::string AErrorLogFileName(int year, int month, int day)
{
    char name[32];
    std::snprintf(name, sizeof name, "ERR_%02d-%02d-%04d.log", month, day, year);
    return name;
}

bool AIsErrorLogSwitch(const char *argument)
{
    // Compares only the first six characters, so "ERR_ON_anything" also switches logging on.
    return argument && ::strncasecmp(argument, "err_on", 6) == 0;
}

void AGlobalError(const std::string &text)
{
    // With no log and no hook, the clock and formatting are skipped.
    if (!ASaveErrorLog && !AOnGlobalError)
        return;
    try {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        char stamp[16];
        // For 9:05:03 this gives "09.05.03".
        std::snprintf(stamp, sizeof stamp, "%02d.%02d.%02d", local.tm_hour, local.tm_min,
                      local.tm_sec);
        const std::string report = AComposeErrorReport(stamp, text);
        if (ASaveErrorLog) {
            // Its own try, so a failing log write still lets the hook run.
            try {
                appendToFile(currentDirectoryWithSlash() + AErrorLogFileName(local.tm_year + 1900,
                                                                             local.tm_mon + 1,
                                                                             local.tm_mday),
                             report);
            } catch (...) {
            }
        }
        if (AOnGlobalError)
            AOnGlobalError(report);
    } catch (...) {
    }
}

void AReportCaught(const char *where)
{
    try {
        std::string text = "Unknown error";
        try {
            // Rethrows to learn the type; outside a catch block the pointer is null and the text
            // stays "Unknown error".
            if (const std::exception_ptr failure = std::current_exception())
                std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            text = e.what();
        } catch (...) {
        }
        text += '\n';
        if (where)
            text += where;
        AGlobalError(text);
    } catch (...) {
    }
}
