// Filling the print table of the orders reports from a cache fixture: rows
// per item, the copied and looked-up columns, overdue, trip rows, templates
// mode, other template ids and a close in the middle of the walk.
#include "support/file_size_limit.h"
#include "support/local_cache_fixture.h"
#include "support/window_harness.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/items_package.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/work/reports_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

#include <sqlite3.h>

namespace {

class ReportGeneration : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        Form = std::make_unique<TOrvCReportsFrm>(nullptr);
        Form->ProgramDir = Dir.filePath(QStringLiteral("program/"));
        QDir().mkpath(Form->ProgramDir);
        Form->CbAllDates->setChecked(true);
        SavedStaff = StaffNames;
        SavedAreas = AreaNames;
        StaffNames = &Staff;
        AreaNames = &Areas;
        Staff.Add("Ann Lee", 7);
        Areas.Add("North", 3);
    }
    void TearDown() override
    {
        StaffNames = SavedStaff;
        AreaNames = SavedAreas;
        Form.reset();
        LocalCacheFixture::TearDown();
    }

    void AddOrder(int id, const char *status, int overdue, const char *appointment,
                  const QByteArray &items = {})
    {
        Exec("insert into disp_order (JUBNETRECORDID, order_id, str_no, staff_id, area_id, status, "
             "over_d_ex, appointment, ord_notes, ord_items, longitude, latitude) values (?, ?, ?, "
             "7, 3, ?, ?, ?, ?, ?, ?, ?)",
             {id, id, QByteArray("NQO-") + QByteArray::number(id), QByteArray(status), overdue,
              QByteArray(appointment), QByteArray("note\0hidden", 11), items, -97.0 - id,
              30.0 + id});
    }

    // Runs the table filling (the server steps done) and reads the rows
    // back: each row as column → text.
    std::vector<std::map<QByteArray, QByteArray>> Generate(const char *id = "KTRPORDTPL")
    {
        Form->ProcessingStep = 4;
        Result = Form->GenerateReportTable(id, {}, false);
        std::vector<std::map<QByteArray, QByteArray>> rows;
        sqlite3 *db = nullptr;
        const QByteArray file =
            QFile::encodeName(Form->PrintTableDirectory() + QString::fromLatin1(id) + ".db");
        if (!QFile::exists(QString::fromUtf8(file)) ||
            sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return rows;
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("select * from ") + id + " order by rowid";
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::map<QByteArray, QByteArray> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                if (sqlite3_column_type(st, i) != SQLITE_NULL)
                    row[sqlite3_column_name(st, i)] =
                        QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }

    std::unique_ptr<TOrvCReportsFrm> Form;
    std::int32_t Result = 0;
    AStringList Staff;
    AStringList Areas;
    AStringList *SavedStaff = nullptr;
    AStringList *SavedAreas = nullptr;
    test_support::MessageBoxRecorder Boxes;
};

} // namespace

TEST_F(ReportGeneration, ItemsReportGivesARowPerItem)
{
    TNUQ_Items package;
    for (int i = 1; i <= 3; ++i) {
        auto *item = new TNUQ_Item;
        item->AddField("ITEM_NO", "NQI-" + std::to_string(i));
        item->AddField("item_price", "1.5");
        package.Add(item);
    }
    QByteArray three;
    ASSERT_TRUE(WriteItemsPackage(&package, &three));
    AddOrder(1, "Scheduled", 5, "2024-05-01 09:00", three);
    AddOrder(2, "Completed", 5, "2024-05-01 10:00", three.left(9));
    Form->WithItems = true;
    const auto rows = Generate();
    EXPECT_EQ(Result, 1);
    ASSERT_EQ(rows.size(), 4U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].at("itemnumber"), QByteArray::number(i + 1));
        EXPECT_EQ(rows[i].at("item_str_no"), "NQI-" + QByteArray::number(i + 1));
        EXPECT_EQ(rows[i].at("str_no"), "NQO-1") << "the order's columns repeat";
        EXPECT_EQ(rows[i].at("staff_name"), "Ann Lee");
        EXPECT_EQ(rows[i].at("order_area"), "North");
        EXPECT_EQ(rows[i].at("order_vendor"), "Unknown");
        EXPECT_EQ(rows[i].at("ord_notes"), "note") << "a blob's text ends at its zero";
        EXPECT_EQ(rows[i].at("overdue"), "5");
    }
    EXPECT_EQ(rows[3].at("itemnumber"), "1") << "an unreadable package gives one row";
    EXPECT_EQ(rows[3].count("item_str_no"), 0U);
    EXPECT_EQ(rows[3].at("overdue"), "0") << "completed orders are never overdue";
}

