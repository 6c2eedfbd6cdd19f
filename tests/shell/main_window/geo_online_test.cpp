// The geographic page against the test server: views asked for and shown,
// the history of views, the server's pictures agreeing with the client's
// projection, the geographic failure notice, and the page with orders, a
// trip and a label on it.

#include "online_fixture.h"

#include "platform/local_query.h"
#include "platform/local_table.h"
#include "support/artefacts.h"
#include "support/geo_views.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/message_list_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

class GeoOnlineTest : public OnlineTest
{
protected:
    // Online, with the shipped base map, on the geographic page.
    void Open(bool autoLoading = false)
    {
        // The base map file is put in place before the window is built, so view 0 starts with its
        // picture; tests that call OpenOffTheMap alone instead find view 0's picture empty and ask
        // the server for it.
        ShipMapData();
        OpenOffTheMap(autoLoading);
        // A failed ASSERT inside OpenOffTheMap returns only from that helper, so the fatal failure
        // is checked here to keep Open from going on with a window that never connected.
        if (HasFatalFailure())
            return;
        // The screen size is set before the page is selected, so the first views the page asks for
        // are sized from it; with 1280 by 1024, views the window asks for itself come back at 1256
        // by 1004, the size the tests compare against.
        window->GeoMaps->ScreenWidth = 1280;
        window->GeoMaps->ScreenHeight = 1024;
        // processEvents lets the page change finish before the caller inspects the page.
        window->SelectPage(window->OrdMapPages, window->OrdMapPages->indexOf(window->GeoMapPage));
        QApplication::processEvents();
    }

    // Online, the window shown on its first page.
    void OpenOffTheMap(bool autoLoading = false)
    {
        StartPeer();
        Build();
        // Set before ConnectAndLoad so the load sees it; the tests that open with true then wait
        // for rows in the orders grid.
        window->AutoLoading = autoLoading;
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(ConnectAndLoad());
        // Waiting until no queries are pending means the load's own traffic is over before a test
        // starts counting what the peer received.
        ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    }

    // Index in GeoMaps of the view held by the history's current state; 0 is the base map.
    int ShownView() const { return window->History->Current()->GeoMapIndex; }

    // Opens the window with the shipped filter panel; its combo of the
    // field `name` ("filtarea", "filtstate"), null when it is missing.
    TAComboBox *OpenWithFilterCombo(const char *name)
    {
        // The filter file must be in the working folder before Open builds the window so the
        // filter panel loads it; QFile::copy returns false when the destination already exists,
        // and then no combo is returned.
        if (!QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/data/nuq_defflt6.dat"),
                         Path(QStringLiteral("nuq_defflt6.dat"))))
            return nullptr;
        Open();
        if (HasFatalFailure())
            return nullptr;
        QString field = QLatin1String(name);
        // FindObject looks the field up by name and gives null when the panel has no such field.
        const _VokObjectItem *object = window->FilterTool->FindObject(nullptr, nullptr, field);
        // qobject_cast yields null when the field's combo is not a TAComboBox, so callers see a
        // missing combo either way.
        return object ? qobject_cast<TAComboBox *>(object->combo.data()) : nullptr;
    }

    // Enters `combo` and picks its entry `index` as the user does; true once
    // the pick was taken and a view other than the base map shows.
    bool PickAndShow(TAComboBox *combo, int index)
    {
        // The combo is entered first because entering refills it; only after that do its count and
        // the requested index mean anything.
        window->VokObjBoxEnter(combo);
        // Index 0 and any index past the last entry return false without picking anything; a
        // findText miss of -1 lands here as well.
        if (index <= 0 || combo->count() <= index)
            return false;
        combo->FSetItemIndex(index);
        // The two waits run in order: first the combo's pending change must be taken, then the
        // history's current state must point at a view other than the base map.
        return WaitFor([combo] { return !combo->IsChangePending(); }) &&
               WaitFor([this] { return ShownView() > 0; });
    }
    // Size of the picture on the page; it is empty while no picture is shown.
    QSize Shown() const { return window->GeoImage->pixmap().size(); }

    // Shows a server view of the screen's size and waits for its picture.
    bool ShowView(std::int32_t scale, double longitude, double latitude)
    {
        TOrvCMainForm &w = *window;
        auto view = std::make_unique<OrvCGeoMapItem>();
        // Width, height, scale, longitude and latitude of the view, with the screen-sized 1256 by
        // 1004 picture the other checks expect.
        view->Descriptor = GeoView(1256, 1004, scale, longitude, latitude, 1);
        const int index = w.GeoMaps->Add(std::move(view));
        w.ShowGeoViewInHistory(index, false);
        // Both conditions are required, so a picture of the right size left over from another view
        // does not count as this one.
        return WaitFor([&] { return Shown() == QSize(1256, 1004) && ShownView() == index; });
    }
};

} // namespace

