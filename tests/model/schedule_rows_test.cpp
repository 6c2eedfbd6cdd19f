/*
 * Checks how the schedule model turns a local cache into map rows and places orders in them. The
 * fixture inserts areas, staff, serving links, per-day availability and orders through Exec.
 * NUQ_PlanScheduleRows then builds a row plan from filters, and Apply writes its row heads into
 * fresh books. Place or Stream loads the period's orders and hands them to the placer along with
 * the shared time axis and selection book. Ids reads a row back after its header item, so each
 * test plans, applies and then places, in that order.
 */
#include "tessaly/model/schedule_rows.h"

#include "platform/local_query.h"
#include "support/local_cache_fixture.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/date_time.h"
#include "tessaly/model/schedule_time_axis.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

using namespace ScheduleSlots;

// Base day of every test; Date and DayText offset it so that planned rows and inserted
// appointments name the same calendar days.
const QDate Day(2026, 3, 9);

// The day plus the given number of days, as the double date value that plan rows and placement
// dates are compared with.
double Date(int plus = 0)
{
    return ADateToDouble(Day.addDays(plus));
}

QString DayText(int plus = 0)
{
    // The same day in the yyyy-MM-dd text form that the wdate column takes; appointments append a
    // space and HH:mm to it.
    return Day.addDays(plus).toString(QStringLiteral("yyyy-MM-dd"));
}

// A cache with served areas, people and their availability.
struct ScheduleRowsTest : LocalCacheFixture
{
    // Every area gets the same lon/lat box, so only id, name and state tell areas apart; personnel
    // captions show the name with the state in brackets.
    void Area(int id, const char *name, const char *state = "TX")
    {
        Exec("insert into disp_area (area_id,name,state,frlon,tolon,frlat,tolat) "
             "values (?,?,?,?,?,?,?)",
             {id, name, state, -98.0, -96.0, 32.0, 34.0});
    }
    // Both home points are fixed for everyone, which is why the days layout test finds -97.1 in a
    // row's Home[1]; lo and hi are the person's own availability mask.
    void Staff(int id, const char *name, const char *type, qint64 lo = 0, qint64 hi = 0)
    {
        Exec("insert into disp_staff (staff_id,name,xtype,timemasklo,timemaskhi,homelon,homelat,"
             "homelon2,homelat2) values (?,?,?,?,?,?,?,?,?)",
             {id, name, type, lo, hi, -97.1, 32.1, -97.2, 32.2});
    }
    // A serving link with its own mask, zero unless given; the planner ANDs these when a person
    // serves several areas.
    void Serv(int area, int staff, qint64 lo = 0, qint64 hi = 0)
    {
        Exec("insert into disp_serv (area_id,staff_id,timemasklo,timemaskhi) values (?,?,?,?)",
             {area, staff, lo, hi});
    }
    // One area, Alpha, served by one Sales person, Zed (id 10).
    void AlphaServedByZed()
    {
        Area(1, "Alpha");
        Staff(10, "Zed", "Sales");
        Serv(1, 10);
    }
    // A day's own availability record for one person and area; both layouts prefer it over the
    // serving link's mask.
    void Time(int area, int staff, const QString &day, qint64 lo, qint64 hi = 0)
    {
        Exec("insert into disp_time (area_id,staff_id,timemasklo,timemaskhi,wdate) "
             "values (?,?,?,?,?)",
             {area, staff, lo, hi, day});
    }
    // The record id equals the order id, so Ids and slot 0 agree. Minutes goes to timetowork, the
    // length the placer turns into columns.
    void Order(int id, int staff, int area, const QString &appointment, int minutes = 60,
               const char *status = "Scheduled")
    {
        Exec("insert into disp_order (JUBNETRECORDID,order_id,staff_id,area_id,appointment,"
             "timetowork,status,xtype,longitude,latitude) values (?,?,?,?,?,?,?,?,?,?)",
             {id, id, staff, area, appointment, minutes, status, "Sales", -97.0, 32.5});
    }

