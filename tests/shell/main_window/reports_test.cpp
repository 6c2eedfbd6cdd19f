// The Reports menu end to end against the test server, with automatic
// loading off: an items report sends its orders query, previews the report
// and prints it to PDF; the orders report prints the true page sums and
// total of the demo orders; a close while the server withholds the answer is
// refused, cancels and hides the dialog, and the late answer only closes; a
// trips report asks for personnel and routes, goes on without the routes when
// the server's geographic part fails, and leaves a leg without a route out of
// its total.
#include "online_fixture.h"
#include "support/artefacts.h"
#include "support/pdf_text.h"

#include "printlib/print_master.h"
#include "tessaly/cache/dictionaries.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/work/reports_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <sqlite3.h>

#include <map>
#include <vector>

namespace {

class ReportsTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        const QString reports = dir.filePath(QStringLiteral("KTReports/PrReports/"));
        QDir().mkpath(reports);
        const QString shipped = QStringLiteral(TESSALY_SOURCE_DIR "/data/KTReports/PrReports/");
        for (const QString &name : QDir(shipped).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped + name, reports + name));
    }

    // The test server started (with `extra` options) and the window shown,
    // as the program is, connected and loaded.
    void StartShownAndLoaded(const QStringList &extra = {})
    {
        StartPeer(extra);
        // Shown first, as the program is: the print window gives it back.
        Build().show();
        QApplication::processEvents();
        ASSERT_TRUE(ConnectAndLoad());
    }

    // The reports dialog in printing mode on the report type `desc`, all
    // dates.
    TOrvCReportsFrm *OpenReports(const char *desc)
    {
        window->Command("mmGenreport")->trigger();
        TOrvCReportsFrm *form = ReportsForm;
        EXPECT_NE(form, nullptr);
        if (!form)
            return nullptr;
        EXPECT_TRUE(form->isVisible());
        const auto found =
            form->ReportsList->findItems(QString::fromLatin1(desc), Qt::MatchExactly);
        EXPECT_FALSE(found.isEmpty()) << desc;
        if (!found.isEmpty())
            form->ReportsList->setCurrentItem(found.first());
        form->CbAllDates->setChecked(true);
        return form;
    }

    // The trips report of a person who has scheduled orders on the server,
    // for the scheduled orders.
    TOrvCReportsFrm *OpenTripsReport()
    {
        qlonglong staff = 0;
        for (int id = 1; id <= 500 && staff == 0; ++id) {
            const QJsonObject order =
                QJsonDocument::fromJson(
                    peer.Command(QStringLiteral("record disp_order %1").arg(id)).mid(3).toUtf8())
                    .object();
            if (order["status"].toString() == QLatin1String("Scheduled") &&
                order["longitude"].toDouble() != 0)
                staff = order["staff_id"].toVariant().toLongLong();
        }
        EXPECT_NE(staff, 0) << "the seed schedules orders";
        TOrvCReportsFrm *form = OpenReports("Trips");
        if (!form)
            return nullptr;
        EXPECT_TRUE(form->WithTrips);
        form->CbAreaChange();
        const int person = form->CbPersonnel->findData(staff);
        EXPECT_GE(person, 1) << "the cached personnel are offered";
        if (person < 1)
            return nullptr;
        form->CbPersonnel->setCurrentIndex(person);
        form->CBOrdType->setCurrentText(QStringLiteral("Scheduled"));
        return form;
    }

    // Makes the print master print into report.pdf; gives its path.
    QString UsePdfPrinter()
    {
        const QString pdf = Path(QStringLiteral("report.pdf"));
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        PrintMaster->SetPrinter(printer);
        return pdf;
    }

    // The print window that shows the report.
    static QWidget *PrintWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TPrintMasterForm") && w->isVisible())
                return w;
        return nullptr;
    }

    // Prints every page of the shown report (the print dialog accepted as it
    // stands) and closes the print window.
    static void PrintAndClose(QWidget *printWindow)
    {
        QAction *print = printWindow->findChild<QAction *>(QStringLiteral("BtPrint"));
        ASSERT_NE(print, nullptr);
        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()))
                dialog->done(QDialog::Accepted);
        });
        print->trigger();
        PrintMaster->Close();
        QApplication::processEvents();
    }

    // The minutes of the hh:mm that follows `label` in `text`; -1 when there
    // is none.
    static int MinutesAfter(const QString &text, const QString &label)
    {
        const QRegularExpression pattern(QRegularExpression::escape(label) +
                                         QStringLiteral("\\s+(\\d+):(\\d\\d)"));
        const QRegularExpressionMatch found = pattern.match(text);
        if (!found.hasMatch())
            return -1;
        return found.captured(1).toInt() * 60 + found.captured(2).toInt();
    }

    // The rows of the print table, field name to text.
    std::vector<std::map<QByteArray, QByteArray>> PrintTableRows() const
    {
        std::vector<std::map<QByteArray, QByteArray>> rows;
        const QByteArray file =
            QFile::encodeName(Path(QStringLiteral("KTReports/DB/KTRPORDTPL.db")));
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return rows;
        }
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "select * from KTRPORDTPL order by rowid", -1, &st, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::map<QByteArray, QByteArray> row;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    if (sqlite3_column_type(st, i) != SQLITE_NULL)
                        row[sqlite3_column_name(st, i)] =
                            QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                rows.push_back(std::move(row));
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
};

} // namespace

