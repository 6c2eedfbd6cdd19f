#pragma once
// Date and time texts: reading "yyyy-mm-dd hh:nn" and its kin into the
// date-time double (see date_time.h), and minute stamps.

#include <string>
#include <string_view>

// Reads digit groups, any single non-digit separating two, as year, month,
// day, hour, minute, second ("2005-03-07 14:05"); the date-time double (see
// date_time.h), or 0 when the text is empty or not a valid date and time.
double AStringToDateTime(std::string_view text);

// The common well-formed case of AStringToDateTime, read without a calendar
// object: "yyyy-mm-dd hh:nn" as the whole text, or "yyyy-mm-dd hh:nn:ss" and
// after the seconds nothing or a non-digit and anything; any single non-digit
// separates the groups. True, with the same
// double as the general reading, when the text has that shape and is a valid
// date and time; false, leaving `value` alone, when the general reading must
// decide.
bool AWellFormedStringToDateTime(std::string_view text, double &value);

// AStringToDateTime without the well-formed shortcut.
double AGeneralStringToDateTime(std::string_view text);

// The same with the groups year, month, day; 0 on failure.
double AStringToDate(const std::string &text);

// The same with the groups hour, minute, second: the fraction of the day, or 0
// on failure.
double AStringToTime(const std::string &text);

// "m:ss": whole minutes, then the seconds with two digits (125 gives "2:05",
// 3600 gives "60:00"); a negative count gets a leading "-".
std::string AIntToTimeStamp(int seconds);
