// The main window's widgets: the page control over the orders grid, the
// geographic page with its toolbar, the tool windows (filters, property
// editor), the toolbars and the menu tree from which menu bar, toolbars and
// popups are built.
//
// Every command is a named QAction. Commands whose handlers exist carry the
// property "built"; the others keep their captions and stay disabled
// (SetCommandEnabled never enables them).

#include "tessaly/shell/main_window.h"
#include "tessaly/views/geo_paint_box.h"

#include "tessaly/model/command_rules.h"
#include "tessaly/widgets/tool_window.h"

#include "tessaly/shell/status_panels.h"
#include "tessaly/widgets/grid_header.h"
#include "tessaly/widgets/grid_row_header.h"
#include "tessaly/widgets/image_lists.h"

#include "platform/widgets/colored_splitter.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <map>
#include <string>

namespace {

// A submenu's button on a toolbar opens its menu wherever it is clicked: the
// submenu itself has no command of its own to run.
void OpenSubmenusOnClick(QToolBar &bar)
{
    // A toolbar only holds the actions added so far, so this must run after they are added;
    // actions without a menu keep their normal buttons.
    for (QAction *action : bar.actions()) {
        if (!action->menu())
            continue;
        // widgetForAction can return widgets that are not tool buttons, and null; both are left
        // alone.
        if (auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(action)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
}

// False on every command AddItem makes and true on submenu entries and on commands passed to
// MarkBuilt; SetCommandEnabled only enables an action whose mark is true.
constexpr const char *BuiltProperty = "built";
// The image index is kept beside the icon itself; -1 stands for a command with no picture.
constexpr const char *ImageProperty = "imageIndex";
// Ends the hint of a command whose work is not part of the program yet.
const QString NotAvailableSuffix = QStringLiteral(" (not available yet)");

// The icon of a command: its picture in the small toolbar image list.
QIcon SmallTBImage(int index)
{
    return NUQ_GetSmallImages().Icon(index);
}

// One command of the tree. `hint` empty: the hint is the caption.
QAction *AddItem(QMenu *menu, const char *name, const QString &caption, const QString &hint = {},
                 int image = -1)
{
    // The action belongs to its menu; it starts disabled and unbuilt until a Build function marks
    // it.
    auto *action = new QAction(menu);
    action->setObjectName(QLatin1String(name));
    action->setText(caption);
    // Tooltip and status tip start with the same text, so ShowBuiltState's suffix can later be
    // checked on the tooltip and written to both.
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(action->toolTip());
    action->setIcon(SmallTBImage(image));
    action->setProperty(ImageProperty, image);
    action->setProperty(BuiltProperty, false);
    action->setEnabled(false);
    menu->addAction(action);
    return action;
}

// A submenu of the tree; its own entry carries the same name.
QMenu *AddSubmenu(QWidget *parentMenu, const char *name, const QString &caption,
                  const QString &hint = {}, int image = -1)
{
    // The menu and its entry in the parent carry the same name, so Submenu(name) finds the menu
    // and Command(name) can find its entry.
    auto *menu = new QMenu(caption, parentMenu);
    menu->setObjectName(QLatin1String(name));
    menu->setToolTipsVisible(true);
    QAction *entry = menu->menuAction();
    entry->setObjectName(QLatin1String(name));
    entry->setToolTip(hint.isEmpty() ? caption : hint);
    entry->setIcon(SmallTBImage(image));
    // Not disabled here either, unlike AddItem's commands, so SetCommandEnabled can switch the
    // entry on and off.
    entry->setProperty(BuiltProperty, true); // a submenu opens by itself
    // Only a menu bar or a menu takes the submenu; any other parent leaves it unattached.
    if (auto *bar = qobject_cast<QMenuBar *>(parentMenu))
        bar->addMenu(menu);
    else if (auto *parent = qobject_cast<QMenu *>(parentMenu))
        parent->addMenu(menu);
    return menu;
}

// The action must not be null: the names passed in BuildMenus are all in MenuTable.
void MarkBuilt(QAction *action)
{
    action->setProperty(BuiltProperty, true);
    action->setEnabled(true);
}

// A grid with its own header widgets that selects whole rows and starts disabled.
QTableView *MakeGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setHorizontalHeader(new TGridHeader(grid));
    grid->setVerticalHeader(new TGridRowHeader(grid));
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The user moves columns by their titles; the layout settings keep where.
    grid->horizontalHeader()->setSectionsMovable(true);
    // Rows are 18 pixels high.
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setEnabled(false);
    return grid;
}

// With no grid wanted the page is left without a layout, and the caller gives it one, as
// BuildPages does for the schedule and geographic pages.
QWidget *MakeGridPage(QTabWidget *pages, const char *name, const QString &caption, int image,
                      QTableView **grid, const char *gridName)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QLatin1String(name));
    page->setProperty("hint", caption); // the page's name, shown by ApplyPagesViewMode
    if (grid) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        *grid = MakeGrid(page, gridName);
        layout->addWidget(*grid);
    }
    const QIcon icon = SmallTBImage(image);
    // The icon is kept on the page as well as on its tab.
    page->setProperty("icon", icon);
    pages->addTab(page, icon, caption);
    return page;
}

