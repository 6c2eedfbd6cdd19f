// Report templates: reading, writing, the model's queries and the data table
// a template names.
#include "printlib/custom_report.h"
#include "printlib/print_report_params.h"
#include "printlib/report/report_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// Fixture giving each test a fresh temporary tree, with KTReports/PrReports for templates and
// KTReports/DB for table files, and one report object that the helpers load into.
class CustomReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("KTReports/PrReports")));
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("KTReports/DB")));
    }

    QString reports() const { return Dir.filePath(QStringLiteral("KTReports/PrReports/")); }

    // Overwrites the template in the reports folder. It returns void because ASSERT_TRUE may only
    // be used in void functions. The QFile is flushed and closed when it leaves scope, before any
    // load reads the file.
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(reports() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Uses EXPECT_TRUE rather than ASSERT so the helper can still return the load result. A failed
    // assignment still lets LoadFromFile run and report its own outcome.
    bool load(const char *name)
    {
        APrintReportParams params;
        params.SetName(name);
        // The trailing slash is chopped so the path reaches AssignParams without one, which is the
        // case where AssignParams adds it.
        params.SetPath(reports().chopped(1).toUtf8().constData());
        EXPECT_TRUE(Report.AssignParams(&params));
        return Report.LoadFromFile();
    }

    // A table file with `rows` rows of one integer column `value`.
    void makeTable(const QString &path, int rows)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // The table takes the file's base name, so KTRPORDTPL.db holds a table KTRPORDTPL. Row i
        // holds value i and label "row i"; for example, row 2 is (2, 'row 2').
        const QString name = QFileInfo(path).completeBaseName();
        QByteArray sql = "create table \"" + name.toUtf8() + "\" (value integer, label text);";
        for (int i = 1; i <= rows; ++i)
            sql += "insert into \"" + name.toUtf8() + "\" values (" + QByteArray::number(i) +
                   ", 'row " + QByteArray::number(i) + "');";
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    QTemporaryDir Dir;
    TPrMCustomReport Report;
};

// Four objects at PrintArea 1, 4, 2 and 4. Object 2 has Bottom 20 above its Top 50, and object 3
// carries a font size and horizontal bounds outside the ranges the loader accepts.
const QByteArray Areas =
    "[MAIN_OPTIONS]\r\nObj_Count=4\r\nTable_Name=ORD\r\n"
    "[RP_OBJECT : 0]\r\nType=17\r\nPrintArea=1\r\nObj_Bottom=30\r\n"
    "[RP_OBJECT : 1]\r\nType=18\r\nPrintArea=4\r\nObj_Top=10\r\nObj_Bottom=30\r\n"
    "[RP_OBJECT : 2]\r\nType=19\r\nPrintArea=2\r\nObj_Top=50\r\nObj_Bottom=20\r\n"
    "[RP_OBJECT : 3]\r\nType=0\r\nPrintArea=4\r\nSourse=str_no\r\n"
    "FontSize=900\r\nObj_Left=-99999\r\nObj_Right=99999\r\n";

} // namespace

