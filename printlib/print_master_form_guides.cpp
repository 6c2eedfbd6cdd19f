// The print window's margin guides: painting them over the page image, the
// pointer's hit test and dragging a guide to a new place.
#include "printlib/print_grid.h"
#include "printlib/print_master.h"
#include "printlib/print_master_form.h"

#include <QPainter>
#include <QWidget>

namespace {

// A guide line with its handles, as the preview and the drag line draw it.
void DrawGuide(QPainter &painter, const vokprint::Guide &guide, const QSize &image, int tick)
{
    // With a tick length above zero the vertical guide shows only as two stubs of that length at
    // the top and bottom edges; the margin guides pass 0 and get a line over the whole height or
    // width.
    const int w = image.width();
    const int h = image.height();
    const int p = guide.Position;
    QPen dotted(Qt::black, 1, Qt::DotLine);
    painter.setPen(dotted);
    if (vokprint::IsVerticalGuide(guide.Kind)) {
        if (tick > 0) {
            painter.drawLine(p, 0, p, tick);
            painter.drawLine(p, h - tick, p, h);
        } else {
            painter.drawLine(p, 0, p, h);
        }
        // Each end carries a small black handle, 4 pixels across the line and 6 along it, centred
        // on the guide's position.
        painter.fillRect(p - 2, 0, 4, 6, Qt::black);
        painter.fillRect(p - 2, h - 6, 4, 6, Qt::black);
    } else {
        painter.drawLine(0, p, w, p);
        painter.fillRect(0, p - 2, 6, 4, Qt::black);
        painter.fillRect(w - 6, p - 2, 6, 4, Qt::black);
    }
}

} // namespace

vokprint::GuidePage TPrintMasterForm::GuideGeometry() const
{
    vokprint::GuidePage page;
    page.PageWidth = Master.PageWidth;
    page.PageHeight = Master.PageHeight;
    // At least 1, so the geometry never carries a zero image size, even before the first preview
    // has been drawn.
    page.ImageWidth = std::max(Picture.width(), 1);
    page.ImageHeight = std::max(Picture.height(), 1);
    page.Margins = {Master.LeftMargin,   Master.RightMargin, Master.TopMargin,
                    Master.BottomMargin, Master.HeaderTop,   Master.FooterBottom};
    page.LineWidth = vokprint::PageRenderer::GridLineWidth;
    // For a grid, only the showing columns go in, and only those listed in PrintFields, or every
    // showing column when that list is empty; ColumnIndexes keeps each width's grid column index
    // beside it.
    if (Master.PrintObjType == potGrid && Master.PrintObject) {
        const auto *grid = static_cast<const TPrMDataGrid *>(Master.PrintObject);
        const QStringList &printed = Master.PrintFields->GetLines();
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            const TPrMGridColumn column = grid->Column(i);
            if (!column.Showing || (!printed.isEmpty() && !printed.contains(column.TitleCaption)))
                continue;
            page.ColumnWidths.push_back(column.Width);
            page.ColumnIndexes.push_back(i);
        }
    }
    return page;
}

void TPrintMasterForm::PaintGuides(QPainter &painter)
{
    if (Picture.isNull())
        return;
    const vokprint::GuidePage page = GuideGeometry();
    const QSize image = Picture.size();
    // A guide being dragged is matched by kind and column and left out of the fixed drawing, so it
    // appears once, at the pointer.
    const auto dragged = [this](const vokprint::Guide &guide) {
        return Dragging && DragGuide && DragGuide->Kind == guide.Kind &&
               DragGuide->Column == guide.Column;
    };
    if (Master.ShowMargins) {
        for (const vokprint::Guide &guide : vokprint::MarginGuides(page))
            if (!dragged(guide))
                DrawGuide(painter, guide, image, 0);
        // The stub length is 10 divided by the geometry's Sy, truncated and kept at least 1, so
        // column guides are always stubs: Sy 4 gives 10 / 4 = 2.5, so 2.
        const int tick = static_cast<int>(10 / page.Sy());
        for (const vokprint::Guide &guide : vokprint::ColumnGuides(page))
            if (!dragged(guide))
                DrawGuide(painter, guide, image, std::max(tick, 1));
    }
    // The drag line is drawn last, at DragX for a vertical guide or DragY for a horizontal one.
    if (Dragging && DragGuide) {
        vokprint::Guide line = *DragGuide;
        line.Position = vokprint::IsVerticalGuide(line.Kind) ? DragX : DragY;
        DrawGuide(painter, line, image, 0);
    }
}

void TPrintMasterForm::GuideMouseMove(int x, int y)
{
    if (Dragging) {
        // A position the helper rejects leaves the drag line where it was.
        if (!vokprint::DragPositionAllowed(GuideGeometry(), x, y))
            return;
        DragX = x;
        DragY = y;
        PreviewPaintBox->update();
        return;
    }
    if (Printing || !Master.ShowMargins)
        return;
    // Hovering hit-tests on every move and records the guide, its start position and the drag
    // point; a press only starts a drag on what this recorded.
    DragGuide = vokprint::HitGuide(GuideGeometry(), x, y);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (DragGuide) {
        const bool vertical = vokprint::IsVerticalGuide(DragGuide->Kind);
        shape = vertical ? Qt::SplitHCursor : Qt::SplitVCursor;
        DragStart = DragGuide->Position;
        DragX = vertical ? DragGuide->Position : x;
        DragY = vertical ? y : DragGuide->Position;
    }
    // The cursor is only set when its shape changes.
    if (PreviewPaintBox->cursor().shape() != shape)
        PreviewPaintBox->setCursor(shape);
}

void TPrintMasterForm::GuideMousePress(int x, int y)
{
    // The split cursor shows that the last move found a guide under the pointer; an arrow cursor
    // means no drag starts.
    if (Printing || !DragGuide || PreviewPaintBox->cursor().shape() == Qt::ArrowCursor)
        return;
    Dragging = true;
    // Only the coordinate across the guide follows the pointer.
    if (vokprint::IsVerticalGuide(DragGuide->Kind))
        DragX = x;
    else
        DragY = y;
    PreviewPaintBox->update();
}

void TPrintMasterForm::GuideMouseRelease()
{
    if (!Dragging || !DragGuide)
        return;
    const vokprint::GuidePage page = GuideGeometry();
    // EndDrag works from the start position and the last drag point; a negative ColumnWidth means
    // no column width changed.
    const vokprint::DragResult result =
        vokprint::EndDrag(page, *DragGuide, DragStart, DragX, DragY);
    if (result.ColumnWidth >= 0 && Master.PrintObjType == potGrid && Master.PrintObject)
        static_cast<TPrMDataGrid *>(Master.PrintObject)
            ->SetColumnWidth(DragGuide->Column, result.ColumnWidth);
    // All six margins are written back from the result, whether or not the guide moved.
    Master.LeftMargin = result.Margins.Left;
    Master.RightMargin = result.Margins.Right;
    Master.TopMargin = result.Margins.Top;
    Master.BottomMargin = result.Margins.Bottom;
    Master.HeaderTop = result.Margins.HeaderTop;
    Master.FooterBottom = result.Margins.FooterBottom;
    Dragging = false;
    DragGuide.reset();
    PreviewPaintBox->setCursor(Qt::ArrowCursor);
    // A move repaginates through RefreshPreview; otherwise a repaint is enough to drop the drag
    // line.
    if (result.Moved)
        RefreshPreview();
    else
        PreviewPaintBox->update();
}
