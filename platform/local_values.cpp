// The desktop engine's value rules: declared types, text conversion, the
// CHARACTER(n) cut to n characters and empty texts as NULL.
#include "platform/local_values.h"
#include "platform/local_schema.h"
#include "platform/local_table.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

// The text without blanks around it and without a leading "+", as a range.
std::pair<const char *, const char *> NumberRange(const QByteArray &text)
{
    // Only spaces and tabs are trimmed, from both ends. The plus sign is dropped because
    // std::from_chars takes a leading minus but not a plus. Example: " +42\t" gives the range
    // "42".
    const char *first = text.constData();
    const char *last = first + text.size();
    while (first < last && (*first == ' ' || *first == '\t')) {
        ++first;
    }
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) {
        --last;
    }
    if (first < last && *first == '+') {
        ++first;
    }
    return {first, last};
}

// Every parse failure in this file ends here, and the message quotes the text untrimmed, as the
// caller gave it.
[[noreturn]] void ThrowNotValid(const QByteArray &text, const char *kind, const QByteArray &field)
{
    throw LocalDbError("'" + text.toStdString() + "' is not a valid " + kind +
                       " value for field '" + field.toStdString() + "'");
}

qint64 ParseInteger(const QByteArray &text, const QByteArray &field)
{
    const auto [first, last] = NumberRange(text);
    qint64 value = 0;
    // Parsing into 64 bits and then checking the 32-bit limits rejects "3000000000" by range, not
    // overflow. Text left blank by trimming is rejected, as is text with trailing characters
    // ("12abc", where end stops short of last).
    const auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last ||
        value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        ThrowNotValid(text, "integer", field);
    }
    return value;
}

double ParseFloat(const QByteArray &text, const QByteArray &field)
{
    const auto [first, last] = NumberRange(text);
    double value = 0;
    // std::from_chars ignores the locale, so "12,5" stops at the comma and fails. It also accepts
    // "inf" and "nan", which the isfinite test turns away.
    const auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last || !std::isfinite(value)) {
        ThrowNotValid(text, "floating point", field);
    }
    return value;
}

// How many of a text's bytes a field of at most `size` characters keeps: the
// bytes of its first `size` UTF-8 characters.
qsizetype CutSize(const char *text, qsizetype length, int size)
{
    // No more bytes than `size` means no more characters either. A size of zero or less means no
    // limit.
    if (size <= 0 || length <= size) {
        return length;
    }
    // Example, size 2 and "héllo" (é is two bytes): the lead bytes at 0 and 1 count 1 and 2, byte
    // 2 continues é, and the lead byte at 3 makes 3, so the 3 bytes of "hé" are kept.
    qsizetype characters = 0;
    for (qsizetype at = 0; at < length; ++at) {
        // A lead byte (anything but a continuation byte) starts a character.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && ++characters > size) {
            return at;
        }
    }
    return length;
}

// At most `size` characters.
QByteArray CutText(const QByteArray &text, int size)
{
    const qsizetype cut = CutSize(text.constData(), text.size(), size);
    return cut == text.size() ? text : text.left(cut);
}

QByteArray NumberText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        // Floating values print with the C locale's "." and 15 significant digits, so 0.1 gives
        // "0.1". Other numbers, bools included, go through toLongLong, so true gives "1".
        return QLocale::c().toString(value.toDouble(), 'g', 15).toUtf8();
    }
    return QByteArray::number(value.toLongLong());
}

bool IsNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    // Bool counts as a number, so it converts as 0 or 1, not through its text form.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// True when the field would store the value unchanged: null, bytes within the
// field's rules, an in-range qint64 for Integer, a finite double for Float.
bool KeepsRules(const LocalFieldDef &field, const QVariant &value)
{
    if (!value.isValid()) {
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        // Non-empty bytes are never a null variant.
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        // Empty bytes fail here so the conversion turns them into null. A byte count within a
        // String's size implies a character count within it, so this shortcut agrees with the cut.
        return !bytes.isEmpty() &&
               (field.type == LocalFieldType::Memo || field.type == LocalFieldType::Blob ||
                (field.type == LocalFieldType::String &&
                 (field.size <= 0 || bytes.size() <= field.size)));
    }
    // Only qint64 and double variants pass unchanged. An int, float or bool of a fitting value
    // still goes through conversion and comes back as qint64 or double.
    case QMetaType::LongLong: {
        if (field.type != LocalFieldType::Integer || value.isNull()) {
            return false;
        }
        const qint64 number = *static_cast<const qint64 *>(value.constData());
        return number >= std::numeric_limits<qint32>::min() &&
               number <= std::numeric_limits<qint32>::max();
    }
    case QMetaType::Double:
        return field.type == LocalFieldType::Float && !value.isNull() &&
               std::isfinite(*static_cast<const double *>(value.constData()));
    default:
        return false;
    }
}

} // namespace

