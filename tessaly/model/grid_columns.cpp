/*
 * Holds the default column sets of the five data grids and the mapping between grid kinds and
 * their table names. Each set is built once, on the first call, from a list of field, title and
 * width. Build numbers the editable columns in order, in each column's DropDownRows.
 * NUQ_GridKindOfTable and NUQ_TableOfGridKind both search the one GridTables array, so the two
 * directions always agree.
 */
#include "tessaly/model/grid_columns.h"

#include <array>
#include <utility>

namespace {

// One column's field name, title and width in pixels; Auto (-1) is passed through as it stands.
struct Column
{
    const char *field;
    const char *title;
    int width;
};

std::vector<TGridColumnDef> Build(std::initializer_list<Column> columns)
{
    std::vector<TGridColumnDef> defs;
    // Counts only editable columns. In the orders grid, status gets 1, xtype 2, and appointment 3,
    // because over_d_ex is skipped. The skipped columns keep TGridColumnDef's default
    // DropDownRows.
    int editorRow = 0;
    for (const Column &c : columns) {
        TGridColumnDef def;
        def.Field = c.field;
        // Titles are copied exactly, trailing spaces included.
        def.Title = QString::fromLatin1(c.title);
        def.Width = c.width;
        // The edit mark and the overdue count are computed, never edited.
        if (def.Field != "grid_flag" && def.Field != "over_d_ex")
            def.DropDownRows = ++editorRow;
        defs.push_back(std::move(def));
    }
    return defs;
}

constexpr int Auto = -1;

} // namespace

