/*
 * Turns the main window's gathered state into the commands it offers. Each function reads only its
 * arguments and returns flags, a caption, a choice or a prefill for the window to apply. None
 * keeps state, so the functions can be called in any order.
 */
#include "tessaly/model/command_rules.h"

TPageSubmenus NUQ_PageSubmenus(TActivePage page)
{
    return {page == TActivePage::Geography, page == TActivePage::Schedule};
}

TGeographyMenu NUQ_GeographyMenu(const TGeographyMenuState &state)
{
    const bool g = state.GeoPageActive;
    TGeographyMenu menu;
    menu.All = g;
    // Showing the description needs one trip item and a hidden description window. Clearing trip
    // information needs two or more items.
    menu.ShowTripDescription = g && state.TripItems >= 1 && !state.TripDescriptionShown;
    menu.ClearTripInformation = g && state.TripItems > 1;
    menu.ClearLabels = g && state.MapLabels >= 1;
    return menu;
}

TScheduleMenu NUQ_ScheduleMenu(const TScheduleMenuState &state)
{
    const bool s = state.SchedulePageActive;
    const bool personnelRows = state.Layout == 1;
    TScheduleMenu menu;
    menu.SelectedTrip = s && state.TripAtCell;
    menu.DayTrip = s && state.RowBookItems > 1;
    menu.ViewMode = s;
    // Personnel and area schedules depend on the personnel-row layout (Layout 1), not on whether
    // the schedule page is active. The area one also needs the map to have no area filter.
    menu.PersonnelSchedule = personnelRows && state.RowStaffId != 0;
    menu.AreaSchedule = personnelRows && state.AreaFilter == 0 && state.RowAreaId != 0;
    menu.FullScheduleCaption = state.StateFilter.empty()
                                   ? std::string("Full schedule")
                                   : "State schedule ( " + state.StateFilter + " )";
    // AreaSchedule already implies personnel rows, so the full schedule is hidden exactly when the
    // area schedule is offered.
    menu.FullSchedule = !(personnelRows && menu.AreaSchedule);
    menu.ClearTripInformation = state.TripItems > 1;
    return menu;
}

TOrdersDoubleClick NUQ_OrdersDoubleClick(int y, bool itemsEnabled, bool optimizeEnabled)
{
    // The title row is 21 pixels high.
    if (y < 21)
        return TOrdersDoubleClick::Nothing;
    if (itemsEnabled)
        return TOrdersDoubleClick::Items;
    if (optimizeEnabled)
        return TOrdersDoubleClick::OptimizeSelected;
    return TOrdersDoubleClick::Nothing;
}

bool NUQ_StopLeavesPage(TActivePage page, bool pageGridBusy)
{
    const bool dictionary = page == TActivePage::Personnel || page == TActivePage::Vendors ||
                            page == TActivePage::Customers;
    return dictionary && pageGridBusy;
}

TFindPrefill NUQ_FindPrefill(TFindKind kind, bool editorShowsOrders, const std::string &custNo,
                             int staffId, const std::string &staffText)
{
    if (!editorShowsOrders)
        return {};
    if (kind == TFindKind::Customer)
        return {true, custNo};
    return {true, staffId != 0 ? staffText : std::string()};
}