// What one table entry adds to its parent menu.
enum class EntryKind {
    Item,          // a command
    Submenu,       // a submenu; later entries name it as their parent
    LinkedSubmenu, // a submenu showing the commands of `linked`
    Linked,        // the commands of `linked`, straight into the parent
    Separator,
};

// Bits that combine, e.g. Checkable | Checked is 0x3 for a command that starts ticked.
enum EntryFlag : unsigned {
    Checkable = 0x1,
    Checked = 0x2,
    Hidden = 0x4,
    NoToolTip = 0x8, // the hint shows in the status bar only
};

// One entry of the menu tree. `parent` names the menu it goes in
// ("TBMainMenu": the menu bar); an empty hint is the caption; `group` names
// the exclusive group of a checkable command.
struct MenuEntry
{
    EntryKind kind;
    // The named menu must be made by an earlier entry, because BuildMenus looks parents up by name
    // while it walks the table.
    const char *parent;
    const char *name = "";
    const char *caption = "";
    const char *hint = "";
    int image = -1;
    unsigned flags = 0;
    // Entries with the same group name share one QActionGroup, whichever menu they are in.
    const char *group = nullptr;
    // The linked menu must be filled by earlier entries; its QAction objects are added themselves,
    // so a check or an enabled state shows in both places.
    const char *linked = nullptr;
};

using K = EntryKind;

