#pragma once
// Where a picture lands in a rectangle of the page: scaled down to fit with
// its aspect kept, at the area's top, placed left, right or centre.

#include "printlib/print_types.h"

#include <QSize>

namespace vokprint {

// The target rectangle for `source` (picture pixels) in `area` (page units).
// A picture smaller than the area keeps the whole area as target.
TRect FitBitmap(const TRect &area, QSize source, TAlignment alignment);

} // namespace vokprint
