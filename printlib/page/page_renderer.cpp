/*
 * Renders one page for every output. renderPage lets the host's OnDrawPage act first, then picks
 * grid, bitmap, report or bands-only drawing by the master's print object type. Grid pages redo
 * pagination on every call and write the page count, page number and any shrunk margins back to
 * the master. They walk the data grid from its first record to the page's range and then restore
 * the grid's record position. Layout is done in page units and converted to device pixels with
 * ToDevice at the page scale.
 */
#include "printlib/page/page_renderer.h"

#include "printlib/draw_params.h"
#include "printlib/page/band_text.h"
#include "printlib/page/bitmap_fit.h"
#include "printlib/page/field_text.h"
#include "printlib/page/grid_pagination.h"
#include "printlib/page/page_units.h"
#include "printlib/page/scaled_text.h"
#include "printlib/print_grid.h"
#include "printlib/print_master.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace vokprint {

// A printed column: its index in the grid's column collection, which OnDrawField receives, and its
// settings as read when the page was laid out.
struct PageRenderer::Column
{
    int Index = 0;
    TPrMGridColumn Data;
};

namespace {

PageMargins marginsOf(const TCustomPrintMaster &m)
{
    return {m.LeftMargin, m.RightMargin, m.TopMargin, m.BottomMargin, m.HeaderTop, m.FooterBottom};
}

TRect contentOf(const TCustomPrintMaster &m)
{
    return ContentRect(marginsOf(m), m.PageWidth, m.PageHeight);
}

// Copies only canvas, colour and scale; callers set Rect and Font themselves.
void copyPage(TCustomPrM_DrawParams &to, const TCustomPrM_DrawParams &from)
{
    to.Canvas = from.Canvas;
    to.Color = from.Color;
    to.Scale = from.Scale;
}

void drawLine(QPainter &painter, int x1, int y1, int x2, int y2)
{
    painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

} // namespace

PageRenderer::PageRenderer(TCustomPrintMaster &master, QWidget *sender)
    : Master(master), Sender(sender)
{}

int PageRenderer::RowHeight()
{
    // The preview image's own font: 8 points on a 96-dpi canvas.
    QFont font;
    // The height is measured against a 1×1 image rather than the output painter, so the row
    // height, and with it the pagination, comes out the same for every output.
    font.setPixelSize(11);
    QImage reference(1, 1, QImage::Format_RGB32);
    return QFontMetrics(font, &reference).height() + 6;
}

void PageRenderer::renderPage(QPainter &painter, double scale)
{
    TPrM_DrawParams page;
    page.Canvas = &painter;
    page.Scale = scale;
    // The callback sees the content rectangle and the grid data font. A handler may change
    // page.Rect, so the rectangle is computed again below before default drawing.
    page.Rect = contentOf(Master);
    page.SetFont(Master.GrDataFont.get());
    bool defaultDraw = true;
    if (Master.OnDrawPage)
        Master.OnDrawPage(Sender, &page, defaultDraw);
    if (!defaultDraw)
        return;
    page.Rect = contentOf(Master);
    switch (Master.PrintObjType) {
    case potGrid:
        DrawGridPage(page);
        break;
    case potBitmap:
        DrawBitmapPage(page);
        break;
    case potReport:
        DrawReportPage(page);
        break;
    // Any other object type gets only the header and footer bands.
    default:
        DrawBands(page);
        break;
    }
}

void PageRenderer::DrawBands(const TCustomPrM_DrawParams &page)
{
    TPrM_DrawParams band;
    copyPage(band, page);
    band.Rect = page.Rect;
    // Bands are inset by one unit from the content's left and right edges.
    band.Rect.Left += 1;
    band.Rect.Right -= 1;
    if (Master.PrintHeader) {
        band.SetFont(Master.HeaderFont.get());
        band.Rect.Top = Master.HeaderTop + 1;
        // The header band starts one unit below HeaderTop and is twice the font size high, but it
        // never reaches past one unit above the content's top.
        band.Rect.Bottom = std::min(page.Rect.Top - 1, band.Rect.Top + 2 * band.Font->GetSize());
        DrawScaledText(band, Master.Head.c_str(), false, Master.HeaderAlign);
    }
    // Footer bands end one unit above the footer line, measured from the page bottom. The date and
    // the page number use the same band rectangle and differ only in alignment.
    const int footerBottom = Master.PageHeight - Master.FooterBottom - 1;
    if (Master.PrintDate) {
        band.SetFont(Master.DateTimeFont.get());
        QString format = QString::fromStdString(Master.DateTimeFor);
        // DateText gets the format as a modifiable string; whatever it leaves there is stored back
        // in the master.
        const QString text = DateText(format, QDateTime::currentDateTime());
        Master.DateTimeFor = format.toStdString();
        band.Rect.Bottom = footerBottom;
        // The footer band's top is twice the font size above its bottom, but not above one unit
        // below the content's bottom.
        band.Rect.Top = std::max(footerBottom - 2 * band.Font->GetSize(), page.Rect.Bottom + 1);
        DrawScaledText(band, text.toUtf8().constData(), false, Master.DateAlign);
    }
    if (Master.PrintPageNumber) {
        band.SetFont(Master.PageNumberFont.get());
        QString format = QString::fromStdString(Master.PageNumberFor);
        // Like the date, the page number format is written back to the master after PageNumberText
        // has had it.
        const QString text = PageNumberText(format, Master.PageNumber, Master.PagesCount);
        Master.PageNumberFor = format.toStdString();
        band.Rect.Bottom = footerBottom;
        band.Rect.Top = std::max(footerBottom - 2 * band.Font->GetSize(), page.Rect.Bottom + 1);
        DrawScaledText(band, text.toUtf8().constData(), false, Master.PageNumberAlign);
    }
}

void PageRenderer::DrawBitmapPage(const TCustomPrM_DrawParams &page)
{
    // A bitmap print sets one page, before the bands read the page number and count.
    Master.SetPagesCount(1);
    Master.SetPageNumber(1);
    DrawBands(page);
    // On a potBitmap page PrintObject is read as a QImage; a null or empty image leaves only the
    // bands drawn.
    const auto *bitmap = static_cast<const QImage *>(Master.PrintObject);
    if (!bitmap || bitmap->isNull())
        return;
    DrawBitmap(page, *bitmap, {0, 0, bitmap->width(), bitmap->height()}, taCenter);
}

bool PageRenderer::DrawBitmap(const TCustomPrM_DrawParams &params, const QImage &bitmap,
                              const TRect &source, TAlignment alignment)
{
    if (!params.Canvas || bitmap.isNull())
        return false;
    const TRect target = FitBitmap(params.Rect, QSize(source.Width(), source.Height()), alignment);
    // The picture keeps its proportions inside the target, from its top left
    // corner: a picture smaller than the area is enlarged, never stretched.
    const int left = ToDevice(target.Left, params.Scale);
    const int top = ToDevice(target.Top, params.Scale);
    // Width and height are 64-bit so that the cross-multiplication with the source size below does
    // not overflow.
    qint64 width = ToDevice(target.Right, params.Scale) - left;
    qint64 height = ToDevice(target.Bottom, params.Scale) - top;
    if (source.Width() > 0 && source.Height() > 0) {
        // Example: a 400×300 device target with a 200×100 source needs 400 × 100 / 200 = 200 ≤
        // 300, so the image draws 400×200 at the target's top left.
        const qint64 heightAtFullWidth = width * source.Height() / source.Width();
        if (heightAtFullWidth <= height)
            height = heightAtFullWidth;
        else
            width = height * source.Width() / source.Height();
    }
    const QRect device(left, top, static_cast<int>(width), static_cast<int>(height));
    // Only the source rectangle of the image is drawn, scaled into the device rectangle.
    params.Canvas->drawImage(device, bitmap,
                             QRect(source.Left, source.Top, source.Width(), source.Height()));
    return true;
}

void PageRenderer::DrawGridPage(TPrM_DrawParams &page)
{
    auto *grid = static_cast<TPrMDataGrid *>(Master.PrintObject);
    if (!grid || !page.Canvas)
        return;
    const int w = GridLineWidth;
    const int h = RowHeight();
    QPainter &painter = *page.Canvas;
    // The record position, the painter state and the grid's controls are saved or disabled here
    // and restored at the end, because the page walk moves the grid.
    const int recNo = grid->RecNo();
    painter.save();
    grid->DisableControls();

    PageMargins margins = marginsOf(Master);
    // Margins may shrink so that a data row fits. The new top and bottom go back to the master, so
    // the content rectangle and later pages use them.
    const GridRows rows = FitGridRows(margins, Master.PageHeight, w, h, Master.AllGridHeaders);
    Master.TopMargin = margins.Top;
    Master.BottomMargin = margins.Bottom;
    page.Rect = contentOf(Master);
    const TRect &r = page.Rect;

    std::vector<Column> columns;
    int totalWidth = 0;
    const QStringList &printed = Master.PrintFields->GetLines();
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        const TPrMGridColumn column = grid->Column(i);
        // A column prints if it is showing and, when PrintFields lists any captions, its title
        // caption is among them. An empty list prints every showing column.
        if (!column.Showing || (!printed.isEmpty() && !printed.contains(column.TitleCaption)))
            continue;
        columns.push_back({i, column});
        // One line width is counted per column; the sum bounds the rule drawn under the title row.
        totalWidth += column.Width + w;
    }

