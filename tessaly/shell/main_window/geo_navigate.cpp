// Moving between the views of the geographic map: the navigation commands and
// mouse tools, each move recorded in the back/next history; the frames views
// are fitted to; map labels.

#include "tessaly/shell/main_window.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_bridges.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <memory>

namespace {

// Sets a flag for a scope and puts its earlier value back at the end.
class Saved
{
public:
    // Old is read from the reference before the body overwrites Flag, so the destructor can put
    // back the value from before the scope.
    Saved(bool &flag, bool value) : Flag(flag), Old(flag) { Flag = value; }
    ~Saved() { Flag = Old; }
    // Copying is deleted so that each scope restores the flag exactly once.
    Saved(const Saved &) = delete;
    Saved &operator=(const Saved &) = delete;

private:
    bool &Flag;
    bool Old;
};

} // namespace

bool TOrvCMainForm::CalcOrdersGeoFrame(const TABook *book, GeoFrame *frame)
{
    return NUQ_CalcOrdersGeoFrame(book, frame);
}

// Builds the next map view from the current one. With a command, the command decides; with a null
// command, the mouse tool just released decides. The result is then recorded in the back/next
// history, or written over the current state while a state is being applied, and RefreshGeoMap
// draws it.
void TOrvCMainForm::GeoMapNavigate(QAction *command)
{
    if (!History || !GeoMaps || !History->Current())
        return;
    // A state that has no view yet (index below 0) gets one chosen first, so the GetItem call
    // below finds a view.
    if (History->Current()->GeoMapIndex < 0)
        RefreshGeoMap();
    const QString name = command ? command->objectName() : QString();
    const bool tripMap = name == QLatin1String("mmTripMap");
    // The trip map may be built while no picture is loaded; every other move needs a picture to
    // measure from.
    if (GeoPictureEmpty() && !tripMap)
        return;
    // The new state starts as a copy of the current one, so its filters are kept. Only the active
    // page and the view index change.
    auto copy = std::make_unique<_BNValues>(History->PageCount());
    BackNextList::CopyValues(*copy, *History->Current());
    copy->ActivePage = OrdMapPages->currentIndex();
    const OrvCGeoMapItem *current = GeoMaps->GetItem(copy->GeoMapIndex);
    if (!current)
        return;

    // The new view keeps the current descriptor, including its scale, but takes its width and
    // height from the screen view size.
    auto view = std::make_unique<OrvCGeoMapItem>();
    view->Descriptor = current->Descriptor;
    GeoMaps->ScreenViewSize(view->Descriptor.Width, view->Descriptor.Height);
    double longitude = current->Descriptor.Longitude;
    double latitude = current->Descriptor.Latitude;
    bool base = false; // the whole country instead
    const int w = GeoImage->width();
    const int h = GeoImage->height();
    // If FitFrame fails, the base view is used. Either way, the centre is read from the fitted
    // descriptor.
    const auto fit = [&](const GeoFrame &frame) {
        if (!GeoMaps->FitFrame(view.get(), &frame))
            base = true;
        longitude = view->Descriptor.Longitude;
        latitude = view->Descriptor.Latitude;
    };
    // Each move centres the view on the middle of one edge of the picture, which shifts it by half
    // a picture. For example, moving left on an 800x600 picture centres on screen point (0,300).
    if (name == QLatin1String("mmMoveleft")) {
        GeoMaps->ScreenToGeo(current, 0, h / 2, longitude, latitude);
    } else if (name == QLatin1String("mmMovetoright")) {
        GeoMaps->ScreenToGeo(current, w, h / 2, longitude, latitude);
    } else if (name == QLatin1String("mmMovetotop")) {
        GeoMaps->ScreenToGeo(current, w / 2, 0, longitude, latitude);
    } else if (name == QLatin1String("mmMovetobottom")) {
        GeoMaps->ScreenToGeo(current, w / 2, h, longitude, latitude);
    } else if (name == QLatin1String("mmZoomorders")) {
        GeoFrame frame;
        // When no selected order has a position, the user is told and the box is repainted, and no
        // state is recorded.
        if (!CalcOrdersGeoFrame(OrdersSelection(), &frame)) {
            NUQ_MessageBox(nullptr,
                           QStringLiteral("Geographical points are not found in selection.\n"
                                          "Calculating frame for zoom is inposible.\n"
                                          "Please use button 'Area' for find coordinates."),
                           QStringLiteral("Invalid geographical point."), 48);
            GeoBox->viewport()->update();
            return;
        }
        fit(frame);
    } else if (tripMap) {
        GeoFrame frame;
        // Without trips or a schedule map, the frame reaches fit as it was default-constructed.
        if (TripsBook && ScheduleMap)
            NUQ_CalcTripGeoFrame(*TripsBook, ScheduleMap->Trips, frame);
        fit(frame);
    } else if (!command) {
        const auto press = GeoMaps->PressPoint;
        switch (GeoMaps->ToolMode) {
        case OrvCGeoMapsList::ZoomInTool:
        case OrvCGeoMapsList::ZoomOutTool: {
            GeoMaps->ScreenToGeo(current, press.X, press.Y, longitude, latitude);
            const bool in = GeoMaps->ToolMode == OrvCGeoMapsList::ZoomInTool;
            // The view is centred on the press point and its scale moves one step. When no step is
            // left, the base view is used.
            if (!(in ? GeoMaps->ZoomInScale(&view->Descriptor.Scale)
                     : GeoMaps->ZoomOutScale(&view->Descriptor.Scale)))
                base = true;
            break;
        }
        case OrvCGeoMapsList::SetCentreTool:
            GeoMaps->ScreenToGeo(current, press.X, press.Y, longitude, latitude);
            break;
        case OrvCGeoMapsList::SelectRegionTool: {
            auto &band = GeoMaps->FrameRect;
            const QRect drawn(QPoint(band.Left, band.Top), QPoint(band.Right, band.Bottom));
            // The band is cleared and repainted before the size test, so the rubber band
            // disappears even after a tiny drag.
            band = {};
            GeoPaintBox->update();
            // The rectangle holds both corners, so width()-1 is the distance dragged. A drag under
            // 4 pixels in either direction counts as a click and records nothing.
            if (drawn.width() - 1 < 4 || drawn.height() - 1 < 4)
                return;
            const QRect wide = NUQ_WidenGeoRegion(
                QRect(drawn.topLeft(), QSize(drawn.width() - 1, drawn.height() - 1)),
                GeoMaps->ScreenWidth, GeoMaps->ScreenHeight);
            GeoFrame frame;
            // The widened rectangle's top-left corner gives the west and north edges, and its
            // bottom-right corner gives the east and south edges.
            GeoMaps->ScreenToGeo(current, wide.left(), wide.top(), frame.West, frame.North);
            GeoMaps->ScreenToGeo(current, wide.left() + wide.width(), wide.top() + wide.height(),
                                 frame.East, frame.South);
            // An area beyond the largest scale shows round its centre.
            GeoMaps->FitFrame(view.get(), &frame);
            longitude = view->Descriptor.Longitude;
            latitude = view->Descriptor.Latitude;
            break;
        }
        default:
            return;
        }
    } else {
        // Any other command changes nothing.
        return;
    }

    // Index 0 is recorded when base is set.
    int index = 0;
    if (!base) {
        view->Descriptor.Longitude = longitude;
        view->Descriptor.Latitude = latitude;
        // A view with an equal descriptor is reused, so moving back and forth over the same place
        // does not grow GeoMaps.
        index = GeoMaps->IndexOf(view->Descriptor);
        if (index < 0)
            index = GeoMaps->Add(std::move(view));
    }
    copy->GeoMapIndex = index;
    // While a history state is being applied, the current state is overwritten instead of a new
    // one pushed. This does not happen when the current state is the only one.
    if (ApplyingNavigation && History->Count() > 1) {
        BackNextList::CopyValues(*History->Current(), *copy);
    } else if (!PushNavigation(copy)) {
        // Refused while a state is applied or loading runs: nothing recorded.
        // A view made for it is dropped with the next recorded state.
        return;
    }
    RefreshGeoMap();
}