// The menu tree in the order it is built: the menu bar, then the popups.
const MenuEntry MenuTable[] = {
    // Session
    {K::Submenu, "TBMainMenu", "mmSession", "Session"},
    {K::Item, "mmSession", "mmBegin", "Connect", "Connect to server", 4},
    {K::Item, "mmSession", "mmStop", "Stop", "", 3},
    {K::Item, "mmSession", "mmEnd", "End", "End session", 2},
    {K::Separator, "mmSession"},
    {K::Item, "mmSession", "mmGet", "Load", "Load orders", 5},
    {K::Separator, "mmSession"},
    {K::Item, "mmSession", "mmClose", "Exit", "Exit program", 17},

    // View
    {K::Submenu, "TBMainMenu", "mmView", "View", "View properties"},
    {K::Submenu, "mmView", "mmNavigation", "Navigation", "View navigation"},
    {K::Item, "mmNavigation", "mmBack", "Back", "Go back", 0},
    {K::Item, "mmNavigation", "mmNext", "Next", "Go forward", 1},
    {K::Item, "mmNavigation", "mmTrips", "Trips", "Use trips on the schedule", 6, Checkable},
    {K::Separator, "mmNavigation"},
    {K::Item, "mmNavigation", "mmSetup", "Setup", "Setup program", 15},
    {K::Submenu, "mmView", "mmActivepage", "Active page", "Set active page"},
    {K::Item, "mmActivepage", "mmActivepageEmpty", "Empty"},

    {K::Submenu, "mmView", "mmGeography", "Geography", "Geography tools", 34},
    {K::Item, "mmGeography", "mmMoveleft", "Move to left", "Move map to left", 20},
    {K::Item, "mmGeography", "mmMovetoright", "Move to right", "Move map to right", 21},
    {K::Item, "mmGeography", "mmMovetotop", "Move to top", "Move map to top", 22},
    {K::Item, "mmGeography", "mmMovetobottom", "Move to bottom", "Move map to bottom", 23},
    {K::Item, "mmGeography", "mmZoomIn", "Zoom In", "", 24, Checkable | Checked, "GeoToolGroup12"},
    {K::Item, "mmGeography", "mmZoomOut", "Zoom Out", "", 25, Checkable, "GeoToolGroup12"},
    {K::Item, "mmGeography", "mmSelectframe", "Select region", "", 26, Checkable, "GeoToolGroup12"},
    {K::Item, "mmGeography", "mmHand", "Hand tool", "", 27, Checkable, "GeoToolGroup12"},
    {K::Item, "mmGeography", "mmSetmapcenter", "Set map center", "", 28, Checkable,
     "GeoToolGroup12"},
    {K::Item, "mmGeography", "mmSelectmapobject", "Select map object", "", 29, Checkable,
     "GeoToolGroup12"},
    {K::Item, "mmGeography", "mmShoworders", "Show orders", "", 30, Checkable},
    {K::Item, "mmGeography", "mmZoomorders", "Zoom by selected orders", "", 31},
    {K::Separator, "mmGeography"},
    {K::Item, "mmGeography", "mmShowMaptripdsc", "Show trip description", "", 49},
    {K::Separator, "mmGeography"},
    {K::Item, "mmGeography", "mmCleartripinfo", "Clear trip information", "", 50},
    {K::Item, "mmGeography", "mmClearlabel", "Clear labels", "", 51},

    {K::Submenu, "mmView", "mmSchedule", "Schedule", "Schedule...", 33},
    {K::Submenu, "mmSchedule", "mmDaytrip", "Day trip information"},
    {K::Item, "mmDaytrip", "mmTripMap", "Geographical map", "Trip on the geographical map", 54},
    {K::Item, "mmDaytrip", "mmTripDesc", "Description", "Trip description", 53},
    {K::Item, "mmDaytrip", "mmTripMapDesc", "Map and description", "Trip map and description", 49},
    {K::Submenu, "mmSchedule", "mmOnetrip", "Selected trip information"},
    {K::Item, "mmOnetrip", "mmOneTripMap", "Geographical map", "Trip on the geographical map", 54},
    {K::Item, "mmOnetrip", "mmOneTripDesc", "Description", "Trip description", 53},
    {K::Item, "mmOnetrip", "mmOneTripMapDesc", "Map and description", "Trip map and description",
     49},
    {K::Submenu, "mmSchedule", "mmScheduleView", "View mode", "Schedule view mode"},
    {K::Item, "mmScheduleView", "mmFullschedule", "Full schedule", "", 33, Checkable | Checked,
     "ScheduleViewGroup"},
    {K::Item, "mmScheduleView", "mmAreaschedule", "Area schedule", "", 40, Checkable,
     "ScheduleViewGroup"},
    {K::Item, "mmScheduleView", "mmPersonnelschedule", "Personnel schedule", "", 35, Checkable,
     "ScheduleViewGroup"},
    {K::Separator, "mmSchedule"},
    {K::Item, "mmSchedule", "mmCleartripinfo2", "Clear trip information", "", 50},

    {K::Separator, "mmView"},
    {K::Submenu, "mmView", "mmToolbars", "Tool windows", "Toolbars"},
    {K::Item, "mmToolbars", "mmViewEditor", "Property editor", "Editor window"},
    {K::Item, "mmToolbars", "mmViewSession", "Session", "Session toolbar"},
    {K::Item, "mmToolbars", "mmViewNav", "Navigation", "Navigation toolbar"},
    {K::Item, "mmToolbars", "mmViewActions", "Actions", "Actions toolbar"},
    {K::Item, "mmToolbars", "mmViewTools", "Tools", "Tools toolbar"},
    {K::Item, "mmToolbars", "mmViewFilters", "Database filters"},
    {K::Submenu, "mmView", "mmToolbarsmode", "Toolbars mode"},
    {K::Item, "mmToolbarsmode", "mmImageandtext", "Image and text", "Image and text on the button",
     -1, Checkable},
    {K::Item, "mmToolbarsmode", "mmTextonly", "Text only", "Text only on the button", -1,
     Checkable},
    {K::Item, "mmToolbarsmode", "mmImageonly", "Image only", "Image only on the button", -1,
     Checkable},
    {K::Submenu, "mmView", "mmPagesMode", "Pages mode"},
    {K::Item, "mmPagesMode", "mmImageandtext2", "Image and text", "Image and text on the page", -1,
     Checkable},
    {K::Item, "mmPagesMode", "mmTextonly2", "Text only", "Text only on the page", -1, Checkable},
    {K::Item, "mmPagesMode", "mmImageonly2", "Image only", "Image only on the page", -1, Checkable},
    {K::Separator, "mmView"},
    {K::Submenu, "mmView", "mmUsedfilters", "Used filters"},
    {K::Item, "mmUsedfilters", "filtvendor", "Vendor", "Filter by vendor", -1, Checkable | Hidden},
    {K::Item, "mmUsedfilters", "filtstatus", "Status", "Filter by order status", -1, Checkable},
    {K::Item, "mmUsedfilters", "filtcountry", "Country", "Filter by country", -1, Checkable},
    {K::Item, "mmUsedfilters", "filtstate", "State", "Filter by state", -1, Checkable},
    {K::Item, "mmUsedfilters", "filtarea", "Area", "Filter by served area", -1, Checkable},
    {K::Item, "mmUsedfilters", "filtphname", "Personnel", "Filter by personnel", -1, Checkable},
    {K::Item, "mmUsedfilters", "filttype", "Type", "Filter by order type", -1, Checkable},
    {K::Item, "mmUsedfilters", "filtoverdate", "Overdue", "Filter by overdue", -1, Checkable},
    {K::Separator, "mmUsedfilters"},
    {K::Item, "mmUsedfilters", "filt_constructor", "Filter constructor", "", -1, Checkable},
    {K::Separator, "mmUsedfilters"},
    {K::Item, "mmUsedfilters", "mmLoaddefault", "Load default", "Load default filters"},
    {K::Item, "mmUsedfilters", "mmSavecurerent", "Save current", "Save current filters"},
    {K::Separator, "mmView"},
    {K::Submenu, "mmView", "mmOrderfields", "Order fields", "", 32},
    {K::Item, "mmOrderfields", "mmOrderfieldsEmpty", "Empty"},
    {K::Submenu, "mmView", "mmCustomerFields", "Customer fields", "", 36, Hidden},
    {K::Item, "mmCustomerFields", "mmCustomerFieldsEmpty", "Empty"},
    {K::Submenu, "mmView", "mmPersonnelfields", "Personnel fields", "", 35},
    {K::Item, "mmPersonnelfields", "mmPersonnelfieldsEmpty", "Empty"},

    // Actions
    {K::Submenu, "TBMainMenu", "mmActions", "Actions"},
    {K::Submenu, "mmActions", "mmNew", "New", "Create new...", 16},
    {K::Item, "mmNew", "mmCreateorder", "Create order", "", 32},
    {K::Item, "mmNew", "mmCreatecustomer", "Create customer", "", 36},
    {K::Item, "mmNew", "mmCreateitem", "Create item", "Create line item", 18},
    {K::Separator, "mmActions"},
    {K::Item, "mmActions", "mmItems", "Items", "Order items", 18},
    {K::Item, "mmActions", "mmTimemap", "Time map", "", 7},
    {K::Item, "mmActions", "mmShowmap", "Map label", "Put label on the map", 19},
    {K::Separator, "mmActions"},
    {K::Submenu, "mmActions", "mmOptimize", "Optimize", "Optimize...", 8},
    {K::Item, "mmOptimize", "mmOptSelected", "Selected orders", "Optimize selected orders", 47},
    {K::Item, "mmOptimize", "mmOptVisible", "Visible orders", "Optimize visible orders", 48},
    {K::Item, "mmActions", "mmArea", "Area", "Check served area", 9},
    {K::Item, "mmActions", "mmDelete", "Delete", "Delete selected items", 10},

    // Tools
    {K::Submenu, "TBMainMenu", "mmTools", "Tools"},
    {K::Submenu, "mmTools", "mmSearch", "Search", "Search tools", 11},
    {K::Item, "mmSearch", "mmFindaddress", "Find address", "", 43},
    {K::Item, "mmSearch", "mmFindorder", "Find order", "", 45},
    {K::Item, "mmSearch", "mFindcustomer", "Find customer", "", 44},
    {K::Item, "mmSearch", "mmFindpersonnel", "Find personnel", "", 46},
    {K::Item, "mmSearch", "mmFindItem", "Find item", "", 52, NoToolTip},
    {K::Separator, "mmTools"},
    {K::Submenu, "mmTools", "mmPrint", "Print", "Print tools", 12},
    {K::Item, "mmPrint", "mmPrintorders", "Orders ", "Print orders", 32},
    {K::Item, "mmPrint", "mmPrintpersonnel", "Personnel", "Print personnel", 35},
    {K::Item, "mmPrint", "mmPrintgeomap", "Geographical map", "Print geographical map", 34},
    {K::Submenu, "mmTools", "mmReports", "Reports", "Report tools", 13},
    {K::Item, "mmReports", "mmGenreport", "Generate report", "", 42},
    {K::Item, "mmReports", "mmTmplmaster", "Templates master", "", 41},

    // Additional
    {K::Submenu, "TBMainMenu", "mmAdditional", "Additional", "Additional actions"},
    {K::Item, "mmAdditional", "mmCopyastext2", "Copy selection as text",
     "Copy test data to clipboard"},
    {K::Separator, "mmAdditional"},
    {K::Item, "mmAdditional", "mmCleareditlabels2", "Clear edit history"},
    {K::Separator, "mmAdditional"},
    {K::Item, "mmAdditional", "mmClearCache", "Reload trip times"},
    {K::Separator, "mmAdditional"},
    {K::Item, "mmAdditional", "mmSetup2", "Setup", "Setup program"},

    // Help
    {K::Submenu, "TBMainMenu", "mmHelp", "Help"},
    {K::Item, "mmHelp", "mmUsertutorial", "Qel Scheduler Tutorial"},
    {K::Separator, "mmHelp"},
    {K::Item, "mmHelp", "mmQelSite", "Tolvane Web Site"},
    {K::Separator, "mmHelp"},
    {K::Item, "mmHelp", "mmAbout", "About", "About the program"},

    // The Selection popup; its own "Selection" entry is kept hidden.
    {K::Submenu, "pmSelection", "mmSelection", "Selection", "Selection...", -1, Hidden},
    {K::LinkedSubmenu, "pmSelection", "mmActions2", "Actions", "Selection actions", -1, 0, nullptr,
     "mmActions"},
    {K::LinkedSubmenu, "pmSelection", "mmGeography2", "Geography", "", 34, 0, nullptr,
     "mmGeography"},
    {K::LinkedSubmenu, "pmSelection", "mmSchedule2", "Schedule", "Schedule map", 33, 0, nullptr,
     "mmSchedule"},
    {K::Separator, "pmSelection"},
    {K::LinkedSubmenu, "pmSelection", "mmSearch2", "Search", "Search tools", 11, 0, nullptr,
     "mmSearch"},
    {K::Separator, "pmSelection"},
    {K::Submenu, "pmSelection", "mmActivepage2", "Active page", "Set active page"},
    {K::Item, "mmActivepage2", "mmActivepage2Empty", "Empty"},
    {K::Separator, "pmSelection"},
    {K::Item, "pmSelection", "mmCopyastext", "Copy selection as text ", "Copy test data"},
    {K::Separator, "pmSelection"},
    {K::Item, "pmSelection", "mmCleareditlabels", "Clear edit history"},

    // The toolbars' popup.
    {K::LinkedSubmenu, "pmToolbars", "mmToolbars2", "Tool windows", "", -1, 0, nullptr,
     "mmToolbars"},
    {K::LinkedSubmenu, "pmToolbars", "mmToolbarsmode2", "Toolbars mode", "", -1, 0, nullptr,
     "mmToolbarsmode"},
    {K::LinkedSubmenu, "pmToolbars", "mmUsedfilters2", "Used filters", "", -1, 0, nullptr,
     "mmUsedfilters"},

    // The schedule map's popup: the Schedule menu's commands.
    {K::Linked, "pmScheduleMode", "", "", "", -1, 0, nullptr, "mmSchedule"},

    // The grid columns' popup, filled by the column lists.
    {K::Item, "pmGridFields", "pmGridFieldsEmpty", "Empty"},
};

