#pragma once
// The one place where a caught and survived failure is reported: the report
// is stamped with the time, appended to the daily error log when logging is
// switched on, and handed to the hook. Main thread only; never throws.

#include <functional>
#include <string>

// Appends every report to "ERR_<mm-dd-yyyy>.log" in the current directory
// when true. Set once by the main window from the command line.
extern bool ASaveErrorLog;

// Receives every composed report; empty at start.
extern std::function<void(const std::string &report)> AOnGlobalError;

// Reports `text`: by convention the exception's message, a line feed and the
// reporting operation as "Class::Method".
void AGlobalError(const std::string &text);

// Reports the exception being handled as "<message>\n<where>": the message of
// a std::exception, "Unknown error" for any other (or when called outside a
// catch block). `where` is the reporting operation ("Class::Method", or a free
// function's bare name). Call it inside the catch block; every catch block
// that reports a failure uses it. Never throws.
void AReportCaught(const char *where);

// True when a command-line argument switches the error log on: it begins with
// "err_on" in any case.
bool AIsErrorLogSwitch(const char *argument);

// The report as it is written and handed to the hook, for a given local time
// "hh.nn.ss".
std::string AComposeErrorReport(const std::string &timeStamp, const std::string &text);

// The log's file name for a date, "ERR_<mm-dd-yyyy>.log".
std::string AErrorLogFileName(int year, int month, int day);