// Records a state that shows view index on the current page and then redraws. Overwriting the
// current state happens only when overwrite is set, a state is being applied and there is more
// than one state.
void TOrvCMainForm::ShowGeoViewInHistory(int index, bool overwrite)
{
    if (!History || !History->Current())
        return;
    auto copy = std::make_unique<_BNValues>(History->PageCount());
    BackNextList::CopyValues(*copy, *History->Current());
    copy->ActivePage = OrdMapPages->currentIndex();
    copy->GeoMapIndex = index;
    if (overwrite && ApplyingNavigation && History->Count() > 1)
        BackNextList::CopyValues(*History->Current(), *copy);
    else if (!PushNavigation(copy))
        return;
    RefreshGeoMap();
}

// Puts a label named text at the position, replacing labels with the same text. With show set, it
// turns to the map page and brings the point into view. It returns false without GeoMaps or for a
// position that NUQ_HasGeoPosition rejects.
bool TOrvCMainForm::AddMapLabel(const std::string &text, bool show, double longitude,
                                double latitude)
{
    if (!GeoMaps)
        return false;
    if (!NUQ_HasGeoPosition(longitude, latitude)) {
        NUQ_MessageBox(nullptr,
                       QStringLiteral("Map label can not be created,\nbecause geographical point "
                                      "is invalid."),
                       QStringLiteral("Geography"), 48);
        return false;
    }
    TANUQMapObjectsList &labels = GeoMaps->Labels;
    // The list is walked back to front so that Delete does not shift indices still to be visited.
    // This leaves at most one label per text.
    for (int i = labels.Count() - 1; i >= 0; --i)
        if (labels.Item(i) && labels.Item(i)->Text == text)
            labels.Delete(i);
    auto *label = new TANUQCustomMapObject;
    label->Text = text;
    label->Longitude = longitude;
    label->Latitude = latitude;
    labels.Add(label);
    SetCommandEnabled(Command("mmClearlabel"), true);
    if (!show)
        return true;

    // Opening the page must not start loading orders from the server.
    Saved noLoading(AutoLoading, false);
    if (!GeoPageActive())
        SelectPage(OrdMapPages, OrdMapPages->indexOf(GeoMapPage));
    const OrvCGeoMapItem *current = CurrentGeoView();
    int x = 0;
    int y = 0;
    // When the point lies on the picture now shown, the box scrolls so the point sits in its
    // middle. For example, x=1000 in a box 600 wide gives a scroll value of 700.
    if (current && !current->Picture.isEmpty() &&
        GeoMaps->GeoToScreen(current, longitude, latitude, true, x, y)) {
        GeoBox->horizontalScrollBar()->setValue(x - GeoBox->width() / 2);
        GeoBox->verticalScrollBar()->setValue(y - GeoBox->height() / 2);
        GeoPaintBox->update();
        return true;
    }
    // Otherwise a new view centred on the point is made. It keeps the current scale, unless the
    // state shows the base view (index 0) or there is no current view, in which case scale 100 is
    // used.
    auto view = std::make_unique<OrvCGeoMapItem>();
    GeoMaps->ScreenViewSize(view->Descriptor.Width, view->Descriptor.Height);
    const int currentIndex = History && History->Current() ? History->Current()->GeoMapIndex : 0;
    view->Descriptor.Scale = currentIndex != 0 && current ? current->Descriptor.Scale : 100;
    view->Descriptor.Longitude = longitude;
    view->Descriptor.Latitude = latitude;
    int index = GeoMaps->IndexOf(view->Descriptor);
    if (index < 0)
        index = GeoMaps->Add(std::move(view));
    // Passing false always pushes a new history state and never overwrites the one on show.
    ShowGeoViewInHistory(index, false);
    return true;
}

