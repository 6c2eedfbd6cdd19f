#pragma once
// An order's items package: the goods and services delivered with the order,
// each item a list of named text fields. It travels and is cached as the
// `ord_items` blob of `disp_order`: all integers 32-bit signed little-endian,
//   N (items), then per item F (fields), then per field
//   L1, the name's bytes and a zero, L2, the value's bytes and a zero,
// where each length counts the zero. Names and values stay bytes of the
// system code page; they are decoded only where a widget shows them, so an
// untouched text goes back byte for byte. Main thread only.

#include "tessaly/common/pointer_lists.h"

#include <QByteArray>

#include <string>

// One field of an item.
struct TNUQ_ItemField
{
    std::string name;
    std::string value;
};

// One item: its fields in order. Items made by the reader own their fields.
class TNUQ_Item : public AClassesList<TNUQ_ItemField>
{
public:
    // The first field whose name equals `name` with ASCII letter case ignored;
    // none when there is no such field.
    TNUQ_ItemField *FindField(const std::string &name) const;
    // Index of that field, -1 for none.
    int IndexOfField(const std::string &name) const;
    // Appends a field and returns it (the item's add events fire).
    TNUQ_ItemField *AddField(const std::string &name, const std::string &value);
};

// The package: its items in order. Whether it owns them is its maker's
// choice; the reader appends items that own their fields.
class TNUQ_Items : public AClassesList<TNUQ_Item>
{
public:
    // Replaces the content with the package read from `stream` at `position`.
    // All-or-nothing: each count and length is checked against the bytes left
    // (in 64-bit) before it is used, and counts only bound loops, never size
    // an allocation; on any failure the package is empty and the result false.
    // Bytes after the last item are not read.
    bool LoadFromStream(const QByteArray *stream, qsizetype position = 0);

private:
    bool ReadItems(const char *data, qsizetype size, qsizetype position);
};

// Appends the package to `stream` in the blob layout; false without a stream
// or package, or when a text or count does not fit its 32-bit field (nothing
// is appended then).
bool WriteItemsPackage(const TNUQ_Items *package, QByteArray *stream);
