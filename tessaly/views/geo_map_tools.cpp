/*
 * Builds the geographic map page's mouse tools and paints their cursors. NUQ_MakeGeoMapTool turns
 * a tool mode into one small TGeoMapTool subclass, and each tool's Cursor asks NUQ_GeoToolCursor,
 * which draws through CursorPicture. While the left button is held, Drag reads the press point
 * kept in OrvCGeoMapsList. Depending on the tool, it then records a point, reframes the selection
 * band or scrolls the box. Only the band tool asks for a repaint, and no tool keeps state beyond
 * the zoom tool's mode.
 */
#include "tessaly/views/geo_map_tools.h"

#include "tessaly/model/geo_maps_list.h"

#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int CursorSize = 32;

// Runs `draw` twice on a transparent 32 by 32 square, first with a 4-pixel white pen and then with
// a 2-pixel black one. Because the brush is cleared, the callback should stroke lines and outlines
// only.
QPixmap CursorPicture(const std::function<void(QPainter &)> &draw)
{
    QPixmap picture(CursorSize, CursorSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // A white rim under the black lines keeps the cursor visible on dark map.
    for (const auto &[colour, width] : {std::pair{QColor(Qt::white), 4}, {QColor(Qt::black), 2}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        draw(p);
    }
    return picture;
}

// Draws a lens of radius 8 round (12, 12), a handle out to (28, 28) and a minus bar; `plus` adds
// the vertical bar. The hotspot sits at the lens centre.
QCursor Magnifier(bool plus)
{
    const QPixmap picture = CursorPicture([plus](QPainter &p) {
        p.drawEllipse(QPoint(12, 12), 8, 8);
        p.drawLine(18, 18, 28, 28);
        p.drawLine(8, 12, 16, 12);
        if (plus)
            p.drawLine(12, 8, 12, 16);
    });
    return QCursor(picture, 12, 12);
}

// Has no Drag override, so dragging does nothing and asks for no repaint.
class SelectTool : public TGeoMapTool
{
public:
    std::int32_t Mode() const override { return OrvCGeoMapsList::SelectObjectTool; }
    QCursor Cursor() const override { return NUQ_GeoToolCursor(Mode()); }
};

// Serves both zoom in and zoom out; the mode it was made with tells them apart.
class ZoomTool : public TGeoMapTool
{
public:
    explicit ZoomTool(std::int32_t mode) : ToolMode(mode) {}
    std::int32_t Mode() const override { return ToolMode; }
    QCursor Cursor() const override { return NUQ_GeoToolCursor(Mode()); }
    bool Drag(OrvCGeoMapsList &maps, QScrollArea &box, QPoint at) const override
    {
        // The zoom centres on where the button is let go.
        (void)box;
        // Overwrites PressPoint on every move, so the original press position is gone by release.
        maps.PressPoint.X = at.x();
        maps.PressPoint.Y = at.y();
        return false;
    }

private:
    std::int32_t ToolMode;
};

class RegionTool : public TGeoMapTool
{
public:
    std::int32_t Mode() const override { return OrvCGeoMapsList::SelectRegionTool; }
    QCursor Cursor() const override { return NUQ_GeoToolCursor(Mode()); }
    bool Drag(OrvCGeoMapsList &maps, QScrollArea &box, QPoint at) const override
    {
        (void)box;
        // Min and max keep Left <= Right and Top <= Bottom in any drag direction. For example, a
        // press at (50, 40) with the pointer at (20, 70) gives a band spanning x 20..50 and y
        // 40..70.
        maps.FrameRect.Left = std::min(maps.PressPoint.X, at.x());
        maps.FrameRect.Top = std::min(maps.PressPoint.Y, at.y());
        maps.FrameRect.Right = std::max(maps.PressPoint.X, at.x());
        maps.FrameRect.Bottom = std::max(maps.PressPoint.Y, at.y());
        return true;
    }
};

class HandTool : public TGeoMapTool
{
public:
    std::int32_t Mode() const override { return OrvCGeoMapsList::HandTool; }
    QCursor Cursor() const override { return NUQ_GeoToolCursor(Mode()); }
    bool Drag(OrvCGeoMapsList &maps, QScrollArea &box, QPoint at) const override
    {
        // The paint box moves with the picture, so the press point stays
        // under the pointer.
        QScrollBar *v = box.verticalScrollBar();
        QScrollBar *h = box.horizontalScrollBar();
        // Scrolls by press minus pointer: a press at x 100 with the pointer at x 90 moves the
        // horizontal bar 10 further on. QScrollBar clamps the value to its range.
        v->setValue(v->value() + maps.PressPoint.Y - at.y());
        h->setValue(h->value() + maps.PressPoint.X - at.x());
        return false;
    }
};

// Like the select tool, it leaves the drag to the base class.
class CentreTool : public TGeoMapTool
{
public:
    std::int32_t Mode() const override { return OrvCGeoMapsList::SetCentreTool; }
    QCursor Cursor() const override { return NUQ_GeoToolCursor(Mode()); }
};

} // namespace

std::unique_ptr<TGeoMapTool> NUQ_MakeGeoMapTool(std::int32_t mode)
{
    // Zoom in and zoom out share one class, and any other mode, unknown ones included, gets the
    // select tool.
    switch (mode) {
    case OrvCGeoMapsList::ZoomInTool:
    case OrvCGeoMapsList::ZoomOutTool:
        return std::make_unique<ZoomTool>(mode);
    case OrvCGeoMapsList::SelectRegionTool:
        return std::make_unique<RegionTool>();
    case OrvCGeoMapsList::HandTool:
        return std::make_unique<HandTool>();
    case OrvCGeoMapsList::SetCentreTool:
        return std::make_unique<CentreTool>();
    default:
        return std::make_unique<SelectTool>();
    }
}

QCursor NUQ_GeoToolCursor(std::int32_t mode)
{
    // Paints a fresh pixmap on each call and caches nothing. Modes without a picture here, the
    // select tool's among them, get the standard arrow.
    switch (mode) {
    case OrvCGeoMapsList::ZoomInTool:
        return Magnifier(true);
    case OrvCGeoMapsList::ZoomOutTool:
        return Magnifier(false);
    case OrvCGeoMapsList::SelectRegionTool:
        // Draws a crosshair whose arms leave a gap round the hotspot at (16, 16), plus a small
        // rectangle at the lower right.
        return QCursor(CursorPicture([](QPainter &p) {
                           p.drawLine(16, 2, 16, 12);
                           p.drawLine(16, 20, 16, 30);
                           p.drawLine(2, 16, 12, 16);
                           p.drawLine(20, 16, 30, 16);
                           p.drawRect(20, 20, 10, 8);
                       }),
                       16, 16);
    case OrvCGeoMapsList::HandTool:
        // Draws a palm with fingers at x 10, 14, 18 and 22; the first one stops at y 8, the others
        // reach y 4.
        return QCursor(CursorPicture([](QPainter &p) {
                           p.drawRoundedRect(8, 12, 16, 16, 5, 5);
                           for (int x : {10, 14, 18, 22})
                               p.drawLine(x, 12, x, x == 10 ? 8 : 4);
                       }),
                       16, 16);
    case OrvCGeoMapsList::SetCentreTool:
        return QCursor(CursorPicture([](QPainter &p) {
                           p.drawEllipse(QPoint(16, 16), 9, 9);
                           p.drawLine(16, 2, 16, 30);
                           p.drawLine(2, 16, 30, 16);
                       }),
                       16, 16);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}
