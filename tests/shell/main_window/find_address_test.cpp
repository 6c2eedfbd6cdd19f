// The address finder against the test server: the server asked for the
// longest city form first, shorter forms after a not-found, the shipped city
// table as the last resort or at once without a street, literal wildcards,
// the geographic failure stopping a search, the label it puts on the map, its
// popup's hints and its icon in the main window's status bar.

#include "online_fixture.h"

#include "support/artefacts.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/shell/status_panels.h"
#include "tessaly/views/find_address_form.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/image_lists.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

class FindAddressTest : public OnlineTest
{
protected:
    void Open()
    {
        ShipMapData();
        StartPeer();
        Build();
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(ConnectAndLoad());
        ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
        window->GeoMaps->ScreenWidth = 1280;
        window->GeoMaps->ScreenHeight = 1024;
        window->Command("mmFindaddress")->trigger();
        ASSERT_NE(FindAddressForm, nullptr);
        form = FindAddressForm;
    }

    void Fill(const QString &state, const QString &city, const QString &street)
    {
        const int at = state.isEmpty() ? 0 : form->StateCombo->findText(state, Qt::MatchStartsWith);
        ASSERT_GE(at, 0);
        form->StateCombo->FSetItemIndex(at);
        form->edCity->setText(city);
        form->edStreet->setText(street);
    }

    bool Find()
    {
        form->BtFind->click();
        return WaitFor([this] { return !form->Searching(); }, 8000);
    }

    // The address search requests the server received, by city.
    QStringList CitiesAsked() const
    {
        QStringList cities;
        for (const QJsonObject &m : LogMessages())
            if (m.value("dir") == "in" && m.value("code").toInt() == 104)
                cities << m.value("blocks").toArray().at(3).toString();
        return cities;
    }

    // A search the server answers only after 4 s, started with the
    // geographic page in view and a zoomed map in the navigation history.
    void StartSlowSearchOnTheMap()
    {
        ASSERT_NO_FATAL_FAILURE(Open());
        TOrvCMainForm &w = *window;
        w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.GeoMapPage));
        ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 4000")).startsWith("OK"));
        Fill(QStringLiteral("TX"), QStringLiteral("Dallas"), QStringLiteral("Elm St"));
        form->BtFind->click();
        ASSERT_TRUE(form->Searching());
        w.History->Current()->GeoMapIndex = 1;
    }

    QString Cell(int row, int column) const
    {
        const QTableWidgetItem *item = form->grResults->item(row, column);
        return item ? item->text() : QString();
    }

    TFindAddrForm *form = nullptr;
};

} // namespace

TEST_F(FindAddressTest, ServerFindsTheAddressOfTheLongestCityFormFirst)
{
    Open();
    EXPECT_FALSE(form->edStreet->isEnabled()) << "no street before a state and a city";
    Fill(QStringLiteral("TX"), QStringLiteral("san  antonio"), QStringLiteral("Main St"));
    EXPECT_TRUE(form->edStreet->isEnabled());
    ASSERT_TRUE(Find());
    EXPECT_EQ(CountReceived(104), 1);
    EXPECT_GE(form->ResultCount(), 1);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("TX"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("San Antonio"));
    EXPECT_TRUE(form->Status().endsWith(QStringLiteral(" found"))) << form->Status().toStdString();
    form->grResults->setCurrentCell(0, 0);
    EXPECT_TRUE(form->BtShowInMap->isEnabled());
    test_support::SaveArtefact(form, QStringLiteral("find_address_results"));

    form->BtShowInMap->click();
    TOrvCMainForm &w = *window;
    EXPECT_EQ(w.OrdMapPages->currentWidget(), w.GeoMapPage);
    ASSERT_EQ(w.GeoMaps->Labels.Count(), 1);
    EXPECT_EQ(w.GeoMaps->Labels.Item(0)->Text.rfind(" ; San Antonio , TX") != std::string::npos,
              true);
}

