#pragma once
// Draws one page of the master's print object: the host's callbacks, the
// bands and the grid, bitmap or report content. The preview, the printer and
// PDF output all draw through renderPage; only the painter and the scale
// differ.

#include "printlib/print_types.h"

#include <vector>

class QImage;
class QPainter;
class QWidget;
class TCustomPrintMaster;
class TCustomPrM_DrawParams;
class TPrM_DrawParams;
class TPrMDataGrid;

namespace vokprint {

class PageRenderer
{
public:
    // `sender` is the print window passed to the host's callbacks (may be
    // null). The master's settings are read and, where pagination demands,
    // written (page count, page number, shrunk margins, replaced formats).
    PageRenderer(TCustomPrintMaster &master, QWidget *sender);

    // Width in page units of a grid line and of the gap between cells.
    static constexpr int GridLineWidth = 1;

    // Draws page master.PageNumber. `painter` works in device pixels, and
    // `scale` is device pixels per page unit (the preview sets its painter's
    // window to the page and draws at 1.0).
    void renderPage(QPainter &painter, double scale);

    // The height of a grid row: the reference text height plus 6.
    static int RowHeight();

    void DrawBands(const TCustomPrM_DrawParams &page);
    void DrawGridPage(TPrM_DrawParams &page);
    void DrawBitmapPage(const TCustomPrM_DrawParams &page);
    // A report page. Report templates cannot be drawn yet: the page stays
    // blank (reports draw no bands).
    void DrawReportPage(const TCustomPrM_DrawParams &page);
    // Fits `source` of `bitmap` into params.Rect (see FitBitmap) and draws it.
    static bool DrawBitmap(const TCustomPrM_DrawParams &params, const QImage &bitmap,
                           const TRect &source, TAlignment alignment);

    // While set, drawing does nothing (a print is being stopped).
    bool BreakRequested = false;

private:
    struct Column;
    void DrawGridRow(const TPrM_DrawParams &page, TPrMDataGrid &grid,
                     const std::vector<Column> &columns, int x0, int y, int h, bool title);

    TCustomPrintMaster &Master;
    QWidget *Sender = nullptr;
};

} // namespace vokprint
