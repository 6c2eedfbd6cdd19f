// The main window's widgets: the page control over the orders grid, the
// geographic page with its toolbar, the tool windows (filters, property
// editor), the toolbars and the menu tree from which menu bar, toolbars and
// popups are built.
//
// Every command is a named QAction. Commands whose handlers exist carry the
// property "built"; the others keep their captions and stay disabled
// (SetCommandEnabled never enables them).

#include "tessaly/shell/main_window.h"

#include "tessaly/shell/status_panels.h"
#include "tessaly/widgets/image_lists.h"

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
#include <QVBoxLayout>

namespace {

constexpr const char *BuiltProperty = "built";
constexpr const char *ImageProperty = "imageIndex";

// The icon of a command: its picture in the small toolbar image list.
QIcon SmallTBImage(int index)
{
    return NUQ_GetSmallImages().Icon(index);
}

// One command of the tree. `hint` empty: the hint is the caption.
QAction *AddItem(QMenu *menu, const char *name, const QString &caption, const QString &hint = {},
                 int image = -1)
{
    auto *action = new QAction(menu);
    action->setObjectName(QLatin1String(name));
    action->setText(caption);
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
    auto *menu = new QMenu(caption, parentMenu);
    menu->setObjectName(QLatin1String(name));
    menu->setToolTipsVisible(true);
    QAction *entry = menu->menuAction();
    entry->setObjectName(QLatin1String(name));
    entry->setToolTip(hint.isEmpty() ? caption : hint);
    entry->setIcon(SmallTBImage(image));
    entry->setProperty(BuiltProperty, true); // a submenu opens by itself
    if (auto *bar = qobject_cast<QMenuBar *>(parentMenu))
        bar->addMenu(menu);
    else if (auto *parent = qobject_cast<QMenu *>(parentMenu))
        parent->addMenu(menu);
    return menu;
}

void MarkBuilt(QAction *action)
{
    action->setProperty(BuiltProperty, true);
    action->setEnabled(true);
}

QTableView *MakeGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setEnabled(false);
    return grid;
}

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
    page->setProperty("icon", icon);
    pages->addTab(page, icon, caption);
    return page;
}

} // namespace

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

    OrdMapSplitter = new QSplitter(Qt::Vertical, MainInfoPanel);
    OrdMapSplitter->setObjectName(QStringLiteral("OrdMapSplitter"));
    OrdMapSplitter->setChildrenCollapsible(false);
    layout->addWidget(OrdMapSplitter);

    OrdMapPages = new QTabWidget(OrdMapSplitter);
    OrdMapPages->setObjectName(QStringLiteral("OrdMapPages"));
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
    mapLayout->setContentsMargins(0, 0, 0, 0);

    // Geographic page: its toolbar on top, the map picture below.
    auto *geoLayout = new QVBoxLayout(GeoMapPage);
    geoLayout->setContentsMargins(0, 0, 0, 0);
    geoLayout->setSpacing(0);
    GeoDock3 = new QWidget(GeoMapPage);
    GeoDock3->setObjectName(QStringLiteral("GeoDock3"));
    auto *geoDockLayout = new QVBoxLayout(GeoDock3);
    geoDockLayout->setContentsMargins(0, 0, 0, 0);
    TBGeoTools = new QToolBar(QStringLiteral("Geographical tools"), GeoDock3);
    TBGeoTools->setObjectName(QStringLiteral("TBGeoTools"));
    TBGeoTools->setFloatable(false);
    TBGeoTools->setMovable(false);
    TBGeoTools->setIconSize(QSize(16, 16));
    geoDockLayout->addWidget(TBGeoTools);
    geoLayout->addWidget(GeoDock3);
    GeoBox = new QScrollArea(GeoMapPage);
    GeoBox->setObjectName(QStringLiteral("GeoBox"));
    GeoImage = new QLabel;
    GeoImage->setObjectName(QStringLiteral("GeoImage"));
    GeoImage->setTextFormat(Qt::PlainText);
    GeoImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    GeoBox->setWidget(GeoImage);
    GeoBox->setWidgetResizable(true);
    GeoPaintBox = new QWidget(GeoImage);
    GeoPaintBox->setObjectName(QStringLiteral("GeoPaintBox"));
    GeoPaintBox->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    geoLayout->addWidget(GeoBox, 1);

    GeoOrdSelTimer = new QTimer(this);
    GeoOrdSelTimer->setObjectName(QStringLiteral("GeoOrdSelTimer"));

    OrdersGrid = MakeGrid(OrdMapSplitter, "OrdersGrid");
    OrdMapSplitter->addWidget(OrdMapPages);
    OrdMapSplitter->addWidget(OrdersGrid);
    OrdMapSplitter->setStretchFactor(0, 0);
    OrdMapSplitter->setStretchFactor(1, 1);
    setCentralWidget(MainInfoPanel);
}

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
    const auto makeBar = [this](const char *name, const QString &caption, QMenu *linked) {
        auto *bar = new QToolBar(caption, this);
        bar->setObjectName(QLatin1String(name));
        bar->setIconSize(QSize(16, 16));
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this, bar](const QPoint &at) { pmToolbars->popup(bar->mapToGlobal(at)); });
        bar->addActions(linked->actions());
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    TBSession = makeBar("TBSession", QStringLiteral("Session"), Submenu("mmSession"));
    TBActions = makeBar("TBActions", QStringLiteral("Selection actions"), Submenu("mmActions"));
    TBNavigation = makeBar("TBNavigation", QStringLiteral("Navigation"), Submenu("mmNavigation"));
    TBTools = makeBar("TBTools", QStringLiteral("Additional"), Submenu("mmTools"));
    TBGeoTools->addActions(Submenu("mmGeography")->actions());

    TBFilters = MakeToolWindow("TBFilters", QStringLiteral("Database filters"));
    TBFilters->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    TBFilters->widget()->setMinimumHeight(30);
    addDockWidget(Qt::BottomDockWidgetArea, TBFilters);

    TBEditor = MakeToolWindow("TBEditor", QStringLiteral(" Property editor"));
    TBEditor->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    TBEditor->widget()->setLayout(new QVBoxLayout);
    TBEditor->widget()->layout()->setContentsMargins(0, 0, 0, 0);
    TBEditor->setMinimumWidth(200);
    addDockWidget(Qt::RightDockWidgetArea, TBEditor);

    ApplyToolbarMode();
}

