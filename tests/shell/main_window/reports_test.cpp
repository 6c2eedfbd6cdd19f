// The Reports menu end to end against the test server, with automatic
// loading off: an items report sends its orders query, previews the report
// and prints it to PDF; a close while the server withholds the answer is
// refused, cancels and hides the dialog, and the late answer only closes.
#include "online_fixture.h"
#include "support/artefacts.h"

#include "printlib/print_master.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/work/reports_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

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

    static QString PdfText(const QString &path)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!process.waitForFinished(5000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

} // namespace

TEST_F(ReportsTest, ItemsReportSendsItsQueryPreviewsAndPrints)
{
    StartPeer();
    // Shown first, as the program is: the print window gives it back.
    Build().show();
    QApplication::processEvents();
    ASSERT_TRUE(ConnectAndLoad());
    const QString pdf = Path(QStringLiteral("report.pdf"));
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    PrintMaster->SetPrinter(printer);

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

    QWidget *printWindow = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TPrintMasterForm") && w->isVisible())
            printWindow = w;
    ASSERT_NE(printWindow, nullptr);
    test_support::SaveArtefact(printWindow, QStringLiteral("report_items_page"));
    const int pages = PrintMaster->PagesCount;
    ASSERT_GE(pages, 1);

    if (QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QAction *print = printWindow->findChild<QAction *>(QStringLiteral("BtPrint"));
    ASSERT_NE(print, nullptr);
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Accepted);
    });
    print->trigger();
    PrintMaster->Close();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible()) << "the dialog comes back when the report closes";
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("Orders with items"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Item rows:")));
    EXPECT_TRUE(text.contains(QStringLiteral("NQO-")));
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

TEST_F(ReportsTest, TripReportSendsItsOrdersAndPersonnelQueries)
{
    StartPeer();
    Build().show();
    QApplication::processEvents();
    ASSERT_TRUE(ConnectAndLoad());
    TOrvCReportsFrm *form = OpenReports("Trips");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->WithTrips);
    form->CbAreaChange();
    ASSERT_GT(form->CbPersonnel->count(), 1) << "the cached personnel are offered";
    form->CbPersonnel->setCurrentIndex(1);
    const qlonglong staff = form->CbPersonnel->currentData().toLongLong();
    form->CBOrdType->setCurrentText(QStringLiteral("Scheduled"));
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
    PrintMaster->Close();
    QApplication::processEvents();
}