TEST_F(ReportsTest, ItemsReportSendsItsQueryPreviewsAndPrints)
{
    // Sixty orders fill three pages: page breaks and every kind of row are
    // there, while the print and the text extraction stay light (the
    // default 500 fill eighteen).
    ASSERT_NO_FATAL_FAILURE(
        StartShownAndLoaded({QStringLiteral("--orders"), QStringLiteral("60")}));
    const QString pdf = UsePdfPrinter();

    TOrvCReportsFrm *form = OpenReports("Orders with items");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->WithItems);
    test_support::SaveArtefact(form, QStringLiteral("reports_dialog"));
    form->BtGenerate->click();
    ASSERT_TRUE(WaitFor([] { return PrintMaster->GetActive(); }, 20000))
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        QueriesReceived().contains(QStringLiteral("select * from disp_order where status<>'' ")))
        << QueriesReceived().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PrintMaster->PrintObjType, potReport);
    EXPECT_FALSE(form->isVisible()) << "the print window stands in for the dialog";
    EXPECT_EQ(form->GetProcessingStep(), 0);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("KTReports/DB/KTRPORDTPL.db"))));

    QWidget *printWindow = PrintWindow();
    ASSERT_NE(printWindow, nullptr);
    test_support::SaveArtefact(printWindow, QStringLiteral("report_items_page"));
    const int pages = PrintMaster->PagesCount;
    ASSERT_GE(pages, 2);

    if (!test_support::HavePdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    PrintAndClose(printWindow);
    EXPECT_TRUE(form->isVisible()) << "the dialog comes back when the report closes";
    const QString text = test_support::PdfText(pdf);
    EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("Orders with items"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Item rows:")));
    EXPECT_TRUE(text.contains(QStringLiteral("NQO-")));
}

// The demo orders' times add up to hundreds of hours: every page's sum and
// the report's total print as the true hh:mm, read back from the PDF; the
// title prints the time of day without a zone.
TEST_F(ReportsTest, OrdersReportPrintsTheTruePageSumsAndTotal)
{
    if (!test_support::HavePdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_NO_FATAL_FAILURE(StartShownAndLoaded());
    const QString pdf = UsePdfPrinter();
    TOrvCReportsFrm *form = OpenReports("Orders");
    ASSERT_NE(form, nullptr);
    form->BtGenerate->click();
    ASSERT_TRUE(WaitFor([] { return PrintMaster->GetActive(); }, 20000))
        << boxes.join(QLatin1Char('\n')).toStdString();
    std::map<QString, int> minutes;
    int total = 0;
    for (const auto &row : PrintTableRows()) {
        const int time = row.count("timetowork") ? row.at("timetowork").toInt() : 0;
        minutes[QString::fromUtf8(row.at("str_no"))] = time;
        total += time;
    }
    ASSERT_GE(minutes.size(), 100U);
    ASSERT_GE(total, 1000) << "sums of 1000 minutes and more";
    QWidget *printWindow = PrintWindow();
    ASSERT_NE(printWindow, nullptr);
    PrintAndClose(printWindow);

    const QStringList pages =
        test_support::PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    const QRegularExpression orderNumber(QStringLiteral("\\bNQO-\\d+\\b"));
    int printedRows = 0;
    for (int i = 0; i < pages.size(); ++i) {
        int pageSum = 0;
        for (const QRegularExpressionMatch &m : orderNumber.globalMatch(pages[i])) {
            ASSERT_TRUE(minutes.count(m.captured())) << m.captured().toStdString();
            pageSum += minutes[m.captured()];
            ++printedRows;
        }
        EXPECT_GT(pageSum, 0) << "page " << i + 1;
        EXPECT_EQ(MinutesAfter(pages[i], QStringLiteral("Page sum:")), pageSum)
            << "page " << i + 1 << "\n"
            << pages[i].right(300).toStdString();
    }
    EXPECT_EQ(printedRows, static_cast<int>(minutes.size()));
    // The title's clock is the time alone, without a zone after it.
    EXPECT_TRUE(pages.front().contains(
        QRegularExpression(QStringLiteral("Printed:[^\\n]*\\d\\d:\\d\\d:\\d\\d *\\n"))))
        << pages.front().left(400).toStdString();
    EXPECT_EQ(MinutesAfter(pages.back(), QStringLiteral("Total time to work:")), total)
        << pages.back().right(400).toStdString();
}

// The main window's own orders query brings the orders that are not
// deleted: with it loaded, a report that takes in deleted orders still asks
// the server for them, and one without them goes on with the cache.
TEST_F(ReportsTest, DeletedOrdersAreAskedForThoughTheActiveOnesAreLoaded)
{
    StartPeer({QStringLiteral("--orders"), QStringLiteral("60")});
    Build().AutoLoading = true;
    window->show();
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(WaitFor([] { return NUQ_IsOrdersQueryLoaded(); }, 20000));
    std::map<QString, int> onServer;
    for (int id = 1; id <= 60; ++id)
        ++onServer[QJsonDocument::fromJson(
                       peer.Command(QStringLiteral("record disp_order %1").arg(id)).mid(3).toUtf8())
                       .object()["status"]
                       .toString()];
    ASSERT_GE(onServer["Deleted"], 1) << "the seed deletes some orders";
    TOrvCReportsFrm *form = OpenReports("Orders");
    ASSERT_NE(form, nullptr);

    const struct
    {
        const char *Type;
        int Rows;
        bool Asks;
    } cases[] = {{"All", 60, true},
                 {"Deleted", onServer["Deleted"], true},
                 {"Scheduled", onServer["Scheduled"], false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        const int queries = static_cast<int>(QueriesReceived().size());
        form->CBOrdType->setCurrentText(QString::fromLatin1(c.Type));
        ASSERT_EQ(form->CBOrdType->currentText(), QString::fromLatin1(c.Type));
        form->BtGenerate->click();
        ASSERT_TRUE(WaitFor([] { return PrintMaster->GetActive(); }, 20000))
            << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(static_cast<int>(QueriesReceived().size()) > queries, c.Asks);
        EXPECT_EQ(static_cast<int>(PrintTableRows().size()), c.Rows);
        PrintMaster->Close();
        QApplication::processEvents();
        ASSERT_TRUE(WaitFor([form] { return form->isVisible(); }));
    }
}

TEST_F(ReportsTest, ACloseWhileWaitingIsRefusedCancelsAndHides)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("withhold=12")});
    Build();
    ASSERT_TRUE(ConnectAndLoad());
    TOrvCReportsFrm *form = OpenReports("Orders");
    ASSERT_NE(form, nullptr);
    form->BtGenerate->click();
    ASSERT_TRUE(WaitFor([this] {
        return QueriesReceived().contains(
            QStringLiteral("select * from disp_order where status<>'' "));
    }));
    EXPECT_EQ(form->GetProcessingStep(), 3) << "waiting for the orders";
    const int cancels = CountReceived(8);
    form->close();
    EXPECT_TRUE(form->isVisible()) << "the first close is refused";
    EXPECT_EQ(form->GetProcessingStep(), -1);
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
    ASSERT_TRUE(WaitFor([&] { return CountReceived(8) > cancels; }));
    // The late request-done only posts another close.
    form->NextProcessingStep();
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(PrintMaster->GetActive());
}

