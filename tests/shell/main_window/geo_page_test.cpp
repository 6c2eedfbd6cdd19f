// The geographic page without a server: the base map on show, the menu by
// the view's scale, the blink steps, map labels, the picture limits.

#include "main_window_fixture.h"

#include "support/artefacts.h"
#include "support/geo_views.h"
#include "support/gif_writer.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/global_error.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/message_list_window.h"
#include "tessaly/widgets/popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWheelEvent>

#include <memory>
#include <utility>

namespace {

QByteArray GifOf(const QImage &image)
{
    return test_support::EncodeGif(image);
}

// The picture's GIF with a larger logical screen in its header than its
// frame: Qt's reader reports the frame and decodes the screen.
QByteArray GifWithScreen(QSize frame, QSize screen)
{
    QImage image(frame, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray gif = GifOf(image);
    const char header[] = {char(screen.width() & 0xff), char(screen.width() >> 8),
                           char(screen.height() & 0xff), char(screen.height() >> 8)};
    gif.replace(6, 4, QByteArray(header, 4));
    return gif;
}

// The first `share` of a picture's GIF: a file the server cut short, which
// Qt's reader shows as far as it goes, without an error.
QByteArray GifCutShort(double share)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray gif = GifOf(image);
    return gif.left(static_cast<qsizetype>(gif.size() * share));
}

class GeoPageTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("KTMaps")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_DATA_DIR "/KTMaps/USAMap.gif"),
                                Path(QStringLiteral("KTMaps/USAMap.gif"))));
        TOrvCMainForm &w = Build();
        w.resize(1000, 760);
        w.showNormal();
        w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.GeoMapPage));
        w.SetItemsEnabled(w.Submenu("mmGeography"), true);
        w.GeoMaps->ScreenWidth = 1280;
        w.GeoMaps->ScreenHeight = 1024;
        QApplication::processEvents();
        AOnGlobalError = [this](const std::string &report) { reports.push_back(report); };
        boxes.clear(); // the start's own notices
    }
    void TearDown() override
    {
        AOnGlobalError = nullptr;
        delete NotificationsWindow;
    }

    // A server view with a plain picture, shown as the current state's.
    int ShowServerView(std::int32_t scale, QSize size = {1256, 1004})
    {
        TOrvCMainForm &w = *window;
        auto view = std::make_unique<OrvCGeoMapItem>();
        view->Descriptor = GeoView(size.width(), size.height(), scale, -97.0, 35.0, 1);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(242, 239, 233));
        view->Picture = GifOf(picture);
        const int index = w.GeoMaps->Add(std::move(view));
        w.History->Current()->GeoMapIndex = index;
        w.RefreshGeoMap();
        QApplication::processEvents();
        return index;
    }

    bool Enabled(const char *name) const { return window->Command(name)->isEnabled(); }
    bool Checked(const char *name) const { return window->Command(name)->isChecked(); }

    std::vector<std::string> reports;
};

} // namespace

TEST_F(GeoPageTest, BaseMapShowsCentredWithoutARequest)
{
    TOrvCMainForm &w = *window;
    w.RefreshGeoMap();
    const QScrollBar *h = w.GeoBox->horizontalScrollBar();
    EXPECT_EQ(h->value(), (h->maximum() + h->minimum()) / 2);
    const QImage base(Path(QStringLiteral("KTMaps/USAMap.gif")));
    ASSERT_FALSE(base.isNull());
    EXPECT_EQ(w.GeoImage->pixmap().size(), base.size());
    EXPECT_EQ(w.GeoPaintBox->geometry(), QRect(QPoint(0, 0), base.size()));
    EXPECT_FALSE(w.GeoMaps->GetItem(0)->Requested) << "view 0 has its picture";
    test_support::SaveArtefact(&w, QStringLiteral("geo_page_base_map"), true);
}