// A toolbar showing the commands of one menu.
struct ToolbarEntry
{
    // The toolbar's object name.
    const char *name;
    const char *caption;
    // The menu whose actions, as they are at build time, fill the toolbar.
    const char *menu;
    // Where BuildDocks stores the new toolbar in the window.
    QToolBar *TOrvCMainForm::*member;
};

// Read by BuildDocks, after BuildMenus has made every menu it names.
const ToolbarEntry ToolbarTable[] = {
    {"TBSession", "Session", "mmSession", &TOrvCMainForm::TBSession},
    {"TBActions", "Selection actions", "mmActions", &TOrvCMainForm::TBActions},
    {"TBNavigation", "Navigation", "mmNavigation", &TOrvCMainForm::TBNavigation},
    {"TBTools", "Additional", "mmTools", &TOrvCMainForm::TBTools},
};

// A child of the window by name, kept in `kept` once found: building the
// menus and the commands' states look names up hundreds of times, and a
// search of the whole window is slow. A known name is looked up without a
// copy of it; a child gone since is searched for again.
template <typename Child>
Child *FindKeptChild(const QObject &window, QHash<QByteArray, QPointer<Child>> &kept,
                     const char *name)
{
    // fromRawData wraps the name without copying it, just for the lookup; a known entry whose
    // QPointer has gone null, because its child was destroyed, falls through to a new search.
    const auto known = kept.constFind(QByteArray::fromRawData(name, qstrlen(name)));
    if (known != kept.cend() && *known)
        return *known;
    // operator[] copies the name into the table; if findChild finds nothing the entry holds null,
    // the call returns null, and the next call searches again.
    QPointer<Child> &found = kept[QByteArray(name)];
    if (!found)
        found = window.findChild<Child *>(QLatin1String(name));
    return found;
}

} // namespace

