/*
 * Keeps edited package items in one fixed shape and prepares a package for saving. NormalizeItem
 * rewrites item_id as a 32-bit integer, then moves or adds the nine ItemColumns fields to the
 * front in table order. It then reads the numbers through ReadNumbers, clamps them and writes them
 * back through FormatItemNumber with the caller's separator, working out the extension last.
 * PrepareItemsForSave deletes the items without a chosen number, then counts the rest with the
 * same ReadNumbers clamps. The Column enum indexes ItemColumns, so both must keep the same order.
 */
#include "tessaly/model/items_normalize.h"

#include "tessaly/common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

const std::array<ItemColumn, ItemColumnCount> ItemColumns = {{
    {"item_no", "Item ID", ""},
    {"item_name", "Name", ""},
    {"item_dsc", "Description", ""},
    {"item_cost", "Cost", "0.00"},
    {"item_price", "Price", "0.00"},
    {"item_disc", "Discount (%)", "0.00"},
    {"items_qord", "Ordered", "0.0"},
    {"items_qship", "Shipped", "0.0"},
    {"items_ext", "Extension", "0.00"},
}};

namespace {

// Positions in ItemColumns; IsItemNumberField walks Cost to Extension, so the number columns must
// stay together at the end of the table.
enum Column { Cost = 3, Price = 4, Discount = 5, Ordered = 6, ShippedColumn = 7, Extension = 8 };

// The most digits written after the point; the two "up to" forms have their trailing zeros trimmed
// later in FormatItemNumber, and any other enum value falls back to 2.
int Decimals(ItemNumberFormat format)
{
    switch (format) {
    case ItemNumberFormat::TwoDecimals:
    case ItemNumberFormat::UpToTwoDecimals:
        return 2;
    case ItemNumberFormat::UpToEightDecimals:
        return 8;
    }
    return 2;
}

// The whole text as a 32-bit integer, 0 when it is not one.
std::int32_t IntegerOrZero(const std::string &text)
{
    const std::string trimmed = ATrimmed(text);
    std::int32_t value = 0;
    const char *end = trimmed.data() + trimmed.size();
    // from_chars takes no leading plus and no trailing text, and reports a value beyond 32 bits as
    // out of range, so "+5", "12abc" and "9999999999" all give 0.
    const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
    return error == std::errc() && stop == end ? value : 0;
}

double FieldNumber(const TNUQ_Item &item, const char *name)
{
    const TNUQ_ItemField *field = item.FindField(name);
    // A missing field gives 0, and so does whatever AStrToDouble returns that is infinite or NaN.
    const double value = field ? AStrToDouble(field->value) : 0.0;
    return std::isfinite(value) ? value : 0.0;
}

// The numbers of an item as saving and normalising read them.
struct ItemNumbers
{
    double Cost = 0, Price = 0, Discount = 0, Ordered = 0, Shipped = 0;
};

ItemNumbers ReadNumbers(const TNUQ_Item &item)
{
    // Negatives become 0 and the discount is held to 0..100, so a discount of "150" reads as 100
    // and the extension then comes to 0.
    const auto notNegative = [](double v) { return v < 0 ? 0.0 : v; };
    ItemNumbers n;
    n.Cost = notNegative(FieldNumber(item, ItemColumns[Cost].Field));
    n.Price = notNegative(FieldNumber(item, ItemColumns[Price].Field));
    n.Discount = std::clamp(FieldNumber(item, ItemColumns[Discount].Field), 0.0, 100.0);
    n.Ordered = notNegative(FieldNumber(item, ItemColumns[Ordered].Field));
    n.Shipped = notNegative(FieldNumber(item, ItemColumns[ShippedColumn].Field));
    return n;
}

} // namespace