// Example: the name a"b becomes "a""b".
QByteArray LocalQuoteName(const QByteArray &name)
{
    QByteArray quoted = name;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

QVariant LocalConvertText(const LocalFieldDef &field, const QByteArray &text)
{
    // An empty text is null for every type, before any parsing. A text of only blanks is not
    // empty, so it fails as an Integer or Float.
    if (text.isEmpty()) {
        return QVariant();
    }
    switch (field.type) {
    case LocalFieldType::Integer:
        return QVariant(ParseInteger(text, field.name));
    case LocalFieldType::Float:
        return QVariant(ParseFloat(text, field.name));
    case LocalFieldType::String:
        // A size of 0 keeps the whole text.
        return QVariant(CutText(text, field.size));
    case LocalFieldType::Memo:
    case LocalFieldType::Blob:
        return QVariant(text);
    }
    return QVariant();
}

void LocalConvertRaw(const LocalFieldDef &field, const char *bytes, qsizetype size,
                     LocalRawValue &value)
{
    // No bytes means null, as an empty text does in LocalConvertText.
    if (size <= 0) {
        value.kind = LocalRawValue::Kind::Null;
        return;
    }
    switch (field.type) {
    case LocalFieldType::Integer:
        value.kind = LocalRawValue::Kind::Integer;
        value.integer = ParseInteger(QByteArray::fromRawData(bytes, size), field.name);
        break;
    case LocalFieldType::Float:
        value.kind = LocalRawValue::Kind::Float;
        value.number = ParseFloat(QByteArray::fromRawData(bytes, size), field.name);
        break;
    case LocalFieldType::String:
        value.kind = LocalRawValue::Kind::Bytes;
        // The result points into the caller's bytes, not a copy, with its size cut at a character
        // boundary. Those bytes must outlive the value.
        value.bytes = bytes;
        value.size = CutSize(bytes, size, field.size);
        break;
    case LocalFieldType::Memo:
    case LocalFieldType::Blob:
        value.kind = LocalRawValue::Kind::Bytes;
        value.bytes = bytes;
        value.size = size;
        break;
    }
}

QVariant LocalConvertValue(const LocalFieldDef &field, QVariant &&value)
{
    // Values that already keep the rules pass unchanged (the common case:
    // every received value comes through here).
    if (KeepsRules(field, value)) {
        return std::move(value);
    }
    // A value that needs conversion goes to the copying overload, which builds a new variant
    // anyway.
    return LocalConvertValue(field, std::as_const(value));
}

QVariant LocalConvertValue(const LocalFieldDef &field, const QVariant &value)
{
    if (KeepsRules(field, value)) {
        return value;
    }
    if (value.isNull()) {
        return QVariant();
    }
    const int type = value.metaType().id();
    if (type == QMetaType::QByteArray) {
        return LocalConvertText(field, *static_cast<const QByteArray *>(value.constData()));
    }
    // Anything that is neither bytes nor a number, such as a QString, is converted through its
    // string form in UTF-8.
    if (!IsNumber(value)) {
        const QByteArray bytes = value.metaType().id() == QMetaType::QByteArray
                                     ? value.toByteArray()
                                     : value.toString().toUtf8();
        return LocalConvertText(field, bytes);
    }
    switch (field.type) {
    case LocalFieldType::Integer: {
        const double number = value.toDouble();
        // Floating values round to the nearest whole number, halves away from zero (2.5 gives 3,
        // -2.5 gives -3). Other numbers convert directly.
        const qint64 whole = (value.metaType().id() == QMetaType::Double ||
                              value.metaType().id() == QMetaType::Float)
                                 ? static_cast<qint64>(std::llround(number))
                                 : value.toLongLong();
        if (!std::isfinite(number) || whole < std::numeric_limits<qint32>::min() ||
            whole > std::numeric_limits<qint32>::max()) {
            ThrowNotValid(NumberText(value), "integer", field.name);
        }
        return QVariant(whole);
    }
    case LocalFieldType::Float:
        if (!std::isfinite(value.toDouble())) {
            ThrowNotValid(NumberText(value), "floating point", field.name);
        }
        return QVariant(value.toDouble());
    case LocalFieldType::String:
    case LocalFieldType::Memo:
    case LocalFieldType::Blob:
        // A number in a text field is its NumberText form, cut like any text: 12.5 in CHARACTER(2)
        // gives "12".
        return LocalConvertText(field, NumberText(value));
    }
    return QVariant();
}

LocalFieldDef LocalFieldFromDeclaration(const QByteArray &name, const QByteArray &declaredType)
{
    LocalFieldDef field;
    field.name = name;
    // Example: "character(32)" becomes "CHARACTER(32)", with base "CHARACTER" and sizes ["32"].
    // "BLOB(128,1)" gives sizes ["128", "1"].
    const QByteArray type = declaredType.trimmed().toUpper();
    const qsizetype open = type.indexOf('(');
    const QByteArray base = (open < 0 ? type : type.left(open)).trimmed();
    QList<QByteArray> sizes;
    if (open >= 0) {
        const qsizetype close = type.indexOf(')', open);
        // Without a closing parenthesis the sizes run to the end, so "CHAR(10" still reads 10.
        sizes = type.mid(open + 1, close < 0 ? -1 : close - open - 1).split(',');
    }
    // The first matching test wins, so any base containing "INT" is an Integer even if a later
    // test would match it too.
    if (base.contains("INT") || base == "BOOLEAN" || base == "LOGICAL") {
        field.type = LocalFieldType::Integer;
    } else if (base.contains("BLOB") || base == "MEMO" || base == "GRAPHIC") {
        // BLOB(n,1) is a memo; other subtypes are binary.
        const bool memo = base == "MEMO" || (sizes.size() >= 2 && sizes[1].trimmed() == "1");
        field.type = memo ? LocalFieldType::Memo : LocalFieldType::Blob;
    } else if (base.contains("CHAR") || base.contains("TEXT") || base.contains("CLOB") ||
               base.isEmpty() || base.startsWith("DATE") || base.startsWith("TIME")) {
        field.type = LocalFieldType::String;
        if (base.contains("CHAR") && !sizes.isEmpty()) {
            bool ok = false;
            const int size = sizes[0].trimmed().toInt(&ok);
            // An unreadable or non-positive size gives 0, so the text is not cut.
            field.size = ok && size > 0 ? size : 0;
        }
    } else {
        // NUMERIC, REAL, FLOAT, DOUBLE, DECIMAL, MONEY and anything else numeric.
        field.type = LocalFieldType::Float;
    }
    return field;
}

} // namespace platform
