#pragma once
// Text drawing on a page: a text in the draw params' font, scaled to the
// device, into the params' rectangle.

#include "printlib/print_types.h"

#include <QColor>
#include <QRect>

class QFont;
class TCustomPrM_DrawParams;
class TExternFont;

namespace vokprint {

// 0x00BBGGRR as a colour.
QColor ToQColor(TColor color);

// The device rectangle a text is drawn into: the page rectangle with 2 units
// off the left and top and 1 off the right and bottom, each scaled and
// truncated. Right and Bottom are exclusive.
QRect ScaledTextRect(const TRect &rect, double scale);

// The font scaled to the device: its height at 96 dpi in pixels, times
// `scale`, truncated (at least 1).
QFont ScaledFont(const TExternFont &font, double scale);

// Qt alignment and wrapping flags: right, centre or left, always vertically
// centred; word wrap and tabs for several lines.
int TextFlags(TAlignment alignment, bool multiLine);

// Draws `text` into params.Rect on params.Canvas in params.Font over
// params.Color. Several lines are centred as a block; line breaks at the end
// of the text add no empty line to it. False for a null text or canvas; a
// failure inside is logged and still gives true.
bool DrawScaledText(const TCustomPrM_DrawParams &params, const char *text, bool multiLine,
                    TAlignment alignment);

} // namespace vokprint
