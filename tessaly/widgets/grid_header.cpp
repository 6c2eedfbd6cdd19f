#include "tessaly/widgets/grid_header.h"

#include <QItemSelection>

TGridHeader::TGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

void TGridHeader::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Whole rows deselected and others selected: every column met the
    // selection before and meets it after, and none was or is wholly
    // selected (rows newly selected were not selected before, rows
    // deselected are not now), so no section looks different. Qt would
    // repaint the header across all columns.
    if (WholeRows(selected) && WholeRows(deselected))
        return;
    QHeaderView::selectionChanged(selected, deselected);
}

bool TGridHeader::WholeRows(const QItemSelection &selection) const
{
    if (selection.isEmpty() || !model())
        return false;
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.left() != 0 ||
            range.right() != lastColumn)
            return false;
    }
    return true;
}