    // Staff 0 means everyone; the tests show a non-zero Staff gives the days layout (Layout 0) and
    // zero the personnel layout (Layout 1).
    ScheduleFilters Filters(int staff = 0) const
    {
        ScheduleFilters f;
        f.Staff = staff;
        f.MainDate = Date();
        return f;
    }

    // Row books as the map keeps them: one per row, a header item each.
    void MakeRows(int count)
    {
        // Dropping the old books makes every Apply start from empty rows. Item 0 of each book is
        // the header that NUQ_WriteRowHead fills and that Ids skips.
        Books.clear();
        for (int i = 0; i < count; ++i) {
            Books.push_back(std::make_unique<TABook>());
            Books.back()->Add(new TABookItem);
        }
    }
    // Raw pointers for the placer; Books keeps ownership, so the rows must outlive any placement
    // call.
    std::vector<TABook *> Rows() const
    {
        std::vector<TABook *> rows;
        for (const auto &book : Books)
            rows.push_back(book.get());
        return rows;
    }
    void Apply(const ScheduleRowsPlan &plan)
    {
        // plan.Rows starts at FirstRow, and rows before it keep a blank header; in the personnel
        // tests row 0 stays the ruler and plan.Rows[0] lands in row 1.
        MakeRows(plan.RowCount);
        for (std::size_t i = 0; i < plan.Rows.size(); ++i)
            NUQ_WriteRowHead(*Books[plan.FirstRow + i]->Item(0), plan.Rows[i]);
    }
    void Place(const ScheduleRowsPlan &plan, double end)
    {
        std::vector<std::unique_ptr<TABookItem>> orders;
        // Staff 0 loads every person's orders up to end, so rows, not the filter, decide where
        // each order goes.
        ScheduleFilters f = Filters(0);
        ASSERT_TRUE(NUQ_LoadScheduleOrders(f, end, orders));
        SchedulePlacement where;
        where.Layout = plan.Layout;
        where.FixedRows = plan.FixedRows;
        where.MainDate = Date();
        where.EndDate = end;
        // Layout and FixedRows come from the same plan Apply used. The orders are moved into the
        // placer, and Selection items with a matching OrderId get updated, as the refill test
        // checks.
        NUQ_PlaceScheduleOrders(Rows(), where, Axis, std::move(orders), Selection);
    }
    // As the map places them: one at a time as they are read.
    void Stream(const ScheduleRowsPlan &plan, double end)
    {
        // Same placement settings as Place, but each order goes to the placer as the reader yields
        // it; the looping tests expect both paths to fill rows identically.
        SchedulePlacement where;
        where.Layout = plan.Layout;
        where.FixedRows = plan.FixedRows;
        where.MainDate = Date();
        where.EndDate = end;
        const std::vector<TABook *> rows = Rows();
        NUQ_ScheduleOrderPlacer placer(rows, where, Axis, Selection);
        ASSERT_TRUE(
            NUQ_ReadScheduleOrders(Filters(0), end, [&placer](std::unique_ptr<TABookItem> &order) {
                placer.Place(order);
            }));
        // Called once after the reader has returned, closing the streamed pass before rows are
        // inspected.
        placer.Finish();
    }
    // Order ids of a row, in list order.
    std::vector<std::intptr_t> Ids(int row) const
    {
        std::vector<std::intptr_t> ids;
        // Starts at 1 to skip the header item; an empty result means no order was placed in the
        // row.
        for (int i = 1; i < Books[static_cast<std::size_t>(row)]->Count(); ++i)
            ids.push_back(Books[static_cast<std::size_t>(row)]->Item(i)->GetValue(OrderId));
        return ids;
    }

    // Row books owned by the fixture and rebuilt by each MakeRows.
    std::vector<std::unique_ptr<TABook>> Books;
    // Selected orders, kept across Place calls so the refill test can see its copy follow the row.
    TABook Selection;
    // Default axis: quarter hours from 6:00 at column 1, so 08:00 is column 9 and 09:00 is column
    // 13.
    ScheduleTimeAxis Axis;
};

