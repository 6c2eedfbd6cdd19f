// What lies over the geographic map: orders, the trip on show and labels,
// drawn in the paint box's paint event; the blink of selected orders and
// stops; picking the objects under a click.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/views/geo_marker_places.h"
#include "tessaly/views/geo_overlay_draw.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

void TOrvCMainForm::GeoPaintBoxPaint(QWidget *sender)
{
    // The overlay is drawn only in the paint box's paint event.
    Q_UNUSED(sender);
    if (GeoPaintBox)
        GeoPaintBox->update();
}

void TOrvCMainForm::DrawGeoOverlay(QPainter &painter, int mode)
{
    if (ApplyingNavigation || GeoPictureEmpty())
        return;
    const bool onBox = painter.device() == GeoPaintBox;
    if (onBox && (!GeoPageActive() || !GeoPaintBox->isVisible()))
        return;
    const OrvCGeoMapItem *view = CurrentGeoView();
    if (!view || view->Picture.isEmpty())
        return;
    const QAction *showOrders = Command("mmShoworders");
    TGeoOverlayInput input;
    input.Maps = GeoMaps.get();
    input.View = view;
    input.Orders = showOrders && showOrders->isChecked() ? GeoOrdersBook.get() : nullptr;
    input.TripsBook = TripsBook.get();
    input.Trips = ScheduleMap ? &ScheduleMap->Trips : nullptr;
    input.Selection = OrdersSelection();
    input.BlinkOn = GeoBlinkOn;
    input.Places = GeoMarkerPlaces.get();
    input.StopLabels = GeoStopLabels.get();
    NUQ_DrawGeoOverlay(painter, input, mode != 0);
    const auto &band = GeoMaps->FrameRect;
    if (onBox && (band.Right - band.Left > 0 || band.Bottom - band.Top > 0))
        NUQ_DrawGeoRegionBand(painter, band.Left, band.Top, band.Right, band.Bottom);
}

void TOrvCMainForm::GeoOrdSelTimerTimer()
{
    GeoOrdSelTimer->stop();
    GeoBlinkOn = !GeoBlinkOn;
    GeoPaintBox->update();
    const QAction *showOrders = Command("mmShoworders");
    if (GeoPageActive() &&
        ((showOrders && showOrders->isChecked()) || (TripsBook && TripsBook->Count() >= 2)))
        GeoOrdSelTimer->start();
}

bool TOrvCMainForm::GeoMapObjectsAtPoint(int x, int y)
{
    const OrvCGeoMapItem *view = CurrentGeoView();
    if (!GeoPageActive() || !view || !GeoMaps)
        return false;
    const QAction *showOrders = Command("mmShoworders");
    bool stops = false;
    const std::vector<GeoHit> hits = NUQ_GeoObjectsAtPoint(
        *GeoMaps, *view, TripsBook.get(), ScheduleMap ? &ScheduleMap->Trips : nullptr,
        showOrders && showOrders->isChecked() ? GeoOrdersBook.get() : nullptr, x, y, &stops);
    if (hits.empty())
        return false;
    // The popup of map objects: each entry's data is its order id; stops
    // show 5 entries before "More >>", orders 8.
    APopupMenu &menu = *GeoObjectsMenu;
    menu.ClearItems();
    menu.MaxItems = stops ? 5 : 8;
    GeoBox->setToolTip(QString());
    for (const GeoHit &hit : hits) {
        QAction *entry = menu.AddItem(QString::fromStdString(hit.Caption),
                                      QVariant::fromValue<qlonglong>(hit.OrderId));
        entry->setToolTip(APopupMenu::ItemCaption(entry));
    }
    if (hits.size() > 1) {
        menu.Popup(GeoPaintBox->mapToGlobal(QPoint(x, y)));
        return true;
    }
    QAction *only = menu.Items().constFirst();
    if (menu.OnItemClick)
        menu.OnItemClick(only);
    QString hint = APopupMenu::ItemCaption(only);
    hint.replace(QLatin1Char('\t'), QLatin1Char(' '));
    GeoBox->setToolTip(hint);
    HintDisableTimer->start();
    return true;
}

void TOrvCMainForm::HintDisableTimerTimer()
{
    HintDisableTimer->stop();
    for (QWidget *control : {static_cast<QWidget *>(GeoBox), static_cast<QWidget *>(OrdMapPages)}) {
        if (!control)
            continue;
        const QString hint = control->toolTip();
        control->setToolTip(QString());
        // A hint on show goes with its text: the toolkit keeps a shown hint
        // for seconds after the text is gone.
        if (!hint.isEmpty() && QToolTip::isVisible() && QToolTip::text() == hint)
            QToolTip::hideText();
    }
}
