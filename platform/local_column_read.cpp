#include "platform/local_column_read.h"

#include "platform/local_dataset.h"
#include "platform/local_statement.h"

#include <sqlite3.h>

#include <string_view>

namespace platform {

namespace {

int TypeOf(const LocalStatement &row, int column)
{
    return column >= 0 ? sqlite3_column_type(row.Handle(), column) : SQLITE_NULL;
}

// The row's text as it stands; only a TEXT column may be asked.
std::string_view TextOf(const LocalStatement &row, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row.Handle(), column));
    if (!text)
        return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(row.Handle(), column))};
}

} // namespace

qint64 LocalColumnInteger(const LocalStatement &row, int column)
{
    switch (TypeOf(row, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(row.Handle(), column);
    case SQLITE_NULL:
        return 0;
    default:
        return LocalDataSet::IntegerOf(row.Column(column));
    }
}

double LocalColumnFloat(const LocalStatement &row, int column)
{
    switch (TypeOf(row, column)) {
    case SQLITE_FLOAT:
        return sqlite3_column_double(row.Handle(), column);
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(row.Handle(), column));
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
    switch (TypeOf(row, column)) {
    case SQLITE_TEXT:
        text.assign(TextOf(row, column));
        break;
    case SQLITE_NULL:
        text.clear();
        break;
    default:
        text = LocalDataSet::StringOf(row.Column(column)).toStdString();
        break;
    }
}

} // namespace platform
