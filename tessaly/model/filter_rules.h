#pragma once
// What the filter panel's combos depend on: which combos are filled again
// after a pick, the default items of the area and personnel combos, the
// cache queries that list the areas of a state and the personnel of an area
// or a type, and the clean-up of map views no history state shows any more.
// Values go into the queries as bound values. Main thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <string>

struct _DBFiltersItem;
class BackNextList;
class OrvCGeoMapsList;

// A select on the cache with its bound values.
struct TFilterListQuery
{
    QByteArray Text;
    QVariantList Values;
};

// The filter fields whose combos are filled again, in this order, after a
// pick in the combo of `fieldName`: the state after the country, the
// personnel after the type, the area then the personnel after the state,
// the personnel after the area; none for the others.
QStringList NUQ_FilterDependents(const QString &fieldName);

// The field names of the filter combos.
const QStringList &NUQ_FilterFields();

// Puts what the combo of `fieldName` writes back to its default in `item`.
// True when the field held a value (an id for the area, personnel and
// vendor, else the text or the overdue days).
bool NUQ_ClearFilterValue(_DBFiltersItem &item, const _DBFiltersItem &defaults,
                          const QString &fieldName);

// The states of the shipped reference table, for the state combo.
TFilterListQuery NUQ_StateListQuery();

// Whether the area combo lists only the areas of the chosen state (from the
// cache) rather than every area.
bool NUQ_AreaListFromCache(const _DBFiltersItem &current, const _DBFiltersItem &defaults);
// The first item of the area combo: "All", followed by " ( <state> ) " while
// a state is chosen.
std::string NUQ_AreaDefaultText(const _DBFiltersItem &current, const _DBFiltersItem &defaults);
// The areas of the chosen state, by name (key area_id, text name).
TFilterListQuery NUQ_AreaListQuery(const _DBFiltersItem &current);

// Whether the personnel combo lists only the personnel of the chosen area
// or type (from the cache) rather than everyone.
bool NUQ_StaffListFromCache(const _DBFiltersItem &current, const _DBFiltersItem &defaults);
// The first item of the personnel combo: "All", followed by " ( <area> )"
// while an area is chosen.
std::string NUQ_StaffDefaultText(const _DBFiltersItem &current, const _DBFiltersItem &defaults);
// The named personnel of the chosen type and serving the chosen area, by
// type and name (key staff_id, text name).
TFilterListQuery NUQ_StaffListQuery(const _DBFiltersItem &current, const _DBFiltersItem &defaults);

// Deletes the map views (after the base view 0) that no history state shows
// and renumbers the states' views above each deleted one, so the states'
// indexes stay those of the same views.
void NUQ_DropUnusedGeoMaps(const BackNextList &history, OrvCGeoMapsList &maps);
