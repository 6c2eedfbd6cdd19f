#pragma once
// The client's date-time double: days since 30 December 1899 with the time of
// day as the fraction, the form in which dates travel on the wire and are kept
// in memory. Before that day the whole part counts backwards while the
// fraction still counts forwards from midnight (-1.25 is 29 December 1899,
// 06:00). These helpers convert between it and Qt's date and time classes and
// format it as the "yyyy-mm-dd" and "yyyy-mm-dd hh:nn" texts of records and
// queries. The double carries no time zone: it is a wall-clock time.

#include <string>

#include <QDate>
#include <QDateTime>
#include <QTime>

// An invalid date gives 0.
double ADateToDouble(const QDate &date);

// The fraction of the day; an invalid time gives 0. Milliseconds are kept.
double ATimeToDouble(const QTime &time);

// The date and time of day of `dateTime` as shown on its own clock; an invalid
// date-time gives 0.
double ADateTimeToDouble(const QDateTime &dateTime);

// Date plus time of day, kept apart so that days before 30 December 1899 come
// out right; an invalid date gives 0 and an invalid time counts as midnight.
double ADateTimeToDouble(const QDate &date, const QTime &time);

// The date part; an invalid date for a value that is not finite or lies
// outside the years 1 to 9999.
QDate ADoubleToDate(double value);

// The time of day, rounded to the millisecond; an invalid time for a value
// that is not finite.
QTime ADoubleToTime(double value);

// Both parts as a local date-time; invalid when the date is.
QDateTime ADoubleToDateTime(double value);

// "yyyy-mm-dd"; empty for a value ADoubleToDate cannot convert.
std::string ADoubleToDateText(double value);

// "yyyy-mm-dd hh:nn"; empty for a value ADoubleToDate cannot convert.
std::string ADoubleToDateTimeText(double value);
