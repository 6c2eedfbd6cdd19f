/*
 * Draws the grid lines, then gives the cell to OnDrawCell clipped to its rectangle, or fills it
 * with the base colour when there is no handler.
 */
#include "tessaly/widgets/grid_cell_delegate.h"

#include <QPainter>

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!painter)
        return;
    FillGridLines(*painter, option);
    // Only a painter with no clip of its own takes this path, because switching clipping off
    // afterwards would also drop a clip the view had set.
    if (OnDrawCell && DrawCellKeepsPainter && !painter->hasClipping()) {
        painter->setClipRect(option.rect);
        OnDrawCell(*painter, option, index);
        painter->setClipping(false);
        return;
    }
    painter->save();
    painter->setClipRect(option.rect);
    if (OnDrawCell)
        OnDrawCell(*painter, option, index);
    else
        painter->fillRect(option.rect, option.palette.base());
    painter->restore();
}