const std::vector<TGridColumnDef> &NUQ_DefaultGridColumns(TGridKind kind)
{
    // The function-local statics are built once, on the first call, whatever kind is asked for.
    // Their initialisation is thread-safe under the language's rules, and the references returned
    // stay valid for the rest of the program.
    static const std::vector<TGridColumnDef> orders = Build({
        {"grid_flag", "!", 16},
        {"status", "Status", 99},
        {"xtype", "Type", 67},
        {"over_d_ex", "Overdue", 60},
        {"appointment", "Scheduled / Hold", 120},
        {"str_no", "Order ID", 100},
        {"cust_no", "Customer ID", 100},
        {"contactname", "Contact name", 130},
        {"area_id", "Served area", 130},
        {"staff_id", "Personnel", 130},
        {"add_date", "Creation date", Auto},
        {"deadline", "Deadline", Auto},
        {"timetowork", "Work time", Auto},
        {"country", "Country", Auto},
        {"state", "State", Auto},
        {"city", "City", 100},
        {"address", "Address", 150},
        {"zip", "ZIP", 50},
        {"contactpost", "Contact position", 121},
        {"contactcomp", "Contact company", 141},
        {"phone1", "First phone", 100},
        {"phone2", "Second phone", 100},
        {"pager", "Pager", 100},
        {"contactstart", "Call after...", 100},
        {"contactstop", "Call before...", 100},
        {"contactstate", "Contact state", 107},
        {"contactcity", "Contact city", 100},
        {"contactaddr", "Contact street", 106},
        {"contactzip", "Contact ZIP", 62},
        {"contactemail", "Contact EMail", 100},
        {"contacturl", "Contact URL", 100},
    });
    // Field names such as "Post", "Country" and "City" keep their mixed case. The cell rules
    // compare names without case, so "area_id" here still gets the served-area rule.
    static const std::vector<TGridColumnDef> customers = Build({
        {"grid_flag", "!", 16},
        {"str_no", "Customer ID", 97},
        {"company", "Company ", 150},
        {"name", "Contact name", 150},
        {"Post", "Contact position", 50},
        {"area_id", "Served area", Auto},
        {"Country", "Country ", 50},
        {"state", "State ", 25},
        {"City", "City ", 100},
        {"address", "Address", 100},
        {"phone1", "First phone", 50},
        {"phone2", "Second phone", 50},
        {"Pager", "Pager ", 50},
        {"fax", "Fax", 50},
        {"zipcode", "ZIP", 50},
        {"contactstart", "Call before...", 100},
        {"contactstop", "Call after...", 100},
        {"email", "Contact EMail ", 100},
        {"url", "Contact URL", 100},
    });
    static const std::vector<TGridColumnDef> staff = Build({
        {"grid_flag", "!", 16},
        {"xtype", "Type", 79},
        {"str_no", "Personnel ID", 100},
        {"company", "Company", 150},
        {"name", "Name", 150},
        {"Post", "Position", 100},
        {"phone1", "First phone", 50},
        {"phone2", "Second phone", 50},
        {"area_id", "Home area", Auto},
        {"fax", "Fax ", 50},
        {"Pager", "Pager ", 50},
        {"Country", "Country ", 50},
        {"state", "State ", 25},
        {"City", "City ", 100},
        {"zipcode", "ZIP", 50},
        {"address", "Address", 100},
        {"contactstart", "Call before...", 100},
        {"contactstop", "Call after...", 100},
        {"email", "Contact EMail ", 100},
        {"url", "Contact URL", 100},
    });
    static const std::vector<TGridColumnDef> owners = Build({
        {"grid_flag", "!", 16},
        {"str_no", "Vendor ID", Auto},
        {"company", "Company", 150},
        {"name", "Contact name", 150},
        {"Post", "Contact position", 50},
        {"area_id", "Served area", Auto},
        {"Country", "Country ", 50},
        {"state", "State ", 25},
        {"City", "City ", 100},
        {"address", "Address", 100},
        {"zipcode", "ZIP", 50},
        {"phone1", "First phone", 50},
        {"phone2", "Second phone", 50},
        {"fax", "Fax ", 50},
        {"Pager", "Pager ", 50},
        {"contactstart", "Call after...", 100},
        {"contactstop", "Call before...", 100},
        {"email", "Contact EMail ", 100},
        {"url", "Contact URL", 100},
    });
    static const std::vector<TGridColumnDef> items = Build({
        {"grid_flag", "!", 16},
        {"str_no", "Item ID", 100},
        {"item_name", "Name", 150},
        {"item_dsc", "Description", 150},
        {"item_cost", "Cost", 79},
        {"item_price", "Price", 100},
        {"item_disc", "Discount (%)", 100},
    });
    // Items, and any value outside the five named kinds, reach the final return and get the items
    // set.
    switch (kind) {
    case TGridKind::Orders:
        return orders;
    case TGridKind::Customers:
        return customers;
    case TGridKind::Staff:
        return staff;
    case TGridKind::Owners:
        return owners;
    case TGridKind::Items:
        break;
    }
    return items;
}

namespace {

// The single table that links each grid kind to its table name, used in both directions below.
constexpr std::array<std::pair<TGridKind, const char *>, 5> GridTables = {{
    {TGridKind::Orders, "disp_order"},
    {TGridKind::Customers, "disp_cust"},
    {TGridKind::Staff, "disp_staff"},
    {TGridKind::Owners, "disp_owner"},
    {TGridKind::Items, "disp_item"},
}};

} // namespace

bool NUQ_GridKindOfTable(const QString &tableName, TGridKind *kind)
{
    // The first match wins, ignoring case, so "DISP_ORDER" gives Orders. A null kind only tests
    // whether the table is a grid table.
    for (const auto &[gridKind, table] : GridTables) {
        if (tableName.compare(QLatin1String(table), Qt::CaseInsensitive) == 0) {
            if (kind)
                *kind = gridKind;
            return true;
        }
    }
    return false;
}

const char *NUQ_TableOfGridKind(TGridKind kind)
{
    for (const auto &[gridKind, table] : GridTables)
        if (gridKind == kind)
            return table;
    // A kind not in the table gives an empty name, never a null pointer.
    return "";
}