// A damaged base map beside the program is named as the shipped file, not as
// a picture of the server, and is dropped so that the server's is asked for
// as when the file is missing.
TEST_F(GeoPageTest, ADamagedShippedBaseMapIsNamedAndAskedOfTheServer)
{
    TOrvCMainForm &w = *window;
    OrvCGeoMapItem &base = *w.GeoMaps->GetItem(0);
    EXPECT_EQ(base.File, Path(QStringLiteral("KTMaps/USAMap.gif")));
    base.Picture.truncate(base.Picture.size() / 2);
    w.History->Current()->GeoMapIndex = 0;
    w.RefreshGeoMap();
    EXPECT_TRUE(w.GeoImage->pixmap().isNull());
    ASSERT_TRUE(NotificationsWindow);
    const QString line = NotificationsWindow->Lines().constLast();
    EXPECT_TRUE(line.contains(QStringLiteral("The map picture ") +
                              QDir::toNativeSeparators(Path(QStringLiteral("KTMaps/USAMap.gif"))) +
                              QStringLiteral(" shipped with the program could not be shown: Map "
                                             "picture is cut short.")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("please reinstall the program")));
    EXPECT_TRUE(base.Picture.isEmpty()) << "the server's picture takes its place";
    EXPECT_TRUE(base.File.isEmpty());
}

TEST_F(GeoPageTest, MenuFollowsTheScaleOfTheViewOnShow)
{
    TOrvCMainForm &w = *window;
    w.RefreshGeoMap();
    EXPECT_FALSE(Enabled("mmMoveleft")) << "the base map cannot be moved";
    EXPECT_FALSE(Enabled("mmZoomOut"));
    EXPECT_FALSE(Enabled("mmSetmapcenter"));
    EXPECT_TRUE(Enabled("mmZoomIn"));
    EXPECT_EQ(w.GeoMaps->ToolMode, OrvCGeoMapsList::ZoomInTool);

    ShowServerView(7000);
    EXPECT_TRUE(Enabled("mmMoveleft"));
    EXPECT_TRUE(Enabled("mmZoomOut"));
    EXPECT_TRUE(Enabled("mmZoomIn"));

    w.Command("mmZoomIn")->trigger();
    EXPECT_TRUE(Checked("mmZoomIn")) << "clicking the ticked tool keeps it";
    ShowServerView(5);
    EXPECT_FALSE(Enabled("mmZoomIn"));
    EXPECT_TRUE(Checked("mmZoomOut")) << "the smallest scale hands over to zoom out";
    EXPECT_EQ(w.GeoMaps->ToolMode, OrvCGeoMapsList::ZoomOutTool);

    w.Command("mmSetmapcenter")->trigger();
    w.History->Current()->GeoMapIndex = 0;
    w.RefreshGeoMap();
    EXPECT_TRUE(Checked("mmSelectframe")) << "no centre tool on the base map";
    EXPECT_EQ(w.GeoMaps->ToolMode, OrvCGeoMapsList::SelectRegionTool);
}

TEST_F(GeoPageTest, BlinkPhaseFlipsAtEachStepNotAtEachPaint)
{
    TOrvCMainForm &w = *window;
    ShowServerView(1000);
    w.Command("mmShoworders")->setChecked(true);
    w.UpdateGeoMapTools();
    EXPECT_TRUE(w.GeoOrdSelTimer->isActive());
    EXPECT_EQ(w.GeoOrdSelTimer->interval(), 300);
    const bool start = w.GeoBlinkOn;
    for (int step = 1; step <= 3; ++step) {
        w.GeoOrdSelTimerTimer();
        w.GeoPaintBox->repaint();
        w.GeoPaintBox->repaint();
        EXPECT_EQ(w.GeoBlinkOn, step % 2 == 1 ? !start : start) << "step " << step;
        EXPECT_TRUE(w.GeoOrdSelTimer->isActive());
    }
    w.Command("mmShoworders")->setChecked(false);
    w.GeoOrdSelTimerTimer();
    EXPECT_FALSE(w.GeoOrdSelTimer->isActive()) << "nothing left to blink";
}

