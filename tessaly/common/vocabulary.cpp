/*
 * Defines the status and personnel words, the SQL texts built from them, and the lightened
 * button-face colour. Each load text is its table's base text with BlockUserFilter appended. The
 * order texts embed the status words, so changing a word changes the SQL as well. The colour is
 * the one mutable value here: ALightenColor derives it during static initialisation, and
 * ASetButtonFaceColor overwrites it later.
 */
#include "tessaly/common/vocabulary.h"

// ---- Vocabulary and cache queries (defined in dependency order) -----------

const std::string OrderStatusOrdered = "Ordered";
const std::string OrderStatusHold = "Hold";
const std::string OrderStatusScheduled = "Scheduled";
const std::string OrderStatusCompleted = "Completed";
const std::string OrderStatusDeleted = "Deleted";
const std::string OrderStatusUnknown = "Unknown";
const std::string StaffTypeDelivery = "Delivery";
const std::string StaffTypeSales = "Sales";
// Starts with a blank and "and" so that it can follow a text that already ends in a where
// condition. It keeps rows whose block_user is '0' or null.
const std::string BlockUserFilter = " and ( block_user='0' or block_user is null )";

// Only rows with one of the five listed statuses pass. A row with any other status, or a null one,
// is never loaded, including rows in OrderStatusUnknown.
const std::string OrdersBaseQuery =
    "select * from disp_order where order_id is not null and order_id<>'0' and (status='" +
    OrderStatusOrdered + "' or status='" + OrderStatusHold + "' or status='" +
    OrderStatusScheduled + "' or status='" + OrderStatusCompleted + "' or status='" +
    OrderStatusDeleted + "')";
// Active orders are every listed status except Deleted. DeletedOrdersQuery below is its complement
// within the base text.
const std::string AllActiveOrdersQuery =
    OrdersBaseQuery + BlockUserFilter + " and status<>'" + OrderStatusDeleted + "'";
const std::string DeletedOrdersQuery =
    OrdersBaseQuery + BlockUserFilter + " and status='" + OrderStatusDeleted + "'";

const std::string ItemsBaseQuery = "select * from disp_item where item_id is not null";
const std::string ItemsLoadQuery = ItemsBaseQuery + BlockUserFilter;

// Keeps personnel with a non-empty name whose xtype is Sales or Delivery. Any other xtype is never
// loaded.
const std::string StaffBaseQuery = "select * from disp_staff where name<>'' and name is not null "
                                   "and ( xtype='" +
                                   StaffTypeSales + "' or xtype='" + StaffTypeDelivery + "')";
const std::string StaffLoadQuery = StaffBaseQuery + BlockUserFilter;

// A customer row passes when either its name or its company is non-empty; the owners text below
// applies the same rule.
const std::string CustomersBaseQuery = "select * from disp_cust where ( (name<>'' and name is "
                                       "not null) or (company<>'' and company is not null) )";
const std::string CustomersLoadQuery = CustomersBaseQuery + BlockUserFilter;

const std::string OwnersBaseQuery = "select * from disp_owner where ( ( name<>'' and name is not "
                                    "null) or (company<>'' and company is not null) )";
const std::string OwnersLoadQuery = OwnersBaseQuery + BlockUserFilter;

// Names its columns instead of using *, so readers of this result see exactly these eight, in this
// order.
const std::string AreasBaseQuery = "select area_id,name,country,state,frlon,frlat,tolon,tolat "
                                   "from disp_area where area_id <> '0' and area_id is not NULL";
const std::string AreasLoadQuery = AreasBaseQuery + BlockUserFilter;

// Both EXISTS clauses drop service rows whose staff or area row is missing from its own table.
const std::string ServiceBaseQuery =
    "select serv_id,area_id,staff_id,timemasklo,timemaskhi from disp_serv where serv_id IS NOT "
    "NULL and area_id IS NOT NULL and staff_id IS NOT NULL and serv_id<>'0' and area_id<>'0' and "
    "staff_id<>'0' AND EXISTS ( select staff_id from disp_staff  where "
    "disp_staff.staff_id=disp_serv.staff_id) AND EXISTS ( select area_id from disp_area  where "
    "disp_area.area_id=disp_serv.area_id )";
const std::string ServiceLoadQuery = ServiceBaseQuery + BlockUserFilter;

// A time row passes only when some service row has the same staff and area pair. Time rows
// therefore depend on the service table, which in turn depends on staff and areas.
const std::string TimeBaseQuery =
    "select time_id,area_id,staff_id,wdate,timemasklo,timemaskhi from disp_time where time_id IS "
    "NOT NULL and area_id IS NOT NULL and staff_id IS NOT NULL and time_id<>'0' and area_id<>'0' "
    "and staff_id<>'0' AND EXISTS (select staff_id,area_id from disp_serv where  "
    "disp_serv.staff_id=disp_time.staff_id AND disp_serv.area_id=disp_time.area_id ) ";
const std::string TimeLoadQuery = TimeBaseQuery + BlockUserFilter;

// ---- Colours ---------------------------------------------------------------

std::uint32_t ALightenColor(std::uint32_t rgb)
{
    // Integer division rounds down. For example, 240 (0xF0) becomes 240 + 15/2 = 247 (0xF7), so
    // the default face 0xFFF0F0F0 gives 0xFFF7F7F7.
    const auto lighten = [](std::uint32_t c) { return c + (255 - c) / 2; };
    const std::uint32_t r = lighten((rgb >> 16) & 0xFF);
    const std::uint32_t g = lighten((rgb >> 8) & 0xFF);
    const std::uint32_t b = lighten(rgb & 0xFF);
    // The alpha byte is always 0xFF, whatever the top byte of the input was.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The usual desktop button face until the shell reports its palette's.
std::uint32_t ButtonFaceLightColor = ALightenColor(0xFFF0F0F0u);

void ASetButtonFaceColor(std::uint32_t rgb)
{
    // Views that read ButtonFaceLightColor see the new value only when they next paint.
    ButtonFaceLightColor = ALightenColor(rgb);
}
