#pragma once
// The mouse tools of the geographic map page: select a map object (0), zoom
// in (1), zoom out (2), select a region (3), hand (4) and set the map centre
// (5). Each is a small class behind one interface; the page knows only its
// current tool. Where a tool ends up (the new view) is the page's business:
// a tool only follows the drag.

#include <QCursor>
#include <QPoint>

#include <cstdint>
#include <memory>

class OrvCGeoMapsList;
class QScrollArea;

class TGeoMapTool
{
public:
    virtual ~TGeoMapTool() = default;

    // The tool mode the maps list keeps (OrvCGeoMapsList::ToolModes).
    virtual std::int32_t Mode() const = 0;
    // The paint box's cursor while the tool is chosen.
    virtual QCursor Cursor() const = 0;
    // The pointer moved to `at` with the left button held since the press at
    // maps.PressPoint; `box` scrolls the picture. True when the paint box
    // must be repainted (the band changed).
    virtual bool Drag(OrvCGeoMapsList &maps, QScrollArea &box, QPoint at) const
    {
        (void)maps;
        (void)box;
        (void)at;
        return false;
    }
};

// The tool of a mode; modes outside 0..5 give the select tool.
std::unique_ptr<TGeoMapTool> NUQ_MakeGeoMapTool(std::int32_t mode);

// The cursor of a tool mode, drawn from our own pictures (the arrow for the
// select tool).
QCursor NUQ_GeoToolCursor(std::int32_t mode);
