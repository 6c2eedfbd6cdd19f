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
class TPrMCustomReport;
class TPrMDataGrid;
class TPrMReportObject;

namespace vokprint {

class ReportTable;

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
    // A report page: the template's areas on the whole printable page, the
    // rows of the page from the report's data table (kept open by the report
    // while the window shows it). Sets the page count.
    void DrawReportPage(const TCustomPrM_DrawParams &page);
    // One report object into params.Rect, in params.Font; `table` (may be
    // null) on the object's row.
    void PaintReportObjectToCanvas(const TPrMCustomReport &report, TPrMReportObject &object,
                                   const TCustomPrM_DrawParams &params, const ReportTable *table);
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
