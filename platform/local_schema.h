#pragma once
// The records that describe the local database's tables, and its error.
//
// Column types keep their desktop meaning (declared in "CREATE TABLE"):
//   INTEGER          32-bit integer
//   NUMERIC          floating-point number
//   CHARACTER(n)     text of at most n characters (longer texts are cut)
//   BLOB(n,1)        memo (text kept as bytes)
//   BLOB(n,2), BLOB  binary

#include <QByteArray>

#include <stdexcept>
#include <vector>

namespace platform {

// A failure of the local database: a bad statement, an unknown table or
// field, a value that does not convert to its column's type, a constraint.
class LocalDbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The desktop meaning of a column's declared type.
enum class LocalFieldType {
    Integer, // INTEGER: 32-bit integer
    Float,   // NUMERIC, REAL, FLOAT, DOUBLE
    String,  // CHARACTER(n), CHAR, VARCHAR, TEXT: text bytes
    Memo,    // BLOB(n,1): text bytes kept as a blob
    Blob,    // BLOB(n,2), BLOB: raw bytes
};

// One column of a table, in table order.
struct LocalFieldDef
{
    QByteArray name;
    LocalFieldType type = LocalFieldType::String;
    int size = 0; // String: the n of CHARACTER(n), 0 for no limit
};

// One index of a table as the engine keeps it.
struct LocalIndexDef
{
    QByteArray name;                // empty for the primary key
    std::vector<QByteArray> fields; // in key order
    bool unique = false;
    bool caseInsensitive = false; // text keys compare without regard to case
    bool descending = false;
};

// What AddIndex makes.
struct LocalIndexOptions
{
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

// The columns and indexes of one table. Field look-ups ignore case.
struct LocalTableSchema
{
    QByteArray name;       // as the engine knows it
    QByteArray database;   // "main", or the attached file of a shipped table
    QByteArray sqlName;    // quoted, schema-qualified name to put into SQL
    bool readOnly = false; // a shipped table
    std::vector<LocalFieldDef> fields;
    std::vector<int> primaryKey; // field positions, empty when none

    // Position of a field, −1 when the table has none of that name.
    int FieldIndex(const QByteArray &fieldName) const;
};

} // namespace platform
