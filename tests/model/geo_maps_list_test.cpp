/*
 * Tests OrvCGeoMapsList, which builds a base view at index 0 from its constructor arguments and
 * keeps it there through Delete and ClearZoomMaps. When the folder and file name lead to a
 * readable file, the base view takes that file's bytes as its picture; server views are added
 * after it. The tests cover finding, deleting and resetting views, projecting through a view,
 * fitting a frame to a view, sizing views to the screen and stepping zoom scales. Read failures go
 * through the AOnGlobalError hook, which the fixture points at `reports` for the length of each
 * test.
 */
#include "tessaly/model/geo_maps_list.h"

#include "tessaly/common/global_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The list as the main window makes it, over a maps folder of the test's own.
std::unique_ptr<OrvCGeoMapsList> MakeList(const QString &dir, const QString &file = "USAMap.gif")
{
    // After the folder and file come the base view's latitude, longitude and scale, then the
    // smallest and largest zoom scales, then the base picture's width and height, as the first
    // test's checks show.
    return std::make_unique<OrvCGeoMapsList>(dir, file, 36.195, -97.3, 33000, 5, 7000, 1269, 903);
}

class GeoMapsListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The hook captures `this`, so TearDown clears it before the fixture and its vector are
        // destroyed.
        AOnGlobalError = [this](const std::string &report) { reports.push_back(report); };
    }
    void TearDown() override { AOnGlobalError = nullptr; }

    QString MapsDir() const { return dir.path() + "/"; }

    // Appends a server view centred at `longitude`; its index.
    static int AddView(OrvCGeoMapsList &list, double longitude, bool requested = false)
    {
        // Kind is left at its default, and the size matches the views FitFrame makes on a new
        // list.
        auto view = std::make_unique<OrvCGeoMapItem>();
        view->Descriptor.Width = 1256;
        view->Descriptor.Height = 1004;
        view->Descriptor.Scale = 7000;
        view->Descriptor.Longitude = longitude;
        view->Descriptor.Latitude = 39.0;
        view->Requested = requested;
        return list.Add(std::move(view));
    }

    QTemporaryDir dir;
    std::vector<std::string> reports;
};

} // namespace

TEST_F(GeoMapsListTest, ViewZeroTakesTheBaseValuesAndReadsTheBasePicture)
{
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x00\xff\x00;", 14);
    QFile file(MapsDir() + "USAMap.gif");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();

    // The base view's picture and PictureSize must give back the 14 written bytes unchanged.
    const auto list = MakeList(MapsDir());
    ASSERT_EQ(list->GetCount(), 1);
    const OrvCGeoMapItem *base = list->GetItem(0);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->Picture, gif);
    EXPECT_EQ(base->PictureSize(), gif.size());
    EXPECT_FALSE(base->Requested);
    const GeoMapDescriptor &d = base->Descriptor;
    EXPECT_EQ(d.Kind, 1);
    EXPECT_EQ(d.Width, 1269);
    EXPECT_EQ(d.Height, 903);
    EXPECT_EQ(d.Scale, 33000);
    EXPECT_EQ(d.Longitude, -97.3);
    EXPECT_EQ(d.Latitude, 36.195);
    EXPECT_EQ(list->MinScale, 5);
    EXPECT_EQ(list->MaxScale, 7000);
    EXPECT_EQ(list->ToolMode, 0);
    EXPECT_EQ(list->FrameRect.Right, 0);
    EXPECT_EQ(list->PressPoint.X, 0);
    EXPECT_EQ(list->Labels.Count(), 0);
    EXPECT_TRUE(reports.empty());
}