TEST_F(GeoOnlineTest, ZoomAsksForAViewShowsItCentredAndARevisitAsksNothing)
{
    Open();
    TOrvCMainForm &w = *window;
    ASSERT_EQ(ShownView(), 0);
    ASSERT_EQ(Shown(), QImage(Path(QStringLiteral("KTMaps/USAMap.gif"))).size());
    EXPECT_EQ(CountReceived(106), 0) << "the base map is shipped";

    // Zoom in round the middle of the base map.
    ASSERT_EQ(w.GeoMaps->ToolMode, OrvCGeoMapsList::ZoomInTool);
    // The press point and the zoom-in tool decide what GeoMapNavigate does; the new view is added
    // as index 1, right after the base map.
    w.GeoMaps->PressPoint = {600, 400};
    w.GeoMapNavigate(nullptr);
    ASSERT_EQ(ShownView(), 1);
    EXPECT_EQ(w.GeoMaps->GetItem(1)->Descriptor.Scale, 7000)
        << "half of 33000, held at the largest";
    ASSERT_TRUE(WaitFor([&] { return Shown() == QSize(1256, 1004); }));
    EXPECT_EQ(CountReceived(106), 1);
    const QScrollBar *v = w.GeoBox->verticalScrollBar();
    const QScrollBar *h = w.GeoBox->horizontalScrollBar();
    // Centred means each scroll bar sits at the middle of its range; for a range of 0 to 300 the
    // value must be 150.
    EXPECT_EQ(v->value(), (v->maximum() + v->minimum()) / 2);
    EXPECT_EQ(h->value(), (h->maximum() + h->minimum()) / 2);

    // Back and Next walk the history; going back shows the base map again, and going forward must
    // reuse the picture stored with view 1.
    w.mmBackClick();
    EXPECT_EQ(ShownView(), 0);
    EXPECT_EQ(Shown(), QImage(Path(QStringLiteral("KTMaps/USAMap.gif"))).size());
    w.mmNextClick();
    EXPECT_EQ(ShownView(), 1);
    EXPECT_EQ(Shown(), QSize(1256, 1004)) << "the stored picture shows at once";
    // Lets any request the revisit might have queued go out before the peer's count is read again.
    QApplication::processEvents();
    EXPECT_EQ(CountReceived(106), 1) << "a revisit asks nothing";
}

TEST_F(GeoOnlineTest, EveryCityOfACloseViewLiesOnTheServersDot)
{
    Open();
    TOrvCMainForm &w = *window;
    // Three close views of different scales and centres; each must agree with the projection the
    // client uses.
    const struct
    {
        std::int32_t scale;
        double longitude, latitude;
    } views[] = {{2000, -96.8, 32.78}, {3000, -84.39, 33.75}, {500, -74.0, 40.72}};
    int checked = 0;
    for (const auto &c : views) {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(ShowView(c.scale, c.longitude, c.latitude));
        const OrvCGeoMapItem *view = w.CurrentGeoView();
        // Converting to RGB32 makes pixelColor compare exact colours whatever format the GIF
        // decodes into.
        const QImage picture =
            QImage::fromData(view->Picture).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(1256, 1004));
        platform::LocalQuery cities;
        cities.SetDatabaseName(QString::fromStdString(CacheAliasName));
        // Every city in the cached city table that has both coordinates is tried against each
        // view.
        cities.Open("select city,lat,lon from \"..\\KTTables\\US_City\" where lat is not null and "
                    "lon is not null");
        for (; !cities.Eof(); cities.Next()) {
            int x = 0;
            int y = 0;
            // Cities the projection cannot place, and those within 3 pixels of the edge, are
            // skipped; with a 1256 by 1004 picture that keeps x in 3..1252 and y in 3..1000.
            if (!w.GeoMaps->GeoToScreen(view, cities.Value(2).toDouble(),
                                        cities.Value(1).toDouble(), true, x, y) ||
                x < 3 || y < 3 || x > 1252 || y > 1000)
                continue;
            ++checked;
            EXPECT_EQ(picture.pixelColor(x, y), QColor(200, 40, 40))
                << cities.Value(0).toString().toStdString() << " at " << x << "," << y;
        }
    }
    // Requires more than ten cities checked over all three views, so the loop cannot pass by
    // skipping everything.
    EXPECT_GT(checked, 10);
}

