// The geography, trip and schedule commands: when the Geography and Schedule
// submenus offer their items, the Trips switch, reloading trip times,
// clearing trip information and labels, and the schedule's view modes.

#include "tessaly/shell/main_window.h"

#include "platform/local_table.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/model/command_rules.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/message_list_window.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>

namespace {

// The row header of the schedule map's current row; none without one.
const TABookItem *CurrentRowHeader(TKT_ScheduleMap *map)
{
    // The header is item 0 of the current row's book; a missing map, a missing book or an empty
    // book all give null, so each caller checks the result before reading a slot.
    TABook *row = map ? map->GetRowBook(map->GetRow()) : nullptr;
    return row && row->Count() > 0 ? row->Item(0) : nullptr;
}

// The header slots that hold the row's area id and staff id: mmSchedulePopup passes both to the
// menu rules, and SetScheduleViewMode reads RowAreaSlot for mode 1 and RowStaffSlot for mode 2.
constexpr int RowAreaSlot = 3;
constexpr int RowStaffSlot = 4;

} // namespace

// Runs each time a Geography submenu is about to show, so the enabled states follow the data at
// that moment. The state goes through NUQ_GeographyMenu; rules.All is applied to the whole menu
// first, and the three commands are set after it so the blanket call does not overwrite them.
void TOrvCMainForm::mmGeographyPopup(QMenu *menu)
{
    TGeographyMenuState state;
    state.GeoPageActive = ActivePage() == TActivePage::Geography;
    // A missing book or map list counts as zero items.
    state.TripItems = TripsBook ? TripsBook->Count() : 0;
    state.TripDescriptionShown = TripInfoWindow && TripInfoWindow->isVisible();
    state.MapLabels = GeoMaps ? GeoMaps->Labels.Count() : 0;
    const TGeographyMenu rules = NUQ_GeographyMenu(state);
    SetItemsEnabled(menu, rules.All);
    SetCommandEnabled(Command("mmShowMaptripdsc"), rules.ShowTripDescription);
    SetCommandEnabled(Command("mmCleartripinfo"), rules.ClearTripInformation);
    SetCommandEnabled(Command("mmClearlabel"), rules.ClearLabels);
}

// Takes no menu and always sets the same fixed submenus and commands, whichever of its menus is
// opening. ScheduleMapDblClick also calls it to bring the trip commands up to date before
// triggering one.
void TOrvCMainForm::mmSchedulePopup()
{
    TScheduleMenuState state;
    state.SchedulePageActive = ActivePage() == TActivePage::Schedule;
    if (ScheduleMap) {
        // The trip under the map's current cell, found from its column and row.
        state.TripAtCell = ScheduleMap->TripAtCell(ScheduleMap->GetCol(), ScheduleMap->GetRow());
        const TABook *row = ScheduleMap->GetRowBook(ScheduleMap->GetRow());
        state.RowBookItems = row ? row->Count() : 0;
        state.Layout = ScheduleMap->Layout;
        // Without a header, RowAreaId and RowStaffId keep the values the state starts with.
        if (const TABookItem *header = CurrentRowHeader(ScheduleMap)) {
            state.RowAreaId = static_cast<int>(header->GetValue(RowAreaSlot));
            state.RowStaffId = static_cast<int>(header->GetValue(RowStaffSlot));
        }
        state.AreaFilter = ScheduleMap->GetAreaFilter();
        state.StateFilter = ScheduleMap->GetStateFilter();
    }
    state.TripItems = TripsBook ? TripsBook->Count() : 0;
    const TScheduleMenu rules = NUQ_ScheduleMenu(state);
    SetItemsEnabled(Submenu("mmOnetrip"), rules.SelectedTrip);
    SetItemsEnabled(Submenu("mmDaytrip"), rules.DayTrip);
    // Enabling the submenu's own action greys or enables the View mode entry as a whole.
    SetCommandEnabled(Submenu("mmScheduleView")->menuAction(), rules.ViewMode);
    SetCommandEnabled(Command("mmPersonnelschedule"), rules.PersonnelSchedule);
    SetCommandEnabled(Command("mmAreaschedule"), rules.AreaSchedule);
    QAction *full = Command("mmFullschedule");
    // The Full schedule caption comes from the rules and is reset each time the menu opens.
    full->setText(QString::fromStdString(rules.FullScheduleCaption));
    SetCommandEnabled(full, rules.FullSchedule);
    SetCommandEnabled(Command("mmCleartripinfo2"), rules.ClearTripInformation);
}

void TOrvCMainForm::mmTripsClick()
{
    // The suspension is lifted before the null check, so it is cleared even when there is no map.
    TripsRefreshSuspended = false;
    if (!ScheduleMap)
        return;
    // BeginUpdate and EndUpdate bracket the switch and the request, so the map redraws once, after
    // both.
    ScheduleMap->BeginUpdate();
    const bool on = !ScheduleMap->GetShowTrips();
    ScheduleMap->SetShowTrips(on);
    Command("mmTrips")->setChecked(on);
    // Trip times are requested only when the switch turns on; turning it off sends nothing.
    if (on)
        SendTripsRequest();
    ScheduleMap->EndUpdate();
    // Clear cache is usable only while trips are shown.
    SetCommandEnabled(Command("mmClearCache"), on);
}

