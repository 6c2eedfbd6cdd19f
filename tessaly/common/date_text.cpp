#include "tessaly/common/date_text.h"

#include "tessaly/common/date_time.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digit groups of a date or time text, in reading order; a group that does not
// fit the 16 bits of its slot makes the text invalid instead of wrapping round.
struct DateGroups
{
    std::array<int, 6> Values{};
    bool Valid = true;
};

DateGroups readDateGroups(std::string_view text, std::size_t slotCount)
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

// The two digits at `at` as a number, or -1.
int twoDigits(std::string_view text, std::size_t at)
{
    if (!isDigit(text[at]) || !isDigit(text[at + 1]))
        return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

bool AWellFormedStringToDateTime(std::string_view text, double &value)
{
    // yyyy-mm-dd hh:nn, the whole text, or yyyy-mm-dd hh:nn:ss: digits at
    // fixed places, one separator between groups; a digit right after the
    // seconds would lengthen them.
    constexpr std::size_t MinutesLength = 16;
    constexpr std::size_t Length = 19;
    const bool withSeconds = text.size() != MinutesLength;
    if (withSeconds && (text.size() < Length || (text.size() > Length && isDigit(text[Length]))))
        return false;
    constexpr std::array<std::size_t, 5> Separators = {4, 7, 10, 13, 16};
    for (const std::size_t at : Separators)
        if (at < text.size() && isDigit(text[at]))
            return false;
    const int century = twoDigits(text, 0);
    const int decade = twoDigits(text, 2);
    const int monthNumber = twoDigits(text, 5);
    const int dayNumber = twoDigits(text, 8);
    const int hour = twoDigits(text, 11);
    const int minute = twoDigits(text, 14);
    const int second = withSeconds ? twoDigits(text, 17) : 0;
    if (century < 0 || decade < 0 || monthNumber < 0 || dayNumber < 0 || hour < 0 || minute < 0 ||
        second < 0)
        return false;
    // The proleptic Gregorian calendar of QDate, years 1 to 9999.
    using namespace std::chrono;
    const year_month_day date{year(century * 100 + decade),
                              month(static_cast<unsigned>(monthNumber)),
                              day(static_cast<unsigned>(dayNumber))};
    if (!date.ok() || date.year() < year(1) || hour > 23 || minute > 59 || second > 59)
        return false;
    // The same sums as ADateTimeToDouble on the QDate and QTime.
    constexpr sys_days DayZero = year(1899) / December / 30;
    constexpr double MsecsPerDay = 86'400'000.0;
    const double days = static_cast<double>((sys_days(date) - DayZero).count());
    const int msecs = ((hour * 60 + minute) * 60 + second) * 1000;
    const double fraction = static_cast<double>(msecs) / MsecsPerDay;
    value = days >= 0 ? days + fraction : days - fraction;
    return true;
}

double AStringToDateTime(std::string_view text)
{
    // Stored appointments have the well-formed shape: a book of thousands of
    // orders reads them without building a QDate and QTime each.
    double value = 0.0;
    if (AWellFormedStringToDateTime(text, value))
        return value;
    return AGeneralStringToDateTime(text);
}

double AGeneralStringToDateTime(std::string_view text)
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

std::string AIntToTimeStamp(int seconds)
{
    const long long count = seconds;
    const long long magnitude = count < 0 ? -count : count;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld:%02lld", count < 0 ? "-" : "", magnitude / 60,
                  magnitude % 60);
    return text;
}