// Minimising the dialog while its report waits for the server minimises the
// program; shown again by the desktop, the dialog still waits, and the
// server's answer brings the report to its preview.
TEST_F(ReportsTest, AReportGoesOnAfterTheProgramWasMinimisedAndRestored)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("withhold=12")});
    Build().show();
    QApplication::processEvents();
    ASSERT_TRUE(ConnectAndLoad());
    TOrvCReportsFrm *form = OpenReports("Orders");
    ASSERT_NE(form, nullptr);
    form->BtGenerate->click();
    const std::string query = "select * from disp_order where status<>'' ";
    ASSERT_TRUE(WaitFor([&] { return QueriesReceived().contains(QString::fromStdString(query)); }));
    ASSERT_EQ(form->GetProcessingStep(), 3) << "waiting for the orders";
    const int index = LoadedOrderQueries->IndexOf(query);
    ASSERT_GE(index, 0);
    const auto request = static_cast<qint64>(LoadedOrderQueries->Objects(index));
    ASSERT_NE(request, 0);

    form->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(window->isMinimized()) << "the program goes with the dialog";
    window->showNormal();
    form->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form->GetProcessingStep(), 3) << "still waiting for the orders";
    EXPECT_FALSE(form->BtGenerate->isEnabled());

    ASSERT_TRUE(peer.Command(QStringLiteral("done %1 12 %2").arg(CurrentUserId).arg(request))
                    .startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([] { return PrintMaster->GetActive(); }, 20000))
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->GetProcessingStep(), 0);
    PrintMaster->Close();
    QApplication::processEvents();
}

