#include "tessaly/widgets/grid_row_header.h"

#include <QEvent>

TGridRowHeader::TGridRowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the header a table view makes for itself: a click on a row's
    // number selects the row, and the selected rows' numbers show so.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize TGridRowHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *source = model();
    if (!source)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // A section with a size, font or icon of its own is measured as Qt does.
    for (const int role : {Qt::SizeHintRole, Qt::FontRole, Qt::DecorationRole}) {
        if (source->headerData(logicalIndex, orientation(), role).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    if (SortIndicatorMeasured != isSortIndicatorShown()) {
        Sizes.clear();
        SortIndicatorMeasured = isSortIndicatorShown();
    }
    const QString text = source->headerData(logicalIndex, orientation()).toString();
    if (const auto known = Sizes.constFind(text); known != Sizes.cend())
        return *known;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    Sizes.insert(text, size);
    return size;
}

void TGridRowHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Sizes.clear();
    QHeaderView::changeEvent(event);
}
