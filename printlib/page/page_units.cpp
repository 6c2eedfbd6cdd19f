/*
 * Conversions between centimetres, 96-dpi page units and device pixels, plus the preview's zoom
 * steps.
 */
#include "printlib/page/page_units.h"

#include <cmath>

namespace vokprint {

namespace {

constexpr double CmPerInch = 2.54;

// Non-finite or non-positive values give 0 and values at or past the int range saturate, so the
// cast below only sees values that fit.
int truncated(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(value);
}

} // namespace

int PixByCM(double cm)
{
    return truncated(cm * UnitsPerInch / CmPerInch);
}

int PixByStoredCM(double cm)
{
    return cm < 0 ? 0 : truncated(cm * UnitsPerInch / CmPerInch + 0.0001);
}

long double CMByPix(int pixels)
{
    return static_cast<long double>(pixels) * 2.54L / UnitsPerInch;
}

int ToDevice(int units, double scale)
{
    return static_cast<int>(std::trunc(units * scale));
}

int SnapZoom(int zoom)
{
    if (zoom <= 10)
        return 10;
    if (zoom <= 25)
        return 25;
    if (zoom < 100)
        return zoom / 25 * 25;
    if (zoom > 200)
        return 200;
    return zoom / 50 * 50;
}

} // namespace vokprint
