#include "tessaly/widgets/light_item_delegate.h"

#include "tessaly/widgets/grid_cell_text.h"

#include <QApplication>
#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QHashFunctions>
#include <QPainter>
#include <QStyle>

#include <memory>

namespace {

// Items whose text the light path can draw: one-line texts left and centred
// with nothing beside them, in a cell without the focus (the style draws the
// focused cell's text otherwise, one cell of the view). A text wider than its
// room is cut with an ellipsis as the style cuts it, unless the view wraps
// it: that goes to the style.
bool IsPlainText(const QStyleOptionViewItem &option)
{
    constexpr auto Others =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return !(option.features & Others) &&
           !(option.state & (QStyle::State_Editing | QStyle::State_HasFocus)) &&
           option.direction == Qt::LeftToRight &&
           option.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter);
}

// A text cut to a width in a font, as the style cuts it.
struct CutKey
{
    QString Text;
    QFont Font;
    int Mode = Qt::ElideRight;
    int Width = 0;

    bool operator==(const CutKey &other) const
    {
        return Width == other.Width && Mode == other.Mode && Text == other.Text &&
               Font == other.Font;
    }
};

size_t qHash(const CutKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.Font, key.Mode, key.Width);
}

// Cutting a text measures it glyph by glyph; a grid repaints the same cut
// cells again and again. More than a large screen of cells is kept.
constexpr qsizetype KeptCuts = 1024;

QString CutText(const QString &text, const QFont &font, Qt::TextElideMode mode, int width)
{
    static QCache<CutKey, QString> kept(KeptCuts);
    CutKey key{text, font, mode, width};
    if (const QString *cut = kept.object(key))
        return *cut;
    auto cut = std::make_unique<QString>(QFontMetrics(font).elidedText(text, mode, width));
    const QString result = *cut;
    kept.insert(std::move(key), cut.release());
    return result;
}

} // namespace

void TLightItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    FillGridLines(*painter, option);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = item.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = item.rect.adjusted(margin, 0, -margin, 0);
    // Measured and drawn in the item's font, the painter given back as it
    // came once at the end.
    painter->save();
    painter->setFont(item.font);
    QString text = item.text;
    TGridCellText laid(*painter, text);
    qreal width = text.isEmpty() ? 0 : laid.Width();
    if (width > textRect.width() && item.textElideMode != Qt::ElideNone &&
        !(item.features & QStyleOptionViewItem::WrapText)) {
        // Cut with an ellipsis as the style cuts a line too wide for its
        // room: the font's own cut of the whole line to that width.
        text = CutText(text, item.font, item.textElideMode, textRect.width());
        laid = TGridCellText(*painter, text);
        width = text.isEmpty() ? 0 : laid.Width();
    }
    if (!IsPlainText(item) || width < 0 || width > textRect.width()) {
        painter->restore();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        return;
    }
    // The style's item without text, check box, picture or focus frame is
    // its panel alone: drawn without laying out the parts the item lacks.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    if (!text.isEmpty()) {
        QPalette::ColorGroup group =
            item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QColor pen = item.palette.color(group, item.state & QStyle::State_Selected
                                                         ? QPalette::HighlightedText
                                                         : QPalette::Text);
        const int height = QFontMetrics(item.font, painter->device()).height();
        painter->setClipRect(item.rect, Qt::IntersectClip);
        painter->setPen(pen);
        laid.Draw(*painter, QRect(textRect.x(), textRect.y() + (textRect.height() - height) / 2,
                                  textRect.width(), height));
    }
    painter->restore();
}