// A reply whose position is NaN and +inf lists its address without a
// position: no map label, so no map request with those numbers.
TEST_F(FindAddressTest, ANonFinitePositionIsListedWithoutAMapLabel)
{
    Open();
    // The server's own answer comes late; the spoiled one first.
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 3000")).startsWith("OK"));
    Fill(QStringLiteral("TX"), QStringLiteral("Austin"), QStringLiteral("Main St"));
    form->BtFind->click();
    ASSERT_TRUE(form->Searching());
    ASSERT_TRUE(peer.Command(QStringLiteral("malformed all address_nonfinite")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([this] { return !form->Searching(); }, 2500));
    EXPECT_EQ(form->Status(), QStringLiteral(" 1 address found"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Austin"));
    form->grResults->setCurrentCell(0, 0);
    EXPECT_FALSE(form->BtShowInMap->isEnabled());
    const int mapRequests = CountReceived(106);
    form->BtShowInMapClick();
    QApplication::processEvents();
    EXPECT_EQ(window->GeoMaps->Labels.Count(), 0);
    EXPECT_EQ(CountReceived(106), mapRequests);
}

TEST_F(FindAddressTest, NotFoundTriesShorterCityFormsThenTheCityTable)
{
    Open();
    Fill(QStringLiteral("TX"), QStringLiteral("San Antonio Xyz"), QStringLiteral("Main St"));
    ASSERT_TRUE(Find());
    EXPECT_EQ(CitiesAsked(),
              (QStringList{QStringLiteral("San Antonio Xyz"), QStringLiteral("San Antonio")}));

    Fill(QStringLiteral("TX"), QStringLiteral("Sanxq Antonioxq"), QStringLiteral("Main St"));
    ASSERT_TRUE(Find());
    EXPECT_EQ(CountReceived(104), 4) << "both forms asked, then the table";
    EXPECT_EQ(form->Status(), QStringLiteral(" No results found"));
}

TEST_F(FindAddressTest, WithoutAStreetTheCityTableAnswersAtOnce)
{
    Open();
    Fill(QStringLiteral("TX"), QStringLiteral("Dallas"), QString());
    ASSERT_TRUE(Find());
    EXPECT_EQ(CountReceived(104), 0);
    ASSERT_GE(form->ResultCount(), 1);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("CITY POINT"));
    EXPECT_TRUE(form->Status().contains(QStringLiteral("  found. But address is not found.")));

    // A state alone lists its cities; "%" matches only itself.
    Fill(QStringLiteral("RI"), QString(), QString());
    ASSERT_TRUE(Find());
    EXPECT_GT(form->ResultCount(), 1);
    Fill(QStringLiteral("TX"), QStringLiteral("%"), QString());
    ASSERT_TRUE(Find());
    EXPECT_EQ(form->ResultCount(), 0);
    EXPECT_EQ(form->Status(), QStringLiteral(" No results found"));

    Fill(QString(), QStringLiteral("D"), QString());
    form->BtFind->click();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last(), QStringLiteral("|Please enter 'City' longer than one letters,\nor "
                                           "select state.|48"));
    test_support::SaveArtefact(form, QStringLiteral("find_address_idle"));
}

// A search the server refuses is answered by nothing else: the finder does
// not wait for ever but lists the city from the shipped table.
TEST_F(FindAddressTest, ARefusedSearchEndsWithTheCityTable)
{
    Open();
    ASSERT_TRUE(peer.Command(QStringLiteral("set fail 16 Geocoder is down")).startsWith("OK"));
    Fill(QStringLiteral("TX"), QStringLiteral("Dallas"), QStringLiteral("Elm St"));
    ASSERT_TRUE(Find());
    EXPECT_EQ(CountReceived(104), 1);
    ASSERT_GE(form->ResultCount(), 1);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Dallas"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("CITY POINT"));
    EXPECT_TRUE(form->edCity->isEnabled());
}

TEST_F(FindAddressTest, GeographicFailureStopsTheSearchAndShowsTheBaseMap)
{
    ASSERT_NO_FATAL_FAILURE(StartSlowSearchOnTheMap());
    TOrvCMainForm &w = *window;

    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 5 0")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([this] { return !form->Searching(); }, 3000));
    EXPECT_EQ(form->Status(), QStringLiteral(" Search interrupted"));
    EXPECT_EQ(w.History->Current()->GeoMapIndex, 0);
    EXPECT_TRUE(WaitFor(
        [this] {
            for (const QJsonObject &m : LogMessages())
                if (m.value("dir") == "in" && m.value("code").toInt() == 8 &&
                    m.value("param").toInt() == 104)
                    return true;
            return false;
        },
        3000));
    peer.Command(QStringLiteral("clear delay_ms"));
}

TEST_F(FindAddressTest, StopCommandEndsTheSearchAndShowsTheBaseMap)
{
    ASSERT_NO_FATAL_FAILURE(StartSlowSearchOnTheMap());
    TOrvCMainForm &w = *window;
    w.mmStopClick();
    EXPECT_FALSE(form->Searching());
    EXPECT_EQ(form->Status(), QStringLiteral("Serch is interrupted by user"));
    EXPECT_EQ(w.History->Current()->GeoMapIndex, 0);
    peer.Command(QStringLiteral("clear delay_ms"));
}

// Closed while online, the finder only hides; a lost session must still end
// it, or it comes back in the next session with its old search still
// "running" and its fields locked.
TEST_F(FindAddressTest, ALostSessionEndsTheHiddenFinderAndItsSearch)
{
    ASSERT_NO_FATAL_FAILURE(StartSlowSearchOnTheMap());
    const QPointer<TFindAddrForm> finder(form);
    form->close();
    ASSERT_FALSE(finder.isNull()) << "online, closing only hides";
    EXPECT_FALSE(form->isVisible());

    window->CloseSession(4);
    ASSERT_EQ(CurrentUserId, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(finder.isNull());
    EXPECT_EQ(FindAddressForm, nullptr);
    peer.Command(QStringLiteral("clear delay_ms"));

    ASSERT_TRUE(ConnectAndLoad());
    window->Command("mmFindaddress")->trigger();
    ASSERT_NE(FindAddressForm, nullptr);
    EXPECT_FALSE(FindAddressForm->Searching());
    EXPECT_TRUE(FindAddressForm->edCity->isEnabled());
}

TEST_F(FindAddressTest, PopupItemsHaveHintsAndTheHiddenFinderBlinksBetweenPictures3And4)
{
    Open();
    const std::pair<const char *, QString> hints[] = {
        {"mmCopyCond", QStringLiteral("Change conditions")},
        {"mmMapLabel", QStringLiteral("Put map label")},
        {"mmCopy", QStringLiteral("Copy selection as text")},
    };
    for (const auto &[name, hint] : hints) {
        const auto *item = form->ppMenu->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->toolTip(), hint) << name;
        EXPECT_EQ(item->statusTip(), hint) << name;
    }

    // The status bar's finder icon as drawn, against the picture expected.
    TOrvCMainForm &w = *window;
    const auto draw = [](const std::function<void(QPainter &, const QRect &)> &paint) {
        QImage image(18, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter, image.rect());
        return image;
    };
    const auto icon = [&] {
        return draw([&](QPainter &p, const QRect &r) { w.StatBar->OnDrawPanel(p, 1, r); });
    };
    const auto picture = [&](int index) {
        return draw([&](QPainter &p, const QRect &r) {
            StatusPanels::DrawPanelImage(p, r, NUQ_GetCursorImages().Pixmap(index), true);
        });
    };
    ASSERT_NE(picture(3), picture(4));
    EXPECT_EQ(icon(), picture(2)) << "the window shows";
    form->hide();
    form->IndicatorOn = false;
    EXPECT_EQ(icon(), picture(3));
    form->IndicatorOn = true;
    EXPECT_EQ(icon(), picture(4));
}
