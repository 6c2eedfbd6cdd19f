/*
 * Copies one cached record's fields into every record of a destination book and posts it. PairsFor
 * uses the two table names to pick one or two fixed lists of source-to-destination field pairs.
 * ReadField reads each pair from the located record of the source's cached edit table as text, an
 * integer or a number, and the value is added as a pending text update to all destination records.
 * NUQ_ApplyInformation asks first when flags are given, skips area and coordinate pairs while an
 * area search is pending, and clears the destination's updates both after posting and after a
 * failure.
 */
#include "tessaly/widgets/apply_information.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/number_text.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"

#include <QString>

#include <span>
#include <string>

namespace {

// How a source field is read.
enum class Read { Text, Integer, Number };

// What a field pair carries: the area, a coordinate or anything else.
enum class Carries { Other, Area, Coordinate };

// One source-to-destination mapping; As and What have defaults, so a plain {from, to} pair is a
// text field that carries neither area nor coordinate.
struct FieldPair
{
    const char *From;
    const char *To;
    Read As = Read::Text;
    Carries What = Carries::Other;
};

// Short names that keep the pair tables readable: {"area_id", "area_id", I, Area} reads an integer
// that carries the area.
constexpr Read I = Read::Integer;
constexpr Read N = Read::Number;
constexpr Carries Area = Carries::Area;
constexpr Carries Point = Carries::Coordinate;

// Customer to order.
constexpr FieldPair CustomerToOrder[] = {{"str_no", "cust_no"},
                                         {"cust_id", "cust_id", I},
                                         {"area_id", "area_id", I, Area},
                                         {"homelon", "longitude", N, Point},
                                         {"homelat", "latitude", N, Point},
                                         {"company", "contactcomp"},
                                         {"post", "contactpost"},
                                         {"name", "contactname"},
                                         {"phone1", "phone1"},
                                         {"phone2", "phone2"},
                                         {"fax", "fax"},
                                         {"pager", "pager"},
                                         {"address", "contactaddr"},
                                         {"address", "address"},
                                         {"city", "contactcity"},
                                         {"state", "contactstate"},
                                         {"zipcode", "contactzip"},
                                         {"email", "contactemail"},
                                         {"url", "contacturl"},
                                         {"country", "country"},
                                         {"state", "state"},
                                         {"zipcode", "zip"},
                                         {"city", "city"},
                                         {"contactstart", "contactstart"},
                                         {"contactstop", "contactstop"}};

// Person to order.
constexpr FieldPair StaffToOrder[] = {{"staff_id", "staff_id", I}};

// Order to order, field to the field of the same name.
constexpr FieldPair OrderToOrder[] = {{"cust_no", "cust_no"},
                                      {"cust_id", "cust_id", I},
                                      {"area_id", "area_id", I, Area},
                                      {"longitude", "longitude", N, Point},
                                      {"latitude", "latitude", N, Point},
                                      {"contactcomp", "contactcomp"},
                                      {"contactpost", "contactpost"},
                                      {"contactname", "contactname"},
                                      {"phone1", "phone1"},
                                      {"phone2", "phone2"},
                                      {"fax", "fax"},
                                      {"pager", "pager"},
                                      {"contactaddr", "contactaddr"},
                                      {"address", "address"},
                                      {"contactcity", "contactcity"},
                                      {"contactstate", "contactstate"},
                                      {"contactzip", "contactzip"},
                                      {"contactemail", "contactemail"},
                                      {"contacturl", "contacturl"},
                                      {"country", "country"},
                                      {"state", "state"},
                                      {"zip", "zip"},
                                      {"city", "city"},
                                      {"contactstart", "contactstart"},
                                      {"contactstop", "contactstop"}};

// Item to a package item only, then to any line item.
constexpr FieldPair ItemKeys[] = {{"item_id", "item_id"}, {"str_no", "item_no"}};
// Descriptive and price fields; price, cost and discount are read as numbers and passed on as
// text.
constexpr FieldPair ItemToLine[] = {{"item_name", "item_name"},
                                    {"item_dsc", "item_dsc"},
                                    {"item_price", "item_price", N},
                                    {"item_cost", "item_cost", N},
                                    {"item_disc", "item_disc", N}};

// Order to a person, vendor or customer.
constexpr FieldPair OrderToOther[] = {{"area_id", "area_id", I, Area},
                                      {"longitude", "homelon", N, Point},
                                      {"latitude", "homelat", N, Point},
                                      {"contactcomp", "company"},
                                      {"contactpost", "post"},
                                      {"contactname", "name"},
                                      {"address", "address"},
                                      {"country", "country"},
                                      {"state", "state"},
                                      {"zip", "zipcode"},
                                      {"city", "city"},
                                      {"phone1", "phone1"},
                                      {"phone2", "phone2"},
                                      {"fax", "fax"},
                                      {"pager", "pager"},
                                      {"contactstart", "contactstart"},
                                      {"contactstop", "contactstop"}};

// Any other pair, field to the field of the same name.
constexpr FieldPair OtherToOther[] = {{"area_id", "area_id", I, Area},
                                      {"homelon", "homelon", N, Point},
                                      {"homelat", "homelat", N, Point},
                                      {"company", "company"},
                                      {"post", "post"},
                                      {"name", "name"},
                                      {"phone1", "phone1"},
                                      {"phone2", "phone2"},
                                      {"fax", "fax"},
                                      {"pager", "pager"},
                                      {"address", "address"},
                                      {"country", "country"},
                                      {"state", "state"},
                                      {"zipcode", "zipcode"},
                                      {"city", "city"},
                                      {"contactstart", "contactstart"},
                                      {"contactstop", "contactstop"}};

// The pairs of the first fitting table pair, in order; several lists for
// an item applied to a package item.
std::vector<std::span<const FieldPair>> PairsFor(const QString &source, const QString &destination)
{
    // Table names compare without case, so "DISP_ORDER" matches "disp_order".
    const auto is = [](const QString &table, const char *name) {
        return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // The destination is checked first: a disp_order destination never falls through to the item
    // or generic lists, whatever the source.
    if (is(destination, "disp_order")) {
        if (is(source, "disp_cust"))
            return {CustomerToOrder};
        if (is(source, "disp_staff"))
            return {StaffToOrder};
        if (is(source, "disp_order"))
            return {OrderToOrder};
        // An empty list adds no updates, yet NUQ_ApplyInformation still posts the destination.
        return {}; // posted without updates
    }
    if (is(source, "disp_item")) {
        // An item applied to a disp_orditem gets ItemKeys before ItemToLine, seven pairs in all;
        // any other destination gets only the five ItemToLine pairs.
        if (is(destination, "disp_orditem"))
            return {ItemKeys, ItemToLine};
        return {ItemToLine};
    }
    // A disp_order source going to a non-order table uses renamed pairs such as longitude to
    // homelon; every remaining pair of tables uses same-name fields.
    if (is(source, "disp_order"))
        return {OrderToOther};
    return {OtherToOther};
}

// A served-area search is pending while the area holds -(old) - 100.
constexpr qint64 LastPendingArea = -99;

// Reads the pair's From field as its kind and returns it as text: an integer area 12 becomes "12",
// a number goes through ADoubleToStr, and text is converted from the table's string.
std::string ReadField(const platform::LocalTable &table, const FieldPair &pair)
{
    switch (pair.As) {
    case Read::Integer:
        return std::to_string(table.AsInteger(pair.From));
    case Read::Number:
        return ADoubleToStr(table.AsFloat(pair.From));
    case Read::Text:
        break;
    }
    return table.AsString(pair.From).toStdString();
}

// Results of the question: AnswerOk and AnswerYes let the copy go on, and any other answer is
// returned unchanged; NothingTried is the early result when nothing can be tried.
constexpr int AnswerOk = 1;
constexpr int AnswerYes = 6;
constexpr int NothingTried = 5;
constexpr int PostCode = 101;
// Both low bits set in flags lengthen the question: flags 3 gives 3 & 3 == 3 and adds the
// "previous window" line, while flags 4 gives 4 & 3 == 0 and just " ?".
constexpr unsigned YesNoCancelBits = 3;

} // namespace

int NUQ_ApplyInformation(TABook *destination, TABook *source, unsigned flags)
{
    // A missing online check counts as offline, so nothing is tried and 5 is returned.
    const bool online = NUQ_GuardIsOnline ? NUQ_GuardIsOnline() : false;
    if (!online || !destination || !source || destination->Count() == 0 || source->Count() == 0)
        return NothingTried;
    // With flags 0 nothing is asked and the copy goes on as if OK were pressed.
    int result = AnswerOk;
    if (flags != 0) {
        QString text = QStringLiteral("Do you want to apply information\nabout this '") +
                       NUQ_GetTableCaption(QString::fromStdString(source->TableName)) +
                       QStringLiteral("' to '") +
                       NUQ_GetTableCaption(QString::fromStdString(destination->TableName)) +
                       QStringLiteral("'");
        text += (flags & YesNoCancelBits) == YesNoCancelBits
                    ? QStringLiteral("\nthat has been selected in the previous window ?")
                    : QStringLiteral(" ?");
        // The question is asked outside the try below, so anything it throws reaches the caller.
        result = NUQ_MessageBox(nullptr, text, QStringLiteral("Apply information"), flags);
    }
    // Any answer other than AnswerYes or AnswerOk ends here with nothing read or posted.
    if (result != AnswerYes && result != AnswerOk)
        return result;
    try {
        ASDMBridge *bridge =
            DataModule ? DataModule->BridgeByTable(source->TableName, true) : nullptr;
        // Without a cached bridge for the source table the result is 0, not the answer.
        if (!bridge)
            return 0;
        // Cleared before mapping so that earlier pending updates on the destination are not posted
        // along with these.
        destination->ClearUpdates();
        platform::LocalTable *table = bridge->GetEditTable();
        // Without an edit table, or below without the source record, the answer is returned and
        // nothing is posted.
        if (!table)
            return result;
        // The source's last record supplies the id, read as its value 0, that is located in the
        // cached table.
        const auto id = static_cast<std::int64_t>(source->Item(source->Count() - 1)->GetValue(0));
        if (!bridge->LocateRecord(id))
            return result;
        // Tables without an area_id field are never pending. An old area 5 held as -5 - 100 = -105
        // is at or below -99, so its area and coordinate pairs are skipped.
        const bool areaPending =
            table->FieldIndex("area_id") >= 0 && table->AsInteger("area_id") <= LastPendingArea;
        for (const std::span<const FieldPair> list :
             PairsFor(QString::fromStdString(source->TableName),
                      QString::fromStdString(destination->TableName))) {
            for (const FieldPair &pair : list) {
                // A pending search's mark is no area, and the point is
                // not the record's yet.
                if (areaPending && pair.What != Carries::Other)
                    continue;
                // Each pair adds one pending update to every destination record, in the list's
                // order.
                destination->AddUpdateToAll(pair.To, ReadField(*table, pair));
            }
        }
        // Updates are cleared after the post so they are not posted again later.
        destination->DoPost(PostCode);
        destination->ClearUpdates();
    } catch (...) {
        // Half a mapping is never left to be posted by someone else.
        destination->ClearUpdates();
        // The failure is reported and the user's answer is still returned.
        AReportCaught("NUQ_ApplyInformation");
    }
    return result;
}
