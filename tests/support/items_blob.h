#pragma once
// An order's items package written from a table of items, each a list of
// (field, value) pairs, as the items blob stores it.

#include "tessaly/model/items_package.h"

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace test_support {

using ItemFields = std::vector<std::pair<std::string, std::string>>;

inline QByteArray ItemsBlob(const std::vector<ItemFields> &items)
{
    TNUQ_Items package;
    for (const ItemFields &fields : items) {
        auto *item = new TNUQ_Item;
        for (const auto &[name, value] : fields)
            item->AddField(name, value);
        package.Add(item);
    }
    QByteArray bytes;
    WriteItemsPackage(&package, &bytes);
    return bytes;
}

} // namespace test_support
