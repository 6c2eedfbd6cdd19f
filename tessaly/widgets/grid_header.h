#pragma once
// The column header of the data grids. It looks as Qt's own does, except that
// a title wider than its column starts at the column's left edge and ends in
// an ellipsis (centred, it lost both its ends); and it leaves out the repaint
// Qt gives it when one selection of whole rows makes way for another, which
// changes none of its sections.

#include <QHeaderView>

class TGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    // Clickable and highlighting sections, as a table view's own header.
    explicit TGridHeader(QWidget *parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private:
    bool WholeRows(const QItemSelection &selection) const;
};
