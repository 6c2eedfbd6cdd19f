// The geographic map page: its commands and tools, which view it shows, the
// orders drawn on it, the coordinates under the mouse and the mouse itself.

#include "tessaly/shell/main_window.h"

#include "platform/local_query.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_bridges.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/orders_query.h"
#include "tessaly/views/find_address_form.h"
#include "tessaly/views/geo_map_tools.h"
#include "tessaly/views/geo_marker_places.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/widgets/form_helpers.h"
#include "tessaly/widgets/message_list_window.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Milliseconds between blink toggles. GeoOrdSelTimerTimer stops the timer, flips GeoBlinkOn and
// starts it again while there is something to blink.
constexpr int BlinkStepMs = 300;
// Milliseconds a single-hit hint stays on the box before HintDisableTimerTimer clears it.
constexpr int HintShowMs = 2000;
// Pixels the vertical scroll bar moves for each wheel step in GeoBoxMouseWheel.
constexpr int WheelStep = 5;

// The tool items of group 12 with their tool modes, in menu order.
constexpr std::pair<const char *, std::int32_t> ToolItems[] = {
    {"mmZoomIn", OrvCGeoMapsList::ZoomInTool},
    {"mmZoomOut", OrvCGeoMapsList::ZoomOutTool},
    {"mmSelectframe", OrvCGeoMapsList::SelectRegionTool},
    {"mmHand", OrvCGeoMapsList::HandTool},
    {"mmSetmapcenter", OrvCGeoMapsList::SetCentreTool},
    {"mmSelectmapobject", OrvCGeoMapsList::SelectObjectTool},
};

// Tags an action as bound by this page through a dynamic property; null actions are skipped.
void Built(QAction *action)
{
    if (action)
        action->setProperty("built", true);
}

} // namespace

