#pragma once
// When the main window's commands are offered: each rule is a small function
// of the state it reads, so that the window only gathers the state and
// applies the answer. No widgets here.

#include <string>

// Which page of the main window is active, as the menus see it.
enum class TActivePage { Orders, Schedule, Geography, Personnel, Vendors, Customers, Other };

// The View menu and the Selection popup offer the Geography submenu only on
// the geographic page and the Schedule submenu only on the schedule page.
struct TPageSubmenus
{
    bool Geography = false;
    bool Schedule = false;
};
TPageSubmenus NUQ_PageSubmenus(TActivePage page);

// The Geography submenu, each time it opens.
struct TGeographyMenuState
{
    bool GeoPageActive = false;
    int TripItems = 0;                 // items of the trips book
    bool TripDescriptionShown = false; // the trip description window is visible
    int MapLabels = 0;                 // labels on the map views
};
struct TGeographyMenu
{
    bool All = false;                 // every item of the submenu
    bool ShowTripDescription = false; // "Show trip description"
    bool ClearTripInformation = false;
    bool ClearLabels = false;
};
TGeographyMenu NUQ_GeographyMenu(const TGeographyMenuState &state);

// The Schedule submenu (and the schedule map's row-header popup), each time
// it opens.
struct TScheduleMenuState
{
    bool SchedulePageActive = false;
    bool TripAtCell = false; // a trip at the map's current cell
    int RowBookItems = 0;    // the current row's book: header and orders
    int Layout = 0;          // 1 personnel rows of one day, 0 days of one person
    int RowStaffId = 0;      // from the current row's header
    int RowAreaId = 0;
    int AreaFilter = 0;      // the map's area filter id, 0 none
    std::string StateFilter; // the map's state filter, empty none
    int TripItems = 0;       // items of the trips book
};
struct TScheduleMenu
{
    bool SelectedTrip = false; // "Selected trip information"
    bool DayTrip = false;      // "Day trip information"
    bool ViewMode = false;
    bool PersonnelSchedule = false;
    bool AreaSchedule = false;
    bool FullSchedule = false;
    std::string FullScheduleCaption;
    bool ClearTripInformation = false; // the Schedule menu's own one
};
TScheduleMenu NUQ_ScheduleMenu(const TScheduleMenuState &state);

// A double click on the orders grid at `y` pixels below its top: nothing on
// the title row (above 21), else the items editor when "Items" is enabled,
// else the optimisation of the selection when "Optimize" is enabled.
enum class TOrdersDoubleClick { Nothing, Items, OptimizeSelected };
TOrdersDoubleClick NUQ_OrdersDoubleClick(int y, bool itemsEnabled, bool optimizeEnabled);

// Stop leaves a dictionary page (personnel, vendors, customers) whose grid is
// still loading for the orders page.
bool NUQ_StopLeavesPage(TActivePage page, bool pageGridBusy);

// The search text a find command starts with. The orders' selection is
// passed only while the property editor shows it; the customer find then
// starts with the editor's customer number, the personnel find with the
// person's name when a person is set (staff id not 0).
enum class TFindKind { Customer, Personnel };
struct TFindPrefill
{
    bool PassSelection = false;
    std::string Text;
};
TFindPrefill NUQ_FindPrefill(TFindKind kind, bool editorShowsOrders, const std::string &custNo,
                             int staffId, const std::string &staffText);