// The order is needed: BuildDocks fills the toolbars from menus and uses pmToolbars, which
// BuildMenus makes, and puts the geographic commands on TBGeoTools, which BuildPages makes.
void TOrvCMainForm::BuildLayout()
{
    setObjectName(QStringLiteral("TOrvCMainForm"));
    setWindowTitle(QStringLiteral("Qel Scheduler Client"));
    resize(1024, 700);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    BuildPages();
    BuildMenus();
    BuildDocks();
    BuildToolWindowCommands();
    BuildStatusBar();
}

void TOrvCMainForm::BuildPages()
{
    MainInfoPanel = new QWidget(this);
    MainInfoPanel->setObjectName(QStringLiteral("MainInfoPanel"));
    auto *layout = new QVBoxLayout(MainInfoPanel);
    layout->setContentsMargins(0, 0, 0, 0);

    // The splitter holds the page control above the orders grid; neither can be dragged shut.
    OrdMapSplitter = new platform::ColoredSplitter(Qt::Vertical, MainInfoPanel);
    OrdMapSplitter->setObjectName(QStringLiteral("OrdMapSplitter"));
    OrdMapSplitter->setChildrenCollapsible(false);
    layout->addWidget(OrdMapSplitter);

    OrdMapPages = new QTabWidget(OrdMapSplitter);
    OrdMapPages->setObjectName(QStringLiteral("OrdMapPages"));
    // The tabs are numbered in creation order: Orders 0, Schedule 1, Geography 2, Personnel 3,
    // Vendors 4, Customers 5, Items 6; code elsewhere finds pages with indexOf.
    OrderPage = MakeGridPage(OrdMapPages, "OrderPage", QStringLiteral("Orders/Appointments"), 32,
                             nullptr, nullptr);
    MapPage =
        MakeGridPage(OrdMapPages, "MapPage", QStringLiteral("Schedule"), 33, nullptr, nullptr);
    GeoMapPage =
        MakeGridPage(OrdMapPages, "GeoMapPage", QStringLiteral("Geography"), 34, nullptr, nullptr);
    StaffPage = MakeGridPage(OrdMapPages, "StaffPage", QStringLiteral("Personnel"), 35, &StaffGrid,
                             "StaffGrid");
    OwnerPage =
        MakeGridPage(OrdMapPages, "OwnerPage", QStringLiteral("Vendors"), 37, &OwnGrid, "OwnGrid");
    CustPage = MakeGridPage(OrdMapPages, "CustPage", QStringLiteral("Customers"), 36, &CustGrid,
                            "CustGrid");
    ItemsPage = MakeGridPage(OrdMapPages, "ItemsPage", QStringLiteral("Items"), 18, &ItemsGrid,
                             "ItemsGrid");
    // The schedule map fills its page (created by the constructor).
    auto *mapLayout = new QVBoxLayout(MapPage);
    // The schedule map is placed into this layout elsewhere; zero margins let it fill the page.
    mapLayout->setContentsMargins(0, 0, 0, 0);

    // Geographic page: its toolbar on top, the map picture below.
    auto *geoLayout = new QVBoxLayout(GeoMapPage);
    geoLayout->setContentsMargins(0, 0, 0, 0);
    // No spacing, so the geographic toolbar and the map picture touch.
    geoLayout->setSpacing(0);
    GeoDock3 = new QWidget(GeoMapPage);
    GeoDock3->setObjectName(QStringLiteral("GeoDock3"));
    auto *geoDockLayout = new QVBoxLayout(GeoDock3);
    geoDockLayout->setContentsMargins(0, 0, 0, 0);
    TBGeoTools = new QToolBar(QStringLiteral("Geographical tools"), GeoDock3);
    TBGeoTools->setObjectName(QStringLiteral("TBGeoTools"));
    // The geographic toolbar stays fixed on its page: it can neither float nor move.
    TBGeoTools->setFloatable(false);
    TBGeoTools->setMovable(false);
    TBGeoTools->setIconSize(QSize(16, 16));
    geoDockLayout->addWidget(TBGeoTools);
    geoLayout->addWidget(GeoDock3);
    // Resizable while there is no picture, so the label fills the view; GeoMapToScreen switches
    // that off when it shows a picture and back on when there is none.
    GeoBox = new QScrollArea(GeoMapPage);
    GeoBox->setObjectName(QStringLiteral("GeoBox"));
    // Made without a parent: setWidget gives it to the scroll area.
    GeoImage = new QLabel;
    GeoImage->setObjectName(QStringLiteral("GeoImage"));
    // Plain text, so a label text is never read as rich text.
    GeoImage->setTextFormat(Qt::PlainText);
    GeoImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    GeoBox->setWidget(GeoImage);
    GeoBox->setWidgetResizable(true);
    // A child of the picture label, so it lies over the picture and scrolls with it;
    // GeoMapToScreen sets its geometry to the picture's size.
    GeoPaintBox = new TGeoPaintBox(GeoImage);
    // Stretch 1 gives the scroll area all the height below the toolbar.
    geoLayout->addWidget(GeoBox, 1);

    GeoOrdSelTimer = new QTimer(this);
    GeoOrdSelTimer->setObjectName(QStringLiteral("GeoOrdSelTimer"));

    // The orders grid is the splitter's second pane, below the pages.
    OrdersGrid = MakeGrid(OrdMapSplitter, "OrdersGrid");
    // Unlike the page grids, the orders grid does not step through its
    // columns with Tab: Tab goes on to the next control.
    OrdersGrid->setTabKeyNavigation(false);
    // Adding both again puts them in a fixed order, pages first and grid second, which the stretch
    // factors below count on.
    OrdMapSplitter->addWidget(OrdMapPages);
    OrdMapSplitter->addWidget(OrdersGrid);
    OrdMapSplitter->setStretchFactor(0, 0);
    // Extra height goes to the orders grid; the page control keeps its size.
    OrdMapSplitter->setStretchFactor(1, 1);
    setCentralWidget(MainInfoPanel);
}