// Wires the map page together. It sets the screen size in GeoMaps, the paint and mouse callbacks
// of the paint box, the hatched background, the blink and hint timers, the coordinate row and the
// Geography commands, whose actions are then copied to TBGeoTools. It does nothing if either box
// is missing.
void TOrvCMainForm::BuildGeoPage()
{
    if (!GeoPaintBox || !GeoBox)
        return;
    // The screen size is what GeoMapNavigate passes to NUQ_WidenGeoRegion when a region is
    // selected.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        GeoMaps->ScreenWidth = screen->size().width();
        GeoMaps->ScreenHeight = screen->size().height();
    }
    // The zoom-in tool applies until UpdateGeoMapTools reads the ticked tool item.
    GeoTool = NUQ_MakeGeoMapTool(OrvCGeoMapsList::ZoomInTool);
    GeoPaintBox->OnPaint = [this](QPainter &painter) { DrawGeoOverlay(painter, 0); };
    GeoPaintBox->OnMouseDown = [this](QMouseEvent *e) { GeoPaintBoxMouseDown(e); };
    GeoPaintBox->OnMouseMove = [this](QMouseEvent *e) { GeoPaintBoxMouseMove(e); };
    GeoPaintBox->OnMouseUp = [this](QMouseEvent *e) { GeoPaintBoxMouseUp(e); };
    GeoPaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GeoPaintBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // std::exchange clears the flag and returns its old value. The right click that cancelled
        // a region band therefore opens no menu, and the next right click does.
        if (std::exchange(GeoRegionCancelled, false))
            return;
        if (pmSelection)
            pmSelection->popup(GeoPaintBox->mapToGlobal(at));
    });

    // The box's background shows where there is no picture: a hatch.
    QWidget *viewport = GeoBox->viewport();
    QPalette palette = viewport->palette();
    palette.setBrush(viewport->backgroundRole(),
                     QBrush(NUQ_MakeHatchBitmap(palette.color(QPalette::Button),
                                                palette.color(QPalette::Dark))));
    viewport->setPalette(palette);
    viewport->setAutoFillBackground(true);

    GeoOrdSelTimer->setInterval(BlinkStepMs);
    connect(GeoOrdSelTimer, &QTimer::timeout, this, [this] { GeoOrdSelTimerTimer(); });
    // The timer is single-shot and restarted for each hint, so a new hint gets its full
    // HintShowMs.
    HintDisableTimer = new QTimer(this);
    HintDisableTimer->setObjectName(QStringLiteral("HintDisableTimer"));
    HintDisableTimer->setInterval(HintShowMs);
    HintDisableTimer->setSingleShot(true);
    connect(HintDisableTimer, &QTimer::timeout, this, [this] { HintDisableTimerTimer(); });

    // The coordinates under the mouse.
    auto *info = new QWidget(GeoMapPage);
    info->setObjectName(QStringLiteral("pnGeoInfo"));
    info->setFixedHeight(25);
    auto *row = new QHBoxLayout(info);
    row->setContentsMargins(6, 0, 6, 0);
    const auto label = [info, row](const char *name, const QString &text) {
        auto *l = new QLabel(text, info);
        l->setObjectName(QLatin1String(name));
        row->addWidget(l);
        return l;
    };
    label("lbLat", QStringLiteral("Longitude :"));
    lbLongiInfo = label("lbLongiInfo", QStringLiteral("0.0"));
    lbLongiInfo->setMinimumWidth(70);
    label("lbLon", QStringLiteral("Latitude :"));
    lbLatiInfo = label("lbLatiInfo", QStringLiteral("0.0"));
    lbLatiInfo->setMinimumWidth(70);
    row->addStretch(1);
    if (GeoMapPage->layout())
        GeoMapPage->layout()->addWidget(info);

    // The Geography menu and its toolbar.
    for (const char *name :
         {"mmMoveleft", "mmMovetoright", "mmMovetotop", "mmMovetobottom", "mmZoomorders"}) {
        QAction *a = Command(name);
        Built(a);
        // Each move command passes itself, so GeoMapNavigate can tell them apart by object name.
        connect(a, &QAction::triggered, this, [this, a] { GeoMapNavigate(a); });
    }
    for (const auto &[name, mode] : ToolItems) {
        QAction *a = Command(name);
        Built(a);
        a->setToolTip(a->text());
        // Every tool item and Show orders go to mmZoomInClick, which tells them apart by object
        // name.
        connect(a, &QAction::triggered, this, [this, a] { mmZoomInClick(a); });
    }
    QAction *showOrders = Command("mmShoworders");
    Built(showOrders);
    connect(showOrders, &QAction::triggered, this,
            [this, showOrders] { mmZoomInClick(showOrders); });
    for (const char *name :
         {"mmShoworders", "mmZoomorders", "mmShowMaptripdsc", "mmCleartripinfo", "mmClearlabel"})
        if (QAction *a = Command(name))
            a->setToolTip(a->text());
    // "Clear labels" and both "Clear trip information" items are bound with
    // the schedule commands.
    Built(Command("mmShowmap"));
    connect(Command("mmShowmap"), &QAction::triggered, this,
            [this] { ShowBookOnGeoMap(PropertyEditor ? PropertyEditor->GetBook() : nullptr); });
    BuildTripCommands();
    Built(Command("mmFindaddress"));
    connect(Command("mmFindaddress"), &QAction::triggered, this, [this] { ShowFindAddressForm(); });
    // The toolbar holds the same QAction objects as the Geography menu, so ticks and enabled
    // states are shared.
    if (QMenu *menu = Submenu("mmGeography"))
        TBGeoTools->addActions(menu->actions());
}

// Null when there is no history state or when GetItem finds nothing at the state's view index.
OrvCGeoMapItem *TOrvCMainForm::CurrentGeoView() const
{
    const _BNValues *state = History ? History->Current() : nullptr;
    return state && GeoMaps ? GeoMaps->GetItem(state->GeoMapIndex) : nullptr;
}

bool TOrvCMainForm::GeoPictureEmpty() const
{
    // Also true when there is no image label at all.
    return !GeoImage || GeoImage->pixmap().isNull();
}

