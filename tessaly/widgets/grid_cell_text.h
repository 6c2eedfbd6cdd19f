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

#include <memory>

class QPainter;
class QRect;

void NUQ_DrawGridCellText(QPainter &painter, const QRect &rect, const QString &text);

// The width of `text` in the painter's font as drawText lays it out, from
// the same kept layouts; negative for a text that only drawText handles.
qreal NUQ_GridCellTextWidth(QPainter &painter, const QString &text);

struct NUQ_LaidOutCellText;

// A cell's text laid out once for both measuring and drawing it, in the
// painter's font on its device at the time it is made: one look-up of the
// kept layouts instead of one for each.
class TGridCellText
{
public:
    TGridCellText(QPainter &painter, const QString &text);

    // As NUQ_GridCellTextWidth.
    qreal Width() const;
    // As NUQ_DrawGridCellText, the painter in the font and on the device of
    // the measuring.
    void Draw(QPainter &painter, const QRect &rect) const;

private:
    QString Text;
    std::shared_ptr<const NUQ_LaidOutCellText> Laid; // none: drawText's own
};