void TOrvCMainForm::mmClearCacheClick()
{
    // Trip information is cleared first, then the map's trip list, then the cached rows. The map
    // refreshes last, once nothing is left.
    mmCleartripinfoClick();
    if (ScheduleMap)
        ScheduleMap->Trips.Clear();
    if (platform::LocalTable *rounds =
            DataModule ? DataModule->TableByName("disp_round") : nullptr) {
        // Every cached trip time goes; the schedule asks for them again.
        rounds->First();
        // The loop stops only when the table is empty, so it depends on each Delete removing a
        // row.
        while (!rounds->IsEmpty())
            rounds->Delete();
    }
    if (ScheduleMap)
        ScheduleMap->Refresh(TKT_ScheduleMap::RefreshTrips);
}

// Mode 0 is the full schedule, 1 the current row's area and 2 its person, as bound in
// BuildScheduleCommands. Every mode works by setting the filter combos.
void TOrvCMainForm::SetScheduleViewMode(int mode)
{
    // Finds a filter object by its field name. It gives null when there is no filter tool, no such
    // object, or a combo that is not a TAComboBox.
    const auto comboOf = [this](const char *name) -> TAComboBox * {
        QString field = QLatin1String(name);
        _VokObjectItem *object =
            FilterTool ? FilterTool->FindObject(nullptr, nullptr, field) : nullptr;
        return object ? qobject_cast<TAComboBox *>(object->combo.data()) : nullptr;
    };
    TAComboBox *area = comboOf("filtarea");
    TAComboBox *staff = comboOf("filtphname");
    const auto fire = [](TAComboBox *box) {
        if (box && box->OnChange)
            box->OnChange(box);
    };
    // The area combo is reset and its OnChange fired even when it already shows item 0. The staff
    // combo fires only when it actually moves back to 0.
    if (mode == 0) {
        if (area) {
            area->setCurrentIndex(0);
            area->LastIndex = 0;
            fire(area);
        }
        if (staff && staff->currentIndex() > 0) {
            staff->setCurrentIndex(0);
            staff->LastIndex = 0;
            fire(staff);
        }
        return;
    }
    const TABookItem *header = CurrentRowHeader(ScheduleMap);
    // For example, mode 2 with 57 in slot 4 of the header searches the staff combo for the item
    // whose data is 57. With no header, id is 0.
    const std::intptr_t id = header ? header->GetValue(mode == 1 ? RowAreaSlot : RowStaffSlot) : 0;
    TAComboBox *box = mode == 1 ? area : staff;
    // An id of 0 or a missing combo gives -1 at once and leads to the warning.
    int index = id != 0 && box ? box->findData(QVariant::fromValue<qint64>(id)) : -1;
    if (index < 0 && id != 0 && box) {
        // The combo's list is the one it was given when last entered: an
        // area or a person another client added since has a row on the
        // board but no item yet. The list is read again, as entering does.
        VokObjBoxEnter(box);
        index = box->findData(QVariant::fromValue<qint64>(id));
    }
    if (index < 0) {
        // When the id is still not found, the filters are left as they were.
        NUQ_MessageBox(nullptr, QStringLiteral("Filter information is not found"),
                       QStringLiteral("Information"), platform::MB_ICONWARNING);
        return;
    }
    box->FSetItemIndex(index);
}

void TOrvCMainForm::BuildScheduleCommands()
{
    // Each call connects the handlers again, so a second call would run every command twice per
    // trigger.
    const auto bind = [this](const char *name, auto handler) {
        QAction *action = Command(name);
        action->setProperty("built", true);
        connect(action, &QAction::triggered, this, handler);
    };
    bind("mmTrips", [this] { mmTripsClick(); });
    bind("mmClearCache", [this] { mmClearCacheClick(); });
    for (const char *name : {"mmCleartripinfo", "mmCleartripinfo2"})
        bind(name, [this] { mmCleartripinfoClick(); });
    bind("mmClearlabel", [this] { mmClearlabelClick(); });
    bind("mmFullschedule", [this] { SetScheduleViewMode(0); });
    bind("mmAreaschedule", [this] { SetScheduleViewMode(1); });
    bind("mmPersonnelschedule", [this] { SetScheduleViewMode(2); });

    // Each Geography submenu passes itself, so the rules are applied to the menu that is opening.
    for (const char *name : {"mmGeography", "mmGeography2"}) {
        QMenu *menu = Submenu(name);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { mmGeographyPopup(menu); });
    }
    // All three menus share one handler, because mmSchedulePopup works on fixed submenus rather
    // than on the menu that opens.
    for (QMenu *menu : {Submenu("mmSchedule"), Submenu("mmSchedule2"), pmScheduleMode})
        connect(menu, &QMenu::aboutToShow, this, [this] { mmSchedulePopup(); });
}
