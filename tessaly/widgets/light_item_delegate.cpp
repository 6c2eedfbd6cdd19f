#include "tessaly/widgets/light_item_delegate.h"

#include "tessaly/widgets/grid_cell_text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// Items whose text the light path can draw: one-line texts left and centred
// with nothing beside them. Wrapping and cutting only change texts wider than
// their room, which go to the style.
bool IsPlainText(const QStyleOptionViewItem &option)
{
    constexpr auto Others =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return !(option.features & Others) && !(option.state & QStyle::State_Editing) &&
           option.direction == Qt::LeftToRight &&
           option.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

void TLightItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = item.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = item.rect.adjusted(margin, 0, -margin, 0);
    painter->save();
    painter->setFont(item.font);
    const qreal width = item.text.isEmpty() ? 0 : NUQ_GridCellTextWidth(*painter, item.text);
    painter->restore();
    if (!IsPlainText(item) || width < 0 || width > textRect.width()) {
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        return;
    }
    const QString text = item.text;
    item.text.clear();
    item.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (text.isEmpty())
        return;

    QPalette::ColorGroup group =
        item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QColor pen = item.palette.color(
        group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    const int height = QFontMetrics(item.font, painter->device()).height();
    painter->save();
    painter->setClipRect(item.rect, Qt::IntersectClip);
    painter->setFont(item.font);
    painter->setPen(pen);
    NUQ_DrawGridCellText(*painter,
                         QRect(textRect.x(), textRect.y() + (textRect.height() - height) / 2,
                               textRect.width(), height),
                         text);
    painter->restore();
}
