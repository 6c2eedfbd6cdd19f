// The filter panel's rules: which combos are filled again after a pick, the
// cache queries behind the area and personnel lists (values bound, never
// pasted), their default items, and the clean-up of unused map views.

#include "tessaly/model/back_next_list.h"
#include "tessaly/model/filter_rules.h"
#include "tessaly/model/geo_maps_list.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test that needs the filter defaults copies them from the default item of a fresh one-state
// history, so checks like `i.Status == def.Status` follow whatever that item holds.
_DBFiltersItem Defaults()
{
    BackNextList history(1);
    return *history.DefaultItem();
}

} // namespace

// Each field maps to the combos that are filled again after a pick on it, in the order they are
// filled. The QStringList comparison is ordered, so a state pick must give the area list before
// the personnel list. Fields with an empty list start no refill at all.
TEST(FilterRules, PickRefillsItsDependentCombosInOrder)
{
    const struct
    {
        const char *field;
        QStringList dependents;
    } cases[] = {
        {"filtcountry", {"filtstate"}},
        {"filttype", {"filtphname"}},
        {"filtstate", {"filtarea", "filtphname"}},
        {"filtarea", {"filtphname"}},
        {"filtphname", {}},
        {"filtstatus", {}},
        {"filtoverdate", {}},
        {"filtvendor", {}},
        {"filtappdate", {}},
    };
    // The field name goes into the failure message so a broken row can be told apart in the loop.
    for (const auto &c : cases)
        EXPECT_EQ(NUQ_FilterDependents(QLatin1String(c.field)), c.dependents) << c.field;
}

TEST(FilterRules, AreaListFollowsTheStateWithTheStateBound)
{
    const _DBFiltersItem def = Defaults();
    _DBFiltersItem cur = def;
    // With the state still at its default, the area list does not come from the cache, and the
    // default item reads plain "All".
    EXPECT_FALSE(NUQ_AreaListFromCache(cur, def));
    EXPECT_EQ(NUQ_AreaDefaultText(cur, def), "All");

    // The apostrophe in the state shows that the value is bound, not pasted: the query text keeps
    // a single `?`, and the state arrives as a QByteArray in Values. Once a state is set, the
    // default text wraps it as "All ( O'Hare ) ", with a trailing blank.
    cur.State = "O'Hare";
    EXPECT_TRUE(NUQ_AreaListFromCache(cur, def));
    EXPECT_EQ(NUQ_AreaDefaultText(cur, def), "All ( O'Hare ) ");
    const TFilterListQuery query = NUQ_AreaListQuery(cur);
    EXPECT_EQ(query.Text, "select area_id,name from disp_area where state=? order by name");
    EXPECT_EQ(query.Values, QVariantList{QByteArray("O'Hare")});
}

