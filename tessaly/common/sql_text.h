#pragma once
// User texts on their way into a statement for the server, which receives
// statements as text.

#include <string>

// The text with every "'" replaced by "." and every double quote, carriage
// return and line feed by a blank; the length never changes.
std::string NUQ_SqlSafeText(const std::string &text);

// The text as an SQL string literal: in single quotes, each "'" doubled, so
// that no value can end the literal early.
std::string NUQ_QuoteSql(const std::string &text);

// True for a name of letters, digits and "_" only (at least one): such a name
// can be written into a statement as it is.
bool NUQ_IsPlainName(const std::string &name);