// Labels the book's last record with the table caption and the record's first text, then moves the
// grid of the book's bridge to that record. A null or empty book reaches AddMapLabel with an empty
// text, position 0,0 and show off.
void TOrvCMainForm::ShowBookOnGeoMap(TABook *book)
{
    if (!book || book->Count() == 0) {
        AddMapLabel(std::string(), false, 0, 0);
        return;
    }
    // What the label needs is taken now: turning to the map page moves the
    // grids, and a grid's move may empty the book (a selection) meanwhile.
    const TABookItem *record = book->Last();
    const std::string text =
        NUQ_GetTableCaption(QString::fromStdString(book->TableName)).toStdString() + " : " +
        record->GetText(0);
    const auto recordId = static_cast<qlonglong>(record->GetValue(0));
    const double longitude = record->GetNumber(GeoLongitudeSlot);
    const double latitude = record->GetNumber(GeoLatitudeSlot);
    // The bridge is looked up before the page turn for the same reason as the label values.
    ASDMBridge *bridge = DataModule ? DataModule->BridgeByBook(book) : nullptr;
    if (!AddMapLabel(text, true, longitude, latitude))
        return;
    // The grid of the book's own bridge (the find window's, say) moves to
    // the labelled record.
    if (bridge && bridge->Grid && bridge->GridTable && bridge->GridTable->Active())
        bridge->GridTable->Locate(ASDMBridge::RecordIdField, {recordId});
}
