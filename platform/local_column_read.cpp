#include "platform/local_column_read.h"

#include "platform/local_dataset.h"
#include "platform/local_statement.h"

#include <sqlite3.h>

#include <string_view>

namespace platform {

namespace {

// The column's value in the current row, asked for once and then read
// through: each sqlite3_column_* call would look the column up again. The
// cache's connections are opened without mutexes (LocalDatabase), where such
// a value reads as any other, and a row is read only on the thread that
// steps it. Null for a column below 0.
sqlite3_value *ValueOf(const LocalStatement &row, int column)
{
    return column >= 0 ? sqlite3_column_value(row.Handle(), column) : nullptr;
}

int TypeOf(sqlite3_value *value)
{
    return value ? sqlite3_value_type(value) : SQLITE_NULL;
}

// The row's text as it stands; only a TEXT value may be asked.
std::string_view TextOf(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    if (!text)
        return {};
    return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

} // namespace

qint64 LocalColumnInteger(const LocalStatement &row, int column)
{
    sqlite3_value *value = ValueOf(row, column);
    switch (TypeOf(value)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(value);
    case SQLITE_NULL:
        return 0;
    default:
        return LocalDataSet::IntegerOf(row.Column(column));
    }
}

double LocalColumnFloat(const LocalStatement &row, int column)
{
    sqlite3_value *value = ValueOf(row, column);
    switch (TypeOf(value)) {
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(value));
    case SQLITE_NULL:
        return 0;
    default:
        return LocalDataSet::FloatOf(row.Column(column));
    }
}

std::string LocalColumnText(const LocalStatement &row, int column)
{
    std::string text;
    LocalColumnTextInto(row, column, text);
    return text;
}

void LocalColumnTextInto(const LocalStatement &row, int column, std::string &text)
{
    sqlite3_value *value = ValueOf(row, column);
    switch (TypeOf(value)) {
    case SQLITE_TEXT:
        text.assign(TextOf(value));
        break;
    case SQLITE_NULL:
        text.clear();
        break;
    default:
        text = LocalDataSet::StringOf(row.Column(column)).toStdString();
        break;
    }
}

std::string_view LocalColumnTextView(const LocalStatement &row, int column, std::string &scratch)
{
    sqlite3_value *value = ValueOf(row, column);
    if (TypeOf(value) == SQLITE_TEXT)
        return TextOf(value);
    LocalColumnTextInto(row, column, scratch);
    return scratch;
}

} // namespace platform