TEST_F(CustomReport, LoadsDefaultsAndClampsWhatTheFileSays)
{
    write(QStringLiteral("a.drp"), Areas);
    ASSERT_TRUE(load("a.drp"));
    // With no Report_Desc key the description falls back to the file name, and the template id is
    // built from Table_Name ORD. The file has no page width key, so PageWidth reads -1.
    EXPECT_EQ(Report.GetTemplateID(), QStringLiteral("ORD-TEMPLATE"));
    EXPECT_EQ(Report.GetReportDesc(), QStringLiteral("a.drp"));
    EXPECT_EQ(Report.PageWidth, -1);
    ASSERT_EQ(Report.Objects.size(), 4U);
    const TPrMReportObject &field = *Report.Objects[3];
    EXPECT_EQ(field.Source, QStringLiteral("str_no"));
    EXPECT_EQ(field.FontSize, 8) << "a size outside 0..400 reads 8";
    EXPECT_EQ(field.FontName, QStringLiteral("Arial"));
    // The -99999 and 99999 from the file come back clamped to -32767 and 32767.
    EXPECT_EQ(field.Bounds.Left, -32767);
    EXPECT_EQ(field.Bounds.Right, 32767);
    EXPECT_EQ(field.Caption, field.Name);
    // Title 30, header 20; the details area with Bottom above Top counts 0.
    EXPECT_EQ(Report.GetTopHeight(true), 51);
    // Each expected height is its area sum plus one: 30+20+1=51 with the title, 20+1=21 without
    // it, the empty details 0+1=1, and 0+1=1 at the bottom where no objects lie.
    EXPECT_EQ(Report.GetTopHeight(false), 21);
    EXPECT_EQ(Report.GetDetailsHeight(), 1);
    EXPECT_EQ(Report.GetBottomHeight(true), 1);
    // The new id 5 is one more than the largest PrintArea in the file, 4.
    EXPECT_EQ(Report.GetNewAreaID(), 5);
    int index = 0;
    // FindArea looks an area up by PrintArea and writes the object's list position to index. With
    // no object at PrintArea 3 it returns nullptr and sets index to -1.
    EXPECT_EQ(Report.FindArea(2, index), Report.Objects[2].get());
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Report.FindArea(3, index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(CustomReport, MissingOrHostileFilesLoadNothing)
{
    // A missing file fails to load, yet the description and table name still fall back to the file
    // name.
    EXPECT_FALSE(load("missing.drp"));
    EXPECT_EQ(Report.GetReportDesc(), QStringLiteral("missing.drp"));
    EXPECT_EQ(Report.GetTableName(), QStringLiteral("missing.drp"));

    // Orphans go, also the first two of the list.
    write(QStringLiteral("o.drp"),
          "[MAIN_OPTIONS]\r\nObj_Count=2\r\n[RP_OBJECT : 0]\r\nPrintArea=7\r\n"
          "[RP_OBJECT : 1]\r\nPrintArea=8\r\n");
    ASSERT_TRUE(load("o.drp"));
    // PrintArea 7 and 8 have no area object, so the load succeeds and keeps neither object.
    EXPECT_TRUE(Report.Objects.empty());

    // A huge count walks only the sections present.
    write(QStringLiteral("n.drp"), "[MAIN_OPTIONS]\r\nObj_Count=2147483647\r\n"
                                   "[RP_OBJECT : 0]\r\nType=19\r\nPrintArea=1\r\n");
    ASSERT_TRUE(load("n.drp"));
    // An Obj_Count of INT_MAX still yields only the one object whose section exists.
    EXPECT_EQ(Report.Objects.size(), 1U);

    // A 5 MiB file of padding is expected to fail to load and to leave the object list empty.
    write(QStringLiteral("big.drp"),
          "[MAIN_OPTIONS]\r\nObj_Count=0\r\n" + QByteArray(5 * 1024 * 1024, ';'));
    EXPECT_FALSE(load("big.drp"));
    EXPECT_TRUE(Report.Objects.empty());
}

TEST_F(CustomReport, ReadsEverySectionBelowTheCountPastAMissingOne)
{
    // Section 1 is missing: it reads as a default label of no area and goes;
    // the objects of sections 2 and 3 stay, in index order, whatever the
    // order of the sections in the file.
    write(QStringLiteral("g.drp"), "[MAIN_OPTIONS]\r\nObj_Count=4\r\n"
                                   "[RP_OBJECT : 3]\r\nType=2\r\nPrintArea=1\r\nCaption=C\r\n"
                                   "[RP_OBJECT : 0]\r\nType=19\r\nPrintArea=1\r\n"
                                   "[RP_OBJECT : 2]\r\nType=0\r\nPrintArea=1\r\n"
                                   "Sourse=str_no\r\n");
    ASSERT_TRUE(load("g.drp"));
    // Three objects remain: the type 19 object of section 0, the field of section 2 and the
    // caption C of section 3.
    ASSERT_EQ(Report.Objects.size(), 3U);
    EXPECT_EQ(Report.Objects[0]->Type, 19);
    EXPECT_EQ(Report.Objects[1]->Source, QStringLiteral("str_no"));
    EXPECT_EQ(Report.Objects[2]->Caption, QStringLiteral("C"));
}

TEST_F(CustomReport, SavesSectionsInListOrderWithTheFileKeys)
{
    write(QStringLiteral("a.drp"), Areas);
    ASSERT_TRUE(load("a.drp"));
    // The newline in the caption is written as a space, which the reload below reads back as "two
    // lines".
    Report.Objects[3]->Caption = QStringLiteral("two\nlines");
    Report.SetReportDesc("Mine");
    ASSERT_TRUE(Report.SaveToFile());
    QFile file(reports() + QStringLiteral("a.drp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Report_Desc is written right after Table_Name in MAIN_OPTIONS. The count stays 4, with no
    // fifth section.
    EXPECT_TRUE(text.startsWith("[MAIN_OPTIONS]\r\nObj_Count=4\r\nTable_Name=ORD\r\n"
                                "Report_Desc=Mine\r\n"));
    EXPECT_TRUE(text.contains("[RP_OBJECT : 3]\r\nViewFormat=\r\nCaption=two lines\r\nType=0\r\n"
                              "Sourse=str_no\r\nPrintArea=4\r\n"));
    // The clamped bounds are written rather than the -99999 and 99999 read from the file, and the
    // Top absent from the file is written as 0.
    EXPECT_TRUE(text.contains("Obj_Left=-32767\r\nObj_Right=32767\r\nObj_Top=0\r\n"));
    EXPECT_FALSE(text.contains("[RP_OBJECT : 4]"));

    TPrMCustomReport again;
    APrintReportParams params;
    params.SetName("a.drp");
    // This path keeps its trailing slash, showing that AssignParams does not double it.
    params.SetPath(reports().toUtf8().constData());
    ASSERT_TRUE(again.AssignParams(&params));
    ASSERT_TRUE(again.LoadFromFile());
    ASSERT_EQ(again.Objects.size(), 4U);
    EXPECT_EQ(again.Objects[3]->Caption, QStringLiteral("two lines"));
    EXPECT_EQ(again.GetReportDesc(), QStringLiteral("Mine"));
}

// Saving replaces the file through a new one renamed over it; the template
// still has the permissions it had, so others who read it still can.
TEST_F(CustomReport, SavingKeepsTheFilePermissions)
{
    write(QStringLiteral("a.drp"), Areas);
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(reports() + QStringLiteral("a.drp"), shared));
    ASSERT_TRUE(load("a.drp"));
    Report.SetReportDesc("Mine");
    ASSERT_TRUE(Report.SaveToFile());
    // The group and other read bits set before the save must still be there after it.
    EXPECT_EQ(QFile::permissions(reports() + QStringLiteral("a.drp")), shared);
    ASSERT_TRUE(load("a.drp"));
    EXPECT_EQ(Report.GetReportDesc(), QStringLiteral("Mine"));
    // Only a.drp is left in the folder after saving, so no temporary file stays behind.
    EXPECT_EQ(QDir(reports()).entryList(QDir::Files), QStringList({"a.drp"}));
}

TEST_F(CustomReport, AssignParamsEndsThePathAndRefusesAnEmptyName)
{
    APrintReportParams params;
    params.SetPath("/tmp/R");
    // A path without a name is refused.
    EXPECT_FALSE(Report.AssignParams(&params));
    params.SetName("x.drp");
    EXPECT_TRUE(Report.AssignParams(&params));
    // A trailing slash is added to the path.
    EXPECT_EQ(Report.GetReportPath(), QStringLiteral("/tmp/R/"));
    EXPECT_FALSE(Report.AssignParams(nullptr));
}

TEST_F(CustomReport, TheTableStaysInsideTheReportTree)
{
    makeTable(Dir.filePath(QStringLiteral("KTReports/DB/KTRPORDTPL.db")), 3);
    makeTable(Dir.filePath(QStringLiteral("outside.db")), 1);
    // A link inside DB that points at a table outside the tree, to show that links are not
    // followed out of it.
    ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("outside.db")),
                            Dir.filePath(QStringLiteral("KTReports/DB/link.db"))));
    struct Case
    {
        const char *TableName;
        bool Opens;
    };
    // Names are resolved from the reports folder. Both separators, and the name with or without
    // .db, reach the table in DB. Names leading out of the tree, an absolute path, the link and an
    // empty name must not open.
    for (const Case &c :
         {Case{"..\\DB\\KTRPORDTPL", true}, Case{"../DB/KTRPORDTPL.db", true},
          Case{"../../outside", false}, Case{"../../etc/x", false}, Case{"/etc/passwd", false},
          Case{"..\\DB\\link", false}, Case{"", false}}) {
        write(QStringLiteral("t.drp"),
              QByteArray("[MAIN_OPTIONS]\r\nTable_Name=") + c.TableName + "\r\n");
        // The load result is ignored; only the table the template names matters here.
        load("t.drp");
        const auto table = Report.OpenReportTable();
        EXPECT_EQ(table != nullptr, c.Opens) << c.TableName;
    }
    write(QStringLiteral("t.drp"), "[MAIN_OPTIONS]\r\nTable_Name=..\\DB\\KTRPORDTPL\r\n");
    load("t.drp");
    QStringList fields;
    ASSERT_TRUE(Report.GetFieldNames(&fields));
    // Column names come back in table order.
    EXPECT_EQ(fields, QStringList({QStringLiteral("value"), QStringLiteral("label")}));
    const auto table = Report.OpenReportTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RecordCount(), 3);
    // MoveTo counts rows from 1 here, so row 2 gives "row 2". FieldIndex matches "LABEL" to the
    // column label regardless of case.
    table->MoveTo(2);
    EXPECT_EQ(table->Value(table->FieldIndex(QStringLiteral("LABEL"))).toByteArray(), "row 2");
    table->Next();
    table->Next();
    // Starting at row 2 of 3, two Next calls pass the last row, and a read at Eof gives a null
    // value.
    EXPECT_TRUE(table->Eof());
    EXPECT_TRUE(table->Value(0).isNull());
}
