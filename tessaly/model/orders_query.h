#pragma once
// The orders query of the current filters, in the three forms the client
// uses: the local filter of the orders grid, the text that asks the server
// for the matching orders, and a select on the local orders for the
// geographic map.

#include <QByteArray>
#include <QVariantList>

struct _DBFiltersItem;

enum class TOrdersQueryMode {
    LocalFilter = 0, // a condition for the orders grid's table
    Server = 1,      // the SQL text sent to the server
    LocalSelect = 2, // a select on the cached disp_order
};

struct TOrdersQuery
{
    // The text. The local forms carry each filter text as a "?" with its
    // value in Values; the server form quotes them (an apostrophe doubled).
    QByteArray Text;
    QVariantList Values;
};

// `current` is the page's filter item, `defaults` the defaults entry's: a
// filter counts as set when it differs from its default.
TOrdersQuery NUQ_BuildOrdersQuery(TOrdersQueryMode mode, const _DBFiltersItem &current,
                                  const _DBFiltersItem &defaults);
