/*
 * Turns raw field texts into display texts for view formats, and gives the locale texts of numbers
 * and times. ApplyViewFormat reads the text as an integer and picks a branch by the format name.
 * The "KNOWN_" formats first handle empty and negative values, then fall through to their plain
 * form. ViewFormatCounts uses the same marksUnknown test, so aggregates skip exactly the values
 * printed as "Unknown". ReportAggregate gathers sums and extremes.
 */
#include "printlib/report/report_values.h"

#include <QLocale>
#include <QTime>

#include <algorithm>

namespace vokprint {

namespace {

const QLatin1String KnownPrefix("KNOWN_");

// The formats that print values below 0 as "Unknown".
bool marksUnknown(const QString &format)
{
    return format == QLatin1String("KNOWN_INT_TO_STRTIME") ||
           format == QLatin1String("KNOWN_METER_TO_KILOMETER");
}

// The locale's numbers without group separators: a report's number texts are
// read back as numbers (view formats, aggregates), which "34,785" defeats.
QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// "0.##": at most two decimals, no trailing zeros.
QString twoDecimals(double value)
{
    const QLocale locale = numberLocale();
    QString text = locale.toString(value, 'f', 2);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// A time format without its zone fields ('t' outside quotes) and the blanks
// they leave.
QString withoutZone(const QString &format)
{
    QString kept;
    bool quoted = false;
    // A quote toggles the quoted state and is itself kept, so a 't' inside quotes survives. For
    // example, "HH:mm:ss t" becomes "HH:mm:ss", with the trailing blank removed by simplified().
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('t'))
            continue;
        kept += c;
    }
    return kept.simplified();
}

} // namespace

QString ApplyViewFormat(const QString &format, const QString &text)
{
    if (format.isEmpty())
        return text;
    bool ok = false;
    // A text that is not an integer counts as 0; "12.5" under INT_TO_STRTIME gives "00:00".
    qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        v = 0;
    QString base = format;
    if (marksUnknown(format)) {
        base = format.mid(KnownPrefix.size());
        // Only the KNOWN forms return empty for blank text; plain INT_TO_STRTIME turns "" into
        // "00:00".
        if (text.trimmed().isEmpty())
            return {};
        if (v < 0)
            return QStringLiteral("Unknown");
    }
    if (base == QLatin1String("INT_TO_STRTIME")) {
        if (v < 0)
            return QStringLiteral("Not Found");
        // 125 minutes gives "02:05". The width of 2 is a minimum, so 6000 gives "100:00".
        return QStringLiteral("%1:%2")
            .arg(v / 60, 2, 10, QLatin1Char('0'))
            .arg(v % 60, 2, 10, QLatin1Char('0'));
    }
    if (base == QLatin1String("METER_TO_KILOMETER"))
        return twoDecimals(static_cast<double>(v) * 0.001);
    // 3210 meters gives "2" under this divisor.
    if (base == QLatin1String("METER_TO_MILE"))
        return twoDecimals(static_cast<double>(v) / 1605);
    return text;
}

bool ViewFormatCounts(const QString &format, double value)
{
    return value >= 0 || !marksUnknown(format);
}

QString ReportNumberText(double value)
{
    return numberLocale().toString(value, 'g', 15);
}

QString ReportTimeText(const QTime &time)
{
    const QLocale locale;
    return locale.toString(time, withoutZone(locale.timeFormat(QLocale::LongFormat)));
}

void ReportAggregate::Add(double value)
{
    // The first value is stored as it comes, so Max and Min start from it rather than from 0; Min
    // of 5 then 3 gives 3.
    if (!Value) {
        Value = value;
        return;
    }
    switch (What) {
    case Kind::Sum:
        *Value += value;
        break;
    case Kind::Max:
        Value = std::max(*Value, value);
        break;
    case Kind::Min:
        Value = std::min(*Value, value);
        break;
    }
}

} // namespace vokprint
