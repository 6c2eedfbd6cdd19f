#pragma once
// The desktop engine's value rules: quoting names for SQL, converting texts
// and values to a field's type (the CHARACTER(n) cut, empty texts as null)
// and reading a column's declared type.

#include "platform/local_schema.h"

#include <QByteArray>
#include <QVariant>

namespace platform {

// A name in double quotes for SQL, inner quotes doubled.
QByteArray LocalQuoteName(const QByteArray &name);

// Converts a text to a field's type the way the engine does on assignment:
// Integer "12" (32-bit range, blanks around allowed), Float "12.5" ("." as the
// separator, locale-independent), String cut to `size` bytes (never inside a
// UTF-8 sequence), Memo and Blob as they are; an empty text gives null.
// Throws LocalDbError when the text is no number.
QVariant LocalConvertText(const LocalFieldDef &field, const QByteArray &text);
// Converts any value to what the field stores (null stays null; texts as
// LocalConvertText).
QVariant LocalConvertValue(const LocalFieldDef &field, const QVariant &value);
// As above; a value that already keeps the field's rules is moved, not copied.
QVariant LocalConvertValue(const LocalFieldDef &field, QVariant &&value);
// The field a column of the declared type makes ("CHARACTER(32)" → String
// of 32 bytes, "BLOB(128,1)" → Memo, …).
LocalFieldDef LocalFieldFromDeclaration(const QByteArray &name, const QByteArray &declaredType);

} // namespace platform
