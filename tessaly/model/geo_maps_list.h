#pragma once
// The views of the geographic map: the base map picture and the views the
// server rendered for it. Placeholder of the map subsystem: it keeps the base
// view's parameters and answers the calls the main window makes; views and
// labels come with the geographic map itself.

#include <QString>

#include <utility>

// The base view and the views opened from it; owned by the main window.
class OrvCGeoMapsList
{
public:
    // `mapsDir` ends in "/"; latitude and longitude in degrees; scales in
    // millionths of a degree per pixel; sizes in pixels.
    OrvCGeoMapsList(QString mapsDir, QString baseMapFile, double baseLatitude, double baseLongitude,
                    int baseScale, int minScale, int maxScale, int baseWidth, int baseHeight)
        : MapsDir(std::move(mapsDir)), BaseMapFile(std::move(baseMapFile)),
          BaseLatitude(baseLatitude), BaseLongitude(baseLongitude), BaseScale(baseScale),
          MinScale(minScale), MaxScale(maxScale), BaseWidth(baseWidth), BaseHeight(baseHeight)
    {}

    // Drops every view but the base map, and the labels.
    void ClearViews() { ViewCount = 1; }
    // Forgets which views were requested from the server.
    void ResetRequests() {}
    int Count() const { return ViewCount; }
    int GetCount() const { return ViewCount; }
    // Appends a view (as the map does for a state without one); its index.
    int AddView() { return ViewCount++; }
    // Deletes view `index`; the base view 0 and indexes outside the list stay.
    void Delete(int index)
    {
        if (index > 0 && index < ViewCount)
            --ViewCount;
    }

    QString MapsDir;
    QString BaseMapFile;
    double BaseLatitude = 0;
    double BaseLongitude = 0;
    int BaseScale = 0;
    int MinScale = 0;
    int MaxScale = 0;
    int BaseWidth = 0;
    int BaseHeight = 0;

private:
    int ViewCount = 1;
};
