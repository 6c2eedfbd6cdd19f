#pragma once
// What a printed cell of the main window's data grids shows. Print keeps to
// texts: no colour, no status swatch, and the overdue days print whatever
// the order's status. The edited mark is the one picture a printed cell has.
// Main thread only (the dictionaries are global lists).

#include "tessaly/model/grid_cell_rules.h"

#include <QRect>
#include <QString>

struct TPrintCell
{
    enum class Kind {
        Default, // the print library prints the field's own text
        Text,    // `Text`, left-aligned, no word wrap; empty prints nothing
        Mark,    // the edited mark (`GridEditedMarkImage` of the cursor images)
    };
    Kind What = Kind::Default;
    QString Text;
};

// The printed content of the field `field` (compared without regard to
// case) of a record of the grid.
TPrintCell NUQ_PrintCell(TGridKind grid, const QByteArray &field, const TGridRecord &record);

// Where the edited mark goes in a cell: at the right edge (never left of the
// cell's left edge), as high as its proportions give for the width left,
// centred vertically on the cell. Rectangles are left, top, right, bottom
// with right and bottom just outside. False when no more than 2 units of
// width are left (nothing is drawn then).
bool NUQ_PrintMarkBox(int left, int top, int right, int bottom, QSize image, QRect *box);