bool TOrvCMainForm::GeoPageActive() const
{
    return OrdMapPages && OrdMapPages->currentWidget() == GeoMapPage;
}

// Picks a view for the current history state when that state shows the map page. A positive area
// id fits the area's box from disp_area. Otherwise, a state that differs from the defaults centres
// on that state's row. The index is stored, and 0 (the base view) is used when no view is made or
// an exception is reported.
void TOrvCMainForm::SelectGeoMapForState()
{
    _BNValues *state = History ? History->Current() : nullptr;
    if (!state || !GeoMaps || !OrdMapPages || state->ActivePage != OrdMapPages->indexOf(GeoMapPage))
        return;
    int index = -1;
    try {
        const _DBFiltersItem *filter = state->Item(state->ActivePage);
        const _DBFiltersItem *defaults = History->DefaultItem();
        auto view = std::make_unique<OrvCGeoMapItem>();
        bool made = false;
        auto query = NUQ_NewLocalQuery();
        // The area filter takes precedence, and the state filter is consulted only when no area id
        // is set.
        if (filter && filter->AreaId > 0) {
            if (NUQ_OpenQuery(query.get(),
                              "select area_id,frlon,frlat,tolon,tolat from disp_area where "
                              "area_id=?",
                              {filter->AreaId}) &&
                !query->Eof()) {
                const GeoFrame frame{
                    query->Value("frlon").toDouble(), query->Value("tolat").toDouble(),
                    query->Value("tolon").toDouble(), query->Value("frlat").toDouble()};
                // An area too wide for the largest scale shows round its centre.
                GeoMaps->FitFrame(view.get(), &frame);
                made = true;
            }
        } else if (filter && defaults && filter->State != defaults->State) {
            if (NUQ_OpenQuery(query.get(),
                              "select lon,lat,scale from \"..\\KTTables\\US_State\" where state=?",
                              {QByteArray::fromStdString(filter->State)}) &&
                !query->Eof()) {
                std::int32_t width = 0;
                std::int32_t height = 0;
                GeoMaps->ScreenViewSize(width, height);
                GeoMapDescriptor &d = view->Descriptor;
                d.Latitude = query->Value("lat").toDouble();
                d.Longitude = query->Value("lon").toDouble();
                // The stored scale is capped at MaxScale.
                d.Scale = std::min<std::int32_t>(query->Value("scale").toInt(), GeoMaps->MaxScale);
                d.Width = width;
                d.Height = height;
                // A row with zero latitude, zero longitude or a scale that is not positive makes
                // no view.
                made = d.Latitude != 0 && d.Longitude != 0 && d.Scale > 0;
            }
        }
        NUQ_FreeDataSet(std::move(query));
        if (made) {
            index = GeoMaps->IndexOf(view->Descriptor);
            if (index < 0)
                index = GeoMaps->Add(std::move(view));
        }
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTOrvCMainForm::SelectGeoMapForState");
    }
    // Storing 0 on failure keeps the index from being negative, so RefreshGeoMap does not call
    // this again for the same state.
    state->GeoMapIndex = index >= 0 ? index : 0;
}

// Makes sure the current state has a view and puts that view's picture on screen. It then either
// asks for a missing picture or refills and draws the orders.
void TOrvCMainForm::RefreshGeoMap()
{
    _BNValues *state = History ? History->Current() : nullptr;
    if (!state || !GeoMaps)
        return;
    if (state->GeoMapIndex < 0)
        SelectGeoMapForState();
    OrvCGeoMapItem *view = GeoMaps->GetItem(state->GeoMapIndex);
    if (!view)
        return;
    // Orders of the old view are dropped first and are refilled below only when the picture is
    // present and Show orders is ticked.
    if (GeoOrdersBook)
        GeoOrdersBook->Clear();
    if (!GeoMapToScreen(view) && !view->File.isEmpty()) {
        // A damaged shipped picture: the server's takes its place, as when
        // the file is missing.
        view->Picture.clear();
        view->File.clear();
    }
    UpdateGeographyMenu();
    if (view->Picture.isEmpty()) {
        // Requested keeps a view from being asked for twice while its picture is awaited.
        if (!view->Requested)
            RequestGeoMapImage(*view);
        GeoPaintBox->setCursor(Qt::WaitCursor);
    } else if (QAction *show = Command("mmShoworders"); show && show->isChecked()) {
        FillDrawGeoOrdersList();
        GeoPaintBox->update();
    }
}

