/*
 * Holds the map views, with view 0 first and never removed, each owned through a unique pointer,
 * together with the labels. The constructor sets view 0 from the base values and may load its
 * picture from the maps folder. Later views are appended and removed by index. Coordinate
 * conversions build a GeoProjection on each call, choosing the base longitude factor only for the
 * object that is view 0. FitFrame, ScreenViewSize and the zoom steps derive a view's size and
 * scale from the screen size and the scale limits.
 */
#include "tessaly/model/geo_maps_list.h"

#include "tessaly/common/global_error.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr char ConstructorName[] = "OrvCGeoMapsList::OrvCGeoMapsList";

// A screen border the server views leave free, in pixels.
constexpr std::int32_t ScreenMargin = 20;

// Scales are held in 32 bits; a step beyond them stays at the end.
std::int32_t ToScale(long long value)
{
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

OrvCGeoMapsList::OrvCGeoMapsList(QString mapsDir, QString baseMapFile, double baseLatitude,
                                 double baseLongitude, std::int32_t baseScale,
                                 std::int32_t minScale, std::int32_t maxScale,
                                 std::int32_t baseWidth, std::int32_t baseHeight)
    : MapsDir(std::move(mapsDir)), BaseMapFile(std::move(baseMapFile)), BaseLatitude(baseLatitude),
      BaseLongitude(baseLongitude), BaseScale(baseScale), BaseWidth(baseWidth),
      BaseHeight(baseHeight), MaxScale(maxScale), MinScale(minScale)
{
    Labels.OwnsItems = true;
    // View 0 gets its base values before it enters the list, so it is complete by the time
    // ReadBaseMap runs.
    auto base = std::make_unique<OrvCGeoMapItem>();
    FitFrame(base.get(), nullptr);
    Views.push_back(std::move(base));
    if (!MapsDir.isEmpty() && !BaseMapFile.isEmpty())
        ReadBaseMap();
}

OrvCGeoMapsList::~OrvCGeoMapsList()
{
    // The labels go with the zoom views; view 0 is freed last, when the vector is cleared.
    ClearZoomMaps();
    Views.clear();
}

void OrvCGeoMapsList::ReadBaseMap()
{
    // MapsDir is joined to the file name without adding a separator.
    QFile file(MapsDir + BaseMapFile);
    if (!file.open(QIODevice::ReadOnly))
        return; // no base map picture: view 0 is asked of the server instead
    try {
        OrvCGeoMapItem &base = *Views.front();
        base.Picture = file.readAll();
        base.File = file.fileName();
        if (file.error() != QFileDevice::NoError)
            AGlobalError(file.errorString().toStdString() + "\n" + ConstructorName);
    } catch (...) {
        AReportCaught(ConstructorName);
    }
}

OrvCGeoMapItem *OrvCGeoMapsList::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return Views[static_cast<std::size_t>(index)].get();
}

int OrvCGeoMapsList::Add(std::unique_ptr<OrvCGeoMapItem> view)
{
    if (!view)
        return -1;
    Views.push_back(std::move(view));
    return GetCount() - 1;
}

void OrvCGeoMapsList::Delete(int index)
{
    // View 0 is the base map for the list's whole life: every index and the
    // base projection count on it.
    if (index < 1 || index >= GetCount())
        return;
    Views.erase(Views.begin() + index);
}

void OrvCGeoMapsList::ClearZoomMaps()
{
    while (GetCount() > 1)
        Delete(1);
    Labels.Clear();
}

void OrvCGeoMapsList::ResetRequests()
{
    // Starts at 1, so view 0's requested flag is left as it is.
    for (std::size_t i = 1; i < Views.size(); ++i)
        Views[i]->Requested = false;
}

int OrvCGeoMapsList::IndexOf(const GeoMapDescriptor &descriptor) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (Views[static_cast<std::size_t>(i)]->Descriptor.SameView(descriptor))
            return i;
    }
    return -1;
}

GeoProjection OrvCGeoMapsList::Projection(const OrvCGeoMapItem &view) const
{
    // View 0 is recognised by address, not by descriptor: a separate item with the same
    // description projects as a server view.
    const bool base = !Views.empty() && Views.front().get() == &view;
    return GeoProjection(view.Descriptor, base ? GeoProjection::BaseLongitudeFactor
                                               : GeoProjection::ServerLongitudeFactor);
}

bool OrvCGeoMapsList::GeoToScreen(const OrvCGeoMapItem *view, double longitude, double latitude,
                                  bool clip, int &x, int &y) const
{
    return view && Projection(*view).GeoToScreen(longitude, latitude, clip, x, y);
}

bool OrvCGeoMapsList::ScreenToGeo(const OrvCGeoMapItem *view, int x, int y, double &longitude,
                                  double &latitude) const
{
    if (!view)
        return false;
    Projection(*view).ScreenToGeo(x, y, longitude, latitude);
    return true;
}

bool OrvCGeoMapsList::FitFrame(OrvCGeoMapItem *view, const GeoFrame *frame) const
{
    if (!view)
        return false;
    GeoMapDescriptor &d = view->Descriptor;
    if (!frame) {
        d.Latitude = BaseLatitude;
        d.Longitude = BaseLongitude;
        d.Width = BaseWidth;
        d.Height = BaseHeight;
        d.Scale = BaseScale;
        return true;
    }
    // Both values are midpoints: north 50 and south 40 give latitude 45.
    d.Latitude = frame->North - (frame->North - frame->South) * 0.5;
    d.Longitude = frame->East - (frame->East - frame->West) * 0.5;
    ScreenViewSize(d.Width, d.Height);
    // The longitude span alone sets the scale: a frame taller than the
    // picture is cut at the top and bottom.
    const double scale = std::trunc(std::fabs(frame->East - frame->West) / d.Width * 1000000);
    if (!(scale <= static_cast<double>(MaxScale))) { // also when it is not a number
        d.Scale = MaxScale;
        return false;
    }
    // A scale between the limits is kept; one below MinScale, such as 0 for an empty span, is
    // raised to it.
    d.Scale = std::max(static_cast<std::int32_t>(scale), MinScale);
    return true;
}

void OrvCGeoMapsList::ScreenViewSize(std::int32_t &width, std::int32_t &height) const
{
    height = ScreenHeight - ScreenMargin;
    // With the default 1280 by 1024 screen the height is 1004, and the width is 1260 / 8 = 157 in
    // integer division, times 8 = 1256.
    width = ((ScreenWidth - ScreenMargin) / 8) * 8;
}

bool OrvCGeoMapsList::ZoomInScale(std::int32_t *scale) const
{
    if (!scale)
        return false;
    long long s = *scale;
    // Example: 1000 - 500 - 1 = 499. The arithmetic is done in long long, so no step can overflow
    // 32 bits.
    s = s - s / 2 - 1;
    if (s < MinScale)
        s = MinScale;
    if (s > MaxScale)
        s = MaxScale;
    *scale = ToScale(s);
    return *scale != BaseScale;
}

bool OrvCGeoMapsList::ZoomOutScale(std::int32_t *scale) const
{
    if (!scale)
        return false;
    long long s = *scale;
    // Example: 1000 + 500 + 1 = 1501. A result above MaxScale goes back to BaseScale, which makes
    // the return false.
    s = s + s / 2 + 1;
    if (s < MinScale)
        s = MinScale;
    if (s > MaxScale)
        s = BaseScale;
    *scale = ToScale(s);
    return *scale != BaseScale;
}