TEST_F(GeoOnlineTest, GeographicFailureShowsTheBaseMapAndAsksAgainLater)
{
    Open();
    TOrvCMainForm &w = *window;
    ASSERT_TRUE(ShowView(1000, -96.8, 32.78));
    auto view = std::make_unique<OrvCGeoMapItem>();
    view->Descriptor = GeoView(1256, 1004, 1000, -95.0, 32.78, 1);
    // The view is marked as asked for but given no picture, as if its answer were still on the
    // way.
    view->Requested = true; // asked, not answered
    const int waiting = w.GeoMaps->Add(std::move(view));
    // The current state is pointed straight at the waiting view without showing it, so the failure
    // notice finds it on show.
    w.History->Current()->GeoMapIndex = waiting;

    // Commands to the test peer must answer with OK; a failed command stops the test before its
    // checks mean nothing.
    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 5 0")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([&] { return ShownView() == 0; }));
    EXPECT_EQ(Shown(), QImage(Path(QStringLiteral("KTMaps/USAMap.gif"))).size());
    // Clearing Requested is what lets the view be asked for again the next time it is shown.
    EXPECT_FALSE(w.GeoMaps->GetItem(waiting)->Requested) << "it is asked again when shown";
}

// A view whose request the server refused does not wait for a picture for
// ever: once the server draws maps again, showing the view brings one.
TEST_F(GeoOnlineTest, AViewWhoseRequestWasRefusedIsAskedAgainWhenShownAgain)
{
    Open();
    TOrvCMainForm &w = *window;
    // From here on the peer refuses the map requests it receives, with the given text.
    ASSERT_TRUE(peer.Command(QStringLiteral("set fail 100 Map part is down")).startsWith("OK"));
    auto view = std::make_unique<OrvCGeoMapItem>();
    view->Descriptor = GeoView(1256, 1004, 1000, -96.8, 32.78, 1);
    const int index = w.GeoMaps->Add(std::move(view));
    w.ShowGeoViewInHistory(index, false);
    // Exactly one request goes out for the new view before the refusal comes back.
    ASSERT_TRUE(WaitFor([&] { return CountReceived(106) == 1; }));
    // The flag is cleared within 3 seconds once the refusal arrives, and the page stays without a
    // picture.
    EXPECT_TRUE(WaitFor([&] { return !w.GeoMaps->GetItem(index)->Requested; }, 3000))
        << "no picture will come for the refused request";
    EXPECT_TRUE(Shown().isEmpty());

    ASSERT_TRUE(peer.Command(QStringLiteral("clear fail")).startsWith("OK"));
    // Back then Next shows the view again, which is what makes it be asked for a second time.
    w.mmBackClick();
    ASSERT_EQ(ShownView(), 0);
    w.mmNextClick();
    ASSERT_EQ(ShownView(), index);
    EXPECT_TRUE(WaitFor([&] { return Shown() == QSize(1256, 1004); }, 3000));
    // The second request is the only new one, so the count goes from 1 to 2.
    EXPECT_EQ(CountReceived(106), 2);
}

