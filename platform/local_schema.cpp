/*
 * Finds a field's position in the table's field list by a case-insensitive name match, or −1.
 */
#include "platform/local_schema.h"

namespace platform {

int LocalTableSchema::FieldIndex(const QByteArray &fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace platform
