/*
 * Measures and paints the items of one APopupMenu on top of the application's current style. It
 * handles only real menu items and passes separators and every other element to the base style.
 * The "More >>" item is recognised by its caption and bold font; it keeps the base style's size,
 * is drawn centred and uncut, and uses the menu's MoreColor when selected. Every other item is
 * sized from its shown caption, capped at half the screen width, and drawn as a flat row with each
 * caption line cut to fit.
 */
#include "tessaly/widgets/popup_menu_style.h"

#include "tessaly/widgets/popup_menu.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>

namespace {

const QString MoreCaption = QStringLiteral("More >>");

// Half the width of the screen the menu is on.
int HalfScreenWidth(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    // Falls back to 640 when neither the widget nor the application has a screen.
    return screen ? screen->geometry().width() / 2 : 640;
}

} // namespace

// The base style is created from the current application style's name, so this proxy does not take
// over the application style object itself.
APopupMenuStyle::APopupMenuStyle(APopupMenu *menu)
    : QProxyStyle(QApplication::style()->name()), Menu(menu)
{
    // Parenting to the menu ties the style's lifetime to the menu's, which is what keeps the raw
    // Menu pointer valid.
    setParent(menu);
}

bool APopupMenuStyle::IsMore(const QStyleOption *option) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Both tests are needed: an ordinary item whose caption reads "More >>" is drawn as a plain
    // item unless its font is bold.
    return item && item->text == MoreCaption && item->font.bold();
}

QSize APopupMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                        const QSize &size, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator ||
        IsMore(option))
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QFontMetrics metrics(item->font);
    const QSize text = metrics.size(Qt::TextExpandTabs | Qt::TextShowMnemonic,
                                    APopupMenu::ShownCaption(item->text));
    // Example: a 200 px caption gives 200 + 4 + 18 = 222; on a 1920 px screen the cap is 960, so a
    // 1000 px caption is cut to 960.
    const int width = std::min(text.width() + 4 + TextIndent, HalfScreenWidth(widget));
    return QSize(width, text.height() + 4);
}

QString APopupMenuStyle::FittedCaption(const QString &caption, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines = caption.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Drops the '\r' of a CRLF line end so it is not measured or drawn.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (metrics.size(Qt::TextExpandTabs | Qt::TextShowMnemonic, line).width() > width)
            line = metrics.elidedText(line, Qt::ElideRight, width, Qt::TextShowMnemonic);
    }
    return lines.join(QLatin1Char('\n'));
}

void APopupMenuStyle::drawControl(ControlElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette &palette = item->palette;
    const bool selected = item->state & State_Selected;
    const bool more = IsMore(option);
    const QRect rect = item->rect;

    QColor back;
    QColor text;
    if (more) {
        // An unselected "More >>" blends with the window background rather than the item rows.
        back = selected ? Menu->MoreColor : palette.color(QPalette::Window);
        text = palette.color(QPalette::WindowText);
    } else {
        back = palette.color(selected ? QPalette::Highlight : QPalette::Base);
        text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    }
    painter->save();
    painter->fillRect(rect, back);
    painter->setFont(item->font);
    painter->setPen(text);
    const QRect textRect = rect.adjusted(TextIndent, 1, -1, -1);
    // Mnemonics are never shown: "&&" draws one "&".
    const int flags = Qt::TextExpandTabs | Qt::TextHideMnemonic | Qt::AlignVCenter |
                      (more ? Qt::AlignHCenter : Qt::AlignLeft);
    QString caption = APopupMenu::ShownCaption(item->text);
    // The plain width check and elision in FittedCaption only run when a line is too wide.
    if (!more)
        caption = FittedCaption(caption, item->font, textRect.width());
    painter->drawText(textRect, flags, caption);

    if (more && selected) {
        // A raised frame one pixel inside the item.
        const QRect frame = rect.adjusted(1, 1, -2, -2);
        painter->setPen(palette.color(QPalette::Dark));
        painter->drawLine(frame.bottomLeft(), frame.bottomRight());
        painter->drawLine(frame.bottomRight(), frame.topRight());
        painter->setPen(palette.color(QPalette::Light));
        painter->drawLine(frame.topRight(), frame.topLeft());
        painter->drawLine(frame.topLeft(), frame.bottomLeft());
    } else if (!more) {
        // A line in the window colour along each plain row's bottom separates adjacent rows.
        painter->setPen(palette.color(QPalette::Window));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter->restore();
}