// Without the shipped base map, view 0 is the server's too: a request for it
// that the closed connection took along is sent again after reconnecting.
TEST_F(GeoOnlineTest, ABaseMapAskedWhenTheConnectionClosedIsAskedAgainAfterReconnecting)
{
    OpenOffTheMap();
    TOrvCMainForm &w = *window;
    ASSERT_TRUE(w.GeoMaps->GetItem(0)->Picture.isEmpty()) << "no base map beside the program";
    const auto showGeoPage = [&] {
        w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.GeoMapPage));
        QApplication::processEvents();
    };

    // Asked, and the connection closes before the answer comes.
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 3000")).startsWith("OK"));
    showGeoPage();
    ASSERT_TRUE(WaitFor([&] { return CountReceived(106) == 1; }));
    // The delay is cleared before reconnecting so the second request is answered at once.
    w.CloseSession(0);
    ASSERT_TRUE(WaitFor([] { return !NUQ_IsOnline(); }));
    ASSERT_TRUE(peer.Command(QStringLiteral("clear delay_ms")).startsWith("OK"));

    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    // Selecting the geographic page again after the reload is what asks for the base map anew.
    showGeoPage();
    EXPECT_TRUE(WaitFor([&] { return CountReceived(106) == 2; }));
    EXPECT_TRUE(WaitFor([&] { return !Shown().isEmpty(); })) << "the base map shows";
}

// The Stop command drops the base map's request with the rest of the work:
// the base map, when it is the server's, is asked for again.
TEST_F(GeoOnlineTest, ABaseMapAskedBeforeTheStopCommandIsAskedAgain)
{
    OpenOffTheMap();
    TOrvCMainForm &w = *window;
    ASSERT_TRUE(w.GeoMaps->GetItem(0)->Picture.isEmpty()) << "no base map beside the program";

    // As in the reconnect test, the delay holds the first answer back so the Stop command finds
    // the request still open.
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 3000")).startsWith("OK"));
    w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.GeoMapPage));
    QApplication::processEvents();
    ASSERT_TRUE(WaitFor([&] { return CountReceived(106) == 1; }));
    // The delay is cleared before Stop so the repeated request gets its answer within the 3-second
    // waits.
    ASSERT_TRUE(peer.Command(QStringLiteral("clear delay_ms")).startsWith("OK"));
    w.mmStopClick();

    EXPECT_TRUE(WaitFor([&] { return CountReceived(106) == 2; }, 3000));
    EXPECT_TRUE(WaitFor([&] { return !Shown().isEmpty(); }, 3000)) << "the base map shows";
}

TEST_F(GeoOnlineTest, GeographicFailureWithTripsOnDropsTheTripTimesAndTheDescription)
{
    Open();
    TOrvCMainForm &w = *window;
    // mmTrips toggles, so it is triggered only when trips are off, which leaves them on either
    // way.
    if (!w.ScheduleMap->GetShowTrips())
        w.Command("mmTrips")->trigger();
    // Clear Cache is enabled while trips are shown; its state after the failure is checked below.
    ASSERT_TRUE(w.Command("mmClearCache")->isEnabled());
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    // A row in disp_round gives the cache trip times for the failure notice to remove.
    ASSERT_TRUE(
        NUQ_ExecLocalSql("insert into disp_round (JUBNETRECORDID,round_id,longitude1,"
                         "latitude1,longitude2,latitude2) values (9901,9901,-97,33,-96,33)"));
    ASSERT_NE(CacheValue("select count(*) from disp_round"), QStringLiteral("0"));
    // A trip on show with its description open.
    w.TripsBook->Clear();
    for (int i = 0; i < 3; ++i)
        w.TripsBook->Add(new TABookItem);
    ASSERT_TRUE(w.ShowTripDescription());
    ASSERT_TRUE(TripInfoWindow && TripInfoWindow->isVisible());

    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 5 0")).startsWith("OK"));
    // The notice is handled asynchronously, so the test waits for trips to be switched off before
    // checking the rest.
    ASSERT_TRUE(WaitFor([&] { return !w.ScheduleMap->GetShowTrips(); }));
    EXPECT_FALSE(w.Command("mmTrips")->isChecked());
    EXPECT_FALSE(w.Command("mmClearCache")->isEnabled());
    EXPECT_EQ(CacheValue("select count(*) from disp_round"), QStringLiteral("0"))
        << "the cached trip times go";
    EXPECT_EQ(w.TripsBook->Count(), 0);
    EXPECT_FALSE(TripInfoWindow && TripInfoWindow->isVisible());
}

