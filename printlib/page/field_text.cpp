#include "printlib/page/field_text.h"

#include "printlib/print_grid.h"

#include <QDateTime>
#include <QLocale>

namespace vokprint {

std::optional<QString> FieldText(const TPrMField *field)
{
    if (!field || field->DataType() == ftUnknown)
        return std::nullopt;
    try {
        const QVariant value = field->Value();
        if (value.isNull())
            return std::nullopt;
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
            return locale.toString(value.toDouble(), 'g', 15);
        case ftDate:
            return locale.toString(value.toDate(), QLocale::ShortFormat);
        case ftTime:
            return locale.toString(value.toTime(), QLocale::LongFormat);
        case ftDateTime: {
            const QDateTime when = value.toDateTime();
            return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(when.time(), QLocale::LongFormat);
        }
        default:
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace vokprint
