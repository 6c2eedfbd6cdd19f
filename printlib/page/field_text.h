#pragma once
// A grid field's current value as the printed cell shows it.

#include <QString>

#include <optional>

class TPrMField;

namespace vokprint {

// Nothing for a null field, a field without a type, a null value, a type
// without a text form, or a failure. Blobs give their bytes as text, strings
// their characters, integers the decimal number, floats the locale's general
// number, dates and times the locale's short date and long time.
std::optional<QString> FieldText(const TPrMField *field);

} // namespace vokprint