// An order selected in the grid shows and blinks on the map even where
// orders later in the list lie over it: its marker looks, in either phase,
// as if it stood there alone.
TEST_F(GeoPageTest, SelectedOrderBlinksAboveTheOrdersOverIt)
{
    TOrvCMainForm &w = *window;
    ShowServerView(1000);
    w.Command("mmShoworders")->setChecked(true);
    TABook *selection = w.OrdersSelection();
    ASSERT_TRUE(selection);
    auto *chosen = new TABookItem;
    chosen->SetValue(GeoOrderIdSlot, 5);
    selection->Add(chosen);
    // The view's centre, pixel (628, 502), carries the marker's lower-left
    // corner.
    const auto addOrder = [&w](std::intptr_t id, int kind) {
        auto *order = new TABookItem;
        order->SetValue(GeoOrderIdSlot, id);
        order->SetNumber(GeoLongitudeSlot, -97.0);
        order->SetNumber(GeoLatitudeSlot, 35.0);
        order->SetValue(GeoMarkerKindSlot, kind);
        w.GeoOrdersBook->Add(order);
    };
    const QRect marker(628, 502 - GeoMarkerSize, GeoMarkerSize, GeoMarkerSize);
    const auto shown = [&w, &marker](bool phase) {
        w.GeoBlinkOn = phase;
        return w.GeoPaintBox->grab(marker).toImage();
    };
    addOrder(5, 3);
    const QImage aloneOff = shown(false);
    const QImage aloneOn = shown(true);
    ASSERT_TRUE(aloneOff != aloneOn) << "the lone selected order blinks";
    addOrder(6, 0);
    EXPECT_TRUE(shown(false) == aloneOff) << "plain phase";
    EXPECT_TRUE(shown(true) == aloneOn) << "highlighted phase";
}

TEST_F(GeoPageTest, LabelAddedTwiceMovesAndAnotherTextAddsASecond)
{
    TOrvCMainForm &w = *window;
    ShowServerView(1000);
    EXPECT_FALSE(w.AddMapLabel("Nowhere", true, 0.05, 35.0));
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('#')).toStdString();
    EXPECT_EQ(boxes[0], QStringLiteral("Geography|Map label can not be created,\nbecause "
                                       "geographical point is invalid.|48"));
    EXPECT_EQ(w.GeoMaps->Labels.Count(), 0);

    EXPECT_TRUE(w.AddMapLabel("Depot", false, -97.1, 35.1));
    EXPECT_TRUE(w.AddMapLabel("Depot", false, -96.9, 34.9));
    ASSERT_EQ(w.GeoMaps->Labels.Count(), 1);
    EXPECT_EQ(w.GeoMaps->Labels.Item(0)->Longitude, -96.9);
    EXPECT_TRUE(w.AddMapLabel("Yard", false, -96.9, 34.9));
    EXPECT_EQ(w.GeoMaps->Labels.Count(), 2);
    EXPECT_TRUE(Enabled("mmClearlabel"));

    // Shown inside the view: the view stays and the point is centred.
    const int views = w.GeoMaps->GetCount();
    EXPECT_TRUE(w.AddMapLabel("Depot", true, -96.9, 34.9));
    EXPECT_EQ(w.GeoMaps->GetCount(), views);
    test_support::SaveArtefact(&w, QStringLiteral("geo_page_labels"), true);

    w.Command("mmClearlabel")->trigger();
    EXPECT_EQ(w.GeoMaps->Labels.Count(), 0);
    EXPECT_FALSE(Enabled("mmClearlabel"));
}

TEST_F(GeoPageTest, RefusedPicturesAreReportedAndLeaveThePageEmpty)
{
    TOrvCMainForm &w = *window;
    const struct
    {
        const char *name;
        QByteArray picture;
    } cases[] = {
        {"not a picture", QByteArray("GIF89a but no more")},
        {"too large", GifOf(QImage(9000, 2, QImage::Format_Mono))},
        {"screen wider than its frame", GifWithScreen({1, 9}, {9000, 9})},
        {"screen taller than its frame", GifWithScreen({353, 1}, {353, 32768})},
        {"cut in its picture data", GifCutShort(0.5)},
        {"cut before its last data block ends", GifCutShort(0.999)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto view = std::make_unique<OrvCGeoMapItem>();
        view->Descriptor = GeoView(1256, 1004, 1000, -97.0, 35.0, 1);
        view->Picture = c.picture;
        w.GeoMapToScreen(view.get());
        EXPECT_TRUE(w.GeoImage->pixmap().isNull());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("\nTOrvCMainForm::GeoMapToScreen"), std::string::npos);
        // The user is told too, not only the error log.
        ASSERT_TRUE(NotificationsWindow);
        EXPECT_TRUE(NotificationsWindow->Lines().constLast().contains(
            QStringLiteral("The map picture the server sent could not be shown: Map picture is ")));
    }
}

