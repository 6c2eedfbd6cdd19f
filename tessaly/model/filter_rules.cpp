/*
 * Encodes which filter combos depend on which and builds what refills them: dependent field lists,
 * resets to the defaults item, cache queries with bound values and the "All" captions. The area
 * and personnel lists come from the cache only while the chosen state, area or type differs from
 * the defaults item. The same comparisons choose the query conditions and the caption suffix.
 * NUQ_DropUnusedGeoMaps separately prunes map views against the back/next history.
 */
#include "tessaly/model/filter_rules.h"

#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"
#include "tessaly/model/geo_maps_list.h"

QStringList NUQ_FilterDependents(const QString &fieldName)
{
    if (fieldName == QLatin1String("filtcountry"))
        return {QStringLiteral("filtstate")};
    if (fieldName == QLatin1String("filttype"))
        return {QStringLiteral("filtphname")};
    if (fieldName == QLatin1String("filtstate"))
        return {QStringLiteral("filtarea"), QStringLiteral("filtphname")};
    if (fieldName == QLatin1String("filtarea"))
        return {QStringLiteral("filtphname")};
    return {};
}

const QStringList &NUQ_FilterFields()
{
    static const QStringList fields = {
        QStringLiteral("filtstatus"),   QStringLiteral("filtcountry"),
        QStringLiteral("filtstate"),    QStringLiteral("filtarea"),
        QStringLiteral("filtphname"),   QStringLiteral("filttype"),
        QStringLiteral("filtoverdate"), QStringLiteral("filtappdate"),
        QStringLiteral("filtvendor")};
    return fields;
}

namespace {

template <typename T>
bool Reset(T &value, const T &neutral)
{
    // Compares before assigning so the caller learns whether the field held anything other than
    // its neutral value.
    const bool set = value != neutral;
    value = neutral;
    return set;
}

} // namespace

bool NUQ_ClearFilterValue(_DBFiltersItem &item, const _DBFiltersItem &defaults,
                          const QString &fieldName)
{
    // The shown names go back with their ids; only the id tells a value.
    const auto named = [](std::int32_t &id, std::string &name, const std::int32_t &neutralId,
                          const std::string &neutralName) {
        // The name is always reset, but only the id decides the result, so a leftover name with a
        // default id gives false.
        name = neutralName;
        return Reset(id, neutralId);
    };
    if (fieldName == QLatin1String("filtstatus"))
        return Reset(item.Status, defaults.Status);
    if (fieldName == QLatin1String("filtcountry"))
        return Reset(item.Country, defaults.Country);
    if (fieldName == QLatin1String("filtstate"))
        return Reset(item.State, defaults.State);
    if (fieldName == QLatin1String("filttype"))
        return Reset(item.OrderType, defaults.OrderType);
    if (fieldName == QLatin1String("filtoverdate"))
        return Reset(item.Overdue, defaults.Overdue);
    if (fieldName == QLatin1String("filtappdate"))
        return Reset(item.AppointmentDate, defaults.AppointmentDate);
    if (fieldName == QLatin1String("filtarea"))
        return named(item.AreaId, item.AreaName, defaults.AreaId, defaults.AreaName);
    if (fieldName == QLatin1String("filtphname"))
        return named(item.StaffId, item.StaffName, defaults.StaffId, defaults.StaffName);
    if (fieldName == QLatin1String("filtvendor"))
        return named(item.VendorId, item.VendorName, defaults.VendorId, defaults.VendorName);
    return false;
}

TFilterListQuery NUQ_StateListQuery()
{
    // The shipped table, named by its path relative to the cache directory.
    return {"select state from \"..\\KTTables\\US_State\" where country=? order by state",
            {QByteArray("USA")}};
}

bool NUQ_AreaListFromCache(const _DBFiltersItem &current, const _DBFiltersItem &defaults)
{
    return current.State != defaults.State;
}

std::string NUQ_AreaDefaultText(const _DBFiltersItem &current, const _DBFiltersItem &defaults)
{
    std::string text = "All";
    // The caption changes only while the area list is filtered; for example, state "TX" gives "All
    // ( TX ) ".
    if (NUQ_AreaListFromCache(current, defaults))
        text += " ( " + current.State + " ) ";
    return text;
}

TFilterListQuery NUQ_AreaListQuery(const _DBFiltersItem &current)
{
    return {"select area_id,name from disp_area where state=? order by name",
            {QByteArray::fromStdString(current.State)}};
}

bool NUQ_StaffListFromCache(const _DBFiltersItem &current, const _DBFiltersItem &defaults)
{
    // Either a chosen area or a chosen type narrows the personnel list.
    return current.AreaId != defaults.AreaId || current.OrderType != defaults.OrderType;
}

std::string NUQ_StaffDefaultText(const _DBFiltersItem &current, const _DBFiltersItem &defaults)
{
    std::string text = "All";
    if (current.AreaId != defaults.AreaId)
        text += " ( " + current.AreaName + " )";
    return text;
}

TFilterListQuery NUQ_StaffListQuery(const _DBFiltersItem &current, const _DBFiltersItem &defaults)
{
    TFilterListQuery query;
    query.Text = "select staff_id,name,xtype from disp_staff where name<>'' and name is not null";
    // Conditions are appended in the same order as their values, so each ? meets its value. With
    // both a type and an area, xtype is bound first, then area_id.
    if (current.OrderType != defaults.OrderType) {
        query.Text += " and xtype=?";
        query.Values << QByteArray::fromStdString(current.OrderType);
    }
    if (current.AreaId != defaults.AreaId) {
        query.Text += " AND EXISTS ( select staff_id from disp_serv where "
                      "disp_serv.staff_id=disp_staff.staff_id and disp_serv.area_id=? ) ";
        query.Values << static_cast<qint64>(current.AreaId);
    }
    query.Text += " order by xtype,name";
    return query;
}

void NUQ_DropUnusedGeoMaps(const BackNextList &history, OrvCGeoMapsList &maps)
{
    // View 0 is never deleted. k advances only past a used view, because after a delete the next
    // view moves down into k.
    int k = 1;
    while (k < maps.GetCount()) {
        bool used = false;
        for (int i = 0; i < history.Count() && !used; ++i)
            used = history.Items(i)->GeoMapIndex == k;
        if (used) {
            ++k;
            continue;
        }
        // Example: views 0-3, with states showing 0 and 3. View 1 is unused, so 3 becomes 2 and
        // view 1 goes. The old view 2 now sits unused at 1, so 2 becomes 1 and it goes. View 1 is
        // now used, leaving view 0 and the old view 3.
        for (int i = 0; i < history.Count(); ++i) {
            _BNValues *state = history.Items(i);
            if (state->GeoMapIndex > k)
                --state->GeoMapIndex;
        }
        maps.Delete(k);
    }
}