// Rebuilds GeoOrdersBook from the rows of BuildOrdersQuery(2), skipping orders without a valid
// position. Each item gets blink 0, a marker kind from its text 1 and a two-line label with
// tab-aligned captions. An exception is reported and leaves the orders read so far.
void TOrvCMainForm::FillDrawGeoOrdersList()
{
    if (!GeoOrdersBook)
        return;
    GeoOrdersBook->Clear();
    auto query = NUQ_NewLocalQuery();
    try {
        const TOrdersQuery select = BuildOrdersQuery(2);
        if (NUQ_OpenQuery(query.get(), select.Text, select.Values)) {
            for (; !query->Eof(); query->Next()) {
                const double latitude = query->Value("latitude").toDouble();
                const double longitude = query->Value("longitude").toDouble();
                if (!NUQ_HasGeoPosition(longitude, latitude))
                    continue;
                auto item = std::make_unique<TABookItem>();
                NUQ_FillOrderBookItem(query.get(), item.get());
                item->SetValue(GeoBlinkSlot, 0);
                item->SetValue(GeoMarkerKindSlot, NUQ_GeoMarkerKind(item->GetText(1)));
                item->SetText(GeoLabelSlot,
                              "Order ID\t: " + query->AsString("str_no").toStdString() +
                                  "\r\nAddress \t: " + query->AsString("address").toStdString() +
                                  " , " + query->AsString("city").toStdString() + " , " +
                                  query->AsString("state").toStdString());
                // The book takes the item over through release.
                GeoOrdersBook->Add(item.release());
            }
        }
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTOrvCMainForm::FillDrawGeoOrdersList");
    }
    NUQ_FreeDataSet(std::move(query));
    // Marker places computed for the previous list are forgotten, so they are worked out again for
    // the new orders.
    if (GeoMarkerPlaces)
        GeoMarkerPlaces->Forget();
}

// Applies the ticked tool, starts or stops the blink and enables the commands that depend on
// orders, trips and labels. It does nothing off the map page.
void TOrvCMainForm::UpdateGeoMapTools()
{
    if (!GeoPageActive() || !GeoMaps)
        return;
    const bool empty = GeoPictureEmpty();
    if (empty) {
        GeoPaintBox->setCursor(Qt::WaitCursor);
    } else {
        // The last ticked item in ToolItems order wins. With none ticked, the select-object tool
        // is ticked and used.
        std::int32_t mode = -1;
        for (const auto &[name, toolMode] : ToolItems)
            if (const QAction *a = Command(name); a && a->isChecked())
                mode = toolMode;
        if (mode < 0) {
            Command("mmSelectmapobject")->setChecked(true);
            mode = OrvCGeoMapsList::SelectObjectTool;
        }
        GeoMaps->ToolMode = mode;
        GeoTool = NUQ_MakeGeoMapTool(mode);
        GeoPaintBox->setCursor(GeoTool->Cursor());
    }
    const QAction *showOrders = Command("mmShoworders");
    const bool orders = showOrders && showOrders->isChecked();
    const int tripRows = TripsBook ? TripsBook->Count() : 0;
    // The blink runs only over a picture and only when there is something to blink: shown orders
    // or at least two trip rows.
    if (!empty && (orders || tripRows >= 2)) {
        if (!GeoOrdSelTimer->isActive())
            GeoOrdSelTimer->start();
    } else {
        GeoOrdSelTimer->stop();
    }
    SetCommandEnabled(Command("mmZoomorders"), orders);
    SetCommandEnabled(Command("mmShowMaptripdsc"), tripRows > 0);
    SetCommandEnabled(Command("mmCleartripinfo"), tripRows > 0);
    SetCommandEnabled(Command("mmClearlabel"), GeoMaps->Labels.Count() > 0);
}