// The content widget is named after the dock, e.g. "TBFilters" gives "TBFiltersContent".
QDockWidget *TOrvCMainForm::MakeToolWindow(const char *name, const QString &caption)
{
    auto *dock = new QDockWidget(caption, this);
    dock->setObjectName(QLatin1String(name));
    auto *content = new QWidget(dock);
    content->setObjectName(QLatin1String(name) + QLatin1String("Content"));
    dock->setWidget(content);
    return dock;
}

void TOrvCMainForm::BuildDocks()
{
    // Each toolbar holds its menu's own QAction objects, so a command's enabled or checked state
    // shows on both; a right click opens pmToolbars, which BuildMenus has already made.
    for (const ToolbarEntry &entry : ToolbarTable) {
        auto *bar = new QToolBar(QLatin1String(entry.caption), this);
        bar->setObjectName(QLatin1String(entry.name));
        bar->setIconSize(QSize(16, 16));
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this, bar](const QPoint &at) { pmToolbars->popup(bar->mapToGlobal(at)); });
        // The menu's actions are taken as they are now; actions added to the menu later do not
        // reach the toolbar.
        bar->addActions(Submenu(entry.menu)->actions());
        OpenSubmenusOnClick(*bar);
        addToolBar(Qt::TopToolBarArea, bar);
        this->*entry.member = bar;
    }
    // mmGeography holds only commands and separators, so this toolbar needs no
    // OpenSubmenusOnClick.
    TBGeoTools->addActions(Submenu("mmGeography")->actions());

    TBFilters = MakeToolWindow("TBFilters", QStringLiteral("Database filters"));
    // The filter window may only dock at the top or bottom.
    TBFilters->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    TBFilters->widget()->setMinimumHeight(30);
    addDockWidget(Qt::BottomDockWidgetArea, TBFilters);

    TBEditor = new TTAToolWindow(QStringLiteral(" Property editor"), this);
    TBEditor->setObjectName(QStringLiteral("TBEditor"));
    TBEditor->setWidget(new QWidget(TBEditor));
    TBEditor->widget()->setObjectName(QStringLiteral("TBEditorContent"));
    TBEditor->SetResizeStyle(TTAToolWindow::rsPattern);
    TBEditor->FSetSplitterSize(4);
    TBEditor->FSetResizeStep(3);
    TBEditor->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // An empty layout without margins, ready for the editor's content.
    TBEditor->widget()->setLayout(new QVBoxLayout);
    TBEditor->widget()->layout()->setContentsMargins(0, 0, 0, 0);
    TBEditor->setMinimumWidth(200);
    addDockWidget(Qt::RightDockWidgetArea, TBEditor);

    // The menu bar, the filter window and the tool windows' titles carry the
    // toolbars' popup, as the toolbars do; Qt would offer its own list of
    // docks and toolbars there. The property editor's panes keep theirs.
    QMenuBar *menus = menuBar();
    // The menu bar opens the toolbars' popup on a right click.
    menus->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(menus, &QWidget::customContextMenuRequested, this,
            [this, menus](const QPoint &at) { pmToolbars->popup(menus->mapToGlobal(at)); });
    for (QDockWidget *dock : {TBFilters, static_cast<QDockWidget *>(TBEditor)}) {
        dock->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(dock, &QWidget::customContextMenuRequested, this, [this, dock](const QPoint &at) {
            // For the property editor a right click inside its content does nothing here, so its
            // panes keep their own menus, and only its title opens the toolbars' popup; the filter
            // window opens it wherever it is clicked. Both the point and the content's geometry
            // are in the dock's coordinates.
            if (dock != TBFilters && dock->widget() && dock->widget()->geometry().contains(at))
                return;
            pmToolbars->popup(dock->mapToGlobal(at));
        });
    }
}

