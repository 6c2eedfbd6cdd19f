/*
 * Formats minute counts and metre distances as display text, and tests closed ranges for overlap;
 * the cell test is the range test with a one-point range on each axis.
 */
#include "tessaly/model/display_format.h"

#include <QLocale>
#include <QString>

#include <cstdio>

std::string NUQ_TimeToStr(std::int64_t minutes)
{
    if (minutes < 0)
        return "Unknown";
    char text[32];
    // 125 minutes gives "02:05" and 6000 gives "100:00", since %02 pads the number but never cuts
    // it.
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    return text;
}

std::string NUQ_DistanceToStr(double metres)
{
    // "0.##": rounded to two decimals, trailing zeros and a bare point dropped,
    // then shown with the decimal separator of the user's locale.
    QString text = QLocale::c().toString(metres / 1605.0, 'f', 2);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.')))) {
        const bool point = text.endsWith(QLatin1Char('.'));
        text.chop(1);
        if (point)
            break;
    }
    // A tiny negative distance such as -0.001 rounds to "-0.00", chops to "-0" and is shown as
    // "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint()).toStdString();
}

bool NUQ_RangesIntersect(std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2)
{
    const auto inside = [](std::int64_t v, std::int64_t lo, std::int64_t hi) {
        return v >= lo && v <= hi;
    };
    // Two closed ranges meet when an end of either lies in the other: [1,3] and [2,5] meet because
    // 3 lies in [2,5].
    return inside(a1, b1, b2) || inside(a2, b1, b2) || inside(b1, a1, a2) || inside(b2, a1, a2);
}

bool NUQ_CellInGridRect(int column, int row, const QRect &rect)
{
    return NUQ_RangesIntersect(column, column, rect.left(), rect.right()) &&
           NUQ_RangesIntersect(row, row, rect.top(), rect.bottom());
}
