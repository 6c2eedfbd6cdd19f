// The Print submenu of the main window: its enabling, the first print of a
// kind with the defaults and the next one with the settings stored when the
// print window closed, the map picture and the return of a closed report
// editor to the templates master, on the main window with a few
// orders written straight into its cache and a PDF printer; and end to end,
// the demo data's orders printed to PDF.

#include "online_fixture.h"
#include "support/gif_writer.h"
#include "support/pdf_text.h"
#include "support/window_harness.h"

#include "platform/local_table.h"
#include "printlib/print_master.h"
#include "printlib/print_report_params.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/work/reports_form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PrintingTest : public ::testing::Test, protected test_support::WindowHarness
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Build();
        window->show();
        orders = window->GridAdapterOf(window->OrdersGrid);
        ASSERT_NE(orders, nullptr);
        orders->SetColumnTable({{"grid_flag", QStringLiteral("!"), 20, 0},
                                {"str_id", QStringLiteral("Order"), 80, 1},
                                {"staff_id", QStringLiteral("Staff"), 80, 2}});
        DataModule->SetActive(true);
        ASSERT_NE(PrintMaster, nullptr);
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(Path(QStringLiteral("out.pdf")));
        PrintMaster->SetPrinter(printer);
    }

    void TearDown() override
    {
        if (DataModule)
            DataModule->SetActive(false);
        window.reset();
    }

    void AddOrders(int count)
    {
        platform::LocalTable *table = DataModule->TableByName("disp_order");
        ASSERT_NE(table, nullptr);
        for (int id = 1; id <= count; ++id) {
            table->Append();
            table->SetValue("JUBNETRECORDID", id);
            table->SetValue("order_id", id);
            table->SetValue("str_id", QByteArray("ORD-") + QByteArray::number(id));
            table->SetValue("staff_id", id);
            table->SetValue("status", QByteArray("Hold"));
            table->Post();
        }
        DataModule->RefreshTable("disp_order");
        Bridge().GridTable->First();
    }

    ASDMBridge &Bridge() { return *DataModule->BridgeByTable("disp_order", true); }

    // Opens the Print submenu's enabling as its showing does.
    void OpenPrintMenu() { emit window->Submenu("mmPrint")->aboutToShow(); }

    // Picks a command of the Print submenu as the user does: the menu opens
    // first.
    void PrintCommand(const char *name)
    {
        OpenPrintMenu();
        ASSERT_TRUE(Enabled(name)) << name;
        window->Command(name)->trigger();
    }

    bool Enabled(const char *name) { return window->Command(name)->isEnabled(); }

    // A green 40 x 30 base map, in its file and as the base view's picture,
    // shown once the page is in view.
    void SetBaseMap()
    {
        QImage map(40, 30, QImage::Format_RGB32);
        map.fill(Qt::green);
        const QByteArray gif = test_support::EncodeGif(map);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("KTMaps")));
        QFile file(Path(QStringLiteral("KTMaps/USAMap.gif")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gif);
        file.close();
        window->GeoMaps->GetItem(0)->Picture = gif;
    }

    // The geographic page in view: its base map picture is shown.
    void ShowGeoPage()
    {
        window->SelectPage(window->OrdMapPages, window->OrdMapPages->indexOf(window->GeoMapPage));
        window->RefreshGeoMap();
        QApplication::processEvents();
    }

    ASDMGridView *orders = nullptr;
};

TEST_F(PrintingTest, PrintMenuEnablesWhatThereIsToPrint)
{
    OpenPrintMenu();
    EXPECT_FALSE(Enabled("mmPrintorders")) << "no current order";
    EXPECT_FALSE(Enabled("mmPrintpersonnel")) << "personnel not loaded";
    EXPECT_FALSE(Enabled("mmPrintgeomap")) << "no map picture";

    AddOrders(2);
    SetBaseMap();
    window->StaffGrid->setMinimumWidth(0);
    OpenPrintMenu();
    EXPECT_TRUE(Enabled("mmPrintorders"));
    EXPECT_TRUE(Enabled("mmPrintpersonnel"));
    EXPECT_FALSE(Enabled("mmPrintgeomap")) << "a base map, but no picture on show";
    ShowGeoPage();
    OpenPrintMenu();
    EXPECT_TRUE(Enabled("mmPrintgeomap"));
    EXPECT_EQ(window->Command("mmPrintorders")->statusTip(), QStringLiteral("Print orders"));
}

