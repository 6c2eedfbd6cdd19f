#include "tessaly/common/sql_text.h"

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
