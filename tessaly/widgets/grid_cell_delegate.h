#pragma once
// The one item delegate of the data grids: it hands every cell to the
// owner's draw handler, which paints the whole cell. The view draws no
// selection of its own (the grid's selection book is the selection); it
// draws the view's grid lines when a TGridLines has it do so.

#include "tessaly/widgets/grid_line_fill.h"

#include <QStyledItemDelegate>

#include <functional>

class TGridCellDelegate : public QStyledItemDelegate, public TGridLineFill
{
public:
    using DrawCell = std::function<void(QPainter &painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)>;

    explicit TGridCellDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Paints each cell, with the painter clipped to the cell (option.rect)
    // and restored afterwards; empty: the cell is filled with the base
    // colour only.
    DrawCell OnDrawCell;
    // Set when OnDrawCell leaves every state of the painter but its clip as
    // it found it: a painter the view has not clipped then has the cell's
    // clip set and switched off again around it instead of the whole painter
    // saved and restored, a good part of a grid's repaint.
    bool DrawCellKeepsPainter = false;
};
