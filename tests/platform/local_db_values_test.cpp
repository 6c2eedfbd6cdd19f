// The engine's value rules: declared types, text conversion, CHARACTER(n)
// cuts and empty texts stored as NULL.
#include "tests/platform/local_db_fixture.h"

#include "platform/local_column_read.h"
#include "platform/local_dataset.h"
#include "platform/local_query.h"
#include "platform/local_schema.h"
#include "platform/local_statement.h"
#include "platform/local_table.h"
#include "platform/local_values.h"

#include <sqlite3.h>

#include <memory>
#include <string>

using platform::LocalConvertText;
using platform::LocalDbError;
using platform::LocalFieldDef;
using platform::LocalFieldFromDeclaration;
using platform::LocalFieldType;

TEST(LocalDbValues, DeclaredTypesKeepTheirDesktopMeaning)
{
    struct Case
    {
        const char *declared;
        LocalFieldType type;
        int size;
    };
    // A size comes only from CHARACTER(n), in either case. In these rows BLOB(0,2) reads as Blob
    // and BLOB(128,1) as Memo, while REAL and TEXT map to Float and String with no size.
    const Case cases[] = {
        {"INTEGER", LocalFieldType::Integer, 0},
        {"NUMERIC", LocalFieldType::Float, 0},
        {"CHARACTER(128)", LocalFieldType::String, 128},
        {"character(2)", LocalFieldType::String, 2},
        {"BLOB(0,2)", LocalFieldType::Blob, 0},
        {"BLOB(128,1)", LocalFieldType::Memo, 0},
        {"REAL", LocalFieldType::Float, 0},
        {"TEXT", LocalFieldType::String, 0},
    };
    for (const Case &c : cases) {
        const LocalFieldDef field = LocalFieldFromDeclaration("f", c.declared);
        EXPECT_EQ(field.type, c.type) << c.declared;
        EXPECT_EQ(field.size, c.size) << c.declared;
    }
}

TEST(LocalDbValues, TextConvertsToTheFieldsType)
{
    const LocalFieldDef integer{"i", LocalFieldType::Integer, 0};
    const LocalFieldDef number{"n", LocalFieldType::Float, 0};
    const LocalFieldDef text{"s", LocalFieldType::String, 8};
    struct Case
    {
        const LocalFieldDef *field;
        QByteArray text;
        QVariant expected; // invalid: the text is refused
    };
    // Integer fields accept surrounding spaces and a plus sign. They refuse 2147483648, which is
    // 2^31 and so beyond a 32-bit int, and they refuse trailing letters and decimals. Float fields
    // refuse a comma decimal and nan. A text of ten characters in a size-8 field keeps its first
    // eight.
    const Case cases[] = {
        {&integer, "12", qint64(12)},
        {&integer, " -7 ", qint64(-7)},
        {&integer, "+3", qint64(3)},
        {&integer, "2147483648", {}},
        {&integer, "12abc", {}},
        {&integer, "1.5", {}},
        {&number, "12.5", 12.5},
        {&number, "-1e3", -1000.0},
        {&number, "1,5", {}},
        {&number, "nan", {}},
        {&text, "abcdefgh", QByteArray("abcdefgh")},
        {&text, "abcdefghij", QByteArray("abcdefgh")},
        // The size counts characters, not the bytes of their UTF-8 form.
        {&text, "abcdefg\xc3\xa9", QByteArray("abcdefg\xc3\xa9")},
        {&text, "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9 \xd0\x98",
         QByteArray("\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9 ")},
        {&text, "1234567\xf0\x9f\x98\x80\xf0\x9f\x98\x80", QByteArray("1234567\xf0\x9f\x98\x80")},
    };
    for (const Case &c : cases) {
        // An invalid expected value marks a text that the conversion must refuse by throwing.
        if (!c.expected.isValid()) {
            EXPECT_THROW(LocalConvertText(*c.field, c.text), LocalDbError) << c.text.constData();
        } else {
            EXPECT_EQ(LocalConvertText(*c.field, c.text), c.expected) << c.text.constData();
        }
    }
    // An empty text converts to null for all three types, which is how empty texts come to be
    // stored as NULL.
    for (const LocalFieldDef *field : {&integer, &number, &text}) {
        EXPECT_TRUE(LocalConvertText(*field, "").isNull());
    }
    // A received text is cut by the same rule without a copy.
    for (const Case &c : cases) {
        if (c.field != &text)
            continue;
        // LocalConvertRaw fills raw with a pointer and a length rather than making a new array.
        // The bytes it gives must equal LocalConvertText's result for each text case.
        platform::LocalRawValue raw;
        platform::LocalConvertRaw(text, c.text.constData(), c.text.size(), raw);
        EXPECT_EQ(QByteArray(raw.bytes, raw.size), c.expected.toByteArray()) << c.text.constData();
    }
}

TEST_F(LocalDbTest, SchemaComesFromTheCreateText)
{
    // The table is looked up by its upper-case name and reports the lower-case name it was created
    // with. The seven fields, their sizes and the two-field primary key all come from the CREATE
    // text.
    const auto schema = db->Schema("T_PEOPLE");
    ASSERT_EQ(schema->fields.size(), 7u);
    EXPECT_EQ(schema->name, "t_people");
    EXPECT_EQ(schema->fields[2].type, LocalFieldType::String);
    EXPECT_EQ(schema->fields[2].size, 8);
    EXPECT_EQ(schema->fields[4].type, LocalFieldType::Memo);
    EXPECT_EQ(schema->fields[5].type, LocalFieldType::Blob);
    EXPECT_EQ(schema->primaryKey, (std::vector<int>{0, 1}));
    EXPECT_THROW(db->Schema("no_such_table"), LocalDbError);
}