// Enables the commands by the current view's scale. Moves need a scale no greater than MaxScale
// and a picture. Zoom out and set centre need only the scale bound. Zoom in needs a scale above
// MinScale.
void TOrvCMainForm::UpdateGeographyMenu()
{
    if (!GeoMaps)
        return;
    const OrvCGeoMapItem *view = CurrentGeoView();
    const bool movable =
        view && view->Descriptor.Scale <= GeoMaps->MaxScale && !view->Picture.isEmpty();
    for (const char *name : {"mmMoveleft", "mmMovetoright", "mmMovetotop", "mmMovetobottom"})
        SetCommandEnabled(Command(name), movable);
    const bool zoomOut = view && view->Descriptor.Scale <= GeoMaps->MaxScale;
    QAction *out = Command("mmZoomOut");
    QAction *centre = Command("mmSetmapcenter");
    SetCommandEnabled(out, zoomOut);
    SetCommandEnabled(centre, zoomOut);
    // A ticked tool that has just been disabled hands its tick on: to select frame for zoom out
    // and set centre, and to zoom out for zoom in. UpdateGeoMapTools then reads the ticks.
    if (!zoomOut && (out->isChecked() || centre->isChecked()))
        Command("mmSelectframe")->setChecked(true);
    QAction *in = Command("mmZoomIn");
    const bool zoomIn = view && view->Descriptor.Scale > GeoMaps->MinScale;
    SetCommandEnabled(in, zoomIn);
    if (!zoomIn && in->isChecked())
        out->setChecked(true);
    UpdateGeoMapTools();
}

void TOrvCMainForm::mmZoomInClick(QAction *sender)
{
    if (!sender)
        return;
    // Show orders toggles its own check; every other item is a tool that stays ticked once
    // clicked.
    if (sender->objectName() != QLatin1String("mmShoworders")) {
        // Clicking the ticked tool keeps it ticked.
        sender->setChecked(true);
    } else if (sender->isChecked()) {
        FillDrawGeoOrdersList();
        GeoPaintBox->update();
    } else {
        if (GeoOrdersBook)
            GeoOrdersBook->Clear();
        GeoBox->viewport()->update();
        GeoPaintBox->update();
    }
    UpdateGeoMapTools();
}

void TOrvCMainForm::mmClearlabelClick()
{
    // The command is disabled first, so it ends up off even when there was nothing to clear.
    SetCommandEnabled(Command("mmClearlabel"), false);
    if (!GeoMaps || GeoMaps->Labels.Count() == 0)
        return;
    GeoMaps->Labels.Clear();
    if (GeoPageActive())
        GeoPaintBox->repaint();
}

// Clearing the trips leaves the blink only for shown orders, and the trip window is closed.
void TOrvCMainForm::mmCleartripinfoClick()
{
    if (TripsBook)
        TripsBook->Clear();
    const QAction *showOrders = Command("mmShoworders");
    if (showOrders && showOrders->isChecked())
        GeoOrdSelTimer->start();
    else
        GeoOrdSelTimer->stop();
    GeoPaintBox->update();
    if (TripInfoWindow)
        TripInfoWindow->close();
    UpdateGeoMapTools();
}

// Shows the position under the mouse with three decimals in the system locale. Without a view or a
// picture, or when ScreenToGeo fails, both labels are emptied.
void TOrvCMainForm::ShowGeoCoordinates(int x, int y)
{
    const OrvCGeoMapItem *view = CurrentGeoView();
    double longitude = 0;
    double latitude = 0;
    if (view && !GeoPictureEmpty() && GeoMaps->ScreenToGeo(view, x, y, longitude, latitude)) {
        const QLocale locale = QLocale::system();
        lbLongiInfo->setText(locale.toString(longitude, 'f', 3));
        lbLatiInfo->setText(locale.toString(latitude, 'f', 3));
    } else {
        lbLongiInfo->clear();
        lbLatiInfo->clear();
    }
}

