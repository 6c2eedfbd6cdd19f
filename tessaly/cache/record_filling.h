#pragma once
// Filling record-book items from cached records, with the slot layout the
// whole client relies on:
//
//   table       value slots                        number slots        text slots
//   disp_order  0 id, 1 order_id, 3 area_id,       0 appointment,      0 str_no, 1 status,
//               4 staff_id, 8 duration (minutes)   1 latitude, 2 lon.  2 xtype
//   disp_item   0 id                               none                0 str_no
//   disp_staff  0 id, 1 staff_id, 5 cust_id,       1 homelat, 2 homelon 0 str_no, 2 xtype
//               6 own_id                           3 homelat2, 4 homelon2
//   disp_cust   0 id, 1 cust_id, 3 area_id         as disp_staff        0 str_no
//   disp_owner  0 id, 1 own_id, 3 area_id          as disp_staff        0 str_no
//   any other   0 id, 3 area_id                    as disp_staff        0 str_no
//
// ("id" is JUBNETRECORDID.) Other slots of an item are left alone. Table
// names compare without regard to case. Main thread only; nothing throws.

#include <cstdint>
#include <string>

class TABook;
class TABookItem;

namespace platform {
class LocalDataSet;
}

// Fills the item from the dataset's current record by the table's layout.
void NUQ_FillBookItem(platform::LocalDataSet *dataSet, TABookItem *item,
                      const std::string &tableName);
// The disp_order layout. The duration comes from timetowork: below 15 or
// above 300 gives 60, anything else is rounded down to a multiple of 15.
void NUQ_FillOrderBookItem(platform::LocalDataSet *dataSet, TABookItem *item);
// The duration slot's value for a timetowork value.
std::int32_t NUQ_OrderDuration(std::int64_t timeToWork);

// Fills every item again from the cache; an item whose record is gone is
// removed from the book (its delete events fire). No cursor moves. A data
// bridge's selection that was filled here and has had no item added since,
// when the bridge's last record set updated the table and nothing else
// wrote it since the fill, takes only what that set wrote (a save's values):
// the items come out the same, at a cost that grows with the written
// values the layout reads rather than with the book.
void NUQ_RefreshBookItems(TABook *book);
// Sets grid_flag of every cached record of the book to the value (1: edited
// and saved in this client, 0: not).
void NUQ_SetGridFlag(TABook *book, std::int32_t value);
