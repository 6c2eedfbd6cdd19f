// Report pages drawn from a template and its data table: which areas show on
// which page, the rows of each page, the computed values and the pictures a
// template may name.
#include "printlib/custom_report.h"
#include "printlib/page/page_renderer.h"
#include "printlib/print_master.h"
#include "printlib/print_report_params.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// Builds one RP_OBJECT section with the keys the loader reads, including its own spelling Sourse.
// The default empty source leaves the key present but blank.
QByteArray object(int index, int type, int area, int left, int top, int right, int bottom,
                  const char *source = "")
{
    return "[RP_OBJECT : " + QByteArray::number(index) + "]\r\nType=" + QByteArray::number(type) +
           "\r\nPrintArea=" + QByteArray::number(area) + "\r\nSourse=" + source +
           "\r\nObj_Left=" + QByteArray::number(left) + "\r\nObj_Top=" + QByteArray::number(top) +
           "\r\nObj_Right=" + QByteArray::number(right) +
           "\r\nObj_Bottom=" + QByteArray::number(bottom) + "\r\n";
}

class ReportPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default locale is saved and set to C so that number texts do not depend on the
        // machine's locale; TearDown restores it.
        SavedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(Dir.isValid());
        QDir root(Dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("KTReports/PrReports")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("KTReports/DB")));
        sqlite3 *db = nullptr;
        ASSERT_EQ(
            sqlite3_open(
                QFile::encodeName(Dir.filePath(QStringLiteral("KTReports/DB/T.db"))).constData(),
                &db),
            SQLITE_OK);
        // Twelve rows with value i and label "row i", so page sums can be checked by hand.
        QByteArray sql = "create table T (value integer, label text);";
        for (int i = 1; i <= 12; ++i)
            sql += "insert into T values (" + QByteArray::number(i) + ", 'row " +
                   QByteArray::number(i) + "');";
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The picture is saved both in PrReports and one level above it. That way "../x.bmp" names
        // an existing file, and only a refused path can leave its spot blank.
        ASSERT_TRUE(red.save(Dir.filePath(QStringLiteral("KTReports/PrReports/x.bmp")), "BMP"));
        ASSERT_TRUE(red.save(Dir.filePath(QStringLiteral("KTReports/x.bmp")), "BMP"));

        // Title 30, header 20, details 20, total 30, footer 20 on a page of
        // 147: 3 rows with the title, 3 with the total, 5 in the middle.
        QByteArray text = "[MAIN_OPTIONS]\r\nObj_Count=17\r\nTable_Name=..\\DB\\T\r\n";
        int i = 0;
        text += object(i++, 17, 1, 0, 0, 400, 30);
        text += object(i++, 18, 2, 0, 0, 400, 20);
        text += object(i++, 19, 3, 0, 0, 400, 20);
        text += object(i++, 20, 4, 0, 0, 400, 30);
        text += object(i++, 21, 5, 0, 0, 400, 20);
        text += object(i++, 4, 1, 0, 5, 10, 15);                // 5 title mark
        text += object(i++, 4, 2, 20, 5, 30, 15);               // 6 header mark
        text += object(i++, 0, 2, 100, 0, 300, 20, "label");    // 7 never drawn
        text += object(i++, 1, 2, 60, 5, 70, 15, "x.bmp");      // 8
        text += object(i++, 1, 2, 80, 5, 90, 15, "../x.bmp");   // 9 refused
        text += object(i++, 0, 3, 0, 0, 200, 20, "label");      // 10
        text += object(i++, 4, 4, 40, 5, 50, 15);               // 11 total mark
        text += object(i++, 9, 5, 0, 0, 40, 20);                // 12 rows in page
        text += object(i++, 11, 5, 40, 0, 80, 20, "value");     // 13 page sum
        text += object(i++, 16, 5, 80, 0, 120, 20, "value");    // 14 full min
        text += object(i++, 15, 5, 120, 0, 160, 20, "value");   // 15 full max
        text += object(i++, 13, 5, 160, 0, 200, 20, "nothing"); // 16 page min
        QFile file(Dir.filePath(QStringLiteral("KTReports/PrReports/r.drp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();

        APrintReportParams params;
        params.SetName("r.drp");
        params.SetPath(Dir.filePath(QStringLiteral("KTReports/PrReports")).toUtf8().constData());
        // SetPrintObject with potReport gives the master a report object; report() casts
        // PrintObject back to it, and LoadFromFile then reads the template.
        Master.SetPrintObject(&params, potReport);
        ASSERT_EQ(Master.PrintObjType, potReport);
        ASSERT_TRUE(report().LoadFromFile());
        ASSERT_EQ(report().Objects.size(), 17U);
        // The page size is set after loading, so paging uses 400 by 147.
        Master.PageWidth = 400;
        Master.PageHeight = 147;
    }

    TPrMCustomReport &report() { return *static_cast<TPrMCustomReport *>(Master.PrintObject); }
    QString caption(int index)
    {
        return report().Objects[static_cast<std::size_t>(index)]->Caption;
    }

    // Selects the page, then renders it at scale 1.0 onto a white image. The computed captions,
    // such as rows in page and page sum, are read after this call.
    QImage draw(int page)
    {
        Master.SetPageNumber(page);
        QImage image(Master.PageWidth, Master.PageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Renderer.renderPage(painter, 1.0);
        return image;
    }

    // Both edges are inclusive, because QRect right() and bottom() name the last pixel inside.
    static bool blank(const QImage &image, const QRect &area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return false;
        return true;
    }

    void TearDown() override { QLocale::setDefault(SavedLocale); }

    QLocale SavedLocale;
    QTemporaryDir Dir;
    TCustomPrintMaster Master{nullptr, nullptr};
    vokprint::PageRenderer Renderer{Master, nullptr};
};

} // namespace

TEST_F(ReportPageTest, AreasRowsAndValuesPerPage)
{
    struct Case
    {
        int Page;
        bool Title;
        bool Total;
        const char *RowsInPage;
        const char *PageSum;
    };
    const QColor black(Qt::black);
    // Twelve rows split as 3 on page 1 (sum 6), 5 on page 2 (rows 4 to 8, sum 30) and 4 on page 3
    // (rows 9 to 12, sum 42). Only 3 rows fit beside the total, so page 4 shows the total with no
    // rows.
    for (const Case &c : {Case{1, true, false, "3", "6"}, Case{2, false, false, "5", "30"},
                          Case{3, false, false, "4", "42"}, Case{4, false, true, "0", "0"}}) {
        const QImage page = draw(c.Page);
        EXPECT_EQ(Master.PagesCount, 4);
        EXPECT_EQ(page.pixelColor(5, 10) == black, c.Title) << c.Page;
        // The header starts at 30 under the title on page 1 and at 0 on other pages.
        const int header = c.Title ? 30 : 0;
        EXPECT_EQ(page.pixelColor(25, header + 10), black) << c.Page;
        // The total lies lowest (first in the list), the footer above it.
        EXPECT_EQ(page.pixelColor(45, 117 + 10) == black, c.Total) << c.Page;
        // Object 8's picture paints red at its spot in the header.
        EXPECT_EQ(page.pixelColor(65, header + 10), QColor(Qt::red)) << c.Page;
        EXPECT_TRUE(blank(page, QRect(80, header + 5, 10, 10))) << "a path in Sourse is refused";
        EXPECT_TRUE(blank(page, QRect(100, header, 200, 20))) << "no data field in a header";
        EXPECT_EQ(caption(12), QString::fromLatin1(c.RowsInPage)) << c.Page;
        EXPECT_EQ(caption(13), QString::fromLatin1(c.PageSum)) << c.Page;
        // The full minimum and maximum span all twelve rows on every page.
        EXPECT_EQ(caption(14), QStringLiteral("1"));
        EXPECT_EQ(caption(15), QStringLiteral("12"));
        EXPECT_EQ(caption(16), QStringLiteral("0")) << "a missing field counts nothing";
    }
    // The details rows draw their data field: page 2 holds rows 4 to 8
    // below the header.
    const QImage second = draw(2);
    // Rows 4 to 8 fill y 20 to 119 under the 20-high header.
    EXPECT_FALSE(blank(second, QRect(0, 20, 200, 100)));
    EXPECT_TRUE(blank(second, QRect(0, 121, 200, 5))) << "five rows, no sixth";
}

TEST_F(ReportPageTest, WithoutATableOnePageOfZeros)
{
    QFile::remove(Dir.filePath(QStringLiteral("KTReports/DB/T.db")));
    // DropCache keeps the report from reusing the table it read before the file was removed.
    report().DropCache();
    // Page 3 is asked for, yet without a table the page count becomes 1.
    draw(3);
    EXPECT_EQ(Master.PagesCount, 1);
    EXPECT_EQ(caption(12), QStringLiteral("0"));
    EXPECT_EQ(caption(14), QStringLiteral("0"));
}

// Page sums of 1000 and more keep no group separator in a locale that has
// one, and a known-values format leaves a leg without a route (-1) out.
TEST_F(ReportPageTest, SumsReadBackAndSkipUnknownValues)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open(
            QFile::encodeName(Dir.filePath(QStringLiteral("KTReports/DB/T.db"))).constData(), &db),
        SQLITE_OK);
    // Row 1 becomes 1500 and row 2 becomes -1; both lie on page 1.
    ASSERT_EQ(sqlite3_exec(db,
                           "update T set value=1500 where rowid=1;"
                           "update T set value=-1 where rowid=2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    report().DropCache();
    // A locale with a comma group separator, to check that the sums come back without one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *format : {"INT_TO_STRTIME", "KNOWN_INT_TO_STRTIME"}) {
        // Object 13 is the page sum. Only the known format leaves -1 out, giving 1500+3=1503
        // against 1500-1+3=1502.
        report().Objects[13]->ViewFormat = QString::fromLatin1(format);
        draw(1);
        // Rows 1 to 3: 1500, -1 and 3.
        EXPECT_EQ(caption(13), QString::fromLatin1(format[0] == 'K' ? "1503" : "1502")) << format;
    }
    // Resets to C before TearDown restores the saved default.
    QLocale::setDefault(QLocale::c());
}