// The answer to a report's request that comes after the report was given
// up (the dialog closed while it waited, then opened again) finds the dialog
// idle: it starts no report of its own.
TEST_F(ReportsTest, ALateAnswerLeavesAnIdleDialogAlone)
{
    Build();
    window->ShowReports(1); // the templates master opens without a connection
    TOrvCReportsFrm *form = ReportsForm;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    ASSERT_GT(form->ReportsList->count(), 0);
    ASSERT_EQ(form->GetProcessingStep(), 0);
    window->ContinueReports(false);
    QApplication::processEvents();
    ASSERT_NE(PrintMaster, nullptr);
    EXPECT_EQ(static_cast<int>(PrintMaster->PrintObjType), static_cast<int>(potNone))
        << "no report handed over";
    EXPECT_FALSE(PrintMaster->GetActive());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->BtEdit->isEnabled());
    form->close();
}

TEST_F(ReportsTest, ATripsReportSendsPersonnelAndRoutes)
{
    ASSERT_NO_FATAL_FAILURE(StartShownAndLoaded());
    TOrvCReportsFrm *form = OpenTripsReport();
    ASSERT_NE(form, nullptr);
    const qlonglong staff = form->CbPersonnel->currentData().toLongLong();
    form->BtGenerate->click();
    ASSERT_TRUE(WaitFor([] { return PrintMaster->GetActive(); }, 20000))
        << boxes.join(QLatin1Char('\n')).toStdString();
    const QString orders =
        QStringLiteral("select * from disp_order where status<>'' and staff_id='%1'  and "
                       "( status='Scheduled' )")
            .arg(staff);
    const QStringList queries = QueriesReceived();
    EXPECT_TRUE(queries.contains(orders)) << queries.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(queries.contains(QString::fromStdString(StaffLoadQuery)));
    // The routes of the person's legs, asked once with the report's kind.
    ASSERT_EQ(CountReceived(102), 1);
    for (const QJsonObject &m : LogMessages()) {
        if (m.value("dir") == "in" && m.value("code").toInt() == 102) {
            EXPECT_EQ(m.value("param").toInt(), 13);
        }
    }
    EXPECT_EQ(form->GetProcessingStep(), 0);

    // Every leg of the report has the route's time, distance and description.
    const auto rows = PrintTableRows();
    ASSERT_FALSE(rows.empty());
    int routed = 0;
    for (const auto &row : rows) {
        if (!row.count("tripheader") || row.at("tripheader").isEmpty())
            continue;
        ++routed;
        EXPECT_GT(row.at("timenext").toLongLong(), 0) << row.at("tripheader").toStdString();
        EXPECT_GT(row.at("distnext").toLongLong(), 0) << row.at("tripheader").toStdString();
        EXPECT_NE(row.at("tripdesk"), "Description is not found");
    }
    EXPECT_GE(routed, 2) << "a first leg from home and a last one back";
    PrintMaster->Close();
    QApplication::processEvents();
}