// A left press starts the drag and a zero-size band at the press point. With the select-object
// tool ticked and orders or trips to pick, it picks at the point at once.
void TOrvCMainForm::GeoPaintBoxMouseDown(QMouseEvent *event)
{
    GeoBox->setFocus();
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        GeoLeftHeld = true;
        GeoRegionCancelled = false;
        // UpdateGeoMapTools runs before the press is stored, so ToolMode is the ticked tool by the
        // time the release reaches GeoMapNavigate.
        UpdateGeoMapTools();
        GeoMaps->PressPoint = {at.x(), at.y()};
        GeoMaps->FrameRect = {at.x(), at.y(), at.x(), at.y()};
        const QAction *showOrders = Command("mmShoworders");
        const QAction *select = Command("mmSelectmapobject");
        if (((showOrders && showOrders->isChecked()) || (TripsBook && TripsBook->Count() > 1)) &&
            select && select->isChecked())
            GeoMapObjectsAtPoint(at.x(), at.y());
    } else if (event->button() == Qt::RightButton && GeoLeftHeld &&
               (event->buttons() & Qt::LeftButton) &&
               GeoMaps->ToolMode == OrvCGeoMapsList::SelectRegionTool) {
        // A right press cancels the band; the left release then does nothing,
        // and the click opens no menu. The left button must still be down: a
        // press that opened the objects menu was let go over that menu.
        GeoRegionCancelled = true;
        // Only ToolMode changes, not the ticks, so the release reaches GeoMapNavigate's default
        // branch. The UpdateGeoMapTools that follows restores the ticked tool.
        GeoMaps->ToolMode = OrvCGeoMapsList::SelectObjectTool;
        GeoTool = NUQ_MakeGeoMapTool(GeoMaps->ToolMode);
        GeoMaps->FrameRect = {};
        GeoPaintBox->update();
    }
}

void TOrvCMainForm::GeoPaintBoxMouseMove(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    ShowGeoCoordinates(at.x(), at.y());
    // Coordinates update on every move. Dragging happens only over a picture, while the left
    // button pressed on this box is still down.
    if (GeoPictureEmpty() || !GeoLeftHeld || !(event->buttons() & Qt::LeftButton) || !GeoTool)
        return;
    if (GeoTool->Drag(*GeoMaps, *GeoBox, at))
        GeoPaintBox->update();
}

void TOrvCMainForm::GeoPaintBoxMouseUp(QMouseEvent *event)
{
    // A right release is ignored. A left release ends the drag and hands the tool's work to
    // GeoMapNavigate with a null command.
    if (event->button() != Qt::LeftButton)
        return;
    GeoLeftHeld = false;
    GeoMapNavigate(nullptr);
    UpdateGeoMapTools();
}

// Scrolls by WheelStep, bounded by 0 and the picture height. For example, scrolling up at value 3
// gives 0, and scrolling down at height-2 gives height.
void TOrvCMainForm::GeoBoxMouseWheel(bool down)
{
    QScrollBar *bar = GeoBox->verticalScrollBar();
    const int height = GeoImage ? GeoImage->height() : 0;
    if (down)
        bar->setValue(bar->value() < height - WheelStep ? bar->value() + WheelStep : height);
    else
        bar->setValue(bar->value() > WheelStep ? bar->value() - WheelStep : 0);
}

// Switches the current state to the base view without recording a history state, and redraws only
// when the map page is on show.
void TOrvCMainForm::ShowGeoBaseView()
{
    if (_BNValues *state = History ? History->Current() : nullptr)
        state->GeoMapIndex = 0;
    if (GeoPageActive())
        RefreshGeoMap();
}