// The personnel query is built from three pieces. A chosen type (anything but "All") appends " and
// xtype=?". A nonzero AreaId appends the EXISTS clause with its own `?`. The order-by clause
// always closes the text. Bound values follow the same order: the type as a QByteArray, then the
// area id as a qint64.
TEST(FilterRules, StaffListBindsTypeAndArea)
{
    const _DBFiltersItem def = Defaults();
    const QByteArray base =
        "select staff_id,name,xtype from disp_staff where name<>'' and name is not null";
    const QByteArray area = " AND EXISTS ( select staff_id from disp_serv where "
                            "disp_serv.staff_id=disp_staff.staff_id and disp_serv.area_id=? ) ";
    const QByteArray order = " order by xtype,name";
    struct Case
    {
        const char *name;
        std::string type;
        std::int32_t areaId;
        std::string areaName;
        bool fromCache;
        std::string defaultText;
        QByteArray text;
        QVariantList values;
    };
    // For "both", type "Delivery'--" and area 7 give base + " and xtype=?" + area + order, with
    // values {"Delivery'--", 7}. A type alone still makes the list come from the cache but leaves
    // the default text at "All". Unlike the area combo's text, the area name here is wrapped
    // without a trailing blank.
    const Case cases[] = {
        {"nothing chosen", "All", 0, "All", false, "All", base + order, {}},
        {"a type",
         "Sales",
         0,
         "All",
         true,
         "All",
         base + " and xtype=?" + order,
         {QByteArray("Sales")}},
        {"an area",
         "All",
         5,
         "North 'Ridge'",
         true,
         "All ( North 'Ridge' )",
         base + area + order,
         {qint64(5)}},
        {"both",
         "Delivery'--",
         7,
         "South",
         true,
         "All ( South )",
         base + " and xtype=?" + area + order,
         {QByteArray("Delivery'--"), qint64(7)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy of the defaults, so only the type, area id and area name
        // differ from them.
        _DBFiltersItem cur = def;
        cur.OrderType = c.type;
        cur.AreaId = c.areaId;
        cur.AreaName = c.areaName;
        EXPECT_EQ(NUQ_StaffListFromCache(cur, def), c.fromCache);
        EXPECT_EQ(NUQ_StaffDefaultText(cur, def), c.defaultText);
        const TFilterListQuery query = NUQ_StaffListQuery(cur, def);
        EXPECT_EQ(query.Text, c.text);
        EXPECT_EQ(query.Values, c.values);
    }
}

// The state query takes no argument, yet it still binds "USA" as the country and reads from a
// fixed table path.
TEST(FilterRules, StatesComeFromTheShippedTableWithTheCountryBound)
{
    const TFilterListQuery query = NUQ_StateListQuery();
    EXPECT_EQ(query.Text,
              "select state from \"..\\KTTables\\US_State\" where country=? order by state");
    EXPECT_EQ(query.Values, QVariantList{QByteArray("USA")});
}

// States of the history by their map views; the views in the list.
TEST(FilterRules, UnusedMapViewsAreDroppedAndLaterIndexesLowered)
{
    // statesViews gives the GeoMapIndex of each state added after the defaults. views is how many
    // map items the list holds before the clean-up. The two expected fields give the indexes and
    // the list count afterwards.
    struct Case
    {
        const char *name;
        std::vector<int> statesViews; // map views of the states after the defaults
        int views;
        std::vector<int> expectedViews;
        int expectedCount;
    };
    // In "several unused", states use views 3, 3 and 5 of 6. Only views 0, 3 and 5 stay, so the
    // count is 3, and 3 becomes 1 while 5 becomes 2. In "none used", the indexes 0 and -1 keep
    // only view 0, the count drops to 1, and -1 is left as it is.
    const Case cases[] = {
        {"all used", {1, 2}, 3, {1, 2}, 3},
        {"a middle view unused", {1, 3}, 4, {1, 2}, 3},
        {"several unused", {3, 3, 5}, 6, {1, 1, 2}, 3},
        {"none used", {0, -1}, 4, {0, -1}, 1},
        {"only the base view", {0}, 1, {0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The states added here are read back from Items(1) onward, while the defaults are read
        // through Defaults().
        BackNextList history(2);
        for (int view : c.statesViews) {
            auto state = std::make_unique<_BNValues>(2);
            state->GeoMapIndex = view;
            history.Add(std::move(state));
        }
        // The list starts empty, and default map items are added until it holds `views` of them.
        OrvCGeoMapsList maps({}, {}, 0, 0, 0, 0, 0, 0, 0);
        while (maps.GetCount() < c.views)
            maps.Add(std::make_unique<OrvCGeoMapItem>());
        NUQ_DropUnusedGeoMaps(history, maps);
        EXPECT_EQ(maps.GetCount(), c.expectedCount);
        // The defaults always keep view 0 whatever the states used.
        EXPECT_EQ(history.Defaults()->GeoMapIndex, 0);
        for (std::size_t i = 0; i < c.expectedViews.size(); ++i)
            EXPECT_EQ(history.Items(static_cast<int>(i) + 1)->GeoMapIndex, c.expectedViews[i])
                << "state " << i + 1;
    }
}

// `set` gives every filter a value that differs from its cleared one, and also sets OrderId. Each
// case's predicate tells whether that one field is back to what its combo writes. For Overdue that
// is -1, and for the area, personnel and vendor fields it is id 0 with the name "All".
TEST(FilterRules, ClearingAFilterPutsBackWhatItsComboWrites)
{
    const _DBFiltersItem def = Defaults();
    _DBFiltersItem set = def;
    set.Status = "Hold";
    set.Country = "USA";
    set.State = "TX";
    set.OrderType = "Sales";
    set.Overdue = 0;
    set.AppointmentDate = "2004.02.28";
    set.AreaId = 5;
    set.AreaName = "North";
    set.StaffId = 7;
    set.StaffName = "Bo";
    set.VendorId = 9;
    set.VendorName = "Acme";
    set.OrderId = 42;
    const struct
    {
        const char *field;
        std::function<bool(const _DBFiltersItem &)> cleared;
    } cases[] = {
        {"filtstatus", [&](const _DBFiltersItem &i) { return i.Status == def.Status; }},
        {"filtcountry", [&](const _DBFiltersItem &i) { return i.Country == def.Country; }},
        {"filtstate", [&](const _DBFiltersItem &i) { return i.State == def.State; }},
        {"filttype", [&](const _DBFiltersItem &i) { return i.OrderType == def.OrderType; }},
        {"filtoverdate", [&](const _DBFiltersItem &i) { return i.Overdue == -1; }},
        {"filtappdate",
         [&](const _DBFiltersItem &i) { return i.AppointmentDate == def.AppointmentDate; }},
        {"filtarea", [&](const _DBFiltersItem &i) { return i.AreaId == 0 && i.AreaName == "All"; }},
        {"filtphname",
         [&](const _DBFiltersItem &i) { return i.StaffId == 0 && i.StaffName == "All"; }},
        {"filtvendor",
         [&](const _DBFiltersItem &i) { return i.VendorId == 0 && i.VendorName == "All"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(NUQ_FilterFields().contains(QLatin1String(c.field)));
        _DBFiltersItem item = set;
        EXPECT_TRUE(NUQ_ClearFilterValue(item, def, QLatin1String(c.field)));
        EXPECT_TRUE(c.cleared(item));
        // Only that field changed.
        int changed = 0;
        for (const auto &other : cases)
            changed += other.cleared(item) ? 1 : 0;
        EXPECT_EQ(changed, 1);
        // OrderId is no filter field, so no clear touches it.
        EXPECT_EQ(item.OrderId, 42);
        // Cleared again: nothing was set.
        EXPECT_FALSE(NUQ_ClearFilterValue(item, def, QLatin1String(c.field)));
    }
    // A shown name without its id is no value.
    _DBFiltersItem named = def;
    // With AreaId still 0 the clear reports false, yet it still puts the shown name back to "All".
    // An unknown field name also gives false.
    named.AreaName = "All ( TX ) ";
    EXPECT_FALSE(NUQ_ClearFilterValue(named, def, QStringLiteral("filtarea")));
    EXPECT_EQ(named.AreaName, "All");
    EXPECT_FALSE(NUQ_ClearFilterValue(named, def, QStringLiteral("filtunknown")));
}
