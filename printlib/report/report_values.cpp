#include "printlib/report/report_values.h"

#include <QLocale>

#include <algorithm>

namespace vokprint {

namespace {

// "0.##": at most two decimals, no trailing zeros.
QString twoDecimals(double value)
{
    const QLocale locale;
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

} // namespace

QString ApplyViewFormat(const QString &format, const QString &text)
{
    if (format.isEmpty())
        return text;
    bool ok = false;
    qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        v = 0;
    if (format == QLatin1String("INT_TO_STRTIME")) {
        if (v < 0)
            return QStringLiteral("Not Found");
        return QStringLiteral("%1:%2")
            .arg(v / 60, 2, 10, QLatin1Char('0'))
            .arg(v % 60, 2, 10, QLatin1Char('0'));
    }
    if (format == QLatin1String("METER_TO_KILOMETER"))
        return twoDecimals(static_cast<double>(v) * 0.001);
    if (format == QLatin1String("METER_TO_MILE"))
        return twoDecimals(static_cast<double>(v) / 1605);
    return text;
}

QString ReportNumberText(double value)
{
    return QLocale().toString(value, 'g', 15);
}

void ReportAggregate::Add(double value)
{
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
