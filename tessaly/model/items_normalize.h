#pragma once
// The shape every item of an edited package takes: the nine shown fields first
// in column order, numbers clamped and written in one of three forms with the
// given decimal separator, the extension worked out in extended precision,
// then `item_id` and any other fields in their previous order. Also the checks
// made before a package is saved. Main thread only.

#include "tessaly/model/items_package.h"

#include <array>
#include <string>

// The three forms of a package number: "0.00", "0.##" and "0.########".
enum class ItemNumberFormat { TwoDecimals, UpToTwoDecimals, UpToEightDecimals };

// One column of the items grid and of the item editor.
struct ItemColumn
{
    const char *Field;
    const char *Caption;
    const char *Default; // the value a missing field gets
};

inline constexpr int ItemColumnCount = 9;
extern const std::array<ItemColumn, ItemColumnCount> ItemColumns;

inline constexpr const char *ItemIdField = "item_id";
inline constexpr const char *ItemNoField = "item_no";
// The item number of an item not yet chosen.
inline constexpr const char *EmptyItemNo = "Empty";

// `value` rounded and written in `format` with `separator` between the whole
// part and the decimals; a value that is not finite is written as 0. The
// one formatter of package numbers.
std::string FormatItemNumber(long double value, ItemNumberFormat format,
                             const std::string &separator);

// The columns that hold numbers: cost, price, discount, the two quantities
// and the extension.
bool IsItemNumberField(const std::string &name);

// Brings `item` into the shape above; false only without an item.
bool NormalizeItem(TNUQ_Item *item, const std::string &separator);

// An item whose number is absent, empty or "Empty" has not been chosen.
bool HasItemNumber(const TNUQ_Item &item);

// What saving a package asks about. Shipped counts the fully shipped items
// (shipped > 0 and ordered <= shipped); BelowCost the others that have an
// ordered quantity and a discounted price below their cost.
struct ItemsSaveCheck
{
    int Items = 0;
    int Shipped = 0;
    int BelowCost = 0;
    bool AllShipped() const { return Shipped == Items; }
};

// Drops the items without a number (the package's delete events fire), then
// counts the rest.
ItemsSaveCheck PrepareItemsForSave(TNUQ_Items &package);
