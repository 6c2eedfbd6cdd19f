/*
 * Produces the texts of the page-number and date bands. PageNumberText replaces "#" marks with the
 * page numbers. FormatDateTime walks its format from left to right, taking quoted literals,
 * "am/pm" and runs of one letter, and renders each run from the date or time. DateText falls back
 * to the default format when a format fails, and writes that format back.
 */
#include "printlib/page/band_text.h"

#include <QLocale>

namespace vokprint {

namespace {

// Length of the run of `c` (case-insensitive) at `i`.
int runLength(const QString &format, int i, QChar c)
{
    // Each character is lowercased before it is compared, so c must be lowercase. For example,
    // "YYyy" at 0 with 'y' gives 4.
    int n = 0;
    while (i + n < format.size() && format.at(i + n).toLower() == c)
        ++n;
    return n;
}

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString PageNumberText(QString &format, int page, int pagesCount)
{
    // For example, "Page # of #" for page 3 of 10 gives "Page 3 of 10". The format "Page" has no
    // "#", so it becomes "Page #" and the text is "Page 3".
    if (!format.contains(QLatin1Char('#'))) {
        format = QString::fromLatin1(DefaultPageNumberFormat);
        return QLatin1String("Page ") + QString::number(page);
    }
    QString text;
    bool first = true;
    for (const QChar c : format) {
        if (c == QLatin1Char('#')) {
            text += QString::number(first ? page : pagesCount);
            first = false;
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<QString> FormatDateTime(const QString &format, const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const QLocale locale;
    QString text;
    bool afterHour = false;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i).toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A literal runs to the next quote of the same kind, and its contents are copied
            // without the quotes.
            const int end = static_cast<int>(format.indexOf(format.at(i), i + 1));
            if (end < 0)
                return std::nullopt;
            text += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // This is checked before the letter runs. Otherwise its two m's would be read as months.
        if (format.mid(i, 5).toLower() == QLatin1String("am/pm")) {
            text += time.hour() < 12 ? QLatin1String("am") : QLatin1String("pm");
            i += 5;
            continue;
        }
        const int n = runLength(format, i, c);
        if (c == QLatin1Char('y')) {
            // One or two y's give the last two digits, zero-padded; three or more give the year
            // padded to four digits.
            text += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
        } else if (c == QLatin1Char('m') && afterHour && n <= 2) {
            text += n == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
        } else if (c == QLatin1Char('m')) {
            if (n >= 4)
                text += locale.monthName(date.month(), QLocale::LongFormat);
            else if (n == 3)
                text += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                text += n == 1 ? QString::number(date.month()) : padded(date.month(), 2);
        } else if (c == QLatin1Char('d')) {
            if (n >= 4)
                text += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                text += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                text += n == 1 ? QString::number(date.day()) : padded(date.day(), 2);
        } else if (c == QLatin1Char('h')) {
            text += n == 1 ? QString::number(time.hour()) : padded(time.hour(), 2);
        } else if (c == QLatin1Char('n')) {
            text += n == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
        } else if (c == QLatin1Char('s')) {
            text += n == 1 ? QString::number(time.second()) : padded(time.second(), 2);
        } else if (c == QLatin1Char('z')) {
            // With 7 ms, "z" gives "7" and "zzz" gives "007".
            text += n >= 3 ? padded(time.msec(), 3) : QString::number(time.msec());
        } else {
            // A run of any other character is copied unchanged.
            text += format.mid(i, n);
        }
        // Only letters update afterHour, so separators such as ':' keep it. Quoted literals and
        // "am/pm" skip this step and keep it too.
        if (c.isLetter())
            afterHour = c == QLatin1Char('h');
        i += n;
    }
    return text;
}

QString DateText(QString &format, const QDateTime &when)
{
    if (std::optional<QString> text = FormatDateTime(format, when))
        return *text;
    // The fallback format holds no quote, so this second call cannot fail.
    format = QString::fromLatin1(DefaultDateTimeFormat);
    return FormatDateTime(format, when).value_or(QString());
}

} // namespace vokprint
