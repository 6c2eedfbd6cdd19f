/*
 * Each drawing context owns its own font from construction; SetFont copies into that font rather
 * than sharing one.
 */
#include "printlib/draw_params.h"

TCustomPrM_DrawParams::TCustomPrM_DrawParams() : Font(std::make_unique<TExternFont>()) {}

TCustomPrM_DrawParams::~TCustomPrM_DrawParams() = default;

void TCustomPrM_DrawParams::SetFont(const TExternFont *font)
{
    Font->AssignFont(font);
}

TPrM_DrawParams::TPrM_DrawParams() = default;

TPrM_DrawParams::~TPrM_DrawParams() = default;
