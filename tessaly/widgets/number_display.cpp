/*
 * Swaps the decimal separator between the stored "." and the default locale's, replacing every
 * occurrence, so a text with no separator comes back unchanged.
 */
#include "tessaly/widgets/number_display.h"

#include <QLocale>

QString ShownNumber(const QString &stored)
{
    QString text = stored;
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QString StoredNumber(const QString &shown)
{
    const QString separator = QLocale().decimalPoint();
    QString text = shown;
    if (separator == QLatin1String("."))
        return text;
    return text.replace(separator, QLatin1String("."));
}
