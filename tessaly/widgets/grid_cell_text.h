#pragma once
// Draws a grid cell's text exactly as
//   painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text)
// does, pixel for pixel, but keeps the laid-out text of recent (text, font)
// pairs, so that repainting the same cells does not lay out and shape their
// texts again. Texts that drawText handles in its own way (control characters,
// '&', line separators, length variants, trailing spaces), decorated fonts,
// right-to-left painters and a painter without a pen go to drawText itself.
// Main thread only.

#include <QString>

class QPainter;
class QRect;

void NUQ_DrawGridCellText(QPainter &painter, const QRect &rect, const QString &text);

// The width of `text` in the painter's font as drawText lays it out, from
// the same kept layouts; negative for a text that only drawText handles.
qreal NUQ_GridCellTextWidth(QPainter &painter, const QString &text);
