// The record editor's acceptance of an edited value: normalising, the change
// test, one pending update per record of the book by the field's rules, the
// post with code 101 and the change event.

#include "platform/local_query.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/number_text.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/form_helpers.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/number_display.h"
#include "tessaly/widgets/number_entry.h"
#include "tessaly/widgets/record_editor.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The order fields a new customer overwrites; changing them all (and the
// served area) is needed before the copy is offered.
constexpr const char *CustomerCopyFields =
    "contactcomp,contactpost,contactname,phone1,phone2,fax,pager,contactaddr,address,"
    "contactcity,contactstate,contactzip,contactemail,contacturl,country,state,zip,city,"
    "longitude,latitude,area_id";

// Order field and customer field of the text part of the customer copy, in
// the order they are written.
constexpr std::pair<const char *, const char *> CustomerTextCopy[] = {
    {"contactcomp", "company"}, {"contactpost", "post"},    {"contactname", "name"},
    {"phone1", "phone1"},       {"phone2", "phone2"},       {"fax", "fax"},
    {"pager", "pager"},         {"contactaddr", "address"}, {"address", "address"},
    {"contactcity", "city"},    {"contactstate", "state"},  {"contactzip", "zipcode"},
    {"contactemail", "email"},  {"contacturl", "url"},      {"country", "country"},
    {"state", "state"},         {"zip", "zipcode"},         {"city", "city"},
};

// An area id at or below this marks a served-area search still running.
constexpr std::int64_t PendingAreaSearch = -99;

// A number as shown: the user's decimal separator.
QString FormatNumber(double value, bool fixedTwo)
{
    QString text = QString::number(value, 'f', 2);
    if (!fixedTwo) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return ShownNumber(text);
}

// Clamps and formats discounts, prices and costs.
void Normalise(TNUQEditorField &field)
{
    const QString &name = field.Name;
    if (name == QLatin1String("item_disc")) {
        const double v = std::clamp(AStrToDouble(field.EditText.toStdString()), 0.0, 100.0);
        field.EditText = FormatNumber(v, false);
    } else if (name == QLatin1String("item_price") || name == QLatin1String("item_cost")) {
        const double v = std::max(AStrToDouble(field.EditText.toStdString()), 0.0);
        field.EditText = FormatNumber(v, true);
    }
}

// Whether `book` holds a record that `earlier` did not (or is of another
// table).
bool HoldsOtherRecords(const TABook &book, const TABook &earlier)
{
    if (book.TableName != earlier.TableName)
        return true;
    std::unordered_set<std::intptr_t> ids;
    ids.reserve(static_cast<std::size_t>(earlier.Count()));
    for (int i = 0; i < earlier.Count(); ++i)
        ids.insert(earlier.Item(i)->GetValue(0));
    for (int i = 0; i < book.Count(); ++i)
        if (!ids.contains(book.Item(i)->GetValue(0)))
            return true;
    return false;
}

