/*
 * Helpers for putting user text into SQL statements sent as text. NUQ_SqlSafeText flattens quotes
 * and line breaks in place, NUQ_QuoteSql builds a single-quoted literal, and NUQ_IsPlainName
 * accepts only ASCII identifiers.
 */
#include "tessaly/common/sql_text.h"

#include <algorithm>

std::string NUQ_SqlSafeText(const std::string &text)
{
    std::string safe = text;
    for (char &c : safe) {
        if (c == '\'')
            c = '.';
        else if (c == '"' || c == '\r' || c == '\n')
            c = ' ';
    }
    return safe;
}

std::string NUQ_QuoteSql(const std::string &text)
{
    std::string quoted;
    // Two bytes cover the enclosing quotes, and each embedded quote adds one more. For example,
    // O'Hara becomes 'O''Hara', eight characters from six.
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    quoted += '\'';
    return quoted;
}

bool NUQ_IsPlainName(const std::string &name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}
