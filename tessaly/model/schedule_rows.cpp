#include "tessaly/model/schedule_rows.h"

#include "platform/local_column_read.h"
#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_statement.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/date_text.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/schedule_time_axis.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

// Runs a read-only statement on the cache and hands every row to `row`; false
// when it cannot run. Refills read thousands of rows: they are read by
// position, straight from the statement.
bool ForEachRow(const QByteArray &sql, const QVariantList &values,
                const std::function<void(const platform::LocalStatement &)> &row)
{
    try {
        const std::shared_ptr<platform::LocalDatabase> database =
            platform::LocalSession::Database(QString::fromStdString(CacheAliasName));
        if (!database)
            return false;
        database->FlushPendingPosts();
        platform::LocalStatement statement = database->Prepare(sql, true);
        statement.Bind(values);
        while (statement.Step())
            row(statement);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Ids are compared as text in the cache's queries, as the server writes them.
QVariant IdValue(std::intptr_t id)
{
    return QString::number(static_cast<qint64>(id));
}

QVariant TextValue(const std::string &text)
{
    return QString::fromStdString(text);
}

QVariant DateValue(double date)
{
    return QString::fromStdString(ADoubleToDateText(date));
}

// Texts hashed as they are or as views, so that a row's text is looked up
// without a copy.
struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const
    {
        return std::hash<std::string_view>()(text);
    }
};

// One person as the staff query gives him.
struct StaffRecord
{
    std::intptr_t Id = 0;
    std::string Name;
    std::string Type;
    std::intptr_t MaskLo = 0;
    std::intptr_t MaskHi = 0;
    std::array<double, 4> Home{}; // homelat, homelon, homelat2, homelon2
};

// One availability record of disp_serv or disp_time.
struct MaskRecord
{
    std::intptr_t Area = 0;
    std::intptr_t Staff = 0;
    std::intptr_t MaskLo = 0;
    std::intptr_t MaskHi = 0;
    std::string Day; // disp_time only
};

// Masks are 32-bit words whatever the column held.
std::intptr_t MaskWord(qint64 value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

constexpr const char *StaffColumns =
    "select staff_id,name,xtype,timemasklo,timemaskhi,homelon,homelat,homelon2,homelat2 "
    "from disp_staff where ";

bool ReadStaff(const QByteArray &sql, const QVariantList &values, std::vector<StaffRecord> &out)
{
    // Columns as StaffColumns lists them.
    return ForEachRow(sql, values, [&out](const platform::LocalStatement &row) {
        StaffRecord record;
        record.Id = static_cast<std::intptr_t>(platform::LocalColumnInteger(row, 0));
        record.Name = platform::LocalColumnText(row, 1);
        record.Type = platform::LocalColumnText(row, 2);
        record.MaskLo = MaskWord(platform::LocalColumnInteger(row, 3));
        record.MaskHi = MaskWord(platform::LocalColumnInteger(row, 4));
        record.Home = {platform::LocalColumnFloat(row, 6), platform::LocalColumnFloat(row, 5),
                       platform::LocalColumnFloat(row, 8), platform::LocalColumnFloat(row, 7)};
        out.push_back(std::move(record));
    });
}

// Columns area_id, staff_id, timemasklo, timemaskhi and, withDay, wdate.
bool ReadMasks(const QByteArray &sql, const QVariantList &values, bool withDay,
               std::vector<MaskRecord> &out)
{
    return ForEachRow(sql, values, [&out, withDay](const platform::LocalStatement &row) {
        MaskRecord record;
        record.Area = static_cast<std::intptr_t>(platform::LocalColumnInteger(row, 0));
        record.Staff = static_cast<std::intptr_t>(platform::LocalColumnInteger(row, 1));
        record.MaskLo = MaskWord(platform::LocalColumnInteger(row, 2));
        record.MaskHi = MaskWord(platform::LocalColumnInteger(row, 3));
        if (withDay)
            record.Day = platform::LocalColumnText(row, 4);
        out.push_back(std::move(record));
    });
}

struct PairHash
{
    std::size_t operator()(const std::pair<std::intptr_t, std::intptr_t> &p) const
    {
        return std::hash<std::intptr_t>()(p.first) * 1000003u ^
               std::hash<std::intptr_t>()(p.second);
    }
};
using PairIndex =
    std::unordered_map<std::pair<std::intptr_t, std::intptr_t>, std::size_t, PairHash>;

// The first record of every (area, staff) pair.
PairIndex IndexPairs(const std::vector<MaskRecord> &records)
{
    PairIndex index;
    index.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        index.try_emplace({records[i].Area, records[i].Staff}, i);
    return index;
}

ScheduleRowHead PersonHead(const StaffRecord &person, std::intptr_t area, double date)
{
    ScheduleRowHead head;
    head.Area = area;
    head.Staff = person.Id;
    head.Date = date;
    head.Home = person.Home;
    head.WriteHome = true;
    return head;
}

ScheduleRowsPlan PlanDays(const ScheduleFilters &f)
{
    ScheduleRowsPlan plan;
    plan.Layout = 0;
    plan.Resize = true;
    plan.RowCount = f.Days + 2;
    plan.FixedRows = 2;
    plan.FirstRow = 0;

    std::vector<StaffRecord> staff;
    if (!ReadStaff(QByteArray(StaffColumns) + "name<>'' and staff_id=?", {IdValue(f.Staff)},
                   staff) ||
        staff.empty())
        return plan;
    const StaffRecord &person = staff.front();

    QByteArray servSql = "select area_id,staff_id,timemasklo,timemaskhi from disp_serv where "
                         "staff_id=?";
    QVariantList servValues{IdValue(f.Staff)};
    if (f.Area != 0) {
        servSql += " and area_id=?";
        servValues << IdValue(f.Area);
    }
    std::vector<MaskRecord> service;
    const bool haveService = ReadMasks(servSql, servValues, false, service) && !service.empty();

    std::vector<MaskRecord> times;
    ReadMasks("select area_id,staff_id,timemasklo,timemaskhi,wdate from disp_time where "
              "staff_id=? and wdate>=? and wdate<?",
              {IdValue(f.Staff), DateValue(f.MainDate), DateValue(f.MainDate + f.Days)}, true,
              times);
    // The first record of each day: a locate on wdate by the day's text.
    std::unordered_map<std::string, std::size_t> byDay;
    for (std::size_t i = 0; i < times.size(); ++i)
        if (times[i].Day.size() >= 10)
            byDay.try_emplace(times[i].Day.substr(0, 10), i);

    // A quarter hour is available when any served area makes it available.
    std::intptr_t serviceLo = -1;
    std::intptr_t serviceHi = -1;
    for (const MaskRecord &record : service) {
        serviceLo &= record.MaskLo;
        serviceHi &= record.MaskHi;
    }

    for (int fixed = 0; fixed < 2; ++fixed) {
        ScheduleRowHead head;
        head.Staff = f.Staff;
        head.Area = f.Area;
        head.Caption = person.Name;
        head.Type = person.Type;
        plan.Rows.push_back(head);
        plan.EmptiedRows.push_back(fixed);
    }
    for (int j = 0; j < f.Days; ++j) {
        const double day = f.MainDate + j;
        // A day past the last one a date can name has no date and no type: it
        // stays blank, and nothing is planned or dropped on it.
        const std::string caption = ADoubleToDateText(day);
        ScheduleRowHead head = PersonHead(person, f.Area, caption.empty() ? 0.0 : day);
        head.Staff = f.Staff;
        head.Caption = caption;
        if (!caption.empty())
            head.Type = person.Type;
        const auto found = byDay.find(head.Caption);
        if (found != byDay.end()) {
            head.MaskLo = times[found->second].MaskLo;
            head.MaskHi = times[found->second].MaskHi;
        } else if (haveService) {
            head.MaskLo = serviceLo;
            head.MaskHi = serviceHi;
        } else {
            head.MaskLo = person.MaskLo;
            head.MaskHi = person.MaskHi;
        }
        plan.Rows.push_back(head);
    }
    plan.Ok = true;
    return plan;
}

// " area_id=? or area_id=? ..." for the areas, " area_id=?" with 0 for none.
QByteArray AreaTerms(const AStringList &areas, QVariantList &values)
{
    QByteArray terms;
    if (areas.IsEmpty()) {
        values << IdValue(0);
        return " area_id=?";
    }
    for (int i = 0; i < areas.Count(); ++i) {
        terms += i == 0 ? " area_id=?" : " or area_id=?";
        values << IdValue(areas.Objects(i));
    }
    return terms;
}

ScheduleRowsPlan PlanPersonnel(const ScheduleFilters &f)
{
    ScheduleRowsPlan plan;
    plan.Layout = 1;
    plan.FirstRow = 1;

    AStringList areas;
    QByteArray areaSql = "select area_id,name,state from disp_area where name<>''";
    QVariantList areaValues;
    if (!f.State.empty()) {
        areaSql += " and state=?";
        areaValues << TextValue(f.State);
    }
    if (f.Area != 0) {
        areaSql += " and area_id=?";
        areaValues << IdValue(f.Area);
    }
    areaSql += " order by name";
    if (!NUQ_FillListFromQuery(&areas, areaSql, "area_id", "name", "state", areaValues))
        areas.Clear();

    QByteArray staffSql =
        QByteArray(StaffColumns) + "name<>'' and name is not null and ( xtype=? or xtype=?)";
    QVariantList staffValues{TextValue(StaffTypeDelivery), TextValue(StaffTypeSales)};
    if (!f.Type.empty()) {
        staffSql += " and xtype=?";
        staffValues << TextValue(f.Type);
    }
    if (f.Area != 0) {
        staffSql += " AND EXISTS ( select staff_id from disp_serv where "
                    "disp_serv.staff_id=disp_staff.staff_id and disp_serv.area_id=?)";
        staffValues << IdValue(f.Area);
    }
    staffSql += " order by xtype,name";
    std::vector<StaffRecord> staff;
    if (!ReadStaff(staffSql, staffValues, staff))
        return plan;

    QVariantList servValues;
    const QByteArray servSql =
        "select area_id,staff_id,timemasklo,timemaskhi from disp_serv where" +
        AreaTerms(areas, servValues);
    std::vector<MaskRecord> service;
    if (!ReadMasks(servSql, servValues, false, service))
        return plan;

    QVariantList timeValues{DateValue(f.MainDate)};
    QVariantList termValues;
    const QByteArray terms = AreaTerms(areas, termValues);
    const QByteArray timeSql =
        "select area_id,staff_id,timemasklo,timemaskhi,wdate from disp_time where wdate=?" +
        (areas.IsEmpty() ? QByteArray(" and") + terms : " and (" + terms + ")");
    timeValues += termValues;
    std::vector<MaskRecord> times;
    if (!ReadMasks(timeSql, timeValues, true, times))
        return plan;

    const PairIndex servByPair = IndexPairs(service);
    const PairIndex timeByPair = IndexPairs(times);
    // The people of each area in the staff query's order: every person is
    // looked at once per area he serves, not once per area listed.
    std::unordered_map<std::intptr_t, std::size_t> rank;
    for (std::size_t i = 0; i < staff.size(); ++i)
        rank.try_emplace(staff[i].Id, i);
    std::unordered_map<std::intptr_t, std::vector<std::pair<std::size_t, std::size_t>>> members;
    for (const auto &[pair, servIndex] : servByPair) {
        const auto person = rank.find(pair.second);
        if (person != rank.end())
            members[pair.first].emplace_back(person->second, servIndex);
    }

    std::vector<std::string> passes;
    if (!f.Type.empty())
        passes = {f.Type};
    else
        passes = {StaffTypeSales, StaffTypeDelivery};

    for (int g = 0; g < areas.Count(); ++g) {
        const std::intptr_t area = areas.Objects(g);
        ScheduleRowHead group;
        group.Area = area;
        group.Caption = areas.Strings(g);
        plan.EmptiedRows.push_back(plan.FirstRow + static_cast<int>(plan.Rows.size()));
        plan.Rows.push_back(group);
        auto found = members.find(area);
        if (found == members.end())
            continue;
        std::vector<std::pair<std::size_t, std::size_t>> &people = found->second;
        std::sort(people.begin(), people.end());
        for (const std::string &pass : passes) {
            for (const auto &[index, servIndex] : people) {
                const StaffRecord &person = staff[index];
                if (person.Type != pass)
                    continue;
                const auto day = timeByPair.find({area, person.Id});
                const MaskRecord &source =
                    day != timeByPair.end() ? times[day->second] : service[servIndex];
                ScheduleRowHead head = PersonHead(person, area, f.MainDate);
                head.Caption = person.Name;
                head.Type = pass;
                head.MaskLo = source.MaskLo;
                head.MaskHi = source.MaskHi;
                plan.Rows.push_back(head);
            }
        }
    }
    plan.FixedRows = areas.Count() < 2 ? 2 : 1;
    // With no area listed, one empty row stays under the ruler, cleared.
    if (plan.Rows.empty()) {
        plan.Rows.emplace_back();
        plan.EmptiedRows.push_back(1);
    }
    plan.RowCount = 1 + static_cast<int>(plan.Rows.size());
    plan.FixedRows = std::min(plan.FixedRows, plan.RowCount - 1);
    plan.Resize = true;
    plan.Ok = true;
    return plan;
}

} // namespace

ScheduleRowsPlan NUQ_PlanScheduleRows(const ScheduleFilters &filters)
{
    ScheduleFilters f = filters;
    f.Days = std::clamp(f.Days, 1, 30);
    f.MainDate = std::floor(f.MainDate);
    return f.Staff != 0 ? PlanDays(f) : PlanPersonnel(f);
}

void NUQ_WriteRowHead(TABookItem &item, const ScheduleRowHead &head)
{
    using namespace ScheduleSlots;
    item.ClearValues();
    // The highest slot of each list first: a new row's lists grow once.
    item.SetValue(MaskHi, head.MaskHi);
    item.SetValue(Area, head.Area);
    item.SetValue(Staff, head.Staff);
    item.SetValue(MaskLo, head.MaskLo);
    if (head.WriteHome)
        for (int i = 3; i >= 0; --i)
            item.SetNumber(i + 1, head.Home[static_cast<std::size_t>(i)]);
    item.SetNumber(Date, head.Date);
    item.SetText(Caption, head.Caption);
    item.SetText(Type, head.Type);
}

bool NUQ_ReadScheduleOrders(const ScheduleFilters &f, double endDate,
                            const std::function<void(std::unique_ptr<TABookItem> &order)> &each)
{
    using namespace ScheduleSlots;
    QByteArray sql =
        "select JUBNETRECORDID,order_id,str_no,appointment,staff_id,area_id,timetowork,"
        "status,longitude,latitude,xtype from  disp_order  where staff_id<>'0' and "
        "staff_id is not null and order_id<>'0' and order_id is not null and ( "
        "block_user='0' or block_user is null )";
    QVariantList values;
    if (f.Area != 0) {
        sql += " and area_id=?";
        values << IdValue(f.Area);
    }
    if (f.Staff != 0) {
        sql += " and staff_id=?";
        values << IdValue(f.Staff);
    }
    if (!f.Type.empty()) {
        sql += " and xtype=?";
        values << TextValue(f.Type);
    }
    // In table order: sorting every order of the period in the statement
    // costs more than reading them, and only the orders of one row need an
    // order among themselves (the placer gives it). The statuses asked for
    // are most of a dispatcher's cache (the scheduled and the done orders),
    // so the table is read straight through: through the status index every
    // order would be looked up in the table on its own ("+status" keeps the
    // index out and compares the same).
    sql += " and (+status=? or +status=?) and appointment>=? and appointment<?";
    values << TextValue(OrderStatusScheduled) << TextValue(OrderStatusCompleted)
           << QString::fromStdString(ADoubleToDateText(f.MainDate) + " 00:00")
           << QString::fromStdString(ADoubleToDateText(endDate) + " 00:00");

    // Read by position, into the slots the order item filler
    // (NUQ_FillOrderBookItem) gives, with its conversions.
    enum Column {
        RecordId,
        OrderIdColumn,
        StrNo,
        Appointment,
        StaffId,
        AreaId,
        Work,
        StatusColumn,
        Lon,
        Lat,
        XType
    };
    // One item serves every row that `each` leaves it with: a refill that
    // keeps its items allocates nothing per order.
    std::unique_ptr<TABookItem> item;
    std::string scratch;
    // The orders of a period share few appointment texts: each is read once,
    // looked up as the row holds it.
    std::unordered_map<std::string, double, TextHash, std::equal_to<>> appointments;
    return ForEachRow(
        sql, values, [&item, &scratch, &appointments, &each](const platform::LocalStatement &row) {
            if (item) {
                item->ClearValues();
            } else {
                // Room for the slots the placing writes, so that none grows.
                item = std::make_unique<TABookItem>();
                item->Values.reserve(Mark + 1);
                item->Numbers.reserve(Longitude + 1);
                item->Texts.reserve(Type + 1);
            }
            // Straight into the slots, as SetValue, SetNumber and SetText
            // write them: the lists are empty and grow once each.
            std::vector<std::intptr_t> &valueSlots = item->Values;
            valueSlots.resize(Duration + 1, 0);
            valueSlots[Duration] = NUQ_OrderDuration(platform::LocalColumnInteger(row, Work));
            valueSlots[0] = static_cast<std::intptr_t>(platform::LocalColumnInteger(row, RecordId));
            valueSlots[OrderId] =
                static_cast<std::intptr_t>(platform::LocalColumnInteger(row, OrderIdColumn));
            valueSlots[Area] =
                static_cast<std::intptr_t>(platform::LocalColumnInteger(row, AreaId));
            valueSlots[Staff] =
                static_cast<std::intptr_t>(platform::LocalColumnInteger(row, StaffId));
            const std::string_view appointment =
                platform::LocalColumnTextView(row, Appointment, scratch);
            auto known = appointments.find(appointment);
            if (known == appointments.end()) {
                if (appointments.size() >= 4096)
                    appointments.clear();
                std::string text(appointment);
                const double at = AStringToDateTime(text);
                known = appointments.emplace(std::move(text), at).first;
            }
            std::vector<std::optional<double>> &numbers = item->Numbers;
            numbers.resize(Longitude + 1);
            numbers[Longitude] = platform::LocalColumnFloat(row, Lon);
            numbers[Date] = known->second;
            numbers[Latitude] = platform::LocalColumnFloat(row, Lat);
            item->Texts.resize(Type + 1);
            platform::LocalColumnTextInto(row, XType, item->Texts[Type]);
            platform::LocalColumnTextInto(row, StrNo, item->Texts[0]);
            platform::LocalColumnTextInto(row, StatusColumn, item->Texts[Status]);
            each(item);
        });
}

bool NUQ_LoadScheduleOrders(const ScheduleFilters &f, double endDate,
                            std::vector<std::unique_ptr<TABookItem>> &orders)
{
    std::vector<std::unique_ptr<TABookItem>> read;
    if (!NUQ_ReadScheduleOrders(f, endDate, [&read](std::unique_ptr<TABookItem> &order) {
            read.push_back(std::move(order));
        }))
        return false;
    std::stable_sort(read.begin(), read.end(), [](const auto &a, const auto &b) {
        return a->GetNumber(ScheduleSlots::Date) < b->GetNumber(ScheduleSlots::Date);
    });
    orders = std::move(read);
    return true;
}

int NUQ_DurationToCols(std::int64_t minutes, int timeStep)
{
    if (timeStep <= 0)
        return 1;
    return static_cast<int>(std::clamp<std::int64_t>(minutes / timeStep, 1, 1 << 20));
}

namespace {

// Marks of the row items while a placer runs.
constexpr std::intptr_t Kept = 0;     // placed again, or added by this placing
constexpr std::intptr_t Unplaced = 1; // not (yet) placed again: removed at the end
constexpr std::intptr_t Replaced = 2; // its order moved or changed: removed at the end

} // namespace

NUQ_ScheduleOrderPlacer::NUQ_ScheduleOrderPlacer(const std::vector<TABook *> &rows,
                                                 const SchedulePlacement &where,
                                                 const ScheduleTimeAxis &axis, TABook &selection)
    : Rows(rows), Where(where), Axis(axis)
{
    using namespace ScheduleSlots;
    const int rowCount = static_cast<int>(Rows.size());
    Stale.assign(Rows.size(), 0);
    Held.assign(Rows.size(), 0);
    for (int r = 1; r < rowCount; ++r) {
        TABook *book = Rows[static_cast<std::size_t>(r)];
        if (!book)
            continue;
        for (int i = 0; i < book->Count(); ++i)
            book->Item(i)->SetValue(Mark, Unplaced);
        Stale[static_cast<std::size_t>(r)] = std::max(book->Count() - 1, 0);
        Held[static_cast<std::size_t>(r)] = Stale[static_cast<std::size_t>(r)];
        const TABookItem *head = book->Count() > 0 ? book->Item(0) : nullptr;
        if (head && head->GetValue(Staff) != 0) {
            ByPair.try_emplace({head->GetValue(Staff), head->GetValue(Area)}, r);
            ByStaff.try_emplace(head->GetValue(Staff), r);
        }
    }
    for (int i = 0; i < selection.Count(); ++i)
        Selected.try_emplace(selection.Item(i)->GetValue(OrderId), selection.Item(i));
}

int NUQ_ScheduleOrderPlacer::RowOf(const TABookItem &order, double at)
{
    using namespace ScheduleSlots;
    if (Where.Layout != 1)
        return Where.FixedRows + static_cast<int>(std::trunc(at - Where.MainDate));
    // Orders are often read a person at a time: the last pair's row is
    // asked first.
    const std::pair<std::intptr_t, std::intptr_t> key{order.GetValue(Staff), order.GetValue(Area)};
    if (LastPair && LastPair->first == key)
        return LastPair->second;
    int row = -1;
    if (const auto pair = ByPair.find(key); pair != ByPair.end()) {
        row = pair->second;
    } else if (const auto person = ByStaff.find(key.first); person != ByStaff.end()) {
        row = person->second;
    }
    LastPair.emplace(key, row);
    return row;
}

void NUQ_ScheduleOrderPlacer::Place(std::unique_ptr<TABookItem> &order)
{
    using namespace ScheduleSlots;
    if (!order)
        return;
    const double at = order->GetNumber(Date);
    if (at < Where.MainDate || at >= Where.EndDate)
        return;
    const int row = RowOf(*order, at);
    if (row < 1 || row >= static_cast<int>(Rows.size()) || !Rows[static_cast<std::size_t>(row)])
        return;
    const int col = Axis.TimeToCol(at);
    if (col <= 0)
        return;
    const std::intptr_t first = col;
    const std::intptr_t last =
        col + NUQ_DurationToCols(order->GetValue(Duration), Axis.TimeStep()) - 1;
    order->SetValue(Row, row);
    order->SetValue(FirstCol, first);
    order->SetValue(LastCol, last);
    const auto same = [&](const TABookItem &item) {
        return item.GetValue(FirstCol) == first && item.GetValue(LastCol) == last &&
               item.GetText(Status) == order->GetText(Status);
    };
    const std::intptr_t id = order->GetValue(OrderId);
    TABookItem *held = nullptr;
    // The books do not change until Finish: a row that held no orders has
    // none to look through, and its book is not read at all.
    if (Held[static_cast<std::size_t>(row)] > 0) {
        const TABook &book = *Rows[static_cast<std::size_t>(row)];
        for (int i = 1; i < book.Count() && !held; ++i)
            if (book.Item(i)->GetValue(OrderId) == id && book.Item(i)->GetValue(Mark) != Replaced)
                held = book.Item(i);
    }
    // An order read twice: the later appointment stands, as when the orders
    // came in appointment order (Finish settles those not placed yet).
    if (held && held->GetValue(Mark) == Kept && at < held->GetNumber(Date))
        return;
    if (held && same(*held)) {
        if (held->GetValue(Mark) != Kept)
            --Stale[static_cast<std::size_t>(row)];
        held->Assign(*order);
        held->SetValue(Mark, Kept);
        const auto copy = Selected.find(id);
        if (copy != Selected.end())
            copy->second->Assign(*held);
        return;
    }
    if (held) {
        if (held->GetValue(Mark) == Kept)
            ++Stale[static_cast<std::size_t>(row)];
        held->SetValue(Mark, Replaced);
    }
    Pending.push_back({row, at, id, std::move(order)});
}

void NUQ_ScheduleOrderPlacer::Finish()
{
    using namespace ScheduleSlots;
    // The added orders gathered by row, each row's in reading order (their
    // index in Pending): a refill adds thousands, a row holds a few.
    std::vector<std::size_t> start(Rows.size() + 1, 0);
    for (const Added &added : Pending)
        ++start[static_cast<std::size_t>(added.Row) + 1];
    for (std::size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<std::size_t> byRow(Pending.size());
    {
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < Pending.size(); ++i)
            byRow[next[static_cast<std::size_t>(Pending[i].Row)]++] = i;
    }
    // Compared as tuples, as the orders' keys always were.
    const auto byAppointment = [this](std::size_t a, std::size_t b) {
        return std::make_tuple(Pending[a].At, a) < std::make_tuple(Pending[b].At, b);
    };
    const auto byOrder = [this](std::size_t a, std::size_t b) {
        return std::make_tuple(Pending[a].Id, Pending[a].At, a) <
               std::make_tuple(Pending[b].Id, Pending[b].At, b);
    };
    for (std::size_t r = 0; r + 1 < start.size(); ++r) {
        const auto first = byRow.begin() + static_cast<std::ptrdiff_t>(start[r]);
        const auto last = byRow.begin() + static_cast<std::ptrdiff_t>(start[r + 1]);
        if (last - first > 1) {
            // Of an order read more than once into a row, the later
            // appointment stands (of equal ones the later read).
            std::sort(first, last, byOrder);
            for (auto i = first; i + 1 < last; ++i)
                if (Pending[*i].Id == Pending[*(i + 1)].Id)
                    Pending[*i].Item.reset();
            // The new items join their row in appointment order (ties in
            // reading order), after the items that stay.
            std::sort(first, last, byAppointment);
        }
    }
    // Each row's list grows once to take its new items.
    for (std::size_t r = 1; r + 1 < start.size(); ++r)
        if (TABook *book = Rows[r]; book && start[r + 1] > start[r])
            book->List().reserve(book->List().size() + (start[r + 1] - start[r]));
    // The items were made long before and are added far from the order they
    // were made in: their memory is asked for a few items ahead, the item
    // first and then its slots, which the books' handlers read.
    constexpr std::size_t Ahead = 8;
    for (std::size_t k = 0; k < byRow.size(); ++k) {
        if (k + Ahead < byRow.size())
            if (const TABookItem *item = Pending[byRow[k + Ahead]].Item.get())
                __builtin_prefetch(item);
        if (k + Ahead / 2 < byRow.size())
            if (const TABookItem *item = Pending[byRow[k + Ahead / 2]].Item.get();
                item && static_cast<std::size_t>(Row) < item->Values.size())
                __builtin_prefetch(item->Values.data() + Row);
        Added &added = Pending[byRow[k]];
        if (!added.Item)
            continue;
        const auto copy = Selected.find(added.Id);
        if (copy != Selected.end())
            copy->second->Assign(*added.Item);
        Rows[static_cast<std::size_t>(added.Row)]->Add(added.Item.release());
    }
    Pending.clear();
    const int rowCount = static_cast<int>(Rows.size());
    for (int r = 1; r < rowCount; ++r) {
        TABook *book = Rows[static_cast<std::size_t>(r)];
        // Only rows that hold items not placed again are looked through.
        if (!book || Stale[static_cast<std::size_t>(r)] == 0)
            continue;
        for (int i = book->Count() - 1; i >= 1; --i)
            if (book->Item(i)->GetValue(Mark) != Kept)
                book->Delete(i);
    }
}

void NUQ_ScheduleOrderPlacer::Abandon()
{
    using namespace ScheduleSlots;
    Pending.clear();
    // As a finished placing leaves them: heads marked, orders not.
    for (std::size_t r = 1; r < Rows.size(); ++r) {
        TABook *book = Rows[r];
        for (int i = 0; book && i < book->Count(); ++i)
            book->Item(i)->SetValue(Mark, i == 0 ? Unplaced : Kept);
    }
}

void NUQ_PlaceScheduleOrders(const std::vector<TABook *> &rows, const SchedulePlacement &where,
                             const ScheduleTimeAxis &axis,
                             std::vector<std::unique_ptr<TABookItem>> orders, TABook &selection)
{
    NUQ_ScheduleOrderPlacer placer(rows, where, axis, selection);
    for (std::unique_ptr<TABookItem> &order : orders)
        placer.Place(order);
    placer.Finish();
}