std::string FormatItemNumber(long double value, ItemNumberFormat format,
                             const std::string &separator)
{
    if (!std::isfinite(value) || value == 0)
        value = 0; // also turns -0 into 0
    const int decimals = Decimals(format);
    // The text below is rounded to the nearest, and a value exactly half way
    // to even; money goes up from half way, so such a value is moved to the
    // one above first.
    const long double scale = std::pow(10.0L, decimals);
    // Example: 0.125 in TwoDecimals scales to exactly 12.5, so value becomes 13 / 100 and is
    // written "0.13", not "0.12"; -0.125 goes to -0.13, away from zero. Only exact halves are
    // moved; a value such as 2.345, which is not exactly half in binary, is left to to_chars.
    const long double scaled = value * scale;
    if (std::isfinite(scaled) && std::fabs(scaled - std::trunc(scaled)) == 0.5L)
        value = (std::trunc(scaled) + std::copysign(1.0L, scaled)) / scale;
    // Enough for the whole part of the largest long double and the decimals.
    char buffer[5000];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return "0";
    std::string text(buffer, end);
    // Example: -0.001 in TwoDecimals gives "-0.00", which loses its sign and becomes "0.00".
    if (text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, text.front() == '-' ? 1 : 0); // a negative value rounded to zero
    const std::size_t point = text.find('.');
    // Example: "1.50" in UpToTwoDecimals becomes "1.5", and "3.00" becomes "3." and then "3";
    // TwoDecimals keeps "3.00".
    if (format != ItemNumberFormat::TwoDecimals && point != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // The point is swapped for the separator only after trimming, so the trimming above always
    // works on '.'.
    const std::size_t at = text.find('.');
    if (at != std::string::npos)
        text.replace(at, 1, separator);
    return text;
}

bool IsItemNumberField(const std::string &name)
{
    for (int c = Cost; c <= Extension; ++c)
        if (name == ItemColumns[c].Field)
            return true;
    return false;
}

bool NormalizeItem(TNUQ_Item *item, const std::string &separator)
{
    if (!item)
        return false;
    // Text that is not a 32-bit integer, such as "abc", becomes "0". A missing item_id is
    // appended, and it ends up after the nine columns once they are moved to the front.
    if (TNUQ_ItemField *id = item->FindField(ItemIdField))
        id->value = std::to_string(IntegerOrZero(id->value));
    else
        item->AddField(ItemIdField, "0");

    for (int c = 0; c < ItemColumnCount; ++c) {
        // Positions 0..c-1 already hold the earlier columns, which have other names, so the index
        // found is at least c. Moving the field to c shifts the fields between one place right and
        // keeps their order. A second field with the same name stays behind.
        int index = item->IndexOfField(ItemColumns[c].Field);
        if (index < 0) {
            item->AddField(ItemColumns[c].Field, ItemColumns[c].Default);
            index = item->Count() - 1;
        }
        // Moved without events: the item keeps the same fields.
        std::vector<void *> &fields = item->List();
        void *field = fields[static_cast<std::size_t>(index)];
        fields.erase(fields.begin() + index);
        fields.insert(fields.begin() + c, field);
    }

    // Read only after the move, so write can reach each number by its column index through
    // Item(column).
    const ItemNumbers n = ReadNumbers(*item);
    const auto write = [&](int column, long double value, ItemNumberFormat format) {
        item->Item(column)->value = FormatItemNumber(value, format, separator);
    };
    write(Cost, n.Cost, ItemNumberFormat::TwoDecimals);
    write(Price, n.Price, ItemNumberFormat::TwoDecimals);
    write(Discount, n.Discount, ItemNumberFormat::UpToTwoDecimals);
    write(Ordered, n.Ordered, ItemNumberFormat::UpToEightDecimals);
    write(ShippedColumn, n.Shipped, ItemNumberFormat::UpToEightDecimals);
    // Worked from the clamped values, not from the stored items_ext text. Example: price 10,
    // ordered 3, discount 25 gives 75 × 10 × 3 × 0.01 = 22.5, written "22.50".
    const long double extension = (100.0L - n.Discount) * static_cast<long double>(n.Price) *
                                  static_cast<long double>(n.Ordered) * 0.01L;
    write(Extension, extension, ItemNumberFormat::TwoDecimals);
    return true;
}

bool HasItemNumber(const TNUQ_Item &item)
{
    const TNUQ_ItemField *number = item.FindField(ItemNoField);
    // The field name is found without regard to case, but the value is compared exactly, so
    // "empty" counts as a chosen number.
    return number && !number->value.empty() && number->value != EmptyItemNo;
}

ItemsSaveCheck PrepareItemsForSave(TNUQ_Items &package)
{
    // Walks backwards so that deleting index i does not shift the items still to be visited; null
    // entries are deleted as well.
    for (int i = package.Count() - 1; i >= 0; --i) {
        const TNUQ_Item *item = package.Item(i);
        if (!item || !HasItemNumber(*item))
            package.Delete(i);
    }
    ItemsSaveCheck check;
    check.Items = package.Count();
    for (int i = 0; i < package.Count(); ++i) {
        const ItemNumbers n = ReadNumbers(*package.Item(i));
        // An item that is both fully shipped and below cost counts only as Shipped. Example:
        // ordered 2, shipped 0, price 10, discount 20, cost 9 gives 80 × 10 × 0.01 = 8 < 9, so it
        // counts as BelowCost.
        if (n.Shipped > 0 && n.Ordered <= n.Shipped)
            ++check.Shipped;
        else if (n.Ordered > 0 && (100 - n.Discount) * n.Price * 0.01 < n.Cost)
            ++check.BelowCost;
    }
    return check;
}
