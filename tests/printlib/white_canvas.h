#pragma once
// A white picture to draw one part of a page on, with the drawing parameters
// that part gets at scale 1: the canvas painting on the picture and `area` as
// the rectangle to fill.

#include "printlib/draw_params.h"

#include <QImage>
#include <QPainter>

struct WhiteCanvas
{
    WhiteCanvas(QSize size, const TRect &area) : Image(size, QImage::Format_RGB32)
    {
        Image.fill(Qt::white);
        Painter.begin(&Image);
        Params.Canvas = &Painter;
        Params.Scale = 1.0;
        Params.Rect = area;
    }

    // The picture once drawing is over.
    const QImage &Drawn()
    {
        if (Painter.isActive())
            Painter.end();
        return Image;
    }

    QImage Image;
    QPainter Painter;
    TPrM_DrawParams Params;
};
