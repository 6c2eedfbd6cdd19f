/*
 * Turns a grid field's current value into the text its printed cell shows. The conversion is
 * chosen by the field's declared data type, not by the variant's own type. A null field, a null
 * value, an unhandled type and any exception all give no text.
 */
#include "printlib/page/field_text.h"

#include "printlib/print_grid.h"
#include "printlib/report/report_values.h"

#include <QDateTime>
#include <QLocale>

namespace vokprint {

std::optional<QString> FieldText(const TPrMField *field)
{
    if (!field || field->DataType() == ftUnknown)
        return std::nullopt;
    // Reading or converting the value may throw; the catch below turns any such failure into no
    // text.
    try {
        const QVariant value = field->Value();
        if (value.isNull())
            return std::nullopt;
        // A default-constructed locale is the application's current default; only the date forms
        // use it.
        const QLocale locale;
        switch (field->DataType()) {
        case ftBlob:
            return QString::fromUtf8(value.toByteArray());
        case ftString:
            return value.toString();
        case ftInteger:
        case ftAutoInc:
            return QString::number(value.toLongLong());
        case ftFloat:
            return ReportNumberText(value.toDouble());
        case ftDate:
            return locale.toString(value.toDate(), QLocale::ShortFormat);
        case ftTime:
            return ReportTimeText(value.toTime());
        case ftDateTime: {
            const QDateTime when = value.toDateTime();
            return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   ReportTimeText(when.time());
        }
        default:
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace vokprint