TEST_F(ReportGeneration, TripReportHeadsEachLegOfTheDay)
{
    Exec("insert into disp_staff (staff_id, name, xtype) values (7, 'Ann Lee', 'Sales')");
    AddOrder(1, "Scheduled", 0, "2024-05-01 09:00");
    AddOrder(2, "Scheduled", 0, "2024-05-01 11:00");
    NUQ_RoundsList trips;
    Form->Trips = &trips;
    Form->WithTrips = true;
    const auto rows = Generate();
    EXPECT_EQ(Result, 1);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].at("str_no"), "DAY START POINT");
    EXPECT_EQ(rows[0].at("appointment"), "2024-05-01");
    EXPECT_EQ(rows[0].at("staff_name"), "Ann Lee");
    EXPECT_EQ(rows[0].at("xtype"), "Sales");
    EXPECT_EQ(rows[0].at("tripheader"), "Next route (1)  for 2024-05-01");
    EXPECT_EQ(rows[1].at("tripheader"), "Next route (2)  for 2024-05-01");
    EXPECT_EQ(rows[2].at("tripheader"), "Last route (3)  for 2024-05-01");
    // No home points: the legs from and to home are never requested.
    EXPECT_EQ(rows[0].at("timenext"), "-1");
    EXPECT_EQ(rows[0].at("tripdesk"), "Description is not found");
    EXPECT_EQ(rows[2].at("distnext"), "-1");
    // The leg between the two orders joined the trips list.
    EXPECT_EQ(trips.GetCount(), 1);
}

TEST_F(ReportGeneration, TemplatesModeAndOtherTemplates)
{
    AddOrder(1, "Scheduled", 0, "2024-05-01 09:00");
    // Templates mode: the empty table with every column, nothing gathered.
    EXPECT_EQ(Form->GenerateReportTable("KTRPORDTPL", {}, true), 1);
    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(Form->PrintTableDirectory() + "KTRPORDTPL.db").constData(),
                     &db),
        SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "select * from KTRPORDTPL", -1, &st, nullptr);
    EXPECT_EQ(sqlite3_column_count(st), 48);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);

    // Another template: the directory is cleared, no table made.
    Form->ProcessingStep = 0;
    EXPECT_EQ(Form->GenerateReportTable("OTHER", {}, false), 1);
    EXPECT_FALSE(QFile::exists(Form->PrintTableDirectory() + "KTRPORDTPL.db"));
    EXPECT_EQ(Form->GenerateReportTable({}, {}, false), -1);
}

TEST_F(ReportGeneration, ACloseInTheMiddleStopsTheWalk)
{
    for (int id = 1; id <= 100; ++id)
        AddOrder(id, "Scheduled", 0, "2024-05-01 09:00");
    // A close arrives during the first pump.
    QMetaObject::invokeMethod(
        Form.get(), [this] { Form->ProcessingStep = -1; }, Qt::QueuedConnection);
    const auto rows = Generate();
    EXPECT_EQ(Result, -2);
    EXPECT_EQ(rows.size(), 21U) << "rows written before the pump stay";
}

// The disk fills up while the rows are written: the report fails with the
// file's reason instead of printing as complete with rows missing.
TEST_F(ReportGeneration, ARowThatCannotBeWrittenFailsTheReport)
{
    for (int id = 1; id <= 400; ++id)
        AddOrder(id, "Scheduled", 0, "2024-05-01 09:00");
    // From the first pump on, no file may grow past 32 KiB: the print table
    // stops growing as on a full disk.
    test_support::FileSizeLimit limit;
    QMetaObject::invokeMethod(
        Form.get(), [&limit] { limit.Apply(32 * 1024); }, Qt::QueuedConnection);
    Form->ProcessingStep = 4;
    Result = Form->GenerateReportTable("KTRPORDTPL", {}, false);
    EXPECT_TRUE(limit.Applied());
    EXPECT_EQ(Result, -1);
    EXPECT_FALSE(Form->GenerationError.isEmpty());

    // With room again the same report is whole.
    limit.Restore();
    Form->ProcessingStep = 0;
    EXPECT_EQ(Generate().size(), 400U);
    EXPECT_EQ(Result, 1);
    EXPECT_TRUE(Form->GenerationError.isEmpty());
}

