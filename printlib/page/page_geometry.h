#pragma once
// The page's geometry in page units: its printable size taken from the
// printer, the margins and band positions, and the content rectangle.

#include "printlib/print_types.h"

class QPrinter;

namespace vokprint {

struct PageMargins
{
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    int HeaderTop = 0;
    int FooterBottom = 0;
    friend bool operator==(const PageMargins &, const PageMargins &) = default;
};

struct PageSize
{
    int Width = 0;
    int Height = 0;
    double PrinterScale = 1.0; // device pixels per page unit
};

// The printable area of the printer's page in page units, and the printer's
// device pixels per page unit (its resolution / 96).
PageSize PrinterPageSize(const QPrinter &printer);

// Keeps the margins inside the page: left and right at least 5, top and
// bottom at least 7, none beyond the opposite edge, at least 2 units of
// content, and the bands inside the margins.
void ClampMargins(PageMargins &margins, int pageWidth, int pageHeight);

// Left = left margin, Top = top margin, Right = width − right margin,
// Bottom = height − bottom margin.
TRect ContentRect(const PageMargins &margins, int pageWidth, int pageHeight);

} // namespace vokprint
