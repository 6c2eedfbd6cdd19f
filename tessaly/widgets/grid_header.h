#pragma once
// The column header of the data grids. It looks as Qt's own does; it only
// leaves out the repaint Qt gives it when one selection of whole rows makes
// way for another, which changes none of its sections.

#include <QHeaderView>

class TGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    // Clickable and highlighting sections, as a table view's own header.
    explicit TGridHeader(QWidget *parent = nullptr);

protected:
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private:
    bool WholeRows(const QItemSelection &selection) const;
};