TEST_F(GeoOnlineTest, MapLabelMovesTheGridOfTheBooksOwnBridgeToTheRecord)
{
    Open(true);
    TOrvCMainForm &w = *window;
    QTableView *grid = w.OrdersGrid;
    // More than five rows must load, so that row 4 exists below.
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() > 5; }));
    // Row 0 is made current first, so a move to row 4 can only come from the label.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    const qint64 id = w.GridAdapterOf(grid)->RowValue(4, "JUBNETRECORDID").toLongLong();
    const QByteArray where = " from disp_order where JUBNETRECORDID=" + QByteArray::number(id);
    // The item copies the shape of a selection row: slot 0 holds the record id and the street
    // text, and the geographic slots hold the order's position from the cache.
    auto *item = new TABookItem;
    item->SetValue(0, static_cast<std::intptr_t>(id));
    item->SetText(0, CacheValue("select str_no" + where).toStdString());
    item->SetNumber(GeoLatitudeSlot, CacheValue("select latitude" + where).toDouble());
    item->SetNumber(GeoLongitudeSlot, CacheValue("select longitude" + where).toDouble());
    // The bridge's own selection is emptied and given this single item, so the label is made from
    // exactly this record.
    TABook &selection = DataModule->BridgeByTable("disp_order", true)->Selection;
    selection.Clear();
    selection.Add(item);

    w.ShowBookOnGeoMap(&selection);
    EXPECT_EQ(w.GeoMaps->Labels.Count(), 1);
    const ASDMBridge &bridge = *DataModule->BridgeByTable("disp_order", true);
    // The bridge's grid table now rests on the labelled record, and the orders grid follows it to
    // row 4.
    EXPECT_EQ(bridge.GridTable->AsInteger(ASDMBridge::RecordIdField), id);
    EXPECT_EQ(grid->currentIndex().row(), 4) << "the orders grid shows the labelled order";
}

TEST_F(GeoOnlineTest, MapLabelOfTheSelectedOrderFromTheOrdersPage)
{
    // As a dispatcher does it: an order picked on the orders page, then
    // "Map label". Turning to the map page moves the grid, which empties
    // the selection the label is made from.
    Open(true);
    TOrvCMainForm &w = *window;
    // The orders page is selected first, as a dispatcher starts there.
    w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.OrderPage));
    QApplication::processEvents();
    QTableView *grid = w.OrdersGrid;
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() > 5; }));
    // The grid gets the focus so that making row 3 current fills the bridge's selection.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(3, 1));
    QApplication::processEvents();
    const TABook &selection = DataModule->BridgeByTable("disp_order", true)->Selection;
    ASSERT_EQ(selection.Count(), 1);
    // The record id is read from the selection before the label is made, because the page switch
    // empties the selection.
    const std::intptr_t id = selection.Item(0)->GetValue(0);

    QAction *label = w.Command("mmShowmap");
    ASSERT_TRUE(label && label->isEnabled());
    // Triggering the command must both turn to the geographic page and add the label.
    label->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.OrdMapPages->currentWidget(), w.GeoMapPage);
    EXPECT_EQ(w.GeoMaps->Labels.Count(), 1);
    const ASDMBridge &bridge = *DataModule->BridgeByTable("disp_order", true);
    EXPECT_EQ(bridge.GridTable->AsInteger(ASDMBridge::RecordIdField), id)
        << "the orders grid rests on the labelled order";
}