TEST_F(ScheduleRowsTest, DaysLayoutTakesTheDayThenTheServedAreasThenThePerson)
{
    // Ann's own mask is ignored because she serves areas; Bob serves none, so his own 0x0F00 is
    // used.
    Staff(7, "Ann", "Sales", 0xF000, 0);
    Staff(8, "Bob", "Delivery", 0x0F00, 0);
    Serv(1, 7, 15);  // bits 0..3
    Serv(2, 7, 240); // bits 4..7: together every quarter hour is available
    // Rows 2..6 are days 0..4, so day 2's record lands on row 4 and replaces the ANDed 15 & 240 =
    // 0 with 3 and 1.
    Time(1, 7, DayText(2), 0x3, 0x1);
    ScheduleFilters f = Filters(7);
    const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(f);
    ASSERT_TRUE(plan.Ok);
    EXPECT_EQ(plan.Layout, 0);
    EXPECT_EQ(plan.RowCount, 7);
    EXPECT_EQ(plan.FixedRows, 2);
    ASSERT_EQ(plan.Rows.size(), 7u);
    EXPECT_EQ(plan.Rows[0].Caption, "Ann");
    EXPECT_EQ(plan.Rows[1].Date, 0);
    EXPECT_EQ(plan.Rows[2].Caption, DayText(0).toStdString());
    EXPECT_EQ(plan.Rows[6].Caption, DayText(4).toStdString());
    EXPECT_EQ(plan.Rows[6].Date, Date(4));
    EXPECT_EQ(plan.Rows[2].MaskLo, 0) << "the served areas' masks ANDed";
    EXPECT_EQ(plan.Rows[4].MaskLo, 3) << "the day's own record wins";
    EXPECT_EQ(plan.Rows[4].MaskHi, 1);
    EXPECT_EQ(plan.Rows[3].Home[1], -97.1);

    ScheduleFilters bob = Filters(8);
    const ScheduleRowsPlan own = NUQ_PlanScheduleRows(bob);
    ASSERT_TRUE(own.Ok);
    EXPECT_EQ(own.Rows[2].MaskLo, 0x0F00) << "no served area: the person's mask";

    ScheduleFilters nobody = Filters(99);
    const ScheduleRowsPlan missing = NUQ_PlanScheduleRows(nobody);
    EXPECT_FALSE(missing.Ok);
    // Resize stays set while Ok is false, so a caller must check Ok before reading Rows.
    EXPECT_TRUE(missing.Resize) << "the rows are counted before the person is read";
}

TEST_F(ScheduleRowsTest, DaysLayoutGivesNoDateToDaysPastTheLastOneACalendarShows)
{
    // A move onto such a row would write an empty appointment.
    Staff(7, "Ann", "Sales");
    ScheduleFilters f = Filters(7);
    // The day before the last one a calendar shows: only rows 2 and 3 get real days, rows 4..6
    // none.
    f.MainDate = ADateToDouble(QDate(9999, 12, 30));
    const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(f);
    ASSERT_TRUE(plan.Ok);
    ASSERT_EQ(plan.Rows.size(), 7u);
    EXPECT_EQ(plan.Rows[2].Caption, "9999-12-30");
    EXPECT_EQ(plan.Rows[3].Caption, "9999-12-31");
    EXPECT_EQ(plan.Rows[3].Date, ADateToDouble(QDate(9999, 12, 31)));
    EXPECT_EQ(plan.Rows[3].Type, "Sales");
    // Those rows keep the person's Staff but clear Date, Caption and Type.
    for (std::size_t row = 4; row < plan.Rows.size(); ++row) {
        EXPECT_EQ(plan.Rows[row].Date, 0) << "row " << row;
        EXPECT_EQ(plan.Rows[row].Caption, "") << "row " << row;
        EXPECT_EQ(plan.Rows[row].Type, "") << "row " << row;
        EXPECT_EQ(plan.Rows[row].Staff, 7) << "row " << row;
    }
}

