#pragma once
// One state of the back/next history: the filter values of every page, the
// active page and the geographic map view shown. Main thread only.

#include "tessaly/common/pointer_lists.h"

#include <cstdint>
#include <string>

// The filter values of one page. A new item holds zeros and empty texts; the
// history's defaults entry puts in the neutral values ("All", -1 overdue).
struct _DBFiltersItem
{
    std::int32_t StaffId = 0;    // staff_id; 0 no filter
    std::int32_t AreaId = 0;     // area_id; 0 no filter
    std::int32_t Overdue = 0;    // days: -1 no filter, 0 not overdue, n over n days
    std::string Country;         // country filter
    std::string Status;          // order status filter
    std::string VendorName;      // vendor name shown in its combo box
    std::string StaffName;       // personnel name shown
    std::string AreaName;        // served-area name shown
    std::string AppointmentDate; // appointment day, "yyyy.mm.dd"
    std::int32_t VendorId = 0;   // own_id; 0 no filter
    std::string State;           // state filter
    std::string OrderType;       // order type (xtype) filter
    std::int32_t OrderId = 0;    // order to make current in the orders grid

    // Copies all thirteen fields.
    void Assign(const _DBFiltersItem &other) { *this = other; }
};

// A history state: item i belongs to page i. The list owns its items.
class _BNValues : public AClassesList<_DBFiltersItem>
{
public:
    // One new item per page (none for a count below 1).
    explicit _BNValues(int pageCount)
    {
        for (int i = 0; i < pageCount; ++i)
            Add(new _DBFiltersItem);
    }

    std::int32_t ActivePage = 0;  // index of the active page
    std::int32_t GeoMapIndex = 0; // geographic map view shown; -1 none made yet
};