TEST_F(ReportsTest, AGeographicFailureWhileRoutesAreWithheldFinishesWithoutThem)
{
    ASSERT_NO_FATAL_FAILURE(StartShownAndLoaded());
    ASSERT_TRUE(peer.Command(QStringLiteral("set withhold 13")).startsWith("OK"));
    // The first leg asked also gets no route row at all.
    ASSERT_TRUE(peer.Command(QStringLiteral("set route missing")).startsWith("OK"));
    TOrvCReportsFrm *form = OpenTripsReport();
    ASSERT_NE(form, nullptr);
    form->BtGenerate->click();
    ASSERT_TRUE(WaitFor([this] { return CountReceived(102) == 1; }, 10000))
        << boxes.join(QLatin1Char('\n')).toStdString();
    // The route request is never done: the report waits for it.
    EXPECT_FALSE(WaitFor([] { return PrintMaster->GetActive(); }, 300));
    EXPECT_EQ(form->GetProcessingStep(), 5);
    boxes.clear();
    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 5 0")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([] { return PrintMaster->GetActive(); }, 10000))
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->GetProcessingStep(), 0);
    const auto rows = PrintTableRows();
    EXPECT_FALSE(rows.empty()) << "the report is written all the same";
    int unrouted = 0;
    for (const auto &row : rows) {
        if (row.count("tripheader") && !row.at("tripheader").isEmpty() &&
            row.at("timenext") == "-1" && row.at("distnext") == "-1") {
            ++unrouted;
            EXPECT_TRUE(row.at("tripdesk").startsWith("Description is not"))
                << row.at("tripdesk").toStdString();
        }
    }
    EXPECT_GE(unrouted, 1) << "the leg without a route has none in the report";
    EXPECT_EQ(CountReceived(102), 1) << "nothing asked again";
    PrintMaster->Close();
    QApplication::processEvents();
}

// One leg without a route: it prints as "Unknown" and the total travel time
// is the sum of the known legs.
TEST_F(ReportsTest, ATripsReportLeavesALegWithoutARouteOutOfItsTotal)
{
    if (!test_support::HavePdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_NO_FATAL_FAILURE(StartShownAndLoaded());
    // The first leg asked gets no route row.
    ASSERT_TRUE(peer.Command(QStringLiteral("set route missing")).startsWith("OK"));
    const QString pdf = UsePdfPrinter();
    TOrvCReportsFrm *form = OpenTripsReport();
    ASSERT_NE(form, nullptr);
    form->BtGenerate->click();
    ASSERT_TRUE(WaitFor([] { return PrintMaster->GetActive(); }, 20000))
        << boxes.join(QLatin1Char('\n')).toStdString();
    int known = 0;
    int unknown = 0;
    for (const auto &row : PrintTableRows()) {
        if (!row.count("timenext"))
            continue;
        const int time = row.at("timenext").toInt();
        if (time < 0)
            ++unknown;
        else
            known += time;
    }
    ASSERT_EQ(unknown, 1);
    ASSERT_GT(known, 0);
    QWidget *printWindow = PrintWindow();
    ASSERT_NE(printWindow, nullptr);
    PrintAndClose(printWindow);

    const QString text = test_support::PdfText(pdf);
    EXPECT_EQ(MinutesAfter(text, QStringLiteral("Total travel time:")), known)
        << text.right(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Unknown")));
    EXPECT_FALSE(text.contains(QStringLiteral("Not Found")));
}