// Builds every menu, toolbar popup and command from MenuTable in one walk, then connects the
// commands handled so far and marks them built.
void TOrvCMainForm::BuildMenus()
{
    QMenuBar *bar = menuBar();
    // Only the name is set; entries whose parent is "TBMainMenu" are matched by comparing the
    // string, not by looking this name up.
    bar->setObjectName(QStringLiteral("TBMainMenu"));
    // The popups the table fills; they are not in the menu bar.
    pmSelection = new QMenu(this);
    pmSelection->setObjectName(QStringLiteral("pmSelection"));
    pmToolbars = new QMenu(this);
    pmToolbars->setObjectName(QStringLiteral("pmToolbars"));
    pmScheduleMode = new QMenu(this);
    pmScheduleMode->setObjectName(QStringLiteral("pmScheduleMode"));
    pmGridFields = new QMenu(this);
    pmGridFields->setObjectName(QStringLiteral("pmGridFields"));

    // Groups by name, made by the first entry that names one and shared by the later ones.
    std::map<std::string, QActionGroup *> groups;
    for (const MenuEntry &entry : MenuTable) {
        QWidget *parent = std::strcmp(entry.parent, "TBMainMenu") == 0 ? static_cast<QWidget *>(bar)
                                                                       : Submenu(entry.parent);
        // Null when the parent is the menu bar: the table puts only submenus there, and AddSubmenu
        // takes the bar itself.
        auto *menu = qobject_cast<QMenu *>(parent);
        const QString caption = QLatin1String(entry.caption);
        const QString hint = QLatin1String(entry.hint);
        QAction *action = nullptr;
        switch (entry.kind) {
        case EntryKind::Item:
            action = AddItem(menu, entry.name, caption, hint, entry.image);
            break;
        case EntryKind::Submenu:
            // The submenu's entry takes the flags, e.g. Hidden keeps the Selection popup's own
            // "Selection" entry and "Customer fields" out of sight.
            action = AddSubmenu(parent, entry.name, caption, hint, entry.image)->menuAction();
            break;
        case EntryKind::LinkedSubmenu:
            // No action is kept, so flags and groups never apply to a linked submenu; it shows the
            // linked menu's own actions.
            AddSubmenu(parent, entry.name, caption, hint, entry.image)
                ->addActions(Submenu(entry.linked)->actions());
            break;
        case EntryKind::Linked:
            // The linked menu's actions, submenu entries included, go straight into the parent, as
            // pmScheduleMode shows the Schedule menu's commands.
            menu->addActions(Submenu(entry.linked)->actions());
            break;
        case EntryKind::Separator:
            menu->addSeparator();
            break;
        }
        if (!action)
            continue;
        if (entry.flags & Checkable)
            action->setCheckable(true);
        if (entry.flags & Checked)
            action->setChecked(true);
        if (entry.flags & Hidden)
            action->setVisible(false);
        if (entry.flags & NoToolTip)
            action->setToolTip({});
        // QActionGroup is exclusive by default, so of the six "GeoToolGroup12" tools only one is
        // ticked at a time, "Zoom In" at the start.
        if (entry.group) {
            QActionGroup *&group = groups[entry.group];
            if (!group) {
                // The group belongs to the menu of its first member.
                group = new QActionGroup(menu);
                group->setObjectName(QLatin1String(entry.group));
            }
            group->addAction(action);
        }
    }

    // The View menu offers Geography and Schedule only on their pages, and
    // the Selection popup (also run when the toolbars' popup opens)
    // likewise.
    connect(Submenu("mmView"), &QMenu::aboutToShow, this, [this] {
        // NUQ_PageSubmenus decides from the active page which of the two submenus the View menu
        // shows.
        const TPageSubmenus shown = NUQ_PageSubmenus(ActivePage());
        Submenu("mmGeography")->menuAction()->setVisible(shown.Geography);
        Submenu("mmSchedule")->menuAction()->setVisible(shown.Schedule);
    });
    for (QMenu *popup : {pmSelection, pmToolbars}) {
        connect(popup, &QMenu::aboutToShow, this, [this] {
            const TPageSubmenus shown = NUQ_PageSubmenus(ActivePage());
            // The popup's linked copies mmGeography2 and mmSchedule2 are shown or hidden by the
            // same rule as the View menu's.
            Submenu("mmGeography2")->menuAction()->setVisible(shown.Geography);
            Submenu("mmSchedule2")->menuAction()->setVisible(shown.Schedule);
        });
    }

    // The commands built so far.
    MarkBuilt(Command("mmBegin"));
    // Each command here is marked built first, so SetCommandEnabled can later enable it.
    connect(Command("mmBegin"), &QAction::triggered, this, [this] { Connect(); });
    MarkBuilt(Command("mmEnd"));
    connect(Command("mmEnd"), &QAction::triggered, this, [this] { mmEndClick(); });
    MarkBuilt(Command("mmGet"));
    connect(Command("mmGet"), &QAction::triggered, this, [this] { LoadOrders(Command("mmGet")); });
    // Further groups of commands are connected and marked built by these functions.
    BuildNavigationCommands();
    BuildUsedFiltersCommands();
    BuildPrintCommands();
    BuildCommands();
    BuildReportCommands();
    MarkBuilt(Command("mmClose"));
    connect(Command("mmClose"), &QAction::triggered, this, &QWidget::close);
    MarkBuilt(Command("mmAbout"));
    connect(Command("mmAbout"), &QAction::triggered, this, [this] { mmAboutClick(); });
    // Both copy commands, in the Selection popup and in the Additional menu, run the same handler.
    for (const char *name : {"mmCopyastext", "mmCopyastext2"}) {
        MarkBuilt(Command(name));
        connect(Command(name), &QAction::triggered, this, [this] { mmCopyastextClick(); });
    }
    // Mode values: 0 image and text, 1 image only, 2 text only; the menu lists text only before
    // image only, so the numbers do not follow the menu's order.
    const std::pair<const char *, int> pageModes[] = {
        {"mmImageandtext2", 0}, {"mmImageonly2", 1}, {"mmTextonly2", 2}};
    for (const auto &[name, mode] : pageModes) {
        QAction *a = Command(name);
        MarkBuilt(a);
        // The structured binding is copied into a named capture, which C++17 needs before a lambda
        // can use it.
        connect(a, &QAction::triggered, this, [this, mode = mode] {
            PagesViewMode = static_cast<std::uint8_t>(mode);
            ApplyPagesViewMode();
        });
    }
    connect(Submenu("mmPagesMode"), &QMenu::aboutToShow, this, [this] {
        // The ticks are set afresh each time the menu opens: any mode other than 1 or 2 ticks
        // "Image and text".
        Command("mmImageandtext2")->setChecked(PagesViewMode != 1 && PagesViewMode != 2);
        Command("mmImageonly2")->setChecked(PagesViewMode == 1);
        Command("mmTextonly2")->setChecked(PagesViewMode == 2);
    });
    BuildViewSettingsCommands();

    // A command whose work is not part of the program yet says so.
    for (QAction *action : findChildren<QAction *>())
        ShowBuiltState(action);
}