TEST_F(LocalDbTest, WritesStoreCutTextsNullsAndBlobsInTheDatabase)
{
    auto table = OpenTable();
    table->Append();
    table->SetValue("JUBNETRECORDID", 1);
    table->SetAsString("person_id", "10");
    table->SetAsString("name", "Bartholomew");
    table->SetAsString("score", "7.25");
    table->SetValue("photo", QByteArray("\x00\x01\x02", 3));
    table->Post();
    Add(*table, 2, "");

    platform::LocalQuery query;
    query.SetDatabase(db);
    query.Open("select name, length(name), typeof(score), score, photo from t_people "
               "where JUBNETRECORDID=?",
               {1});
    // The eleven-letter name was cut to eight characters on write. length() returns 8, which shows
    // the stored text itself is short, not just the text as read.
    EXPECT_EQ(query.AsString("name"), "Bartholo");
    EXPECT_EQ(query.AsInteger("length(name)"), 8);
    // The text 7.25 was converted to a real before storing, so the column holds a real rather than
    // a text.
    EXPECT_EQ(query.AsString("typeof(score)"), "real");
    EXPECT_DOUBLE_EQ(query.AsFloat("score"), 7.25);
    // A blob containing a zero byte round-trips with all three bytes.
    EXPECT_EQ(query.Value("photo").toByteArray(), QByteArray("\x00\x01\x02", 3));

    // Record 1 has a name, so the one row with both name and notes null is record 2.
    query.Open("select count(*) from t_people where name is null and notes is null");
    EXPECT_EQ(query.Value(0).toLongLong(), 1);
}

TEST_F(LocalDbTest, AValueThatDoesNotConvertIsRefusedAndTheBufferKept)
{
    auto table = OpenTable();
    table->Append();
    table->SetValue("JUBNETRECORDID", 1);
    // The text ten does not convert to an integer, so the set throws. The table stays in insert
    // mode and keeps the value set before it.
    EXPECT_THROW(table->SetAsString("person_id", "ten"), LocalDbError);
    EXPECT_EQ(table->State(), platform::LocalDataSetState::Insert);
    EXPECT_EQ(table->Value("JUBNETRECORDID").toLongLong(), 1);
}

TEST(LocalDbValues, ColumnsReadAsADatasetConvertsTheirValues)
{
    // Every storage class, read straight from a row, gives what the
    // dataset's conversions give for the column's value.
    sqlite3 *handle = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(handle, &sqlite3_close);
    // One row covers null, small integers, an ordinary real and a very large one, a number padded
    // with spaces, a number followed by letters, an empty and a plain text, a blob with zero
    // bytes, an empty blob, and the largest 64-bit integer.
    platform::LocalStatement row(handle, "SELECT NULL, 42, -7, 2.75, 1e300, ' 12 ', '3.5x', '', "
                                         "'text', x'00410042', x'', 9223372036854775807");
    ASSERT_TRUE(row.Step());
    const int columns = row.ColumnCount();
    for (int column = 0; column < columns; ++column) {
        SCOPED_TRACE(column);
        // Column gives the QVariant that IntegerOf, FloatOf and StringOf convert, and each direct
        // reader must agree with them.
        const QVariant value = row.Column(column);
        EXPECT_EQ(platform::LocalColumnInteger(row, column),
                  platform::LocalDataSet::IntegerOf(value));
        EXPECT_EQ(platform::LocalColumnFloat(row, column), platform::LocalDataSet::FloatOf(value));
        const std::string text = platform::LocalDataSet::StringOf(value).toStdString();
        EXPECT_EQ(platform::LocalColumnText(row, column), text);
        // The target starts with old content, so the test shows that TextInto replaces it rather
        // than appending.
        std::string kept = "left from before";
        platform::LocalColumnTextInto(row, column, kept);
        EXPECT_EQ(kept, text);
        // The scratch string also starts with old content, and the view must still equal the
        // column's text, whatever TextView does with scratch.
        std::string scratch = "left from before";
        EXPECT_EQ(platform::LocalColumnTextView(row, column, scratch), text);
    }
    // A field the statement does not select reads as null.
    EXPECT_EQ(platform::LocalColumnInteger(row, -1), 0);
    EXPECT_EQ(platform::LocalColumnFloat(row, -1), 0.0);
    EXPECT_EQ(platform::LocalColumnText(row, -1), "");
    std::string scratch = "left from before";
    EXPECT_EQ(platform::LocalColumnTextView(row, -1, scratch), "");
}

// An empty blob or text left in the database by another writer reads as null
// through a cursor, like a cleared field; other values read as stored.
TEST_F(LocalDbTest, ACursorReadsAnEmptyBlobOrTextAsNull)
{
    // Raw SQL puts empty texts and empty blobs straight into the file, which the table's own
    // writes would have stored as null.
    db->ExecSql("INSERT INTO t_people (JUBNETRECORDID, person_id, name, notes, photo) "
                "VALUES (1, 10, '', x'', x'00'), (2, 20, 'Al', 'memo', x'')");
    auto table = OpenTable();
    table->First();
    ASSERT_FALSE(table->Eof());
    EXPECT_TRUE(table->Value("name").isNull());
    EXPECT_TRUE(table->Value("notes").isNull());
    // A one-byte blob holding zero is not empty, so it reads back as stored.
    EXPECT_EQ(table->Value("photo").toByteArray(), QByteArray("\x00", 1));
    table->Next();
    ASSERT_FALSE(table->Eof());
    EXPECT_EQ(table->Value("name").toByteArray(), "Al");
    EXPECT_EQ(table->Value("notes").toByteArray(), "memo");
    EXPECT_TRUE(table->Value("photo").isNull());
    EXPECT_EQ(table->Value("JUBNETRECORDID").toLongLong(), 2);
}
