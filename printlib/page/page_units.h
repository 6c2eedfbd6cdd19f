#pragma once
// Page units: every position and length on a page is a whole number of
// 96-dpi pixels. Every conversion truncates toward zero.

namespace vokprint {

constexpr int UnitsPerInch = 96;

// trunc(cm × 96 / 2.54); 0 for a negative value.
int PixByCM(double cm);
// trunc(cm × 96 / 2.54 + 0.0001): centimetres read back from a file. A
// length written as cm rounds down to six decimals; without the small
// allowance 94 px would read back as 93 and margins would creep on every
// save.
int PixByStoredCM(double cm);
// px × 2.54 / 96.
long double CMByPix(int pixels);
// Page units to device pixels at `scale` device pixels per unit.
int ToDevice(int units, double scale);
// The preview zooms: 10, 25, 50, 75, 100, 150, 200; others snap down to one
// of them (at least 10, at most 200).
int SnapZoom(int zoom);

} // namespace vokprint
