#pragma once
// A table view's grid lines filled by its item delegate in place of the
// view's own pen (see TGridLines): each cell painted on the view's viewport
// first gets the pixels of the grid around it filled with the grid's colour,
// the column beside the cell (right of it, left in a right-to-left view) and
// the row under it. A delegate that draws the lines so inherits this.

#include <QColor>

class QPaintDevice;
class QPainter;
class QStyleOptionViewItem;

class TGridLineFill
{
public:
    // The lines' colour and the device they are drawn on; an invalid
    // colour draws none. The colour is opaque.
    void SetGridLines(const QColor &colour, const QPaintDevice *device);

protected:
    ~TGridLineFill() = default;

    // Fills the grid pixels beside the cell of `option` when the painter
    // paints on the device set.
    void FillGridLines(QPainter &painter, const QStyleOptionViewItem &option) const;

private:
    QColor GridLineColour;
    const QPaintDevice *GridDevice = nullptr; // only compared, never used
};