TEST_F(ScheduleRowsTest, PersonnelLayoutListsSalesBeforeDeliveryUnderEveryServedArea)
{
    Area(1, "Alpha");
    Area(2, "Beta");
    Area(3, "Gamma");
    Staff(10, "Zed", "Sales");
    Staff(11, "Amy", "Delivery");
    Staff(12, "Kim", "Sales");
    Serv(1, 10, 1);
    Serv(1, 11, 2);
    Serv(1, 12, 4);
    // Gamma gets no serving link, so it becomes a header with nobody under it.
    Serv(2, 10, 8); // Zed serves two listed areas: a row under each
    Time(2, 10, DayText(0), 16);
    const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(Filters());
    ASSERT_TRUE(plan.Ok);
    EXPECT_EQ(plan.Layout, 1);
    EXPECT_EQ(plan.FixedRows, 1) << "three areas";
    std::vector<std::string> captions;
    for (const ScheduleRowHead &head : plan.Rows)
        captions.push_back(head.Caption);
    // In each area Sales rows come before Delivery; Kim comes before Zed although Zed's id is
    // lower.
    EXPECT_EQ(captions, (std::vector<std::string>{"Alpha (TX)", "Kim", "Zed", "Amy", "Beta (TX)",
                                                  "Zed", "Gamma (TX)"}));
    EXPECT_EQ(plan.RowCount, 8) << "the ruler and seven rows: nothing overflows";
    // Zed under Alpha takes his Alpha link's mask 1; under Beta, the day's record of 16 replaces
    // the link's 8.
    EXPECT_EQ(plan.Rows[2].MaskLo, 1);
    EXPECT_EQ(plan.Rows[5].MaskLo, 16) << "the day's record over the area's";
    EXPECT_EQ(plan.Rows[3].Type, "Delivery");
    // Group rows carry Staff 0, and person rows carry the main date.
    EXPECT_EQ(plan.Rows[0].Staff, 0);
    EXPECT_EQ(plan.Rows[1].Date, Date());

    ScheduleFilters one = Filters();
    // Only Beta is left: its header and Zed.
    one.Area = 2;
    const ScheduleRowsPlan single = NUQ_PlanScheduleRows(one);
    ASSERT_TRUE(single.Ok);
    EXPECT_EQ(single.FixedRows, 2) << "one area: its group row stays fixed";
    ASSERT_EQ(single.Rows.size(), 2u);

    ScheduleFilters delivery = Filters();
    // Alpha, Beta and Gamma headers stay, and Amy is the only person row, under Alpha at index 1.
    delivery.Type = "Delivery";
    const ScheduleRowsPlan typed = NUQ_PlanScheduleRows(delivery);
    ASSERT_EQ(typed.Rows.size(), 4u);
    EXPECT_EQ(typed.Rows[1].Caption, "Amy");
}

TEST_F(ScheduleRowsTest, FilterTextsAreValuesNotSql)
{
    AlphaServedByZed();
    ScheduleFilters f = Filters();
    // The quotes would change a query spliced from text; read as a bound value, this state matches
    // no area.
    f.State = "TX' or '1'='1";
    ScheduleRowsPlan plan = NUQ_PlanScheduleRows(f);
    ASSERT_TRUE(plan.Ok);
    ASSERT_EQ(plan.Rows.size(), 1u) << "no area matches: one cleared row";
    EXPECT_EQ(plan.Rows[0].Staff, 0);
    EXPECT_EQ(plan.Rows[0].Caption, "");
    // The one cleared row plus the ruler.
    EXPECT_EQ(plan.RowCount, 2);

    f = Filters();
    // Same for Type: only the Alpha header is left.
    f.Type = "Sales') --";
    plan = NUQ_PlanScheduleRows(f);
    ASSERT_TRUE(plan.Ok);
    ASSERT_EQ(plan.Rows.size(), 1u) << "the group row, nobody of that type";
    std::vector<std::unique_ptr<TABookItem>> orders;
    // The order loader takes the same filter without failing; with no orders inserted the list
    // stays empty.
    EXPECT_TRUE(NUQ_LoadScheduleOrders(f, Date(1), orders));
    EXPECT_TRUE(orders.empty());
}