// The QAction with that object name, or null when there is none; found once and kept in
// CommandCache.
QAction *TOrvCMainForm::Command(const char *name) const
{
    return FindKeptChild(*this, CommandCache, name);
}

// The QMenu with that object name, or null; kept in SubmenuCache.
QMenu *TOrvCMainForm::Submenu(const char *name) const
{
    return FindKeptChild(*this, SubmenuCache, name);
}

// The action ends up enabled only when both the caller asks for it and it is marked built, e.g. an
// unbuilt command stays disabled when asked to enable.
void TOrvCMainForm::SetCommandEnabled(QAction *action, bool enabled)
{
    if (!action)
        return;
    // The mark is read once: showing it never changes it.
    const QVariant mark = action->property(BuiltProperty);
    // The hint's suffix is brought in line with the mark on each call.
    ShowBuiltState(action, mark);
    action->setEnabled(enabled && mark.toBool());
}

// Reads the built mark itself for callers that have not read it.
void TOrvCMainForm::ShowBuiltState(QAction *action)
{
    ShowBuiltState(action, action->property(BuiltProperty));
}

void TOrvCMainForm::ShowBuiltState(QAction *action, const QVariant &mark)
{
    // Only the named commands of the tree; separators and generated list
    // items carry no built mark.
    // The "Empty" fillers of the generated lists are no commands either.
    if (!mark.isValid() || action->isSeparator())
        return;
    // An action without a name, or one whose name ends in "Empty", gets no suffix.
    const QString name = action->objectName();
    if (name.isEmpty() || name.endsWith(QLatin1String("Empty")))
        return;
    const bool built = mark.toBool();
    QString tip = action->toolTip();
    const bool marked = tip.endsWith(NotAvailableSuffix);
    // Adding or removing the suffix only when it disagrees with the mark keeps repeated calls from
    // stacking it, e.g. an unbuilt "Find order" reads "Find order (not available yet)" once
    // however often this runs, and a later built mark takes the suffix off again.
    if (built && marked)
        tip.chop(NotAvailableSuffix.size());
    else if (!built && !marked)
        tip += NotAvailableSuffix;
    else
        return;
    action->setToolTip(tip);
    action->setStatusTip(tip);
    // An unbuilt command is also disabled whenever its hint changes.
    if (!built)
        action->setEnabled(false);
}

// Walks the menu and every submenu below it, entries included, and skips separators; menus that
// share actions through links change the same commands.
void TOrvCMainForm::SetItemsEnabled(QMenu *menu, bool enabled)
{
    if (!menu)
        return;
    SetCommandEnabled(menu->menuAction(), enabled);
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu *sub = action->menu())
            SetItemsEnabled(sub, enabled);
        else
            SetCommandEnabled(action, enabled);
    }
}