TEST_F(GeoOnlineTest, PageShowsOrdersATripAndALabel)
{
    Open(true);
    TOrvCMainForm &w = *window;
    QAction *showOrders = w.Command("mmShoworders");
    ASSERT_TRUE(showOrders->isEnabled());
    // Showing orders fills the orders book with positioned demo orders and starts the blink timer.
    showOrders->trigger();
    ASSERT_GT(w.GeoOrdersBook->Count(), 0) << "the demo orders have positions";
    EXPECT_TRUE(w.GeoOrdSelTimer->isActive());

    // Zoom to the orders near the first one: select them first.
    TABook *selection = w.OrdersSelection();
    ASSERT_NE(selection, nullptr);
    const TABookItem *lead = w.GeoOrdersBook->Item(0);
    // Keeps the orders within one degree of the lead order in both longitude and latitude, the
    // lead included; with the lead at -97,33, an order at -96.4,33.5 is kept and one at -95.9,33
    // is left out.
    for (int i = 0; i < w.GeoOrdersBook->Count(); ++i) {
        const TABookItem *order = w.GeoOrdersBook->Item(i);
        if (std::abs(order->GetNumber(GeoLongitudeSlot) - lead->GetNumber(GeoLongitudeSlot)) > 1 ||
            std::abs(order->GetNumber(GeoLatitudeSlot) - lead->GetNumber(GeoLatitudeSlot)) > 1)
            continue;
        auto *item = new TABookItem;
        // A copy goes into the selection; the orders book keeps its own items.
        item->Assign(*order);
        selection->Add(item);
    }
    ASSERT_TRUE(w.Command("mmZoomorders")->isEnabled());
    w.Command("mmZoomorders")->trigger();
    ASSERT_GT(ShownView(), 0);
    // A zoomed view is asked of the server, so up to 8 seconds are allowed for its 1256 by 1004
    // picture.
    ASSERT_TRUE(WaitFor([&] { return Shown() == QSize(1256, 1004); }, 8000));
    ASSERT_GT(w.GeoOrdersBook->Count(), 0);

    // A trip through the first three orders.
    NUQ_RoundsList &trips = w.ScheduleMap->Trips;
    w.TripsBook->Clear();
    // The first item of the trips book stands for the trip as a whole; the stops follow it.
    w.TripsBook->Add(new TABookItem);
    // At most three stops; fewer when the view holds fewer orders.
    const int stops = std::min(3, w.GeoOrdersBook->Count());
    for (int i = 0; i < stops; ++i) {
        const TABookItem *order = w.GeoOrdersBook->Item(i);
        auto *row = new TABookItem;
        row->SetValue(GeoOrderIdSlot, order->GetValue(GeoOrderIdSlot));
        row->SetText(GeoLabelSlot, order->GetText(GeoLabelSlot));
        // Legs join consecutive stops, so three stops make two legs and the last stop carries no
        // trip id.
        if (i + 1 < stops) {
            const TABookItem *next = w.GeoOrdersBook->Item(i + 1);
            auto *leg = new NUQ_RoundItem;
            leg->FromLongitude = order->GetNumber(GeoLongitudeSlot);
            leg->FromLatitude = order->GetNumber(GeoLatitudeSlot);
            leg->ToLongitude = next->GetNumber(GeoLongitudeSlot);
            leg->ToLatitude = next->GetNumber(GeoLatitudeSlot);
            leg->Points.Points = {{leg->FromLongitude, leg->FromLatitude},
                                  {leg->ToLongitude, leg->ToLatitude}};
            trips.AddRound(leg);
            // The row is tied to its leg by the RoundId read after AddRound.
            row->SetValue(GeoTripIdSlot, leg->RoundId);
        }
        w.TripsBook->Add(row);
    }
    const TABookItem *first = w.GeoOrdersBook->Item(0);
    // The label is placed 0.01 degree off the first order so it does not sit on that order's
    // marker.
    EXPECT_TRUE(w.AddMapLabel("Depot ; Dallas , TX", true,
                              first->GetNumber(GeoLongitudeSlot) + 0.01,
                              first->GetNumber(GeoLatitudeSlot) + 0.01));
    // Tools are updated and the box repainted synchronously so the saved artefact shows orders,
    // trip and label.
    w.UpdateGeoMapTools();
    w.GeoPaintBox->repaint();
    test_support::SaveArtefact(w.GeoMapPage, QStringLiteral("geo_page_orders_trip_label"));
    // Empties the selection filled above before the test ends.
    selection->Clear();
}