std::string Decimal(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace

bool TKT_MultiEditor::IsNumberField(const QString &name) const
{
    return name == QLatin1String("item_disc") || name == QLatin1String("item_price") ||
           name == QLatin1String("item_cost") || NumberFields.contains(name.toLower());
}

bool TKT_MultiEditor::AddCustomerCopy(TABook &records, std::int32_t customerId)
{
    auto query = NUQ_NewLocalQuery();
    const bool found =
        NUQ_OpenQuery(query.get(), QByteArray::fromStdString(CustomersLoadQuery + " and cust_id=?"),
                      {static_cast<qint64>(customerId)}) &&
        !query->Eof();
    if (found) {
        // A customer whose served area is still being searched has neither
        // area nor position to give.
        const std::int64_t area = query->AsInteger("area_id");
        if (area > PendingAreaSearch) {
            records.AddUpdateToAll("area_id", Decimal(area));
            records.AddUpdateToAll("longitude", ADoubleToStr(query->AsFloat("homelon")));
            records.AddUpdateToAll("latitude", ADoubleToStr(query->AsFloat("homelat")));
        }
        for (const auto &[orderField, customerField] : CustomerTextCopy)
            records.AddUpdateToAll(orderField, query->AsString(customerField).toStdString());
    }
    NUQ_FreeDataSet(std::move(query));
    return found;
}

bool TKT_MultiEditor::AddAreaCentre(TABook &records, std::int32_t areaId)
{
    double longitude = 0;
    double latitude = 0;
    if (!NUQ_GetAreaCenter(areaId, &longitude, &latitude))
        return false;
    if (records.TableName != "disp_order") {
        records.AddUpdateToAll("homelon", ADoubleToStr(longitude));
        records.AddUpdateToAll("homelon2", ADoubleToStr(longitude));
        records.AddUpdateToAll("homelat", ADoubleToStr(latitude));
        records.AddUpdateToAll("homelat2", ADoubleToStr(latitude));
    } else {
        records.AddUpdateToAll("longitude", ADoubleToStr(longitude));
        records.AddUpdateToAll("latitude", ADoubleToStr(latitude));
    }
    return true;
}

bool TKT_MultiEditor::ShowsOtherRecords() const
{
    return HasRecords() && EditRecords->Count() > 0 && HoldsOtherRecords(*Book, *EditRecords);
}

bool TKT_MultiEditor::EditedRecordsStored(TABook *stored)
{
    if (!HasRecords())
        return true;
    if (ShowsOtherRecords() ? KeepStoredRecords(*EditRecords) : BookStored(stored))
        return true;
    EditRecords->Clear();
    PropertyGrid->PickList.Clear();
    return false;
}

void TKT_MultiEditor::AcceptValue(TNUQCustomDBEditor *, TNUQEditorField *field, bool &accept)
{
    accept = false;
    if (!HasRecords()) {
        EditRecords->Clear();
        ShowNotSelected();
        return;
    }
    if (IsNumberField(field->Name) && RefuseNonNumber(field->EditText, QStringLiteral("Editor"))) {
        EditRecords->Clear();
        PropertyGrid->PickList.Clear();
        return;
    }
    // Other records were shown while the editor was open: the value was
    // given for the ones shown when it opened, and goes to them; the field
    // keeps showing the record shown now. Records that only left the book
    // meanwhile (deleted elsewhere) are not brought back, nor written to
    // when they are gone from the cache.
    TABook left;
    if (!EditedRecordsStored(&left))
        return;
    const bool elsewhere = ShowsOtherRecords();
    TABook *target = elsewhere ? EditRecords.get() : &StoredPart(left);
    // A new customer or served area asks a question first, and a change from
    // the server may show other records while it is open: the answer is for
    // the records shown now, which are kept apart for it.
    TABook answeredFor;
    if (target == Book &&
        (field->Name == QLatin1String("cust_id") || field->Name == QLatin1String("area_id"))) {
        answeredFor.Assign(Book);
        target = &answeredFor;
    }
    TABook &records = *target;
    records.ClearUpdates();
    const unsigned shown = ShownCount;
    try {
        Normalise(*field);
        const QString &name = field->Name;
        const std::string key = name.toStdString();
        // Shown elsewhere, the field holds the value of other records: the
        // text was typed over another one (the grid commits no untyped
        // text), and goes out even when it equals the value shown now.
        const bool unchanged = !elsewhere && field->EditText == field->Value &&
                               field->EditValueId == field->ValueId && records.Count() < 2;
        const bool orders = records.TableName == "disp_order";
        if (unchanged) {
            // Nothing to store.
        } else if (name == QLatin1String("status")) {
            records.AddUpdateToAll(key, field->EditText.toStdString());
            accept = true;
        } else if (name == QLatin1String("timetowork") || name == QLatin1String("staff_id") ||
                   name == QLatin1String("own_id")) {
            records.AddUpdateToAll(key, Decimal(field->EditValueId));
            accept = true;
        } else if (name == QLatin1String("cust_no") &&
                   QString::fromStdString(records.TableName)
                           .compare(QLatin1String("disp_order"), Qt::CaseInsensitive) == 0) {
            // The fast-find dialog finds the customer and applies it itself,
            // to the orders still shown.
            if (!field->EditText.isEmpty() && !elsewhere)
                NUQ_ShowAutoFind(NUQ_GetParentForm(this), Book, field->EditText, "disp_cust");
        } else if (name == QLatin1String("cust_id")) {
            records.AddUpdateToAll(key, Decimal(field->EditValueId));
            const bool offer = orders && field->EditValueId != 0 &&
                               NUQ_CheckFieldsAccess(records.TableName, CustomerCopyFields,
                                                     NUQ_ACCESS_CHANGE, false);
            if (offer &&
                NUQ_MessageBox(nullptr,
                               QStringLiteral("Do you want to change order properties ( "
                                              "Contact,\u0410ddress,Area...)\naccordingly "
                                              "with new customer ?"),
                               QStringLiteral("Set customer information"),
                               platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
                AddCustomerCopy(records, field->EditValueId);
            accept = true;
        } else if (name == QLatin1String("area_id")) {
            const bool asked = field->EditValueId != 0;
            if (!asked ||
                NUQ_MessageBox(
                    nullptr,
                    QStringLiteral("System will set the geographical points \nof selected item as "
                                   "the central point of served area.\nTo set  coordinates "
                                   "properly, please, edit \nthe address and press 'Area' "
                                   "button.\n\nDo you want to continue the manual setting ?"),
                    QStringLiteral("Warning."),
                    platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
                records.AddUpdateToAll(key, Decimal(field->EditValueId));
                AddAreaCentre(records, field->EditValueId);
                accept = true;
            }
        } else {
            // Numbers are shown in the user's locale but stored with ".".
            const QString stored =
                IsNumberField(name) ? StoredNumber(field->EditText) : field->EditText;
            records.AddUpdateToAll(key, stored.toStdString());
            accept = true;
        }
    } catch (...) {
        accept = false; // the edit is dropped
    }
    try {
        if (accept) {
            accept = records.DoPost(101) != 0;
            if (accept && OnChange)
                OnChange(this, field);
        }
    } catch (...) {
        AReportCaught("TKT_MultiEditor::AcceptValue");
    }
    records.ClearUpdates();
    // The save refreshes the grids, which may show another record at once
    // (an order moved out of a filtered list leaves the next one current),
    // and so may a change from the server while a question is open: the
    // field shows that record's value now.
    if (elsewhere || ShownCount != shown)
        accept = false; // not the shown record's value
    EditRecords->Clear();
    PropertyGrid->PickList.Clear();
}
