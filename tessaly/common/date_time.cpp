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
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::string ADoubleToDateTimeText(double value)
{
    // Formatted from its parts: a wall-clock time inside a daylight-saving gap
    // is still a valid record value.
    const QDate date = ADoubleToDate(value);
    if (!date.isValid())
        return {};
    return (date.toString(QStringLiteral("yyyy-MM-dd ")) +
            ADoubleToTime(value).toString(QStringLiteral("hh:mm")))
        .toStdString();
}
