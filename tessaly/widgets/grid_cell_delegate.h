#pragma once
// The one item delegate of the data grids: it hands every cell to the
// owner's draw handler, which paints the whole cell. The view draws no
// selection of its own (the grid's selection book is the selection).

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class QPaintDevice;

class TGridCellDelegate : public QStyledItemDelegate
{
public:
    using DrawCell = std::function<void(QPainter &painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)>;

    explicit TGridCellDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The table view's grid lines, drawn here in place of the view (see
    // TGridLines): each cell painted on `device` first gets the pixels of
    // the view's grid around it filled with `colour`, the column beside
    // option.rect (right of it, left in a right-to-left view) and the row
    // under it. An invalid colour draws none; the colour is opaque.
    void SetGridLines(const QColor &colour, const QPaintDevice *device);

    // Paints each cell, with the painter clipped to the cell (option.rect)
    // and restored afterwards; empty: the cell is filled with the base
    // colour only.
    DrawCell OnDrawCell;
    // Set when OnDrawCell leaves every state of the painter but its clip as
    // it found it: a painter the view has not clipped then has the cell's
    // clip set and switched off again around it instead of the whole painter
    // saved and restored, a good part of a grid's repaint.
    bool DrawCellKeepsPainter = false;

private:
    void FillGridLines(QPainter &painter, const QStyleOptionViewItem &option) const;

    QColor GridLineColour;
    const QPaintDevice *GridDevice = nullptr; // only compared, never used
};
