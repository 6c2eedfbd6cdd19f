// The status bar's panels drawn for part of the bar, as a repaint of a few
// panels asks: inside that part, the same pixels as drawing the whole bar.

#include "tessaly/shell/status_panels.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

QImage Render(StatusPanels &bar, const QRegion &region)
{
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // The part is drawn where it lies in the bar.
    bar.render(&image, region.boundingRect().topLeft(), region);
    return image;
}

} // namespace

TEST(StatusPanels, APartOfTheBarShowsWhatTheWholeBarShowsThere)
{
    StatusPanels bar;
    bar.resize(640, 22);
    bar.ApplyPanelWidths(640);
    bar.SetPanelText(3, QStringLiteral("Total : 1"));
    bar.SetPanelText(4, QStringLiteral(">> Queries processing..."));
    bar.SetPanelText(5, QStringLiteral("Selected orders : 1000"));
    bar.SetPanelText(6, QStringLiteral("Total orders : 10000"));
    int drawn = 0;
    bar.OnDrawPanel = [&drawn](QPainter &painter, int panel, const QRect &rect) {
        ++drawn;
        painter.fillRect(rect.adjusted(2, 2, -2, -2), panel == 0 ? Qt::red : Qt::blue);
    };
    const QImage whole = Render(bar, QRegion(bar.rect()));
    EXPECT_EQ(drawn, 2);

    const QRect panel3 = bar.PanelRect(3);
    const QRect panel4 = bar.PanelRect(4);
    const struct
    {
        const char *name;
        QRegion region;
        int drawnPanels; // owner-drawn panels the part reaches
    } parts[] = {
        {"the count and activity panels", QRegion(panel3.united(panel4)), 0},
        {"one pixel of the finder panel", QRegion(bar.PanelRect(1).right(), 5, 1, 3), 1},
        {"the edge between two panels", QRegion(panel4.left() - 2, 0, 4, 22), 0},
        {"two pieces", QRegion(0, 0, 10, 22) + QRegion(panel4.left() + 20, 3, 30, 10), 1},
        {"the last panel", QRegion(bar.PanelRect(6)), 0},
    };
    for (const auto &[name, region, drawnPanels] : parts) {
        drawn = 0;
        const QImage part = Render(bar, region);
        EXPECT_EQ(drawn, drawnPanels) << name;
        int differing = 0;
        for (const QRect &rect : region)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    differing += part.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0) << name;
    }
}
