#pragma once
// Draws the cells of the find window's grid: the data grids' cell rules
// (edit marks, overdue days, status swatches, names of ids, served areas,
// staff type pictures in a personnel window), prices as "0.00", and nothing
// at all while the window's editor has no book or the grid is disabled.
// Main thread only.

#include <QObject>

#include <string>

class ASDMBridge;
class ASDMGridView;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

class TFindGridDelegate : public QObject
{
public:
    // The grid adapter must outlive the delegate.
    TFindGridDelegate(const ASDMGridView &grid, const std::string &tableName, QObject *parent);

    // Paints one cell; the bridge's selection marks the selected rows.
    void DrawCell(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                  const ASDMBridge *bridge, bool editorHasBook) const;

private:
    const ASDMGridView &Grid;
    std::string TableName;
};
