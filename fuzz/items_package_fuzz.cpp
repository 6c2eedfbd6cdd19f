// Items blobs as a hostile server could send them: the reader takes any bytes
// without reading outside them (the address sanitizer watches a heap copy of
// exactly the input's size), is all-or-nothing, never makes more items or
// fields than the bytes can hold, and what it read writes back to the bytes it
// was read from, trailing bytes aside.

#include "fuzz_check.h"

#include "tessaly/model/items_normalize.h"
#include "tessaly/model/items_package.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    const auto copy = fuzz::OwnedCopy(data, size);
    const QByteArray bytes = QByteArray::fromRawData(copy.get(), static_cast<qsizetype>(size));

    TNUQ_Items package;
    const bool read = package.LoadFromStream(&bytes);
    FUZZ_CHECK(read || package.Count() == 0, "a refused blob leaves an empty package");
    FUZZ_CHECK(!read || size >= 4, "nothing is read from fewer than 4 bytes");
    qsizetype fields = 0;
    for (int i = 0; i < package.Count(); ++i)
        fields += package[i]->Count();
    // 4 bytes per item, 10 per field at least.
    FUZZ_CHECK(!read || 4 + 4 * static_cast<qsizetype>(package.Count()) + 10 * fields <=
                            static_cast<qsizetype>(size),
               "items and fields fit the bytes");
    if (!read)
        return 0;

    QByteArray written;
    FUZZ_CHECK(WriteItemsPackage(&package, &written), "a read package writes");
    // A negative item or field count reads as none and writes as 0, in as
    // many bytes: the package writes no more than it read.
    FUZZ_CHECK(written.size() <= bytes.size(), "a package writes no more than it read");
    TNUQ_Items again;
    FUZZ_CHECK(again.LoadFromStream(&written), "what was written reads back");
    FUZZ_CHECK(again.Count() == package.Count(), "the same items read back");
    for (int i = 0; i < package.Count(); ++i) {
        FUZZ_CHECK(again[i]->Count() == package[i]->Count(), "the same fields read back");
        for (int f = 0; f < package[i]->Count(); ++f)
            FUZZ_CHECK(again[i]->Item(f)->name == package[i]->Item(f)->name &&
                           again[i]->Item(f)->value == package[i]->Item(f)->value,
                       "the same bytes read back");
    }

    // Normalising any read item keeps its fields and puts the nine first.
    for (int i = 0; i < package.Count(); ++i) {
        TNUQ_Item *item = package[i];
        FUZZ_CHECK(NormalizeItem(item, ","), "an item normalises");
        for (int c = 0; c < ItemColumnCount; ++c)
            FUZZ_CHECK(item->IndexOfField(ItemColumns[c].Field) == c, "the nine stand first");
        FUZZ_CHECK(item->FindField(ItemIdField) != nullptr, "an item id is there");
    }
    return 0;
}
