// The search command of a find item.

#include "tessaly/model/find_item.h"

#include "tessaly/common/sql_text.h"

#include <algorithm>

namespace {

// What ends a word; quotes among them, so no quote typed reaches a pattern.
bool IsSeparator(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'+':
    case u',':
    case u'\r':
    case u'\n':
    case u'"':
    case u'\'':
        return true;
    default:
        return false;
    }
}

bool IsPlainName(const std::string &name)
{
    if (name.empty())
        return false;
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!letter(name.front()))
        return false;
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// A field or table name as it goes into the command: a plain identifier as
// it stands, any other name in double quotes with inner double quotes
// doubled, so that a name read from a settings file stays one name.
std::string SqlName(const std::string &name)
{
    if (IsPlainName(name))
        return name;
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

// The pattern followed by its three case forms: lower case, lower case with
// the character after the leading "%" in upper case, and upper case. Cases
// are mapped on characters, so a letter of two UTF-8 bytes (or two UTF-16
// units) changes whole.
void AddCaseForms(QStringList &patterns, const QString &pattern)
{
    patterns << pattern;
    const QString lower = pattern.toLower();
    patterns << lower;
    QString capital = lower;
    if (lower.size() > 1) {
        const qsizetype width = lower[1].isHighSurrogate() && lower.size() > 2 ? 2 : 1;
        capital = lower.left(1) + lower.mid(1, width).toUpper() + lower.mid(1 + width);
    }
    patterns << capital;
    patterns << capital.toUpper();
}

} // namespace

bool TKT_FindItem::BuildQuery(std::string &out)
{
    out.clear();
    try {
        Expression = TKT_FindText(Expression);
        if (TableName.empty() || Fields.isEmpty() || Expression.isEmpty())
            return false;

        QStringList words;
        if (Options & ExactPhrase) {
            // Nothing but separators would become a pattern of wildcards
            // alone, which every record matches.
            if (std::all_of(Expression.begin(), Expression.end(), IsSeparator))
                return false;
            QString phrase = Expression;
            for (QChar &c : phrase) {
                if (IsSeparator(c))
                    c = u'%';
            }
            Expression = u'%' + phrase + u'%';
            words << Expression;
        } else {
            QString word;
            for (const QChar c : Expression) {
                if (!IsSeparator(c)) {
                    word += c;
                } else if (!word.isEmpty()) {
                    words << u'%' + word + u'%';
                    word.clear();
                }
            }
            if (!word.isEmpty())
                words << u'%' + word + u'%';
        }
        if (words.isEmpty())
            return false;

        QStringList patterns;
        for (const QString &word : words) {
            if (Options & CaseSensitive)
                patterns << word;
            else
                AddCaseForms(patterns, word);
        }

        std::string text = "select ";
        std::vector<std::string> names;
        for (qsizetype i = 0; i < Fields.size(); ++i) {
            names.push_back(SqlName(Fields[i].toStdString()));
            if (i > 0)
                text += ',';
            text += names.back();
        }
        text += " from " + SqlName(TableName) + " where ( ";
        bool first = true;
        for (const std::string &name : names) {
            for (const QString &pattern : patterns) {
                if (!first)
                    text += " or ";
                first = false;
                text += name + " like " + NUQ_QuoteSql(pattern.toStdString());
            }
        }
        text += " )";
        out = std::move(text);
        return true;
    } catch (...) {
        out.clear();
        return false;
    }
}