    Master.SetPagesCount(GridPagesCount(grid->RecordCount(), rows.DataRows, Master.AllGridHeaders));
    // The page number is clamped to the new count, so a number past the end draws the last page.
    if (Master.PageNumber > Master.PagesCount)
        Master.SetPageNumber(Master.PagesCount);
    const PageRecords records =
        RecordsOfPage(Master.PageNumber, grid->RecordCount(), rows.DataRows, Master.AllGridHeaders);
    // The grid is walked forward from its first record to reach the page's first record, which
    // takes First steps on every page drawn.
    grid->First();
    for (int i = 0; i < records.First && !grid->Eof(); ++i)
        grid->Next();

    const int x0 = r.Left + w;
    // Rows start three line widths below the content top, the same allowance RowsPerPage
    // subtracts.
    int y = r.Top + 3 * w;
    QPen pen(Qt::black);
    pen.setWidth(ToDevice(w, page.Scale));
    painter.setPen(pen);
    DrawBands(page);
    if (records.TitleRow) {
        // The title row draws with a pen one unit thicker.
        pen.setWidth(ToDevice(w + 1, page.Scale));
        painter.setPen(pen);
        DrawGridRow(page, *grid, columns, x0, y, h, true);
    }
    if (Master.GridLines != 0) {
        // Any grid line setting draws a rule one pen width above the row position. It runs from
        // the first column to the columns' total width or the content's right edge, whichever is
        // less.
        const int ys = ToDevice(y, page.Scale) - pen.width();
        drawLine(painter, ToDevice(x0, page.Scale), ys,
                 ToDevice(std::min(r.Left + totalWidth, r.Right), page.Scale), ys);
    }
    pen.setWidth(ToDevice(w, page.Scale));
    painter.setPen(pen);
    if (records.TitleRow)
        y += h + w;
    // The loop stops at the grid's end, so the last page may show fewer rows than Count.
    for (int i = 0; i < records.Count && !grid->Eof(); ++i) {
        DrawGridRow(page, *grid, columns, x0, y, h, false);
        y += h + w;
        grid->Next();
    }

