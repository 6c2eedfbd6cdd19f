#include "tessaly/widgets/grid_header.h"

#include <QItemSelection>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

TGridHeader::TGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

void TGridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (orientation() != Qt::Horizontal)
        return;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    int room = sectionSize(logicalIndex) - 2 * margin;
    if (option->sortIndicator != QStyleOptionHeader::None)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + margin;
    if (option->text.isEmpty() || option->fontMetrics.horizontalAdvance(option->text) <= room)
        return;
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, std::max(room, 0));
    option->textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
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
