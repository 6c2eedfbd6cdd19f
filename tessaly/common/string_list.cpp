/*
 * Out-of-line parts of AStringList: case-insensitive lookup by text, and the bounds check behind
 * Delete, Strings, Objects and PutObject.
 */
#include "tessaly/common/string_list.h"

#include <QString>

#include <stdexcept>

int AStringList::IndexOf(const std::string &text) const
{
    const QString wanted = QString::fromStdString(text);
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const std::string &candidate = Items[i].Text;
        // The byte comparison runs first, so identical texts skip the QString conversion.
        // Otherwise both sides are decoded as UTF-8 and compared without regard to case.
        if (candidate == text ||
            QString::compare(QString::fromStdString(candidate), wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void AStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}
