#pragma once
// How the address finder's result grid paints its cells: the current cell
// highlighted while the grid has the focus, the rest of the current row in
// button colours, the other rows in window colours (an item's own text
// colour kept), each text 2 pixels in from the cell's left and top.

#include <QStyledItemDelegate>

class QAbstractItemView;

class TAddressResultDelegate : public QStyledItemDelegate
{
public:
    explicit TAddressResultDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QAbstractItemView *View;
};