TEST_F(PrintingTest, FirstPrintTakesTheDefaultsAndTheNextTheStoredSettings)
{
    AddOrders(3);
    Bridge().GridTable->Next();
    const qint64 current = Bridge().GridTable->AsInteger("JUBNETRECORDID");
    const QString pii = Path(QStringLiteral("KTReports/DispOrd.pii"));
    ASSERT_FALSE(QFileInfo::exists(pii));

    PrintCommand("mmPrintorders");
    ASSERT_TRUE(PrintMaster->GetActive());
    EXPECT_EQ(window->PrintName, "DispOrd");
    EXPECT_EQ(PrintMaster->PrintObjType, potGrid);
    EXPECT_EQ(PrintMaster->Orientation, poLandscape);
    EXPECT_STREQ(PrintMaster->GetHead(), "Orders");
    EXPECT_TRUE(PrintMaster->ShowMargins);
    EXPECT_EQ(PrintMaster->PageNumber, 1);
    EXPECT_FALSE(window->isVisible()) << "the print window stands in for the main window";
    // Rendering the pages read every record without moving the grid's.
    EXPECT_EQ(Bridge().GridTable->AsInteger("JUBNETRECORDID"), current);

    PrintMaster->SetHead("My orders");
    PrintMaster->SetOrientation(poPortrait);
    PrintMaster->Close();
    EXPECT_FALSE(PrintMaster->GetActive());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
    ASSERT_TRUE(QFileInfo::exists(pii)) << "closing stores the settings";

    PrintMaster->SetHead("Something else");
    PrintCommand("mmPrintorders");
    ASSERT_TRUE(PrintMaster->GetActive());
    EXPECT_STREQ(PrintMaster->GetHead(), "My orders");
    EXPECT_EQ(PrintMaster->Orientation, poPortrait);
    PrintMaster->Close();
}

TEST_F(PrintingTest, ClosingTellsWhenThePrintSettingsCannotBeStored)
{
    AddOrders(2);
    // A folder where the settings file should be: it can be replaced by
    // nobody, whoever runs the test.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("KTReports/DispOrd.pii")));
    PrintCommand("mmPrintorders");
    ASSERT_TRUE(PrintMaster->GetActive());
    PrintMaster->SetHead("My orders");
    boxes.clear();
    // The library logs the failure in the current directory: the test's own.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    PrintMaster->Close();
    QDir::setCurrent(current);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Print|The print settings could not be saved")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("DispOrd.pii"))) << boxes[0].toStdString();

    boxes.clear();
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("KTReports/DispOrd.pii")));
    PrintCommand("mmPrintorders");
    ASSERT_TRUE(PrintMaster->GetActive());
    PrintMaster->Close();
    EXPECT_TRUE(boxes.isEmpty()) << "a save that works says nothing";
}

TEST_F(PrintingTest, ClosingTheSessionClosesThePrintWindow)
{
    AddOrders(2);
    PrintCommand("mmPrintorders");
    ASSERT_TRUE(PrintMaster->GetActive());
    window->CloseSession(0);
    EXPECT_FALSE(PrintMaster->GetActive());
    EXPECT_TRUE(window->isVisible());
}

// A report window that closes without the reports dialog brings back the
// templates master only when it was the report editor.
TEST_F(PrintingTest, AClosedReportEditorWithoutTheDialogOpensTheTemplatesMaster)
{
    APrintReportParams params;
    params.SetName("orders.dtl");
    params.SetPath(dir.path().toUtf8().constData());
    PrintMaster->SetPrintObject(&params, potReport);
    ASSERT_EQ(PrintMaster->PrintObjType, potReport);
    ASSERT_EQ(ReportsForm, nullptr);
    PrintMaster->ExecuteType = petPreview;
    window->PrintMasterClose(nullptr);
    EXPECT_EQ(ReportsForm, nullptr) << "a preview opens no dialog";

    PrintMaster->ExecuteType = petEditReport;
    window->PrintMasterClose(nullptr);
    ASSERT_NE(ReportsForm, nullptr);
    EXPECT_TRUE(ReportsForm->isVisible());
    EXPECT_TRUE(ReportsForm->TemplatesMode);
    PrintMaster->SetPrintObject(nullptr, potNone);
}