// Picking orders on the map with the select tool: a click selects the one
// order under it in the orders grid, a Ctrl click adds the order under it to
// the selection, a plain click again leaves only its own order selected.
TEST_F(GeoOnlineTest, MapClicksWithCtrlAddOrdersToTheGridsSelection)
{
    Open(true);
    TOrvCMainForm &w = *window;
    // Orders are shown and the select tool is taken before any markers are probed.
    w.Command("mmShoworders")->trigger();
    w.Command("mmSelectmapobject")->trigger();
    ASSERT_GT(w.GeoOrdersBook->Count(), 1);
    const OrvCGeoMapItem *view = w.CurrentGeoView();
    ASSERT_NE(view, nullptr);

    // Points of the base map each under one order's marker only.
    std::vector<std::pair<QPoint, qint64>> alone;
    // Collects up to three points, each lying over the marker of a single order and of no other.
    for (int i = 0; i < w.GeoOrdersBook->Count() && alone.size() < 3; ++i) {
        const TABookItem *order = w.GeoOrdersBook->Item(i);
        int x = 0;
        int y = 0;
        if (!w.GeoMaps->GeoToScreen(view, order->GetNumber(GeoLongitudeSlot),
                                    order->GetNumber(GeoLatitudeSlot), true, x, y))
            continue;
        // The four probes lie 1 and 19 pixels right of and above the order's screen point, inside
        // the 20-pixel square the marker rises into.
        for (const QPoint at : {QPoint(x + 1, y - 1), QPoint(x + 19, y - 1), QPoint(x + 1, y - 19),
                                QPoint(x + 19, y - 19)}) {
            const std::vector<GeoHit> hits =
                NUQ_GeoObjectsAtPoint(*w.GeoMaps, *view, nullptr, nullptr, w.GeoOrdersBook.get(),
                                      at.x(), at.y(), nullptr);
            // A probe counts only when it hits one order and that order is not already collected;
            // the first such probe of an order is kept.
            if (hits.size() == 1 && std::none_of(alone.begin(), alone.end(), [&](const auto &a) {
                    return a.second == hits[0].OrderId;
                })) {
                alone.emplace_back(at, hits[0].OrderId);
                break;
            }
        }
    }
    ASSERT_EQ(alone.size(), 3u) << "orders standing apart on the base map";

    ASDMBridge *bridge = DataModule->BridgeByGrid(w.GridAdapterOf(w.OrdersGrid));
    ASSERT_TRUE(bridge && bridge->GridTable);
    // The selection holds record ids: those of the orders clicked.
    std::map<qint64, qint64> records;
    // After each click the grid table rests on the clicked order; its order_id is returned and its
    // record id remembered.
    const auto click = [&](int pick, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(w.GeoPaintBox, Qt::LeftButton, keys, alone[pick].first);
        QApplication::processEvents();
        const qint64 order = bridge->GridTable->AsInteger("order_id");
        records[order] = bridge->GridTable->Value(ASDMBridge::RecordIdField).toLongLong();
        return order;
    };
    // Returns the selection's count together with the orders it holds; entries whose record id was
    // never clicked add to the count but not to the set.
    const auto selected = [&] {
        std::set<qint64> orders;
        for (int i = 0; i < bridge->Selection.Count(); ++i)
            for (const auto &[order, record] : records)
                if (record == static_cast<qint64>(bridge->Selection.Item(i)->GetValue(0)))
                    orders.insert(order);
        return std::make_pair(bridge->Selection.Count(), orders);
    };

    EXPECT_EQ(click(0, Qt::NoModifier), alone[0].second);
    EXPECT_EQ(click(1, Qt::ControlModifier), alone[1].second);
    EXPECT_EQ(click(2, Qt::ControlModifier), alone[2].second);
    const std::set<qint64> three{alone[0].second, alone[1].second, alone[2].second};
    // After one plain click and two Ctrl clicks, the selection holds exactly the three clicked
    // orders.
    EXPECT_EQ(selected(), std::make_pair(3, three));
    EXPECT_EQ(click(1, Qt::NoModifier), alone[1].second);
    EXPECT_EQ(selected(), std::make_pair(1, std::set<qint64>{alone[1].second}));
}