    grid->SetRecNo(recNo);
    grid->EnableControls();
    painter.restore();
}

void PageRenderer::DrawGridRow(const TPrM_DrawParams &page, TPrMDataGrid &grid,
                               const std::vector<Column> &columns, int x0, int y, int h, bool title)
{
    if (BreakRequested)
        return;
    const int w = GridLineWidth;
    const double scale = page.Scale;
    const TRect &r = page.Rect;
    QPainter &painter = *page.Canvas;
    const int penWidth = painter.pen().width();
    // GridLines works as a bit set: value 1 draws vertical lines and value 2 horizontal ones. The
    // title row draws both whenever any bit is set.
    const bool vertical = (Master.GridLines & 1) || (title && Master.GridLines != 0);
    const bool horizontal = (Master.GridLines & 2) || (title && Master.GridLines != 0);
    const int ys = ToDevice(y, scale);
    const int yb = ys + ToDevice(h, scale);
    const int rightEdge = ToDevice(r.Right, scale);

    TPrM_DrawParams cell;
    copyPage(cell, page);
    cell.Rect.Top = y + 1;
    cell.Rect.Bottom = y + h - 1;
    // Each cell starts one line width after the previous cell's right edge. Example: x0 = 11 and w
    // = 1 put the first cell's left at 13.
    int cellRight = x0 + w;
    int xr = ToDevice(x0, scale);
    bool clipped = false;
    for (const Column &column : columns) {
        if (xr >= rightEdge)
            break;
        cell.Rect.Left = cellRight + w;
        cell.Rect.Right = cell.Rect.Left + column.Data.Width;
        // A cell that runs past the content's right edge minus one line is cut there and is the
        // last one drawn in the row.
        clipped = r.Right - w < cell.Rect.Right;
        if (clipped)
            cell.Rect.Right = r.Right - w;
        cellRight = cell.Rect.Right;
        // The rectangle is kept apart because the borders below and the host's parameters use it,
        // while cell's font is replaced for the text.
        const TRect cellRect = cell.Rect;
        if (title) {
            cell.SetFont(Master.GrTitleFont.get());
            DrawScaledText(cell, column.Data.TitleCaption.toUtf8().constData(), false,
                           column.Data.TitleAlignment);
        } else {
            cell.SetFont(Master.GrDataFont.get());
            const TPrMField *field = grid.FieldByName(column.Data.FieldName);
            bool defaultDraw = true;
            if (Master.OnDrawField) {
                TPrM_DrawParams hostParams;
                copyPage(hostParams, cell);
                hostParams.Rect = cellRect;
                hostParams.SetFont(Master.GrDataFont.get());
                // The host draws through its own parameter set; clearing defaultDraw suppresses
                // the default text.
                Master.OnDrawField(Sender, field, column.Index, &hostParams, defaultDraw);
            }
            // A field whose data size is 0 prints no default text.
            if (defaultDraw && field && field->DataSize() > 0) {
                if (const std::optional<QString> text = FieldText(field))
                    DrawScaledText(cell, text->toUtf8().constData(), false, column.Data.Alignment);
            }
        }
        // Each cell draws its left border one line width left of its text rectangle. Its bottom
        // line runs from there to its right edge, or to the content's right edge when clipped.
        const int xl = ToDevice(cellRect.Left - w, scale);
        xr = clipped ? rightEdge : ToDevice(cellRect.Right, scale);
        if (vertical)
            drawLine(painter, xl, ys - penWidth, xl, yb);
        if (horizontal)
            drawLine(painter, xl, yb, xr, yb);
        if (clipped)
            break;
    }
    // The closing right border is drawn only when the last column fits; a clipped row ends without
    // it.
    if (!columns.empty() && !clipped && vertical)
        drawLine(painter, xr, ys - penWidth, xr, yb);
}

} // namespace vokprint