TEST_F(PrintingTest, MapPrintHandsOverTheBasePictureAndFreesItOnClose)
{
    SetBaseMap();
    ShowGeoPage();

    PrintCommand("mmPrintgeomap");
    ASSERT_TRUE(PrintMaster->GetActive());
    ASSERT_EQ(PrintMaster->PrintObjType, potBitmap);
    const auto *bitmap = static_cast<const QImage *>(PrintMaster->PrintObject);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size(), QSize(40, 30));
    EXPECT_EQ(bitmap->pixelColor(5, 5), QColor(Qt::green));
    EXPECT_STREQ(PrintMaster->GetHead(), "Geographical Map");

    // A second map print closes the first window, which frees its picture.
    PrintCommand("mmPrintgeomap");
    ASSERT_TRUE(PrintMaster->GetActive());
    EXPECT_EQ(PrintMaster->PrintObjType, potBitmap);
    PrintMaster->Close();
    EXPECT_EQ(PrintMaster->PrintObjType, potNone);
    EXPECT_EQ(PrintMaster->PrintObject, nullptr);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("KTReports/DispGeo.pii"))));
}

} // namespace

// ---- end to end: the demo data printed to PDF --------------------------------

TEST_F(OnlineTest, OrdersPrintToPdfWithNamesForIds)
{
    if (!test_support::HavePdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    StartPeer();
    Build().AutoLoading = true;
    ASSERT_TRUE(ConnectAndLoad()) << boxes.join(QLatin1Char('\n')).toStdString();
    QTableView *grid = window->OrdersGrid;
    ASSERT_TRUE(WaitFor([grid] { return grid->model()->rowCount() > 0; }, 20000));
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }, 20000));
    const QString pdf = Path(QStringLiteral("orders.pdf"));
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    PrintMaster->SetPrinter(printer);

    // The first order's number, and the name of the first personnel assigned
    // (the grid holds its id).
    ASDMGridView *orders = window->GridAdapterOf(grid);
    const QString number = QString::fromUtf8(orders->RowValue(0, "str_no").toByteArray());
    QString name;
    for (int row = 0; row < grid->model()->rowCount() && name.isEmpty(); ++row) {
        const qint64 id = orders->RowValue(row, "staff_id").toLongLong();
        const int staff = StaffNames->IndexOfObject(static_cast<std::intptr_t>(id));
        if (id != 0 && staff >= 0)
            name = QString::fromStdString(StaffNames->Items[static_cast<std::size_t>(staff)].Text);
    }
    ASSERT_FALSE(name.isEmpty()) << "the demo data assigns personnel";
    ASSERT_FALSE(number.isEmpty());

    emit window->Submenu("mmPrint")->aboutToShow();
    window->Command("mmPrintorders")->trigger();
    ASSERT_TRUE(PrintMaster->GetActive());
    for (const char *column : {"Order ID", "Personnel"})
        PrintMaster->PrintFields->Add(QString::fromLatin1(column));
    QWidget *printWindow = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TPrintMasterForm") && w->isVisible())
            printWindow = w;
    ASSERT_NE(printWindow, nullptr);
    QAction *print = printWindow->findChild<QAction *>(QStringLiteral("BtPrint"));
    ASSERT_NE(print, nullptr);
    // The print dialog is confirmed as it comes (all pages), with the
    // printer as the test set it.
    bool confirmed = false;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            confirmed = true;
            dialog->done(QDialog::Accepted);
        }
    });
    print->trigger();
    ASSERT_TRUE(confirmed);
    const int pages = PrintMaster->PagesCount;
    ASSERT_GT(pages, 1);
    PrintMaster->Close();

    const QString text = test_support::PdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("Orders")));
    EXPECT_TRUE(text.contains(QStringLiteral("Personnel")));
    EXPECT_TRUE(text.contains(number));
    EXPECT_TRUE(text.contains(name)) << name.toStdString();
}
