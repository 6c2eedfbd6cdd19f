// The record editor's display of a record: names for the ids of customers,
// personnel, owners and served areas, durations as hours and minutes, fixed
// words for unknown or empty references, and the notes.

#include "platform/local_dataset.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/model/display_format.h"
#include "tessaly/widgets/number_display.h"
#include "tessaly/widgets/record_editor.h"

#include <QPlainTextEdit>

namespace {

// Shown for a zero id, and for a served area of 0 on a record that has no position.
const QString EmptyText = QStringLiteral("Empty");

// The name of an id in a dictionary: "Empty" for 0, "Unknown" when missing.
QString NameOfId(const AStringList *names, std::int64_t id)
{
    // A zero id is "Empty" before any lookup, so it never shows as unknown, even when the
    // dictionary has no entry for 0.
    if (id == 0)
        return EmptyText;
    // The id is matched against each entry's object, not its text. Without a dictionary the index
    // is -1. Example: customer id 7 missing from CustomerNames shows OrderStatusUnknown.
    const int index = names ? names->IndexOfObject(static_cast<std::intptr_t>(id)) : -1;
    return QString::fromStdString(index >= 0 ? names->Strings(index) : OrderStatusUnknown);
}

// A column the data set lacks reads as 0, so a record without that position column counts as not
// placed.
double NumberOf(platform::LocalDataSet &dataSet, const char *field)
{
    return dataSet.FieldIndex(field) >= 0 ? dataSet.AsFloat(field) : 0.0;
}

} // namespace

void TKT_MultiEditor::LoadFromDataSet(platform::LocalDataSet *dataSet)
{
    // Counted before the empty test, so every call, even one that only empties the grid, tells
    // AcceptValue that another record was shown during its save.
    ++ShownCount;
    // Notes being typed stay in the memo until it is left (ShowNotes).
    if (!HasRecords() || !dataSet || !dataSet->Active() || dataSet->IsEmpty()) {
        // NumberFields is left as it was on this path; it is rebuilt only when a record is shown.
        PropertyGrid->Fields.ClearValues();
        ShowNotes(QString());
        return;
    }
    const bool orders = Book->TableName == "disp_order";
    NumberFields.clear();
    if (orders)
        ShowNotes(GetMemoStringValue(dataSet, "ord_notes"));
    else
        ShowNotes(dataSet->FieldIndex("dsc") >= 0 ? QString::fromUtf8(dataSet->AsString("dsc"))
                                                  : QString());

    // Only data set columns with a grid field of the same name are filled; grid fields with no
    // such column keep their earlier value.
    for (const platform::LocalFieldDef &column : dataSet->Fields()) {
        TNUQEditorField *field = PropertyGrid->Fields.FindByName(QString::fromUtf8(column.name));
        if (!field)
            continue;
        // Lower-cased so the comparisons below ignore the case of the grid's field names.
        const QString name = field->Name.toLower();
        std::int64_t id = 0;
        QString text;
        if (name == QLatin1String("timetowork")) {
            // The duration goes into ValueId as well as into the hours-and-minutes text, so an
            // unchanged pick keeps the same id.
            id = NUQ_OrderDuration(dataSet->AsInteger(column.name));
            text = QString::fromStdString(NUQ_TimeToStr(id));
        } else if (name == QLatin1String("status")) {
            text = QString::fromUtf8(dataSet->AsString(column.name));
            // A status missing from StatusNames, or any status when there is no list, shows the
            // unknown text; ValueId stays 0.
            if (!StatusNames || StatusNames->IndexOf(text.toStdString()) < 0)
                text = QString::fromStdString(OrderStatusUnknown);
        } else if (name == QLatin1String("cust_id")) {
            id = dataSet->AsInteger(column.name);
            text = NameOfId(CustomerNames, id);
        } else if (name == QLatin1String("staff_id")) {
            id = dataSet->AsInteger(column.name);
            text = NameOfId(StaffNames, id);
        } else if (name == QLatin1String("own_id")) {
            id = dataSet->AsInteger(column.name);
            text = NameOfId(OwnerNames, id);
        } else if (name == QLatin1String("area_id")) {
            id = dataSet->AsInteger(column.name);
            // The same bound as PendingAreaSearch in the acceptance code: the search for a served
            // area is still running.
            if (id <= -99) {
                text = QStringLiteral("Search process...");
            } else if (id != 0) {
                text = NameOfId(AreaNames, id);
            } else {
                // For an area of 0, orders test longitude and other tables homelon. Example:
                // homelon 12.5 shows "Not served"; 0.0 shows "Empty".
                const bool placed = NumberOf(*dataSet, orders ? "longitude" : "homelon") != 0.0;
                text = placed ? QStringLiteral("Not served") : EmptyText;
            }
        } else if (column.type == platform::LocalFieldType::Float) {
            // Remembered so AcceptValue stores this column's typed text with "." while it is shown
            // with the user's separator.
            NumberFields.insert(name);
            text = ShownNumber(QString::fromUtf8(dataSet->AsString(column.name)));
        } else {
            text = QString::fromUtf8(dataSet->AsString(column.name));
        }
        field->SetValue(text);
        // Narrowed to 32 bits; it stays 0 for status and plain text fields.
        field->ValueId = static_cast<std::int32_t>(id);
    }
}
