#pragma once
// The views of the geographic map: view 0 is the base map, a picture of the
// whole country shipped beside the program; every other view is rendered by
// the server. The list ties pixels to degrees for each view, fits views to
// rectangles of degrees, steps the zoom and finds a view by its description.
// It also holds the map labels. Main thread only.

#include "tessaly/model/geo_map_descriptor.h"
#include "tessaly/model/geo_map_labels.h"
#include "tessaly/model/geo_projection.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One view and its picture.
class OrvCGeoMapItem
{
public:
    virtual ~OrvCGeoMapItem() = default;

    std::int32_t PictureSize() const { return static_cast<std::int32_t>(Picture.size()); }

    QByteArray Picture;     // the view's GIF file; empty until it is known
    QString File;           // the shipped file it was read from; empty when sent
    bool Requested = false; // a picture request for the view is on its way
    GeoMapDescriptor Descriptor;
};

// The views, owned; view 0 lives as long as the list.
class OrvCGeoMapsList
{
public:
    // Tool modes of the map page.
    enum ToolModes : std::int32_t {
        SelectObjectTool = 0,
        ZoomInTool = 1,
        ZoomOutTool = 2,
        SelectRegionTool = 3,
        HandTool = 4,
        SetCentreTool = 5,
    };

    // `mapsDir` ends in a separator; latitude and longitude in degrees; scales
    // in millionths of a degree per pixel; sizes in pixels. Creates view 0
    // with the base values and, when both `mapsDir` and `baseMapFile` are
    // given and the file opens, reads the file whole into its picture. A
    // missing file leaves view 0 without a picture; a failure while reading
    // is reported through AGlobalError and keeps what was read.
    OrvCGeoMapsList(QString mapsDir, QString baseMapFile, double baseLatitude, double baseLongitude,
                    std::int32_t baseScale, std::int32_t minScale, std::int32_t maxScale,
                    std::int32_t baseWidth, std::int32_t baseHeight);
    OrvCGeoMapsList(const OrvCGeoMapsList &) = delete;
    OrvCGeoMapsList &operator=(const OrvCGeoMapsList &) = delete;
    virtual ~OrvCGeoMapsList();

    std::int32_t GetCount() const { return static_cast<std::int32_t>(Views.size()); }
    // None for an index outside the list.
    OrvCGeoMapItem *GetItem(int index) const;
    // Appends `view` (a null one is refused, -1); its index.
    int Add(std::unique_ptr<OrvCGeoMapItem> view);
    // Removes and frees view `index`. View 0, the base map, and indexes
    // outside the list are left alone.
    void Delete(int index);
    // Deletes every view but view 0, then the labels.
    void ClearZoomMaps();
    // Clears the requested flag of views 1 and up, so a view still without
    // its picture asks for it again.
    void ResetRequests();
    // First view with the same centre, size and scale; -1 when none.
    int IndexOf(const GeoMapDescriptor &descriptor) const;

    // The projection of `view` (view 0 compresses longitudes; see
    // GeoProjection). A view not in the list projects like a server view.
    GeoProjection Projection(const OrvCGeoMapItem &view) const;
    // GeoProjection::GeoToScreen for `view`; false for no view.
    bool GeoToScreen(const OrvCGeoMapItem *view, double longitude, double latitude, bool clip,
                     int &x, int &y) const;
    // GeoProjection::ScreenToGeo for `view`; true, false only for no view.
    bool ScreenToGeo(const OrvCGeoMapItem *view, int x, int y, double &longitude,
                     double &latitude) const;
    // Without a frame `view` takes the base values; true. With one it is
    // centred on the frame, sized for the screen, and its scale set from
    // the frame's longitude span alone; a scale above MaxScale becomes
    // MaxScale and the result is false, one below MinScale becomes MinScale.
    // False for no view.
    bool FitFrame(OrvCGeoMapItem *view, const GeoFrame *frame) const;
    // The size of a server view for the screen: height - 20 and the width less
    // 20 cut down to a multiple of 8.
    void ScreenViewSize(std::int32_t &width, std::int32_t &height) const;
    // One zoom step in: halves the scale, held within MinScale .. MaxScale.
    // True unless the result is the base scale; false, changing nothing,
    // without a scale.
    bool ZoomInScale(std::int32_t *scale) const;
    // One zoom step out: half as much again; beyond MaxScale it becomes the
    // base scale and the result false (back to the whole country).
    bool ZoomOutScale(std::int32_t *scale) const;

    QString MapsDir;
    QString BaseMapFile;
    double BaseLatitude = 0;
    double BaseLongitude = 0;
    std::int32_t BaseScale = 0;
    std::int32_t BaseWidth = 0;
    std::int32_t BaseHeight = 0;
    TANUQMapObjectsList Labels; // owning
    std::int32_t MaxScale = 0;  // largest scale of a server view
    std::int32_t MinScale = 0;  // smallest scale of any view
    std::int32_t ToolMode = SelectObjectTool;
    struct
    {
        std::int32_t Left = 0;
        std::int32_t Top = 0;
        std::int32_t Right = 0;
        std::int32_t Bottom = 0;
    } FrameRect; // rubber band of the region tool; all 0 without one
    struct
    {
        std::int32_t X = 0;
        std::int32_t Y = 0;
    } PressPoint; // where the button went down, or the zoom tools' last drag point
    // The screen the server views are sized for; the map page sets it from
    // its screen.
    std::int32_t ScreenWidth = 1280;
    std::int32_t ScreenHeight = 1024;

private:
    void ReadBaseMap();

    std::vector<std::unique_ptr<OrvCGeoMapItem>> Views;
};
