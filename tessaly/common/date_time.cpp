#include "tessaly/common/date_time.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t MsecsPerDay = 86'400'000;

// Julian day of 30 December 1899, day 0 of the double.
std::int64_t epochJulianDay()
{
    static const std::int64_t day = QDate(1899, 12, 30).toJulianDay();
    return day;
}

// The double as whole days from day 0 and milliseconds into that day; false
// when it lies outside the years the client can show.
bool splitDateTime(double value, std::int64_t &days, std::int64_t &msecs)
{
    // Four million days either way covers years 1 to 9999 with room to spare
    // and keeps the conversions below far from overflow.
    if (!std::isfinite(value) || std::fabs(value) > 4.0e6)
        return false;
    const double whole = std::trunc(value);
    days = static_cast<std::int64_t>(whole);
    msecs = std::llround(std::fabs(value - whole) * static_cast<double>(MsecsPerDay));
    if (msecs >= MsecsPerDay) { // rounded up to the next midnight
        msecs -= MsecsPerDay;
        ++days;
    }
    const QDate date = QDate::fromJulianDay(epochJulianDay() + days);
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

// Appends `value` (0 or more) with at least `width` digits, zeros in front.
// Saves and free-time requests write dates by the hundred: plain digits cost
// a fraction of QDate's general format.
void appendDigits(std::string &text, int value, int width)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = count; i < width; ++i)
        text += '0';
    while (count > 0)
        text += digits[--count];
}

// "yyyy-MM-dd" of a date of years 1 to 9999, as QDate writes it.
void appendDate(std::string &text, const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    appendDigits(text, year, 4);
    text += '-';
    appendDigits(text, month, 2);
    text += '-';
    appendDigits(text, day, 2);
}

} // namespace

double ADateToDouble(const QDate &date)
{
    return ADateTimeToDouble(date, QTime(0, 0));
}

double ATimeToDouble(const QTime &time)
{
    if (!time.isValid())
        return 0.0;
    return static_cast<double>(time.msecsSinceStartOfDay()) / static_cast<double>(MsecsPerDay);
}

double ADateTimeToDouble(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    return ADateTimeToDouble(dateTime.date(), dateTime.time());
}

double ADateTimeToDouble(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return 0.0;
    const double days = static_cast<double>(date.toJulianDay() - epochJulianDay());
    const double fraction = ATimeToDouble(time);
    return days >= 0 ? days + fraction : days - fraction;
}

QDate ADoubleToDate(double value)
{
    std::int64_t days = 0;
    std::int64_t msecs = 0;
    if (!splitDateTime(value, days, msecs))
        return {};
    return QDate::fromJulianDay(epochJulianDay() + days);
}

QTime ADoubleToTime(double value)
{
    std::int64_t days = 0;
    std::int64_t msecs = 0;
    if (!std::isfinite(value))
        return {};
    if (!splitDateTime(value, days, msecs)) {
        // Still a time of day even when the date is out of range.
        const double fraction = std::fabs(value - std::trunc(value));
        msecs = std::llround(fraction * static_cast<double>(MsecsPerDay)) % MsecsPerDay;
    }
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

QDateTime ADoubleToDateTime(double value)
{
    std::int64_t days = 0;
    std::int64_t msecs = 0;
    if (!splitDateTime(value, days, msecs))
        return {};
    return QDateTime(QDate::fromJulianDay(epochJulianDay() + days),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

std::string ADoubleToDateText(double value)
{
    const QDate date = ADoubleToDate(value);
    if (!date.isValid())
        return {};
    std::string text;
    appendDate(text, date);
    return text;
}

std::string ADoubleToDateTimeText(double value)
{
    // Formatted from its parts: a wall-clock time inside a daylight-saving gap
    // is still a valid record value.
    const QDate date = ADoubleToDate(value);
    if (!date.isValid())
        return {};
    const QTime time = ADoubleToTime(value);
    std::string text;
    appendDate(text, date);
    text += ' ';
    appendDigits(text, time.hour(), 2);
    text += ':';
    appendDigits(text, time.minute(), 2);
    return text;
}