void TOrvCMainForm::ApplyToolbarMode()
{
    const Qt::ToolButtonStyle style = ToolsViewMode == 1   ? Qt::ToolButtonIconOnly
                                      : ToolsViewMode == 2 ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonTextUnderIcon;
    for (QToolBar *bar : {TBSession, TBActions, TBNavigation, TBTools, TBGeoTools})
        if (bar)
            bar->setToolButtonStyle(style);
}

void TOrvCMainForm::BuildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("TBMainMenu"));

    // Session
    QMenu *session = AddSubmenu(bar, "mmSession", QStringLiteral("Session"));
    AddItem(session, "mmBegin", QStringLiteral("Connect"), QStringLiteral("Connect to server"), 4);
    AddItem(session, "mmStop", QStringLiteral("Stop"), {}, 3);
    AddItem(session, "mmEnd", QStringLiteral("End"), QStringLiteral("End session"), 2);
    session->addSeparator();
    AddItem(session, "mmGet", QStringLiteral("Load"), QStringLiteral("Load orders"), 5);
    session->addSeparator();
    AddItem(session, "mmClose", QStringLiteral("Exit"), QStringLiteral("Exit program"), 17);

    // View
    QMenu *view =
        AddSubmenu(bar, "mmView", QStringLiteral("View"), QStringLiteral("View properties"));
    QMenu *nav = AddSubmenu(view, "mmNavigation", QStringLiteral("Navigation"),
                            QStringLiteral("View navigation"));
    AddItem(nav, "mmBack", QStringLiteral("Back"), QStringLiteral("Go back"), 0);
    AddItem(nav, "mmNext", QStringLiteral("Next"), QStringLiteral("Go forward"), 1);
    AddItem(nav, "mmTrips", QStringLiteral("Trips"), QStringLiteral("Use trips on the schedule"), 6)
        ->setCheckable(true);
    nav->addSeparator();
    AddItem(nav, "mmSetup", QStringLiteral("Setup"), QStringLiteral("Setup program"), 15);
    QMenu *activePage = AddSubmenu(view, "mmActivepage", QStringLiteral("Active page"),
                                   QStringLiteral("Set active page"));
    AddItem(activePage, "mmActivepageEmpty", QStringLiteral("Empty"));

    QMenu *geo = AddSubmenu(view, "mmGeography", QStringLiteral("Geography"),
                            QStringLiteral("Geography tools"), 34);
    const struct
    {
        const char *name;
        const char *caption;
        const char *hint;
        int image;
    } moves[] = {{"mmMoveleft", "Move to left", "Move map to left", 20},
                 {"mmMovetoright", "Move to right", "Move map to right", 21},
                 {"mmMovetotop", "Move to top", "Move map to top", 22},
                 {"mmMovetobottom", "Move to bottom", "Move map to bottom", 23}};
    for (const auto &m : moves)
        AddItem(geo, m.name, QLatin1String(m.caption), QLatin1String(m.hint), m.image);
    auto *tools = new QActionGroup(geo);
    tools->setObjectName(QStringLiteral("GeoToolGroup12"));
    const struct
    {
        const char *name;
        const char *caption;
    } geoTools[] = {{"mmZoomIn", "Zoom In"},
                    {"mmZoomOut", "Zoom Out"},
                    {"mmSelectframe", "Select region"},
                    {"mmHand", "Hand tool"},
                    {"mmSetmapcenter", "Set map center"},
                    {"mmSelectmapobject", "Select map object"}};
    int image = 24;
    for (const auto &t : geoTools) {
        QAction *a = AddItem(geo, t.name, QLatin1String(t.caption), {}, image++);
        a->setCheckable(true);
        tools->addAction(a);
    }
    Command("mmZoomIn")->setChecked(true);
    AddItem(geo, "mmShoworders", QStringLiteral("Show orders"), {}, 30)->setCheckable(true);
    AddItem(geo, "mmZoomorders", QStringLiteral("Zoom by selected orders"), {}, 31);
    geo->addSeparator();
    AddItem(geo, "mmShowMaptripdsc", QStringLiteral("Show trip description"), {}, 49);
    geo->addSeparator();
    AddItem(geo, "mmCleartripinfo", QStringLiteral("Clear trip information"), {}, 50);
    AddItem(geo, "mmClearlabel", QStringLiteral("Clear labels"), {}, 51);

    QMenu *schedule = AddSubmenu(view, "mmSchedule", QStringLiteral("Schedule"),
                                 QStringLiteral("Schedule..."), 33);
    const auto tripItems = [](QMenu *menu, const char *map, const char *desc, const char *both) {
        AddItem(menu, map, QStringLiteral("Geographical map"),
                QStringLiteral("Trip on the geographical map"), 54);
        AddItem(menu, desc, QStringLiteral("Description"), QStringLiteral("Trip description"), 53);
        AddItem(menu, both, QStringLiteral("Map and description"),
                QStringLiteral("Trip map and description"), 49);
    };
    tripItems(AddSubmenu(schedule, "mmDaytrip", QStringLiteral("Day trip information")),
              "mmTripMap", "mmTripDesc", "mmTripMapDesc");
    tripItems(AddSubmenu(schedule, "mmOnetrip", QStringLiteral("Selected trip information")),
              "mmOneTripMap", "mmOneTripDesc", "mmOneTripMapDesc");
    QMenu *scheduleView = AddSubmenu(schedule, "mmScheduleView", QStringLiteral("View mode"),
                                     QStringLiteral("Schedule view mode"));
    auto *viewModes = new QActionGroup(scheduleView);
    for (const auto &[name, caption, img] :
         {std::tuple{"mmFullschedule", "Full schedule", 33},
          std::tuple{"mmAreaschedule", "Area schedule", 40},
          std::tuple{"mmPersonnelschedule", "Personnel schedule", 35}}) {
        QAction *a = AddItem(scheduleView, name, QLatin1String(caption), {}, img);
        a->setCheckable(true);
        viewModes->addAction(a);
    }
    Command("mmFullschedule")->setChecked(true);
    schedule->addSeparator();
    AddItem(schedule, "mmCleartripinfo2", QStringLiteral("Clear trip information"), {}, 50);

    view->addSeparator();
    QMenu *toolWindows =
        AddSubmenu(view, "mmToolbars", QStringLiteral("Tool windows"), QStringLiteral("Toolbars"));
    for (const auto &[name, caption, hint] :
         {std::tuple{"mmViewEditor", "Property editor", "Editor window"},
          std::tuple{"mmViewSession", "Session", "Session toolbar"},
          std::tuple{"mmViewNav", "Navigation", "Navigation toolbar"},
          std::tuple{"mmViewActions", "Actions", "Actions toolbar"},
          std::tuple{"mmViewTools", "Tools", "Tools toolbar"},
          std::tuple{"mmViewFilters", "Database filters", ""}})
        AddItem(toolWindows, name, QLatin1String(caption), QLatin1String(hint));
    QMenu *toolbarsMode = AddSubmenu(view, "mmToolbarsmode", QStringLiteral("Toolbars mode"));
    AddItem(toolbarsMode, "mmImageandtext", QStringLiteral("Image and text"),
            QStringLiteral("Image and text on the button"));
    AddItem(toolbarsMode, "mmTextonly", QStringLiteral("Text only"),
            QStringLiteral("Text only on the button"));
    AddItem(toolbarsMode, "mmImageonly", QStringLiteral("Image only"),
            QStringLiteral("Image only on the button"));
    QMenu *pagesMode = AddSubmenu(view, "mmPagesMode", QStringLiteral("Pages mode"));
    AddItem(pagesMode, "mmImageandtext2", QStringLiteral("Image and text"),
            QStringLiteral("Image and text on the page"));
    AddItem(pagesMode, "mmTextonly2", QStringLiteral("Text only"),
            QStringLiteral("Text only on the page"));
    AddItem(pagesMode, "mmImageonly2", QStringLiteral("Image only"),
            QStringLiteral("Image only on the page"));
    view->addSeparator();
    QMenu *usedFilters = AddSubmenu(view, "mmUsedfilters", QStringLiteral("Used filters"));
    for (const auto &[name, caption, hint] :
         {std::tuple{"filtvendor", "Vendor", "Filter by vendor"},
          std::tuple{"filtstatus", "Status", "Filter by order status"},
          std::tuple{"filtcountry", "Country", "Filter by country"},
          std::tuple{"filtstate", "State", "Filter by state"},
          std::tuple{"filtarea", "Area", "Filter by served area"},
          std::tuple{"filtphname", "Personnel", "Filter by personnel"},
          std::tuple{"filttype", "Type", "Filter by order type"},
          std::tuple{"filtoverdate", "Overdue", "Filter by overdue"}})
        AddItem(usedFilters, name, QLatin1String(caption), QLatin1String(hint))->setCheckable(true);
    Command("filtvendor")->setVisible(false);
    usedFilters->addSeparator();
    AddItem(usedFilters, "filt_constructor", QStringLiteral("Filter constructor"))
        ->setCheckable(true);
    usedFilters->addSeparator();
    AddItem(usedFilters, "mmLoaddefault", QStringLiteral("Load default"),
            QStringLiteral("Load default filters"));
    AddItem(usedFilters, "mmSavecurerent", QStringLiteral("Save current"),
            QStringLiteral("Save current filters"));
    view->addSeparator();
    for (const auto &[name, caption, img] :
         {std::tuple{"mmOrderfields", "Order fields", 32},
          std::tuple{"mmCustomerFields", "Customer fields", 36},
          std::tuple{"mmPersonnelfields", "Personnel fields", 35}}) {
        QMenu *fields = AddSubmenu(view, name, QLatin1String(caption), {}, img);
        AddItem(fields, (std::string(name) + "Empty").c_str(), QStringLiteral("Empty"));
    }
    Command("mmCustomerFields")->setVisible(false);

    // Actions
    QMenu *actions = AddSubmenu(bar, "mmActions", QStringLiteral("Actions"));
    QMenu *create =
        AddSubmenu(actions, "mmNew", QStringLiteral("New"), QStringLiteral("Create new..."), 16);
    AddItem(create, "mmCreateorder", QStringLiteral("Create order"), {}, 32);
    AddItem(create, "mmCreatecustomer", QStringLiteral("Create customer"), {}, 36);
    AddItem(create, "mmCreateitem", QStringLiteral("Create item"),
            QStringLiteral("Create line item"), 18);
    actions->addSeparator();
    AddItem(actions, "mmItems", QStringLiteral("Items"), QStringLiteral("Order items"), 18);
    AddItem(actions, "mmTimemap", QStringLiteral("Time map"), {}, 7);
    AddItem(actions, "mmShowmap", QStringLiteral("Map label"),
            QStringLiteral("Put label on the map"), 19);
    actions->addSeparator();
    QMenu *optimize = AddSubmenu(actions, "mmOptimize", QStringLiteral("Optimize"),
                                 QStringLiteral("Optimize..."), 8);
    AddItem(optimize, "mmOptSelected", QStringLiteral("Selected orders"),
            QStringLiteral("Optimize selected orders"), 47);
    AddItem(optimize, "mmOptVisible", QStringLiteral("Visible orders"),
            QStringLiteral("Optimize visible orders"), 48);
    AddItem(actions, "mmArea", QStringLiteral("Area"), QStringLiteral("Check served area"), 9);
    AddItem(actions, "mmDelete", QStringLiteral("Delete"), QStringLiteral("Delete selected items"),
            10);

    // Tools
    QMenu *toolsMenu = AddSubmenu(bar, "mmTools", QStringLiteral("Tools"));
    QMenu *search = AddSubmenu(toolsMenu, "mmSearch", QStringLiteral("Search"),
                               QStringLiteral("Search tools"), 11);
    AddItem(search, "mmFindaddress", QStringLiteral("Find address"), {}, 43);
    AddItem(search, "mmFindorder", QStringLiteral("Find order"), {}, 45);
    AddItem(search, "mFindcustomer", QStringLiteral("Find customer"), {}, 44);
    AddItem(search, "mmFindpersonnel", QStringLiteral("Find personnel"), {}, 46);
    AddItem(search, "mmFindItem", QStringLiteral("Find item"), {}, 52)->setToolTip({});
    toolsMenu->addSeparator();
    QMenu *print = AddSubmenu(toolsMenu, "mmPrint", QStringLiteral("Print"),
                              QStringLiteral("Print tools"), 12);
    AddItem(print, "mmPrintorders", QStringLiteral("Orders "), {}, 32);
    AddItem(print, "mmPrintpersonnel", QStringLiteral("Personnel"), {}, 35);
    AddItem(print, "mmPrintgeomap", QStringLiteral("Geographical map"), {}, 34);
    QMenu *reports = AddSubmenu(toolsMenu, "mmReports", QStringLiteral("Reports"),
                                QStringLiteral("Report tools"), 13);
    AddItem(reports, "mmGenreport", QStringLiteral("Generate report"), {}, 42);
    AddItem(reports, "mmTmplmaster", QStringLiteral("Templates master"), {}, 41);

    // Additional
    QMenu *additional = AddSubmenu(bar, "mmAdditional", QStringLiteral("Additional"),
                                   QStringLiteral("Additional actions"));
    AddItem(additional, "mmCopyastext2", QStringLiteral("Copy selection as text"),
            QStringLiteral("Copy test data to clipboard"));
    additional->addSeparator();
    AddItem(additional, "mmCleareditlabels2", QStringLiteral("Clear edit history"));
    additional->addSeparator();
    AddItem(additional, "mmClearCache", QStringLiteral("Reload trip times"));
    additional->addSeparator();
    AddItem(additional, "mmSetup2", QStringLiteral("Setup"), QStringLiteral("Setup program"));

    // Help
    QMenu *help = AddSubmenu(bar, "mmHelp", QStringLiteral("Help"));
    AddItem(help, "mmUsertutorial", QStringLiteral("Qel Scheduler Tutorial"));
    help->addSeparator();
    AddItem(help, "mmQelSite", QStringLiteral("Tolvane Web Site"));
    help->addSeparator();
    AddItem(help, "mmAbout", QStringLiteral("About"), QStringLiteral("About the program"));

    // Selection: not in the menu bar; the content of the popup pmSelection.
    pmSelection = new QMenu(this);
    pmSelection->setObjectName(QStringLiteral("pmSelection"));
    QMenu *selection = AddSubmenu(pmSelection, "mmSelection", QStringLiteral("Selection"),
                                  QStringLiteral("Selection..."));
    selection->menuAction()->setVisible(false);
    const auto link = [](QMenu *into, QMenu *linked, const char *name, const QString &caption,
                         const QString &hint, int img) {
        QMenu *copy = AddSubmenu(into, name, caption, hint, img);
        copy->addActions(linked->actions());
        return copy;
    };
    link(pmSelection, actions, "mmActions2", QStringLiteral("Actions"),
         QStringLiteral("Selection actions"), -1);
    link(pmSelection, geo, "mmGeography2", QStringLiteral("Geography"), {}, 34);
    link(pmSelection, schedule, "mmSchedule2", QStringLiteral("Schedule"),
         QStringLiteral("Schedule map"), 33);
    pmSelection->addSeparator();
    link(pmSelection, search, "mmSearch2", QStringLiteral("Search"), QStringLiteral("Search tools"),
         11);
    pmSelection->addSeparator();
    QMenu *activePage2 = AddSubmenu(pmSelection, "mmActivepage2", QStringLiteral("Active page"),
                                    QStringLiteral("Set active page"));
    AddItem(activePage2, "mmActivepage2Empty", QStringLiteral("Empty"));
    pmSelection->addSeparator();
    AddItem(pmSelection, "mmCopyastext", QStringLiteral("Copy selection as text "),
            QStringLiteral("Copy test data"));
    pmSelection->addSeparator();
    AddItem(pmSelection, "mmCleareditlabels", QStringLiteral("Clear edit history"));

    pmToolbars = new QMenu(this);
    pmToolbars->setObjectName(QStringLiteral("pmToolbars"));
    link(pmToolbars, toolWindows, "mmToolbars2", QStringLiteral("Tool windows"), {}, -1);
    link(pmToolbars, toolbarsMode, "mmToolbarsmode2", QStringLiteral("Toolbars mode"), {}, -1);
    link(pmToolbars, usedFilters, "mmUsedfilters2", QStringLiteral("Used filters"), {}, -1);

    pmScheduleMode = new QMenu(this);
    pmScheduleMode->setObjectName(QStringLiteral("pmScheduleMode"));
    pmScheduleMode->addActions(schedule->actions());

    pmGridFields = new QMenu(this);
    pmGridFields->setObjectName(QStringLiteral("pmGridFields"));
    AddItem(pmGridFields, "pmGridFieldsEmpty", QStringLiteral("Empty"));

    // The View menu offers Geography and Schedule only on their pages, and
    // the Selection popup likewise.
    connect(view, &QMenu::aboutToShow, this, [this] {
        const QWidget *page = OrdMapPages->currentWidget();
        Submenu("mmGeography")->menuAction()->setVisible(page == GeoMapPage);
        Submenu("mmSchedule")->menuAction()->setVisible(page == MapPage);
    });
    connect(pmSelection, &QMenu::aboutToShow, this, [this] {
        const QWidget *page = OrdMapPages->currentWidget();
        Submenu("mmGeography2")->menuAction()->setVisible(page == GeoMapPage);
        Submenu("mmSchedule2")->menuAction()->setVisible(page == MapPage);
    });

    // The commands built so far.
    MarkBuilt(Command("mmBegin"));
    connect(Command("mmBegin"), &QAction::triggered, this, [this] { Connect(); });
    MarkBuilt(Command("mmClose"));
    connect(Command("mmClose"), &QAction::triggered, this, &QWidget::close);
    MarkBuilt(Command("mmAbout"));
    connect(Command("mmAbout"), &QAction::triggered, this, [this] { mmAboutClick(); });
    const std::pair<const char *, int> pageModes[] = {
        {"mmImageandtext2", 0}, {"mmImageonly2", 1}, {"mmTextonly2", 2}};
    for (const auto &[name, mode] : pageModes) {
        QAction *a = Command(name);
        a->setCheckable(true);
        MarkBuilt(a);
        connect(a, &QAction::triggered, this, [this, mode = mode] {
            PagesViewMode = static_cast<std::uint8_t>(mode);
            ApplyPagesViewMode();
        });
    }
    connect(pagesMode, &QMenu::aboutToShow, this, [this] {
        Command("mmImageandtext2")->setChecked(PagesViewMode != 1 && PagesViewMode != 2);
        Command("mmImageonly2")->setChecked(PagesViewMode == 1);
        Command("mmTextonly2")->setChecked(PagesViewMode == 2);
    });
    const std::pair<const char *, int> toolModes[] = {
        {"mmImageandtext", 0}, {"mmImageonly", 1}, {"mmTextonly", 2}};
    for (const auto &[name, mode] : toolModes) {
        QAction *a = Command(name);
        a->setCheckable(true);
        MarkBuilt(a);
        connect(a, &QAction::triggered, this, [this, mode = mode] {
            ToolsViewMode = mode;
            ApplyToolbarMode();
        });
    }
    connect(toolbarsMode, &QMenu::aboutToShow, this, [this] {
        Command("mmImageandtext")->setChecked(ToolsViewMode != 1 && ToolsViewMode != 2);
        Command("mmImageonly")->setChecked(ToolsViewMode == 1);
        Command("mmTextonly")->setChecked(ToolsViewMode == 2);
    });
}

QAction *TOrvCMainForm::Command(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

QMenu *TOrvCMainForm::Submenu(const char *name) const
{
    return findChild<QMenu *>(QLatin1String(name));
}

void TOrvCMainForm::SetCommandEnabled(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled && action->property(BuiltProperty).toBool());
}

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
