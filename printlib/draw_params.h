#pragma once
// The drawing context the library hands to every draw routine and to the
// host's draw callbacks: where to draw, in which font and colour, at which
// scale, and into which rectangle of the page.

#include "printlib/extern_font.h"
#include "printlib/print_types.h"
#include "printlib/vokprint_export.h"

#include <memory>

class QPainter;

class VOKPRINT_EXPORT TCustomPrM_DrawParams
{
public:
    TCustomPrM_DrawParams();
    virtual ~TCustomPrM_DrawParams();
    TCustomPrM_DrawParams(const TCustomPrM_DrawParams &) = delete;
    TCustomPrM_DrawParams &operator=(const TCustomPrM_DrawParams &) = delete;

    // Copies name, charset, size, colour and style of `font`; ignores null.
    void SetFont(const TExternFont *font);

    // The preview image's or the printer's painter; not owned.
    QPainter *Canvas = nullptr;
    // Font of the next text; owned.
    std::unique_ptr<TExternFont> Font;
    // Background of text drawing.
    TColor Color = 0x00FFFFFF;
    // Device pixels per page unit: 1.0 in the preview, the printer's
    // resolution / 96 when printing.
    double Scale = 0.0;
    // Target rectangle in page units.
    TRect Rect;
};

// The type named in the host callbacks; adds nothing. The library creates
// every object it passes and frees it after the call.
class VOKPRINT_EXPORT TPrM_DrawParams : public TCustomPrM_DrawParams
{
public:
    TPrM_DrawParams();
    ~TPrM_DrawParams() override;
};
