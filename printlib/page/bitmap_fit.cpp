/*
 * Fits a source picture size into an area, keeping its aspect ratio, then shifts the result within
 * the area for centre or right alignment.
 */
#include "printlib/page/bitmap_fit.h"

namespace vokprint {

TRect FitBitmap(const TRect &area, QSize source, TAlignment alignment)
{
    TRect target = area;
    // A source of zero size returns the area unchanged, which also avoids dividing by zero.
    if (source.width() <= 0 || source.height() <= 0)
        return target;
    const double aspect = static_cast<double>(source.width()) / source.height();
    bool done = false;
    // For example, with area 100x100 and source 200x100, aspect is 2, so height is 50 and the
    // bottom becomes top+50.
    if (target.Width() < source.width()) {
        const int height = static_cast<int>(target.Width() / aspect);
        if (height <= target.Height()) {
            target.Bottom = target.Top + height;
            done = true;
        }
    }
    if (!done && target.Height() < source.height())
        target.Right = target.Left + static_cast<int>(target.Height() * aspect);
    if (target.Width() < area.Width() && alignment != taLeftJustify) {
        // Centring moves the result by half this gap; any other non-left alignment moves it by the
        // whole gap.
        int shift = area.Width() - target.Width() + 2;
        if (alignment == taCenter)
            shift /= 2;
        target.Left += shift;
        target.Right += shift;
    }
    return target;
}

} // namespace vokprint