TEST_F(ScheduleRowsTest, OrdersAreReadIntoTheSlotsTheOrderFillerGives)
{
    // Read straight from the rows, each order's item holds what the order
    // item filler makes of its record, whatever the columns store: texts in
    // number columns, numbers in text columns, nulls, and appointments read
    // once and again.
    const QString d = DayText();
    // A null QVariant writes NULL into the column.
    const QVariant none;
    const std::vector<QVariantList> rows = {
        {1, 1, 10, 1, d + " 08:00", 90, "Scheduled", "Sales", -97.25, 32.5, "N-1"},
        {2, 2, 10, 1, d + " 08:00", none, "Completed", "Delivery", -97, 32, none},
        {3, 3, "10", "1", d + " 09:15", "45", "Scheduled", none, "-97.5", "32.75", 17},
        {4, 4, 11, 2, d + " 23:59", 400, "Scheduled", "Sales", none, none, ""},
        {5, 5, 11, 2, d + " 09:15", 2.5, "Completed", 3, 1e300, -0.0, "x"},
    };
    for (const QVariantList &row : rows)
        Exec("insert into disp_order (JUBNETRECORDID,order_id,staff_id,area_id,appointment,"
             "timetowork,status,xtype,longitude,latitude,str_no) values (?,?,?,?,?,?,?,?,?,?,?)",
             row);
    std::vector<std::unique_ptr<TABookItem>> orders;
    // Date(1) ends the period at the next day, so all five of the base day's orders come back.
    ASSERT_TRUE(NUQ_LoadScheduleOrders(Filters(), Date(1), orders));
    ASSERT_EQ(orders.size(), rows.size());
    for (const auto &order : orders) {
        const std::intptr_t id = order->GetValue(OrderId);
        SCOPED_TRACE(id);
        // The same record is read again and filled into a fresh item by the order filler, so the
        // loaded item must match it slot for slot.
        auto query = NUQ_NewLocalQuery();
        ASSERT_TRUE(NUQ_OpenQuery(query.get(), "select * from disp_order where order_id=?",
                                  {static_cast<qint64>(id)}));
        TABookItem filled;
        NUQ_FillOrderBookItem(query.get(), &filled);
        NUQ_FreeDataSet(std::move(query));
        // Values, Numbers and Texts are compared separately so that a failure names the kind of
        // slot that differs.
        EXPECT_EQ(order->Values, filled.Values);
        EXPECT_EQ(order->Numbers, filled.Numbers);
        EXPECT_EQ(order->Texts, filled.Texts);
    }
}

