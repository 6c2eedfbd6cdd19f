#pragma once
// The default columns of the main window's five data grids: field, title,
// width and the row the column takes in the property editor.

#include <QByteArray>
#include <QString>

#include <vector>

// The five data grids of the main window.
enum class TGridKind { Orders, Customers, Staff, Owners, Items };

struct TGridColumnDef
{
    QByteArray Field;
    QString Title;
    int Width = -1; // -1: the width the field's size gives
    // The column's row in the property editor plus one (the drop-down row
    // count of the grid column); 0 keeps it out of the editor.
    int DropDownRows = 0;
};

// The default columns of a grid in order. Every column but grid_flag and
// over_d_ex is shown in the property editor, in the same order.
const std::vector<TGridColumnDef> &NUQ_DefaultGridColumns(TGridKind kind);

// The grid of a cached table; false for a table without one (names compare
// without regard to case).
bool NUQ_GridKindOfTable(const QString &tableName, TGridKind *kind);
// The cached table a grid shows.
const char *NUQ_TableOfGridKind(TGridKind kind);