// None of these four ways of having no readable file leaves a report; only a file that opens but
// cannot be read is reported, as the next test shows.
TEST_F(GeoMapsListTest, WithoutABasePictureViewZeroStaysEmptyAndNothingIsReported)
{
    struct Case
    {
        const char *name;
        QString dir;
        QString file;
    };
    QDir(dir.path()).mkdir("USAMap.gif"); // a folder where the file should be
    const std::vector<Case> cases = {
        {"missing file", MapsDir() + "nowhere/", "USAMap.gif"},
        {"a folder of the name", MapsDir(), "USAMap.gif"},
        {"no folder", "", "USAMap.gif"},
        {"no file name", MapsDir(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = MakeList(c.dir, c.file);
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_TRUE(list->GetItem(0)->Picture.isEmpty());
        EXPECT_EQ(list->GetItem(0)->Descriptor.Scale, 33000);
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(GeoMapsListTest, AFailedReadIsReportedAndTheListIsStillMade)
{
    // This file opens, but reading its first page fails.
    if (!QFile::exists("/proc/self/mem"))
        GTEST_SKIP() << "no /proc";
    const auto list = MakeList("/proc/self/", "mem");
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItem(0)->Descriptor.Width, 1269);
    ASSERT_EQ(reports.size(), 1u);
    // Only the end of the report is checked: it ends with the constructor's name followed by two
    // line breaks.
    const std::string tail = "\nOrvCGeoMapsList::OrvCGeoMapsList\n\n";
    ASSERT_GT(reports[0].size(), tail.size());
    EXPECT_EQ(reports[0].substr(reports[0].size() - tail.size()), tail);
}

TEST_F(GeoMapsListTest, ViewsAreAddedFoundAndDeletedByIndex)
{
    const auto list = MakeList({}, {});
    EXPECT_EQ(AddView(*list, -99.0), 1);
    EXPECT_EQ(AddView(*list, -98.0), 2);
    EXPECT_EQ(AddView(*list, -97.0), 3);
    // Add refuses null with -1, and the count stays at four.
    EXPECT_EQ(list->Add(nullptr), -1);
    ASSERT_EQ(list->GetCount(), 4);

    for (int index : {-1, 4, 1000})
        EXPECT_EQ(list->GetItem(index), nullptr) << index;

    const OrvCGeoMapItem *third = list->GetItem(3);
    // Delete ignores indexes outside the list and also index 0, the base view.
    for (int index : {-1, 0, 4}) {
        list->Delete(index);
        EXPECT_EQ(list->GetCount(), 4) << index;
    }
    // Deleting index 2 moves the view after it down, so the same object is found at index 2 and
    // the rest keep their order.
    list->Delete(2);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItem(2), third);
    EXPECT_EQ(list->GetItem(1)->Descriptor.Longitude, -99.0);
}

TEST_F(GeoMapsListTest, IndexOfFindsTheFirstViewOfTheSameCentreSizeAndScale)
{
    const auto list = MakeList({}, {});
    AddView(*list, -99.0);
    AddView(*list, -98.0);
    AddView(*list, -98.0);

    // Views 2 and 3 share a centre, size and scale; IndexOf gives 2, the first of them, and the
    // kind is left out of the match.
    GeoMapDescriptor wanted = list->GetItem(2)->Descriptor;
    EXPECT_EQ(list->IndexOf(wanted), 2);
    wanted.Kind = 0;
    EXPECT_EQ(list->IndexOf(wanted), 2);
    // Longitudes must be exactly equal: one representable step away from -98 already finds
    // nothing.
    wanted.Longitude = std::nextafter(-98.0, 0.0);
    EXPECT_EQ(list->IndexOf(wanted), -1);
    EXPECT_EQ(list->IndexOf(list->GetItem(0)->Descriptor), 0);
}

TEST_F(GeoMapsListTest, ClearingZoomMapsKeepsTheBaseViewAndDropsTheLabels)
{
    const auto list = MakeList({}, {});
    OrvCGeoMapItem *base = list->GetItem(0);
    base->Requested = true;
    AddView(*list, -99.0, true);
    AddView(*list, -98.0, true);
    auto label = std::make_unique<TANUQCustomMapObject>();
    label->Text = "Orders : NQO-1";
    list->Labels.Add(label.release());

    // ResetRequests clears the flag on the server views but leaves the base view's flag set.
    list->ResetRequests();
    EXPECT_TRUE(base->Requested);
    EXPECT_FALSE(list->GetItem(1)->Requested);
    EXPECT_FALSE(list->GetItem(2)->Requested);

    // ClearZoomMaps drops the server views and the labels; the base view object itself stays at
    // index 0.
    list->ClearZoomMaps();
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItem(0), base);
    EXPECT_EQ(list->Labels.Count(), 0);
}

TEST_F(GeoMapsListTest, ViewZeroProjectsWithCompressedLongitudes)
{
    const auto list = MakeList({}, {});
    AddView(*list, -97.3);
    // View 1 gets the base view's descriptor, so any difference below comes only from the view
    // being at index 0.
    list->GetItem(1)->Descriptor = list->GetItem(0)->Descriptor; // the same view rendered anew

    int x = 0;
    int y = 0;
    ASSERT_TRUE(list->GeoToScreen(list->GetItem(0), -96.3, 36.195, true, x, y));
    // Scale 33000 is 0.033 degrees a pixel, taken as 30 whole pixels a degree. View 0 scales
    // longitudes by 0.8, so one degree east moves 24 pixels there and 30 pixels on view 1.
    EXPECT_EQ(x, 634 + 24);
    ASSERT_TRUE(list->GeoToScreen(list->GetItem(1), -96.3, 36.195, true, x, y));
    EXPECT_EQ(x, 634 + 30);
    EXPECT_FALSE(list->GeoToScreen(nullptr, -96.3, 36.195, false, x, y));

    double longitude = 0;
    double latitude = 0;
    // Going back, view 0 divides the 80 pixels by 0.8 to get 100 pixels of 0.033 degrees, while
    // view 1 uses the 80 pixels as they are.
    ASSERT_TRUE(list->ScreenToGeo(list->GetItem(0), 634 + 80, 451, longitude, latitude));
    EXPECT_NEAR(longitude, -97.3 + 100 * 0.033, 1e-9);
    ASSERT_TRUE(list->ScreenToGeo(list->GetItem(1), 634 + 80, 451, longitude, latitude));
    EXPECT_NEAR(longitude, -97.3 + 80 * 0.033, 1e-9);
    EXPECT_FALSE(list->ScreenToGeo(nullptr, 0, 0, longitude, latitude));
}

TEST_F(GeoMapsListTest, FittingAFrameSetsCentreScreenSizeAndAScaleWithinTheLimits)
{
    struct Case
    {
        const char *name;
        GeoFrame frame; // west, north, east, south
        bool fitted;
        std::int32_t scale;
    };
    // In these cases the scale follows the frame's width over the 1256-pixel view, in millionths
    // of a degree per pixel, truncated. 8.6 degrees give 6847 and 0.1 gives 79. 0.001 gives under
    // 1, which is raised to the smallest scale, 5, and still counts as fitted. A scale above 7000
    // is cut to 7000 and the fit reports false. Swapping west and east gives the same scale.
    const std::vector<Case> cases = {
        // 20 degrees over 1256 pixels want 15923.
        {"too wide", {-110.0, 45.0, -90.0, 30.0}, false, 7000},
        {"a state", {-103.0, 37.0, -94.4, 33.6}, true, 6847},
        {"a town", {-97.55, 35.55, -97.45, 35.45}, true, 79},
        {"a house", {-97.3005, 35.5005, -97.2995, 35.4995}, true, 5},
        {"west and east swapped", {-94.4, 37.0, -103.0, 33.6}, true, 6847},
    };
    const auto list = MakeList({}, {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrvCGeoMapItem view;
        // The centre is set to the frame's middle whether or not the fit succeeds.
        EXPECT_EQ(list->FitFrame(&view, &c.frame), c.fitted);
        EXPECT_EQ(view.Descriptor.Scale, c.scale);
        EXPECT_EQ(view.Descriptor.Width, 1256);
        EXPECT_EQ(view.Descriptor.Height, 1004);
        EXPECT_DOUBLE_EQ(view.Descriptor.Longitude,
                         c.frame.East - (c.frame.East - c.frame.West) * 0.5);
        EXPECT_DOUBLE_EQ(view.Descriptor.Latitude,
                         c.frame.North - (c.frame.North - c.frame.South) * 0.5);
    }

    OrvCGeoMapItem view;
    // With no frame, the view becomes a copy of the base view and the fit succeeds; with no view,
    // the fit fails.
    EXPECT_TRUE(list->FitFrame(&view, nullptr));
    EXPECT_TRUE(view.Descriptor.SameView(list->GetItem(0)->Descriptor));
    EXPECT_FALSE(list->FitFrame(nullptr, nullptr));

    // A screen smaller than the margin leaves no width to fit into.
    list->ScreenWidth = 20;
    const GeoFrame frame{-98.0, 37.0, -97.0, 36.0};
    // The failed fit still sets the view's scale, here to the largest, 7000.
    EXPECT_FALSE(list->FitFrame(&view, &frame));
    EXPECT_EQ(view.Descriptor.Scale, 7000);
}

TEST_F(GeoMapsListTest, ServerViewsAreSizedForTheScreen)
{
    const auto list = MakeList({}, {});
    struct Case
    {
        std::int32_t screenWidth, screenHeight, width, height;
    };
    // Each view is 24 pixels narrower and 20 pixels lower than the screen: 1920 by 1080 gives 1896
    // by 1060.
    for (const Case &c : std::vector<Case>{
             {1280, 1024, 1256, 1004}, {1920, 1080, 1896, 1060}, {1366, 768, 1344, 748}}) {
        list->ScreenWidth = c.screenWidth;
        list->ScreenHeight = c.screenHeight;
        std::int32_t width = 0;
        std::int32_t height = 0;
        list->ScreenViewSize(width, height);
        EXPECT_EQ(width, c.width) << c.screenWidth;
        EXPECT_EQ(height, c.height) << c.screenHeight;
    }
}

TEST_F(GeoMapsListTest, ZoomStepsRunBetweenTheLimitsAndBackToTheWholeCountry)
{
    const auto list = MakeList({}, {});
    // Zooming in roughly halves the scale at each step. A scale above the largest is first cut
    // down to 7000, and the steps stop at the smallest, 5, where a further step still returns
    // true.
    const std::vector<std::int32_t> in = {33000, 7000, 3499, 1749, 874, 436, 217,
                                          108,   53,   26,   12,   5,   5};
    std::int32_t scale = in.front();
    for (std::size_t i = 1; i < in.size(); ++i) {
        EXPECT_TRUE(list->ZoomInScale(&scale));
        EXPECT_EQ(scale, in[i]) << "step " << i;
    }

    // Zooming out grows the scale by about half at each step. The step that would pass 7000 jumps
    // back to the base view's 33000 and returns false, as does the step after it.
    const std::vector<std::int32_t> out = {5,   8,   13,  20,   31,   47,   71,   107,  161,  242,
                                           364, 547, 821, 1232, 1849, 2774, 4162, 6244, 33000};
    scale = out.front();
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(list->ZoomOutScale(&scale), i + 1 < out.size()) << "step " << i;
        EXPECT_EQ(scale, out[i]) << "step " << i;
    }
    EXPECT_FALSE(list->ZoomOutScale(&scale));
    EXPECT_EQ(scale, 33000);

    EXPECT_FALSE(list->ZoomInScale(nullptr));
    EXPECT_FALSE(list->ZoomOutScale(nullptr));
    // Scales at the int32 ends step without overflow.
    scale = std::numeric_limits<std::int32_t>::max();
    // The largest int32 is handled like any scale above the limits and the smallest like any
    // below: they become 33000 and 5.
    EXPECT_FALSE(list->ZoomOutScale(&scale));
    EXPECT_EQ(scale, 33000);
    scale = std::numeric_limits<std::int32_t>::min();
    EXPECT_TRUE(list->ZoomInScale(&scale));
    EXPECT_EQ(scale, 5);
}
