/*
 * Paints each cell of an item view as plain text at a 2-pixel inset. Cells in the view's current
 * row use button colours, or highlight colours for the current column while the view has focus.
 * Other rows use the base fill and keep a convertible ForegroundRole brush as their text colour.
 */
#include "tessaly/views/address_result_delegate.h"

#include <QAbstractItemView>
#include <QPainter>

TAddressResultDelegate::TAddressResultDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view), View(view)
{}

void TAddressResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QModelIndex current = View->currentIndex();
    const QPalette &palette = option.palette;
    QBrush background = palette.base();
    QColor text = palette.color(QPalette::Text);
    // Only rows are compared, so every column of the current row takes the current-row colours and
    // an item's own foreground is ignored there.
    if (current.isValid() && index.row() == current.row()) {
        const bool highlighted = index.column() == current.column() && View->hasFocus();
        background = highlighted ? palette.highlight() : palette.button();
        text = palette.color(highlighted ? QPalette::HighlightedText : QPalette::ButtonText);
    } else if (const QVariant own = index.data(Qt::ForegroundRole); own.canConvert<QBrush>()) {
        text = own.value<QBrush>().color();
    }
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setClipRect(option.rect);
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}
