#include "tessaly/common/date_text.h"

#include "tessaly/common/date_time.h"

#include <algorithm>
#include <array>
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

} // namespace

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

std::string AIntToTimeStamp(int seconds)
{
    const long long count = seconds;
    const long long magnitude = count < 0 ? -count : count;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld:%02lld", count < 0 ? "-" : "", magnitude / 60,
                  magnitude % 60);
    return text;
}
