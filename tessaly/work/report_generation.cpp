// The reports dialog's step machine that fills the print table: the orders
// and personnel queries sent to the server, the trip legs whose routes the
// trip reports need, and the rows of the print table written from the cache.

#include "tessaly/work/reports_form.h"

#include "platform/local_query.h"
#include "tessaly/cache/dictionaries.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/string_list.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/items_package.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/event_pump.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/work/print_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QProgressBar>
#include <QScopedValueRollback>

namespace {

// The only template whose report gets print-table rows; GenerateReportTable handles any other
// template without data.
const std::string OrdersTemplateId = "KTRPORDTPL";
// Rows and records between two pumps of the event loop.
constexpr int PumpEvery = 21;
constexpr int PumpedEvents = 10;

// Appends the condition with "and", so "... where status<>'' " becomes "... where status<>'' and (
// status='S' )"; an empty condition leaves the query unchanged.
std::string withCondition(std::string query, const std::string &typeCondition)
{
    if (!typeCondition.empty())
        query += " and " + typeCondition;
    return query;
}

// The name whose object equals the id; a null list or an unknown id gives "Unknown".
QByteArray nameOf(const AStringList *names, qint64 id)
{
    const int index = names ? names->IndexOfObject(static_cast<std::intptr_t>(id)) : -1;
    return index >= 0 ? QByteArray::fromStdString(names->Strings(index)) : QByteArray("Unknown");
}

// Whether the cache already holds every order the report asks for: the
// main window's orders query brings the orders that are not deleted, its
// deleted-orders query the deleted ones, so each covers only its own part
// of the report's statuses ("All" asks for both).
bool cacheHoldsReportOrders(const std::string &typeCondition)
{
    // A query counts as answered only when it is listed and its object is 0.
    const auto answered = [](const std::string &query) {
        const int index = LoadedOrderQueries ? LoadedOrderQueries->IndexOf(query) : -1;
        return index >= 0 && LoadedOrderQueries->Objects(index) == 0;
    };
    // For example, "( status='<deleted>' )" alone needs only the deleted-orders query answered. An
    // empty condition needs both queries. A condition without the deleted status needs only the
    // orders query loaded.
    const std::string deleted = "status='" + OrderStatusDeleted + "'";
    const bool onlyDeleted = typeCondition == "( " + deleted + " )";
    const bool withDeleted =
        typeCondition.empty() || typeCondition.find(deleted) != std::string::npos;
    return (onlyDeleted || NUQ_IsOrdersQueryLoaded()) &&
           (!withDeleted || answered(DeletedOrdersQuery));
}

// A blob's text up to its first zero byte.
QByteArray blobText(const QVariant &value)
{
    // Works on a copy of the bytes, so the caller's value is not changed.
    QByteArray bytes = value.toByteArray();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

} // namespace

// Each item becomes a map keyed by the lower-cased field name, so the ItemColumns lookups in
// FillPrintTable (such as "item_no") match whatever the letter case in the package.
TOrvCReportsFrm::TReportItems TOrvCReportsFrm::ItemsFromBlob(const QByteArray &blob)
{
    TReportItems items;
    TNUQ_Items package;
    // A package that cannot be read leaves it empty: the order gets one row.
    if (!package.LoadFromStream(&blob))
        return items;
    for (int i = 0; i < package.Count(); ++i) {
        std::map<std::string, std::string> fields;
        const TNUQ_Item *item = package[i];
        for (int f = 0; f < item->Count(); ++f)
            fields.emplace(QByteArray::fromStdString(item->Item(f)->name).toLower().toStdString(),
                           item->Item(f)->value);
        items.push_back(std::move(fields));
    }
    return items;
}

// The server's filter, with the values written into the text. Combo index 0 means no area or staff
// filter. The upper bound is the day after DpTo at 00:00, compared with "<", so the whole last day
// is included.
std::string TOrvCReportsFrm::OrdersFilter() const
{
    std::string filter = "status<>'' ";
    if (CbArea->currentIndex() > 0)
        filter += "and area_id='" + std::to_string(CbArea->currentData().toLongLong()) + "' ";
    if (CbPersonnel->currentIndex() > 0)
        filter += "and staff_id='" + std::to_string(CbPersonnel->currentData().toLongLong()) + "' ";
    if (!CbAllDates->isChecked())
        filter += "and appointment>='" +
                  DpFrom->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
                  " 00:00' and appointment<'" +
                  DpTo->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
                  " 00:00'";
    return filter;
}

// The same conditions as OrdersFilter, with ? markers, and the values appended to `values` in
// marker order. The two filters must stay in step: GenerateReportTable asks the server with one
// and reads the cache with the other.
std::string TOrvCReportsFrm::LocalOrdersFilter(QVariantList &values) const
{
    std::string filter = "status<>'' ";
    if (CbArea->currentIndex() > 0) {
        filter += "and area_id=? ";
        values << CbArea->currentData().toLongLong();
    }
    if (CbPersonnel->currentIndex() > 0) {
        filter += "and staff_id=? ";
        values << CbPersonnel->currentData().toLongLong();
    }
    if (!CbAllDates->isChecked()) {
        filter += "and appointment>=? and appointment<?";
        values << (DpFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00"))
                      .toUtf8()
               << (DpTo->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) +
                   QStringLiteral(" 00:00"))
                      .toUtf8();
    }
    return filter;
}

// A single known status gives "( status='S' )", and a known "A / B" pair gives the two statuses
// joined with or. Any other text, such as an "All" entry, gives an empty condition, which means no
// status restriction.
std::string TOrvCReportsFrm::TypeCondition() const
{
    const std::string t = CBOrdType->currentText().toStdString();
    const auto pair = [](const std::string &a, const std::string &b) {
        return "( status='" + a + "' or status='" + b + "' )";
    };
    for (const std::string *status : {&OrderStatusOrdered, &OrderStatusHold, &OrderStatusScheduled,
                                      &OrderStatusCompleted, &OrderStatusDeleted})
        if (t == *status)
            return "( status='" + t + "' )";
    if (t == OrderStatusScheduled + " / " + OrderStatusCompleted)
        return pair(OrderStatusScheduled, OrderStatusCompleted);
    if (t == OrderStatusOrdered + " / " + OrderStatusHold)
        return pair(OrderStatusOrdered, OrderStatusHold);
    return {};
}

// A zero coordinate on either end means no known point, so no leg is added. A leg that is new, or
// has State -1, is set to State 0. The result is 1 on every path.
std::int32_t TOrvCReportsFrm::EnsureTripRound(const double from[2], const double to[2])
{
    if (!Trips || from[0] == 0 || from[1] == 0 || to[0] == 0 || to[1] == 0)
        return 1;
    NUQ_RoundItem *leg = Trips->FindRoundItemByPoint(from, to);
    if (!leg) {
        leg = new NUQ_RoundItem;
        leg->FromLongitude = from[0];
        leg->FromLatitude = from[1];
        leg->ToLongitude = to[0];
        leg->ToLatitude = to[1];
        leg->State = 0;
        Trips->AddRound(leg);
    } else if (leg->State == -1) {
        leg->State = 0;
    }
    return 1;
}

// Fills the trip columns of the current row. Without a leg for the two points, time and distance
// are -1 and the text is the "not found" one; negative values from a leg are clamped to -1.
void TOrvCReportsFrm::FillTripInfo(const double from[2], const double to[2])
{
    if (!PrintTable)
        return;
    const NUQ_RoundItem *leg = Trips ? Trips->FindRoundItemByPoint(from, to) : nullptr;
    QByteArray text = "Description is not found";
    qint64 time = -1;
    qint64 distance = -1;
    if (leg) {
        time = std::max(leg->GetTime(), -1);
        distance = std::max(leg->GetDistance(), -1);
        text = QByteArray::fromStdString(leg->GetDescription());
    }
    // This also replaces an empty description of a leg that was found.
    if (text.isEmpty())
        text = "Description is not available or time is zero";
    PrintTable->Set("timenext", time);
    PrintTable->Set("distnext", distance);
    PrintTable->Set("tripdesk", text);
}

// ReadOrders lower-cases the field names, so `name` must be lower case to be found.
int TOrvCReportsFrm::OrderField(const char *name) const
{
    for (std::size_t i = 0; i < OrderFields.size(); ++i)
        if (OrderFields[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Copies the whole cache result into Orders, together with the lower-cased field names and a blob
// flag per field, so the query is freed before any row is written. Returns false when the query
// does not open, leaving all three lists empty.
bool TOrvCReportsFrm::ReadOrders(const std::string &sql, const QVariantList &values)
{
    OrderFields.clear();
    OrderBlobs.clear();
    Orders.clear();
    std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
    if (!NUQ_OpenQuery(query.get(), QByteArray::fromStdString(sql), values))
        return false;
    for (const platform::LocalFieldDef &field : query->Fields()) {
        OrderFields.push_back(field.name.toLower());
        OrderBlobs.push_back(field.type == platform::LocalFieldType::Blob ||
                             field.type == platform::LocalFieldType::Memo);
    }
    const int count = query->FieldCount();
    for (query->First(); !query->Eof(); query->Next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << query->Value(i);
        Orders.push_back(std::move(row));
    }
    NUQ_FreeDataSet(std::move(query));
    return true;
}

bool TOrvCReportsFrm::ReadPersonnel()
{
    Personnel.clear();
    std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
    if (!NUQ_OpenQuery(query.get(), QByteArray::fromStdString(StaffLoadQuery)))
        return false;
    for (query->First(); !query->Eof(); query->Next()) {
        const qint64 id = query->AsInteger("staff_id");
        // The first record of a staff id wins; later records with the same id are skipped.
        if (Personnel.count(id))
            continue;
        Person &p = Personnel[id];
        p.Name = query->AsString("name");
        p.Type = query->AsString("xtype");
        p.Home[0] = query->AsFloat("homelon");
        p.Home[1] = query->AsFloat("homelat");
        p.Home2[0] = query->AsFloat("homelon2");
        p.Home2[1] = query->AsFloat("homelat2");
    }
    NUQ_FreeDataSet(std::move(query));
    return true;
}

// Every PumpEvery-th counter (21, 42, ...) commits the open print-table transaction and pumps
// events; counter 0 never pumps. ProcessingStep is read after the pump, so a cancel that sets the
// step to 0 or below during the pump stops the caller.
bool TOrvCReportsFrm::PumpAndCheck(int counter)
{
    if (counter > 0 && counter % PumpEvery == 0) {
        // No transaction stays open across the pump.
        if (PrintTable)
            PrintTable->Commit();
        NUQ_PumpMessages(nullptr, 0, 0, PumpedEvents);
    }
    return ProcessingStep > 0;
}

// Treats the sorted orders as one route per staff and day: home, then each order's point, then the
// second home point, and ensures each leg in Trips. For example, orders A and B of staff 5 on one
// day, then C of staff 6, give Home5→A, A→B, B→Home2 of 5, Home6→C and C→Home2 of 6.
bool TOrvCReportsFrm::CollectTripLegs()
{
    const int staffField = OrderField("staff_id");
    const int appointmentField = OrderField("appointment");
    const int lonField = OrderField("longitude");
    const int latField = OrderField("latitude");
    const int n = static_cast<int>(Orders.size());
    if (n == 0)
        return true;
    qint64 staff = 0;
    QByteArray day;
    const Person *person = nullptr;
    double previous[2] = {0, 0};
    // The extra pass with k == n re-reads the last order only to close the last route.
    for (int k = 0; k <= n; ++k) {
        // A cancel ends the walk early; the caller then sees a step below 1.
        if (!PumpAndCheck(k))
            return true;
        const QVariantList &order = Orders[static_cast<std::size_t>(std::min(k, n - 1))];
        const qint64 orderStaff = staffField >= 0 ? order[staffField].toLongLong() : 0;
        const QByteArray orderDay =
            appointmentField >= 0 ? order[appointmentField].toByteArray().left(10) : QByteArray();
        // A route ends at the last order or when the staff or the day changes; the day is the
        // first 10 characters of the appointment.
        const bool continues = k > 0 && k < n && orderStaff == staff && orderDay == day;
        if (!continues) {
            // Staff 0, or staff missing from Personnel, gets no closing leg; its first leg starts
            // at 0,0, which EnsureTripRound ignores.
            if (k > 0 && staff != 0 && person)
                EnsureTripRound(previous, person->Home2);
            if (k < n) {
                staff = orderStaff;
                day = orderDay;
                const auto found = Personnel.find(staff);
                person = staff != 0 && found != Personnel.end() ? &found->second : nullptr;
                previous[0] = person ? person->Home[0] : 0;
                previous[1] = person ? person->Home[1] : 0;
            }
        }
        if (k < n) {
            const double point[2] = {lonField >= 0 ? order[lonField].toDouble() : 0,
                                     latField >= 0 ? order[latField].toDouble() : 0};
            EnsureTripRound(previous, point);
            previous[0] = point[0];
            previous[1] = point[1];
        }
    }
    return true;
}

// Writes one row per item of each order, or one row when the order has no items. With trips, a
// "DAY START POINT" row also opens each route. A leg's trip columns go onto the row that is
// current when the leg is met, so the start row carries the leg home→first order, and the last row
// of each order carries the leg to the next order or, at the route's end, the "Last route" leg
// home.
bool TOrvCReportsFrm::FillPrintTable(const std::string &templateId)
{
    SetStatus(QStringLiteral(" >>Creating of print table"));
    PrintTable = std::make_unique<TReportPrintTable>();
    QDir().mkpath(PrintTableDirectory());
    QString error;
    if (!PrintTable->Create(PrintTableDirectory(), QString::fromStdString(templateId), &error)) {
        AGlobalError(error.toStdString() + "\nTOrvCReportsFrm::GenerateReportTable");
        GenerationError = error;
        return false;
    }
    // What each field of the orders does in a row.
    enum class Copy { Skip, Column, Notes, Area, Staff, Vendor, Overdue };
    struct FieldCopy
    {
        Copy What = Copy::Skip;
        int Column = -1;
    };
    // Decides once, per order field, what the field does in a row, so the row loop only switches
    // on it.
    std::vector<FieldCopy> copies(OrderFields.size());
    for (std::size_t i = 0; i < OrderFields.size(); ++i) {
        const QByteArray &name = OrderFields[i];
        FieldCopy &c = copies[i];
        // Blob fields other than ord_notes are skipped; ord_items is read separately, as items.
        if (OrderBlobs[i])
            c.What = name == "ord_notes" ? Copy::Notes : Copy::Skip;
        else if (name == "area_id")
            c.What = Copy::Area;
        else if (name == "staff_id")
            c.What = Copy::Staff;
        else if (name == "own_id")
            c.What = Copy::Vendor;
        else if (name == "over_d_ex")
            c.What = Copy::Overdue;
        else if (name == "overdue")
            c.What = Copy::Skip;
        else if ((c.Column = TReportPrintTable::ColumnIndex(name)) >= 0)
            c.What = Copy::Column;
        // The notes blob goes to the ord_notes column, cut at its first zero byte.
        if (c.What == Copy::Notes)
            c.Column = TReportPrintTable::ColumnIndex("ord_notes");
    }
    const int statusField = OrderField("status");
    const int staffField = OrderField("staff_id");
    const int appointmentField = OrderField("appointment");
    const int lonField = OrderField("longitude");
    const int latField = OrderField("latitude");
    const int itemsField = OrderField("ord_items");
    const int areaColumn = TReportPrintTable::ColumnIndex("order_area");
    const int staffColumn = TReportPrintTable::ColumnIndex("staff_name");
    const int ownerColumn = TReportPrintTable::ColumnIndex("order_vendor");
    const int overdueColumn = TReportPrintTable::ColumnIndex("overdue");
    // Pairs of print-table column and lower-cased item field name.
    static const char *const ItemColumns[][2] = {
        {"item_str_no", "item_no"},    {"itemname", "item_name"},     {"itemdesc", "item_dsc"},
        {"itemcost", "item_cost"},     {"itemprice", "item_price"},   {"itemdiscount", "item_disc"},
        {"itemordered", "items_qord"}, {"itemshiped", "items_qship"}, {"itemextprice", "items_ext"},
    };

    const int n = static_cast<int>(Orders.size());
    ProgressBar->setRange(0, n);
    ProgressBar->setValue(0);
    ProgressBar->show();
    qint64 staff = 0;
    QByteArray day;
    const Person *person = nullptr;
    double previous[2] = {0, 0};
    int j = 0;
    int rows = 0;
    // One extra pass, k == n, runs only when there are orders, and only to close the last route.
    // The loop stops once ProcessingStep drops to 0 or below.
    for (int k = 0; k < n + (n > 0 ? 1 : 0) && ProcessingStep > 0; ++k) {
        ProgressBar->setValue(k);
        const QVariantList &order = Orders[static_cast<std::size_t>(std::min(k, n - 1))];
        const qint64 orderStaff = staffField >= 0 ? order[staffField].toLongLong() : 0;
        const QByteArray orderDay =
            appointmentField >= 0 ? order[appointmentField].toByteArray().left(10) : QByteArray();
        if (WithTrips) {
            const bool continues = k > 0 && k < n && orderStaff == staff && orderDay == day;
            if (!continues) {
                // Closes the finished route on the row still current: the leg from the last order
                // to the person's second home point, or to 0,0 when the person is unknown.
                if (k > 0 && staff != 0) {
                    ++j;
                    PrintTable->Set("tripheader", QByteArray("Last route (") +
                                                      QByteArray::number(j) + ")  for " + day);
                    const double none[2] = {0, 0};
                    FillTripInfo(previous, person ? person->Home2 : none);
                }
                if (k < n) {
                    staff = orderStaff;
                    day = orderDay;
                    // j counts the legs of a route; it is reset here so the first leg, the one set
                    // on the start row, is numbered 1.
                    j = 0;
                    const auto found = Personnel.find(staff);
                    person = staff != 0 && found != Personnel.end() ? &found->second : nullptr;
                    PrintTable->Append();
                    PrintTable->Set("str_no", QByteArray("DAY START POINT"));
                    PrintTable->Set("appointment", day);
                    PrintTable->Set("staff_name", person ? person->Name : QByteArray("Unknown"));
                    if (person)
                        PrintTable->Set("xtype", person->Type);
                    previous[0] = person ? person->Home[0] : 0;
                    previous[1] = person ? person->Home[1] : 0;
                }
            }
            if (k < n) {
                ++j;
                PrintTable->Set("tripheader", QByteArray("Next route (") + QByteArray::number(j) +
                                                  ")  for " + day);
                const double point[2] = {lonField >= 0 ? order[lonField].toDouble() : 0,
                                         latField >= 0 ? order[latField].toDouble() : 0};
                FillTripInfo(previous, point);
                previous[0] = point[0];
                previous[1] = point[1];
            }
        }
        // After the last route is closed, the extra pass writes no order rows.
        if (k == n)
            break;
        TReportItems items;
        if (WithItems && ReadItems && itemsField >= 0)
            items = ReadItems(order[itemsField].toByteArray());
        // At least one row per order, so an order without items or with an unreadable package
        // still appears.
        const int itemRows = std::max(static_cast<int>(items.size()), 1);
        for (int o = 0; o < itemRows; ++o) {
            // `rows` counts the rows of all orders, so the pump comes every 21 rows whatever the
            // item counts. A cancel breaks this loop, and the outer loop's condition then ends the
            // order loop.
            if (!PumpAndCheck(rows))
                break;
            ++rows;
            PrintTable->Append();
            const QByteArray status =
                statusField >= 0 ? order[statusField].toByteArray() : QByteArray();
            for (std::size_t f = 0; f < copies.size(); ++f) {
                const QVariant &value = order[static_cast<qsizetype>(f)];
                switch (copies[f].What) {
                case Copy::Skip:
                    break;
                case Copy::Column:
                    PrintTable->Set(copies[f].Column, value);
                    break;
                case Copy::Notes:
                    PrintTable->Set(copies[f].Column, blobText(value));
                    break;
                case Copy::Area:
                    PrintTable->Set(areaColumn, nameOf(AreaNames, value.toLongLong()));
                    break;
                case Copy::Staff:
                    PrintTable->Set(staffColumn, nameOf(StaffNames, value.toLongLong()));
                    break;
                case Copy::Vendor:
                    PrintTable->Set(ownerColumn, nameOf(OwnerNames, value.toLongLong()));
                    break;
                // Deleted and completed orders get overdue 0; the others take over_d_ex, since the
                // order's own overdue field is skipped above.
                case Copy::Overdue:
                    PrintTable->Set(overdueColumn, status == OrderStatusDeleted.c_str() ||
                                                           status == OrderStatusCompleted.c_str()
                                                       ? 0
                                                       : value.toLongLong());
                    break;
                }
            }
            if (WithItems && o < static_cast<int>(items.size())) {
                PrintTable->Set("itemnumber", QByteArray::number(o + 1));
                const auto &item = items[static_cast<std::size_t>(o)];
                for (const auto &column : ItemColumns) {
                    const auto found = item.find(column[1]);
                    if (found != item.end())
                        PrintTable->Set(column[0], QByteArray::fromStdString(found->second));
                }
            } else {
                PrintTable->Set("itemnumber", QByteArray("1"));
            }
            if (ProcessingStep <= 0)
                PrintTable->DropRow();
        }
    }
    // After a cancel the pending row is dropped, so Close does not write it.
    if (ProcessingStep <= 0)
        PrintTable->DropRow();
    return true;
}

// A step machine that is called again until it returns non-zero. It returns 0 while it waits, 1
// when done, -1 on failure and -2 when cancelled; a later call resumes at ProcessingStep. Step 1
// clears the directory, 2 asks for the orders, 3 asks for the personnel, 4 collects trip legs and
// asks for their routes, and 5 fills the table. A step that sends a request returns 0.
std::int32_t TOrvCReportsFrm::GenerateReportTable(const std::string &templateId,
                                                  const std::string &typeCondition,
                                                  bool templatesMode)
{
    if (templateId.empty())
        return -1;
    // The event pumps inside this call can reach it again; the nested call returns at once.
    if (Generating)
        return 0; // the call under way goes on from where it is
    // Restored on every return, including one through an exception.
    const QScopedValueRollback<bool> generating(Generating, true);
    GenerationError.clear();
    if (ProcessingStep == 0)
        ProcessingStep = 1;
    // A negative step means cancelled: the dialog is closed.
    if (ProcessingStep < 0) {
        PostClose();
        return 0;
    }
    bool failed = false;
    bool dataless = templatesMode;
    if (ProcessingStep == 1) {
        QDir().mkpath(PrintTableDirectory());
        TReportPrintTable::ClearDirectory(PrintTableDirectory());
        SetStatus(QStringLiteral(" >>Preparing"));
        if (templateId == OrdersTemplateId) {
            // The orders template always gets a file, even one without rows; the table closes when
            // this scope ends.
            TReportPrintTable table;
            QString error;
            failed =
                !table.Create(PrintTableDirectory(), QString::fromStdString(templateId), &error);
            if (failed) {
                AGlobalError(error.toStdString() + "\nTOrvCReportsFrm::GenerateReportTable");
                GenerationError = error;
            }
        } else {
            dataless = true;
        }
        ProcessingStep = 2;
    }
    if (failed)
        return -1;
    if (dataless)
        return 1;

    const std::string f =
        withCondition("select * from disp_order where " + OrdersFilter(), typeCondition);
    if (ProcessingStep == 2) {
        SetStatus(QStringLiteral(" >>Waiting of orders data"));
        if (NUQ_CheckAccess("disp_order", nullptr, 1, false) && LoadedOrderQueries &&
            LoadedOrderQueries->IndexOf(f) < 0 && !cacheHoldsReportOrders(typeCondition)) {
            const std::int32_t r = NUQ_SendQuery(f, 12);
            if (r == 0)
                return -1;
            LoadedOrderQueries->Add(f, r);
            ProcessingStep = 3;
            return 0;
        }
        ProcessingStep = 3;
    }
    if (ProcessingStep == 3) {
        SetStatus(QStringLiteral(" >>Waiting of personnel data"));
        // Personnel is needed only for the trip rows.
        if (WithTrips && NUQ_CheckAccess("disp_staff", nullptr, 1, false) && LoadedOrderQueries &&
            LoadedOrderQueries->IndexOf(StaffLoadQuery) < 0) {
            const std::int32_t r = NUQ_SendQuery(StaffLoadQuery, 12);
            if (r == 0)
                return -1;
            LoadedOrderQueries->Add(StaffLoadQuery, r);
            ProcessingStep = 4;
            return 0;
        }
        ProcessingStep = 4;
    }
    // The cache is read with the filter's values bound.
    QVariantList values;
    // Sorting by staff and appointment keeps each staff's day together, which the route grouping
    // in CollectTripLegs and FillPrintTable depends on.
    const std::string local =
        withCondition("select * from disp_order where " + LocalOrdersFilter(values),
                      typeCondition) +
        " order by staff_id,appointment,area_id";
    if (ProcessingStep == 4) {
        if (!WithTrips) {
            ProcessingStep = 5;
        } else {
            SetStatus(QStringLiteral(" >>Waiting of trips information"));
            try {
                if (!ReadOrders(local, values) || !ReadPersonnel())
                    return -1;
                // A cancel inside leaves the step at 0 or below, so step 5 is skipped and -2 is
                // returned.
                CollectTripLegs();
            } catch (const std::exception &e) {
                AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::GenerateReportTable");
                return -1;
            }
            if (ProcessingStep > 0) {
                ProcessingStep = 5;
                // When a rounds request is sent, the next call resumes at step 5, which reads the
                // orders again.
                if (Trips && SendRoundsRequest && SendRoundsRequest(*Trips))
                    return 0;
            }
        }
    }
    if (ProcessingStep == 5) {
        // A row that could not be written (a full disk, a file taken away)
        // fails the report: printed, it would look complete with rows
        // missing.
        bool written = true;
        try {
            // Read again here because a call returning 0 may come between step 4 and step 5.
            if (!ReadOrders(local, values) || (WithTrips && !ReadPersonnel()))
                return -1;
            if (!FillPrintTable(templateId))
                return -1;
        } catch (const std::exception &e) {
            AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::GenerateReportTable");
            GenerationError = QString::fromUtf8(e.what());
            written = false;
        }
        // Close runs even after a failure, so the rows already written are committed and the
        // connection is released.
        try {
            if (PrintTable)
                PrintTable->Close();
        } catch (const std::exception &e) {
            AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::GenerateReportTable");
            // The first error is the one kept for the caller.
            if (written)
                GenerationError = QString::fromUtf8(e.what());
            written = false;
        }
        PrintTable.reset();
        Orders.clear();
        Personnel.clear();
        ProgressBar->hide();
        if (!written)
            return ProcessingStep < 0 ? -2 : -1;
        SetStatus(QStringLiteral(" >>Transfering data"));
    }
    if (ProcessingStep < 0)
        return -2;
    return 1;
}