TEST_F(GeoOnlineTest, PageFilterChoosesTheViewOfItsAreaOrState)
{
    Open();
    TOrvCMainForm &w = *window;
    // An area 25 degrees wide: wider than the largest scale allows.
    ASSERT_TRUE(NUQ_ExecLocalSql("insert into disp_area (JUBNETRECORDID,area_id,frlon,frlat,tolon,"
                                 "tolat) values (9912,9912,-110,30,-85,40)"));
    const int geo = w.OrdMapPages->indexOf(w.GeoMapPage);
    // Puts the geographic page, area and state into the current state and sets its view index to
    // -1, so SelectGeoMapForState must choose; the index it chooses is returned.
    const auto select = [&](std::int32_t area, const std::string &state) {
        _BNValues *current = w.History->Current();
        current->ActivePage = geo;
        current->Item(geo)->AreaId = area;
        current->Item(geo)->State = state;
        current->GeoMapIndex = -1;
        w.SelectGeoMapForState();
        return current->GeoMapIndex;
    };
    const int area = select(9912, "");
    ASSERT_GT(area, 0);
    const GeoMapDescriptor &d = w.GeoMaps->GetItem(area)->Descriptor;
    EXPECT_EQ(d.Scale, 7000);
    // The view is centred on the area: (-110 + -85) / 2 = -97.5 and (30 + 40) / 2 = 35.
    EXPECT_DOUBLE_EQ(d.Longitude, -97.5);
    EXPECT_DOUBLE_EQ(d.Latitude, 35.0);
    const int views = w.GeoMaps->GetCount();
    // Asking again for the same area gives the same index and adds no view.
    EXPECT_EQ(select(9912, ""), area) << "the same area reuses its view";
    EXPECT_EQ(w.GeoMaps->GetCount(), views);

    // The default state text leads to the base map, index 0.
    EXPECT_EQ(select(0, w.History->DefaultItem()->State), 0) << "the defaults' state: base map";
    const int texas = select(0, "TX");
    ASSERT_GT(texas, 0);
    EXPECT_LE(w.GeoMaps->GetItem(texas)->Descriptor.Scale, 7000);
    EXPECT_EQ(select(0, "T'X"), 0) << "an unknown state text is only a value";
}

// Entering the area combo (a click on it, or the focus coming back to it
// after a menu) refills it and selects the state's own area again: the view
// on show, zoomed into that area, stays with its orders drawn. Picking
// another area shows that area's view.
TEST_F(GeoOnlineTest, EnteringTheAreaComboKeepsTheViewOnShow)
{
    TAComboBox *area = OpenWithFilterCombo("filtarea");
    ASSERT_TRUE(area);
    TOrvCMainForm &w = *window;
    ASSERT_TRUE(PickAndShow(area, 1));
    const std::int32_t areaScale = w.GeoMaps->GetItem(ShownView())->Descriptor.Scale;
    // The area's scale must differ from 100, so the zoom made below can be told apart from the
    // area's own view.
    ASSERT_NE(areaScale, 100);
    const GeoMapDescriptor &first = w.GeoMaps->GetItem(ShownView())->Descriptor;
    // A view at scale 100 on the area's centre stands for the user zooming in.
    ASSERT_TRUE(ShowView(100, first.Longitude, first.Latitude));
    const int zoomed = ShownView();
    // Entering the combo must neither change the view nor add a history state.
    const int states = w.History->Count();

    w.VokObjBoxEnter(area);
    EXPECT_EQ(ShownView(), zoomed);
    EXPECT_EQ(w.History->Count(), states);
    EXPECT_NE(w.CurrentGeoView(), nullptr) << "the orders and trip have a view to be drawn on";
    // Leaving the page and coming back must still show the zoomed view.
    w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.MapPage));
    w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.GeoMapPage));
    ASSERT_NE(w.CurrentGeoView(), nullptr);
    EXPECT_EQ(w.CurrentGeoView()->Descriptor.Scale, 100) << "the zoom is kept";

    // Picking entry 2 must replace the zoomed view with that area's own view.
    ASSERT_TRUE(PickAndShow(area, 2));
    EXPECT_NE(w.CurrentGeoView()->Descriptor.Scale, 100) << "another area shows its own view";
}

// Picking another state in the page's state combo shows that state's view;
// the area combo refilled by it leaves the choice alone.
TEST_F(GeoOnlineTest, PickingAStateShowsItsView)
{
    TAComboBox *state = OpenWithFilterCombo("filtstate");
    ASSERT_TRUE(state);
    ASSERT_EQ(ShownView(), 0);
    // findText gives -1 when TX is missing, which PickAndShow turns into false.
    ASSERT_TRUE(PickAndShow(state, state->findText(QStringLiteral("TX"))));
    const GeoMapDescriptor &d = window->GeoMaps->GetItem(ShownView())->Descriptor;
    EXPECT_LE(d.Scale, 7000);
    EXPECT_NEAR(d.Longitude, -100.08, 0.01);
}