// Server views are asked for at the screen's size: the view of a large
// screen shows like any other.
TEST_F(GeoPageTest, TheViewOfALargeScreenShows)
{
    TOrvCMainForm &w = *window;
    w.GeoMaps->ScreenWidth = 6016;
    w.GeoMaps->ScreenHeight = 3384;
    std::int32_t width = 0;
    std::int32_t height = 0;
    w.GeoMaps->ScreenViewSize(width, height);
    auto view = std::make_unique<OrvCGeoMapItem>();
    view->Descriptor = GeoView(width, height, 1000, -97.0, 35.0, 1);
    // A picture of the view's size, drawn in a small frame of it.
    view->Picture = GifWithScreen({1, 1}, {width, height});
    w.GeoMapToScreen(view.get());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(w.GeoImage->pixmap().size(), QSize(width, height));
}

TEST_F(GeoPageTest, TripIsDescribedWithTotalsAndShownOnTheMap)
{
    TOrvCMainForm &w = *window;
    EXPECT_FALSE(w.ShowTripDescription());
    EXPECT_EQ(boxes.value(0), QStringLiteral("Information|Trips are not found|64"));

    // Home, one order, home: two legs, one of them with its route.
    NUQ_RoundsList &legs = w.ScheduleMap->Trips;
    const double points[][2] = {{-97.0, 33.0}, {-96.5, 33.2}, {-97.0, 33.0}};
    w.TripsBook->Add(new TABookItem);
    w.TripsBook->Item(0)->SetText(3, "Day trip information");
    w.TripsBook->Item(0)->SetText(4, "Personnel : Ann \r\nDate : 12.14.2026");
    for (int i = 0; i < 3; ++i) {
        auto *row = new TABookItem;
        row->SetText(3, i == 1 ? "Order ID\t: 5\r\nAddress \t: Oak & Elm"
                               : "Registered 'Home area' point for : Ann");
        row->SetValue(GeoOrderIdSlot, i == 1 ? 5 : 0);
        if (i < 2) {
            auto *leg = new NUQ_RoundItem;
            leg->FromLongitude = points[i][0];
            leg->FromLatitude = points[i][1];
            leg->ToLongitude = points[i + 1][0];
            leg->ToLatitude = points[i + 1][1];
            leg->Points.Time = 30 + 15 * i;
            leg->Points.Distance = 16050 * (i + 1);
            leg->Points.Description = "1. Drive";
            legs.AddRound(leg);
            row->SetValue(GeoTripIdSlot, leg->RoundId);
        }
        w.TripsBook->Add(row);
    }
    ASSERT_TRUE(w.ShowTripDescription());
    ASSERT_NE(TripInfoWindow, nullptr);
    const QStringList lines = TripInfoWindow->Lines();
    EXPECT_EQ(lines.value(0), QString(56, QLatin1Char('*')));
    EXPECT_EQ(lines.value(1), QStringLiteral("Day trip information :"));
    EXPECT_EQ(lines.constLast(), QStringLiteral(" DISTANCE : 30 miles | TIME : 01:15"));
    // The picture is the Trips command's big toolbar picture.
    EXPECT_EQ(TripInfoWindow->imInfo->pixmap().toImage(), NUQ_GetBigImages().Pixmap(6).toImage());
    test_support::SaveArtefact(TripInfoWindow, QStringLiteral("trip_description"));
    // Asked for again while the user has it minimised: it comes back into view.
    TripInfoWindow->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(TripInfoWindow->isMinimized());
    ASSERT_TRUE(w.ShowTripDescription());
    EXPECT_FALSE(TripInfoWindow->isMinimized());
    EXPECT_TRUE(TripInfoWindow->isVisible());

    // The trip's view takes the place of the state on show (a visited one).
    auto visited = std::make_unique<_BNValues>(w.History->PageCount());
    BackNextList::CopyValues(*visited, *w.History->Current());
    w.History->Add(std::move(visited));
    const int states = w.History->Count();
    ASSERT_TRUE(w.ShowTripsOnGeoMap());
    EXPECT_EQ(w.History->Count(), states);
    const OrvCGeoMapItem *view = w.CurrentGeoView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(w.History->Current()->GeoMapIndex, 0);
    EXPECT_NEAR(view->Descriptor.Longitude, -96.75, 1e-9) << "centred on the trip";
    EXPECT_TRUE(w.GeoPaintBox->isVisible());

    // A click on the one stop of the order: its label as the hint, tabs as
    // blanks, nothing doubled.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(w.GeoMaps->GeoToScreen(view, points[1][0], points[1][1], true, x, y));
    ASSERT_TRUE(w.GeoMapObjectsAtPoint(x, y));
    EXPECT_EQ(w.GeoBox->toolTip(), QStringLiteral("( 2 )\r\nOrder ID : 5\r\nAddress  : Oak & Elm"));
    // The mouse rests on the map: the hint shows, and it goes when its time
    // is up, not seconds later.
    const QPoint rest = w.GeoPaintBox->mapTo(w.GeoBox, QPoint(x, y));
    QHelpEvent hover(QEvent::ToolTip, rest, w.GeoBox->mapToGlobal(rest));
    QApplication::sendEvent(w.GeoBox, &hover);
    ASSERT_TRUE(QToolTip::isVisible());
    ASSERT_TRUE(w.HintDisableTimer->isActive());
    w.HintDisableTimerTimer();
    EXPECT_TRUE(w.GeoBox->toolTip().isEmpty());
    // The toolkit takes a hint away over a few hundred milliseconds.
    const QDeadlineTimer gone(1000);
    while (QToolTip::isVisible() && !gone.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(QToolTip::isVisible());

    w.Command("mmCleartripinfo")->trigger();
    EXPECT_EQ(w.TripsBook->Count(), 0);
}

namespace {

// The slots listening to a command's triggered signal, from all sources.
struct Listeners : QObject
{
    static int Of(const QAction *command)
    {
        return (command->*(&Listeners::receivers))(SIGNAL(triggered(bool)));
    }
};

} // namespace

TEST_F(GeoPageTest, ClearCommandsAreHandledOncePerClick)
{
    TOrvCMainForm &w = *window;
    for (const char *name : {"mmCleartripinfo", "mmCleartripinfo2", "mmClearlabel"}) {
        const QAction *command = w.Command(name);
        // Every menu and toolbar holding the command listens too.
        int holders = 0;
        for (const QObject *holder : command->associatedObjects())
            if (qobject_cast<const QMenu *>(holder) || qobject_cast<const QToolBar *>(holder))
                ++holders;
        EXPECT_EQ(Listeners::Of(command), holders + 1) << name << ": one handler";
    }
}

// A right press while a region is being drawn cancels the region: it does
// not open the selection menu, and the left release that follows makes no
// view. A right click of its own still opens the menu.
TEST_F(GeoPageTest, RightPressCancelsARegionWithoutTheSelectionMenu)
{
    TOrvCMainForm &w = *window;
    w.setEnabled(true); // as once connected
    ShowServerView(7000);
    w.Command("mmSelectframe")->trigger();
    QWidget *box = w.GeoPaintBox;
    const auto mouse = [box](QEvent::Type type, QPoint at, Qt::MouseButton button,
                             Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, box->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    };
    const auto rightPress = [box, &mouse](QPoint at, Qt::MouseButtons buttons) {
        mouse(QEvent::MouseButtonPress, at, Qt::RightButton, buttons);
        // The platform's call for a context menu follows the press.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &menu);
        QApplication::processEvents();
    };
    const int views = w.GeoMaps->GetCount();
    const int states = w.History->Count();
    mouse(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {460, 264}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w.GeoMaps->FrameRect.Right, 460);
    rightPress({460, 264}, Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(w.pmSelection->isVisible());
    EXPECT_EQ(w.GeoMaps->FrameRect.Right, 0) << "the band is gone";
    mouse(QEvent::MouseButtonRelease, {460, 264}, Qt::RightButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {460, 264}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.GeoMaps->GetCount(), views);
    EXPECT_EQ(w.History->Count(), states);
    EXPECT_EQ(w.GeoMaps->ToolMode, OrvCGeoMapsList::SelectRegionTool);

    rightPress({100, 100}, Qt::RightButton);
    EXPECT_TRUE(w.pmSelection->isVisible());
    w.pmSelection->hide();
}

// A picture that comes after the page showed none (the usual course: the
// view is asked for, the page waits, the reply arrives) is centred once its
// scroll bars have taken their room, as a picture shown straight away is.
TEST_F(GeoPageTest, APictureThatArrivesLaterShowsCentred)
{
    TOrvCMainForm &w = *window;
    const auto centred = [&w] {
        QApplication::processEvents();
        const QScrollBar *h = w.GeoBox->horizontalScrollBar();
        const QScrollBar *v = w.GeoBox->verticalScrollBar();
        return std::make_pair(h->value() - (h->maximum() + h->minimum()) / 2,
                              v->value() - (v->maximum() + v->minimum()) / 2);
    };
    auto view = std::make_unique<OrvCGeoMapItem>();
    view->Descriptor = GeoView(1256, 1004, 1000, -97.0, 35.0, 1);
    OrvCGeoMapItem *shown = view.get();
    w.History->Current()->GeoMapIndex = w.GeoMaps->Add(std::move(view));
    w.GeoMapToScreen(shown); // no picture yet: the box's background
    QApplication::processEvents();
    QImage picture(1256, 1004, QImage::Format_RGB32);
    picture.fill(QColor(242, 239, 233));
    shown->Picture = GifOf(picture);
    w.GeoMapToScreen(shown);
    EXPECT_EQ(centred(), std::make_pair(0, 0));
    w.GeoMapToScreen(shown); // shown again, from a picture already there
    EXPECT_EQ(centred(), std::make_pair(0, 0));
}

// A turn of the wheel scrolls the map 5 pixels down or up; a sideways turn
// (a tilting wheel, a touchpad swiped sideways) moves it neither way.
TEST_F(GeoPageTest, OnlyTheWheelsTurnDownOrUpScrollsTheMap)
{
    TOrvCMainForm &w = *window;
    ShowServerView(1000);
    QScrollBar *v = w.GeoBox->verticalScrollBar();
    const QScrollBar *h = w.GeoBox->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 100);
    const int left = h->value();
    const std::pair<QPoint, int> cases[] = {
        {QPoint(0, -120), 5}, {QPoint(0, 120), -5}, {QPoint(-120, 0), 0}, {QPoint(120, 0), 0}};
    for (const auto &[delta, moved] : cases) {
        v->setValue(50);
        const QPointF at(200, 150);
        QWheelEvent wheel(at, w.GeoBox->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.GeoBox->viewport(), &wheel);
        EXPECT_EQ(v->value(), 50 + moved) << "turned by " << delta.x() << ", " << delta.y();
        EXPECT_EQ(h->value(), left);
    }
}

// A press on several orders opens the map objects menu, which takes the
// button's release and the choice. A right click on the map afterwards, with
// the select-region tool, opens the selection menu: no left button is held,
// so there is no region to cancel.
TEST_F(GeoPageTest, RightClickAfterTheObjectsMenuOpensTheSelectionMenu)
{
    TOrvCMainForm &w = *window;
    w.setEnabled(true); // as once connected
    ShowServerView(7000);
    w.Command("mmShoworders")->setChecked(true);
    for (const int order : {11, 12}) {
        // Both at the view's centre, under one marker.
        auto item = std::make_unique<TABookItem>();
        item->SetValue(GeoOrderIdSlot, order);
        item->SetValue(GeoMarkerKindSlot, 0);
        item->SetNumber(GeoLongitudeSlot, -97.0);
        item->SetNumber(GeoLatitudeSlot, 35.0);
        item->SetText(GeoLabelSlot, "Order ID\t: " + std::to_string(order));
        w.GeoOrdersBook->Add(item.release());
    }
    w.Command("mmSelectmapobject")->trigger();
    QWidget *box = w.GeoPaintBox;
    const auto press = [box](QPoint at, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonPress, at, box->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    };
    press({633, 497}, Qt::LeftButton);
    ASSERT_TRUE(w.GeoObjectsMenu->isVisible());
    ASSERT_EQ(w.GeoObjectsMenu->Items().size(), 2);
    w.GeoObjectsMenu->hide(); // closed on the menu, the release with it

    w.Command("mmSelectframe")->trigger();
    press({100, 100}, Qt::RightButton);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, {100, 100},
                           box->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(box, &menu);
    QApplication::processEvents();
    EXPECT_TRUE(w.pmSelection->isVisible());
    w.pmSelection->hide();
    EXPECT_EQ(w.GeoMaps->ToolMode, OrvCGeoMapsList::SelectRegionTool);
}