TEST_F(ScheduleRowsTest, OnlyScheduledAndCompletedOrdersOfThePeriodAreRead)
{
    // Statuses compare as the texts they are: another status, another case
    // or a space more is no scheduled order, and neither is one of another
    // day.
    const QString d = DayText();
    const std::vector<std::pair<const char *, QString>> rows = {
        {"Scheduled", d + " 08:00"},       {"Completed", d + " 09:00"},
        {"Ordered", d + " 10:00"},         {"Hold", d + " 11:00"},
        {"scheduled", d + " 12:00"},       {"Scheduled ", d + " 13:00"},
        {"Scheduled", "2001-01-01 08:00"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        // Staff 10 and area 1 are fixed, so only status and appointment decide which rows are
        // read.
        Exec("insert into disp_order (JUBNETRECORDID,order_id,staff_id,area_id,appointment,"
             "timetowork,status) values (?,?,10,1,?,60,?)",
             {id, id, rows[i].second, rows[i].first});
    }
    std::vector<std::unique_ptr<TABookItem>> orders;
    ASSERT_TRUE(NUQ_LoadScheduleOrders(Filters(), Date(1), orders));
    std::vector<std::intptr_t> ids;
    for (const auto &order : orders)
        ids.push_back(order->GetValue(OrderId));
    // Of the seven, only the exact texts Scheduled and Completed on the base day pass.
    EXPECT_EQ(ids, (std::vector<std::intptr_t>{1, 2}));
}

TEST_F(ScheduleRowsTest, OrdersFindTheirRowsAndColumns)
{
    Area(1, "Alpha");
    Area(2, "Beta");
    Staff(10, "Zed", "Sales");
    Serv(1, 10);
    const QString d = DayText();
    // 05:59 is before the first column and 21:15 is past the last; only the later one shows up in
    // the row.
    Order(1, 10, 1, d + " 05:59");
    Order(2, 10, 1, d + " 21:15");
    Order(3, 10, 1, d + " 08:00", 45);
    Order(4, 10, 1, d + " 10:00", 10);
    Order(5, 10, 1, d + " 12:00", 400);
    Order(6, 10, 2, d + " 14:00"); // area 2 has no row of his: his other row
    // Staff 99 has no row at all, and order 8 falls on the next day, outside the period.
    Order(7, 99, 1, d + " 14:00"); // nobody's row
    Order(8, 10, 1, DayText(1) + " 09:00");
    const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(Filters());
    ASSERT_TRUE(plan.Ok);
    Apply(plan);
    // Row 1 Alpha, row 2 Zed, row 3 Beta.
    Place(plan, Date(1));
    // Row 1 Alpha, row 2 Zed, row 3 Beta.
    EXPECT_EQ(Ids(2), (std::vector<std::intptr_t>{3, 4, 5, 6, 2}));
    using Span = std::pair<std::intptr_t, std::intptr_t>;
    const auto cols = [&](int index) {
        const TABookItem &item = *Books[2]->Item(index);
        return Span(item.GetValue(FirstCol), item.GetValue(LastCol));
    };
    // 08:00 is column 9 and 45 minutes are three quarter hours: 9..11.
    EXPECT_EQ(cols(1), Span(9, 11)) << "45 minutes";
    // 10:00 is column 17; ten minutes are widened to an hour, four columns.
    EXPECT_EQ(cols(2), Span(17, 20)) << "10: an hour";
    // 12:00 is column 25; 400 minutes are cut to an hour.
    EXPECT_EQ(cols(3), Span(25, 28)) << "400: an hour";
    // 21:15 maps to 62, one past the axis's 61 columns.
    EXPECT_EQ(cols(5).first, 62) << "past the last column, kept and not drawn";
    // The Row slot holds the index of the book the order was placed in.
    EXPECT_EQ(Books[2]->Item(1)->GetValue(Row), 2);
}

TEST_F(ScheduleRowsTest, OrdersReadInTurnsOfPeopleAndAreasFindTheirOwnRows)
{
    Area(1, "Alpha");
    Area(2, "Beta");
    Staff(10, "Zed", "Sales");
    Staff(11, "Yan", "Sales");
    Serv(1, 10);
    Serv(2, 10);
    Serv(1, 11);
    const QString d = DayText();
    // Read in this order: one person's areas in turn, another person between,
    // an area nobody's row is under (his first row), and nobody's order.
    Order(1, 10, 1, d + " 08:00");
    Order(2, 10, 2, d + " 09:00");
    Order(3, 10, 1, d + " 10:00");
    Order(4, 11, 1, d + " 11:00");
    Order(5, 10, 2, d + " 12:00");
    // Zed has no row under area 3, so order 6 goes to his first row, row 3.
    Order(6, 10, 3, d + " 13:00");
    Order(7, 11, 1, d + " 14:00");
    Order(8, 99, 1, d + " 15:00");
    Order(9, 10, 1, d + " 16:00");
    const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(Filters());
    ASSERT_TRUE(plan.Ok);
    // Each pass rebuilds the rows with Apply, so the listed and streamed placements start from the
    // same empty rows.
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "placed as read" : "placed from the loaded list");
        Apply(plan);
        // Row 1 Alpha, 2 Yan, 3 Zed; row 4 Beta, 5 Zed.
        using Pair = std::pair<std::intptr_t, std::intptr_t>;
        const auto head = [&](int row) {
            const TABookItem &item = *Books[static_cast<std::size_t>(row)]->Item(0);
            // Staff and Area slots of the header, written by NUQ_WriteRowHead, are what the placer
            // matches against.
            return Pair(item.GetValue(ScheduleSlots::Staff), item.GetValue(ScheduleSlots::Area));
        };
        ASSERT_EQ(head(2), Pair(11, 1));
        ASSERT_EQ(head(3), Pair(10, 1));
        ASSERT_EQ(head(5), Pair(10, 2));
        if (streamed)
            Stream(plan, Date(1));
        else
            Place(plan, Date(1));
        EXPECT_EQ(Ids(2), (std::vector<std::intptr_t>{4, 7}));
        // Orders 1, 3 and 9 are in area 1 and 6 has no row of its own, so all four join row 3 in
        // time order.
        EXPECT_EQ(Ids(3), (std::vector<std::intptr_t>{1, 3, 6, 9}));
        EXPECT_EQ(Ids(5), (std::vector<std::intptr_t>{2, 5}));
        EXPECT_TRUE(Ids(1).empty());
        EXPECT_TRUE(Ids(4).empty());
    }
}

