/*
 * Draws a grid's horizontal header as a row of captions. Each section gets a light fill, the
 * grid's line colour on its right and bottom edges, and a bold caption at top left, cut at the
 * section's right edge. The header's height follows the bold font, it marks no selection and it
 * does nothing on current-index changes.
 */
#include "tessaly/widgets/caption_row_header.h"

#include "tessaly/common/vocabulary.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

// A grid row: the text height plus 4, at least 18 pixels.
constexpr int RowMargins = 4;
constexpr int MinimumRowHeight = 18;

} // namespace

TCaptionRowHeader::TCaptionRowHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

void TCaptionRowHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // Saved and restored so that the clip, pen and font set here do not carry into the next
    // section.
    painter->save();
    painter->fillRect(rect, QColor::fromRgb(ButtonFaceLightColor));
    // The grid's own lines go on under the captions.
    QStyleOption option;
    option.initFrom(this);
    // The line colour comes from the grid's style, or from the header's own when it has no parent.
    const QWidget *grid = parentWidget() ? parentWidget() : this;
    const QColor line = QColor::fromRgba(
        static_cast<QRgb>(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid)));
    painter->setPen(line);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QString caption =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                : QString();
    if (!caption.isEmpty()) {
        // Cut at the cell's right edge, never centred over both edges.
        const QRect text = rect.adjusted(TextIndent, TextIndent, -1, -1);
        painter->setClipRect(text, Qt::IntersectClip);
        painter->setFont(CaptionFont());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    }
    painter->restore();
}

QSize TCaptionRowHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // With a bold font 13 pixels high the row is max(17, 18) = 18; at 16 pixels it is 20.
    size.setHeight(std::max(QFontMetrics(CaptionFont()).height() + RowMargins, MinimumRowHeight));
    return size;
}

QRegion TCaptionRowHeader::visualRegionForSelection(const QItemSelection &) const
{
    // An empty region, so a selection marks nothing on the header.
    return {};
}

void TCaptionRowHeader::currentChanged(const QModelIndex &, const QModelIndex &) {}

QFont TCaptionRowHeader::CaptionFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}
