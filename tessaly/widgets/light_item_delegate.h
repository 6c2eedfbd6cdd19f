#pragma once
// A view item delegate for grids of plain one-line texts that repaint often:
// the style draws the item's background, selection and focus as usual, and
// the text is drawn where and how the style draws it, from laid-out texts
// that are kept, so a repainted cell does not shape its text again. Items
// with icons, check boxes or wrapped text are left to the style. It draws
// the view's grid lines when a TGridLines has it do so.

#include "tessaly/widgets/grid_line_fill.h"

#include <QStyledItemDelegate>

class TLightItemDelegate : public QStyledItemDelegate, public TGridLineFill
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