// A request-done of kind 12 or 13 (a late answer of an earlier report, or a
// geographical error notice) moves the report on from inside the walk's own
// pump: that call waits, and the walk under way ends untouched.
TEST_F(ReportGeneration, AStepAskedForDuringTheWalkWaitsForIt)
{
    Exec("insert into disp_staff (staff_id, name, xtype) values (7, 'Ann Lee', 'Sales')");
    for (int id = 1; id <= 30; ++id)
        AddOrder(id, "Scheduled", 0,
                 (QByteArray("2024-05-01 09:") + QByteArray::number(10 + id)).constData());
    NUQ_RoundsList trips;
    Form->Trips = &trips;
    for (const bool withTrips : {false, true}) {
        SCOPED_TRACE(withTrips ? "trips, in the legs' walk" : "items, in the rows' walk");
        Form->WithTrips = withTrips;
        Form->WithItems = !withTrips;
        std::int32_t nested = 99;
        QMetaObject::invokeMethod(
            Form.get(), [&] { nested = Form->GenerateReportTable("KTRPORDTPL", {}, false); },
            Qt::QueuedConnection);
        const auto rows = Generate();
        EXPECT_EQ(nested, 0);
        EXPECT_EQ(Result, 1);
        ASSERT_EQ(rows.size(), withTrips ? 31U : 30U);
        EXPECT_EQ(rows.back().at("str_no"), "NQO-30");
    }
}

TEST_F(ReportGeneration, OrdersFilterAndTypeCondition)
{
    Form->CbAllDates->setChecked(false);
    Form->CbArea->addItem(QStringLiteral("North"), 7);
    Form->CbArea->setCurrentIndex(1);
    Form->CbPersonnel->addItem(QStringLiteral("Ann"), 12);
    Form->CbPersonnel->setCurrentIndex(1);
    Form->DpTo->setDate(QDate(2024, 5, 7));
    Form->DpFrom->setDate(QDate(2024, 5, 1));
    Form->CBOrdType->addItems({QStringLiteral("Scheduled"), QStringLiteral("Ordered / Hold")});
    Form->CBOrdType->setCurrentText(QStringLiteral("Scheduled"));
    EXPECT_EQ("select * from disp_order where " + Form->OrdersFilter() + " and " +
                  Form->TypeCondition(),
              "select * from disp_order where status<>'' and area_id='7' and staff_id='12' and "
              "appointment>='2024-05-01 00:00' and appointment<'2024-05-08 00:00' and ( "
              "status='Scheduled' )");
    Form->CBOrdType->setCurrentText(QStringLiteral("Ordered / Hold"));
    EXPECT_EQ(Form->TypeCondition(), "( status='Ordered' or status='Hold' )");
    Form->CBOrdType->setCurrentText(QStringLiteral("All"));
    EXPECT_EQ(Form->TypeCondition(), "");
    QVariantList values;
    EXPECT_EQ(Form->LocalOrdersFilter(values),
              "status<>'' and area_id=? and staff_id=? and appointment>=? and appointment<?");
    EXPECT_EQ(values.size(), 4);
}

// A report started by a double click waits for the server like one started
// by "Generate": the button is off meanwhile, so a click on it cannot build
// the report before the routes have come.
TEST_F(ReportGeneration, ADoubleClickedReportWaitsForTheServer)
{
    Exec("insert into disp_staff (staff_id, name, xtype) values (7, 'Ann Lee', 'Sales')");
    AddOrder(1, "Scheduled", 0, "2024-05-01 09:00");
    AddOrder(2, "Scheduled", 0, "2024-05-01 11:00");
    // The orders and personnel are taken as the cache holds them.
    const QScopedValueRollback<AStringList *> noQueries(LoadedOrderQueries, nullptr);
    NUQ_RoundsList trips;
    Form->Trips = &trips;
    int requests = 0;
    Form->SendRoundsRequest = [&](NUQ_RoundsList &) {
        ++requests;
        return true;
    };
    QDir().mkpath(Form->ReportsDirectory());
    QFile file(Form->ReportsDirectory() + "KTRPORDTPL1.drp");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[MAIN_OPTIONS]\r\nReport_Desc=Trips\r\nTemplate_ID=KTRPORDTPL\r\nHide_Flag_1=1\r\n");
    file.close();
    Form->TemplatesMode = true; // lists the report types without a connection
    Form->show();
    Form->TemplatesMode = false;
    ASSERT_EQ(Form->ReportsList->count(), 1);
    Form->ReportsList->setCurrentRow(0);
    ASSERT_TRUE(Form->WithTrips);
    Form->CbPersonnel->addItem(QStringLiteral("Ann Lee"), 7);
    Form->CbPersonnel->setCurrentIndex(1);

    emit Form->ReportsList->itemDoubleClicked(Form->ReportsList->item(0));
    EXPECT_EQ(requests, 1);
    ASSERT_EQ(Form->GetProcessingStep(), 5) << "waits for the routes";
    EXPECT_FALSE(Form->BtGenerate->isEnabled());
    Form->BtGenerate->click();
    EXPECT_EQ(Form->GetProcessingStep(), 5) << "nothing built ahead of the server";
    Form->hide();
}