TEST_F(ScheduleRowsTest, RefillKeepsUnchangedOrdersAndReappendsChangedOnes)
{
    AlphaServedByZed();
    const QString d = DayText();
    Order(1, 10, 1, d + " 08:00");
    Order(2, 10, 1, d + " 09:00");
    Order(3, 10, 1, d + " 10:00");
    const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(Filters());
    Apply(plan);
    // Selection holds a separate item for order 2; placement updates its columns.
    auto *selected = new TABookItem;
    selected->SetValue(OrderId, 2);
    Selection.Add(selected);
    Place(plan, Date(1));
    ASSERT_EQ(Ids(2), (std::vector<std::intptr_t>{1, 2, 3}));
    const TABookItem *first = Books[2]->Item(1);
    // Order 2 at 09:00 is column 13.
    EXPECT_EQ(Selection.Item(0)->GetValue(FirstCol), 13) << "the selection's copy follows";

    // Order 1 becomes Completed and is still read; Deleted drops order 3 from the read.
    Exec("update disp_order set status='Completed' where order_id=1");
    Exec("update disp_order set status='Deleted' where order_id=3");
    int deleted = 0;
    // Counts removals made through the book, which fire this hook.
    Books[2]->OnBeforeDelete = [&](AClassesList<TABookItem> &, TABookItem *) { ++deleted; };
    Place(plan, Date(1));
    // Both the old item of order 1 and the item of order 3 are removed, hence two deletions.
    EXPECT_EQ(Ids(2), (std::vector<std::intptr_t>{2, 1})) << "completed re-appended, deleted gone";
    EXPECT_EQ(Books[2]->Item(2)->GetText(Status), "Completed");
    EXPECT_EQ(deleted, 2) << "through the book, so the map repaints";
    // first pointed at order 1's original item; the item now at index 2 is a new one.
    EXPECT_NE(Books[2]->Item(2), first);
}

TEST_F(ScheduleRowsTest, OrdersReadInAnyOrderJoinTheirRowInAppointmentOrderOnceEach)
{
    AlphaServedByZed();
    const QString d = DayText();
    // Written out of appointment order; order 5 twice (two records), its
    // later appointment written first.
    Order(3, 10, 1, d + " 10:00");
    Order(1, 10, 1, d + " 08:00");
    // Records 50 and 51 are both order 5; the 11:00 one is written first.
    Exec("insert into disp_order (JUBNETRECORDID,order_id,staff_id,area_id,appointment,"
         "timetowork,status,xtype) values (50,5,10,1,?,60,'Scheduled','Sales'),"
         "(51,5,10,1,?,60,'Scheduled','Sales')",
         {d + " 11:00", d + " 09:30"});
    Order(2, 10, 1, d + " 09:00");
    const ScheduleRowsPlan plan = NUQ_PlanScheduleRows(Filters());
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "placed as read" : "placed from the loaded list");
        Apply(plan);
        for (int round = 0; round < 2; ++round) {
            // A second pass with nothing changed must leave the same list, without doubling any
            // order.
            SCOPED_TRACE(round == 0 ? "into empty rows" : "again, nothing changed");
            if (streamed)
                Stream(plan, Date(1));
            else
                Place(plan, Date(1));
            EXPECT_EQ(Ids(2), (std::vector<std::intptr_t>{1, 2, 3, 5}));
            // Slot 0 holds the record id, and 50 is the 11:00 record.
            EXPECT_EQ(Books[2]->Item(4)->GetValue(0), 50) << "the later appointment stands";
            EXPECT_EQ(Books[2]->Item(4)->GetValue(FirstCol), Axis.TimeToCol(Date() + 11 / 24.0));
        }
    }
}

} // namespace
