/*
 * Draws the skins as a proxy over Fusion. For skins 0 and 1, drawPrimitive and drawControl paint
 * bars, menu panels, menu items and tool buttons themselves, and everything else goes to Fusion.
 * Two changes hold under every skin: a tab with a picture and no caption gets the picture centred,
 * and a progress bar groove is put down from a kept picture wherever DrawKeptGroove finds that
 * pixel-exact. Kept grooves sit in QPixmapCache under a string key, and the last one is also held
 * in the style.
 */
#include "tessaly/widgets/skin_style.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace {

// Skin numbers as SkinControl stores them. Skin 2 has no constant here because it means Fusion's
// own drawing.
constexpr int SkinClassic = 0;
constexpr int SkinOffice = 1;

// A raised (or sunken) edge one pixel wide inside `rect`.
void DrawEdge(QPainter *painter, const QRect &rect, const QPalette &palette, bool sunken)
{
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    // A raised edge puts the light colour on top and left and the dark colour on bottom and right;
    // a sunken edge swaps them. QRect corners are inclusive, so the edge lies on the rectangle's
    // outermost pixels.
    painter->setPen(sunken ? dark : light);
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(sunken ? light : dark);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
}

// The Office XP mark of a hovered or checked item: pale fill, Highlight frame.
void DrawOfficeMark(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    painter->fillRect(rect, TNUQSkinStyle::PaleHighlight(palette));
    painter->setPen(palette.color(QPalette::Highlight));
    // Shrinking by one keeps the one-pixel frame inside the filled area, since drawRect covers one
    // extra pixel to the right and below.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

TNUQSkinStyle::TNUQSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("TNUQSkinStyle"));
}

QColor TNUQSkinStyle::PaleHighlight(const QPalette &palette)
{
    // With Highlight (0, 120, 215): 255 - 255/4 = 192, 255 - 135/4 = 222 and 255 - 40/4 = 245,
    // giving (192, 222, 245) in integer division.
    const QColor h = palette.color(QPalette::Highlight);
    // A quarter of the highlight over white.
    return QColor(255 - (255 - h.red()) / 4, 255 - (255 - h.green()) / 4,
                  255 - (255 - h.blue()) / 4);
}

QColor TNUQSkinStyle::BarColour(int skin, const QPalette &palette)
{
    if (skin == SkinClassic)
        return palette.color(QPalette::Button);
    if (skin == SkinOffice) {
        // Halfway from the window colour to the base colour.
        const QColor w = palette.color(QPalette::Window);
        const QColor b = palette.color(QPalette::Base);
        // With Window (240, 240, 240) and Base (255, 255, 255), each channel is 495 / 2 = 247.
        return QColor((w.red() + b.red()) / 2, (w.green() + b.green()) / 2,
                      (w.blue() + b.blue()) / 2);
    }
    // Skin 2 and any other value give an invalid colour. drawPrimitive and drawControl call this
    // only for skins 0 and 1.
    return {};
}

int TNUQSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                               const QWidget *widget) const
{
    // No space is reserved for the separator between docked widgets.
    if (metric == PM_DockWidgetSeparatorExtent)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TNUQSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (Skin == SkinClassic || Skin == SkinOffice) {
        const QPalette &palette = option->palette;
        const bool enabled = option->state & State_Enabled;
        // Hover counts only on enabled items. Down includes checked (State_On), so a checked tool
        // button is drawn as pressed.
        const bool hover = enabled && (option->state & State_MouseOver);
        const bool down = option->state & (State_Sunken | State_On);
        switch (element) {
        case PE_PanelToolBar:
        case PE_PanelMenuBar:
            painter->fillRect(option->rect, BarColour(Skin, palette));
            return;
        case PE_PanelButtonTool:
            if (Skin == SkinOffice) {
                // Office XP marks a hovered or pressed button. Classic draws it sunken when
                // pressed, raised when only hovered, and flat otherwise.
                if (hover || down)
                    DrawOfficeMark(painter, option->rect, palette);
            } else if (down) {
                DrawEdge(painter, option->rect, palette, true);
            } else if (hover) {
                DrawEdge(painter, option->rect, palette, false);
            }
            return;
        case PE_FrameMenu:
            // The pen set below is undone by restore before returning.
            painter->save();
            if (Skin == SkinOffice) {
                painter->setPen(palette.color(QPalette::Dark));
                painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            } else {
                DrawEdge(painter, option->rect, palette, false);
            }
            painter->restore();
            return;
        case PE_PanelMenu:
            // Office XP menus are filled with Base; classic menus share the bar colour.
            painter->fillRect(option->rect, Skin == SkinOffice ? palette.color(QPalette::Base)
                                                               : BarColour(Skin, palette));
            return;
        default:
            break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TNUQSkinStyle::drawControl(ControlElement element, const QStyleOption *option,
                                QPainter *painter, const QWidget *widget) const
{
    // A tab without a caption shows its picture in its middle: Fusion keeps
    // the caption's left margin, which puts the picture of a narrow tab
    // under the next one.
    if (element == CE_TabBarTabLabel) {
        // Only a tab with an icon and empty text is redrawn. A failed cast or a tab with a caption
        // goes on to the drawing below.
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (tab && tab->text.isEmpty() && !tab->icon.isNull()) {
            DrawTabPicture(*tab, painter, widget);
            return;
        }
    }
    // This check runs before the skin check, so it applies under every skin. A false result means
    // nothing was drawn and drawing continues.
    if (element == CE_ProgressBarGroove && DrawKeptGroove(option, painter, widget))
        return;
    if (Skin != SkinClassic && Skin != SkinOffice) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette &palette = option->palette;
    switch (element) {
    case CE_ToolBar:
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, BarColour(Skin, palette));
        return;
    case CE_MenuBarItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            painter->save();
            painter->fillRect(item->rect, BarColour(Skin, palette));
            // Only an enabled, selected item is marked. The classic edge is sunken while
            // State_Sunken is set and raised otherwise.
            const bool active = (item->state & State_Selected) && (item->state & State_Enabled);
            if (active && Skin == SkinOffice)
                DrawOfficeMark(painter, item->rect, palette);
            else if (active)
                DrawEdge(painter, item->rect, palette, item->state & State_Sunken);
            // Classic bars have the Button colour, so their text uses ButtonText; Office XP text
            // uses WindowText.
            const QPalette::ColorRole role =
                Skin == SkinClassic ? QPalette::ButtonText : QPalette::WindowText;
            drawItemText(painter, item->rect,
                         Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip |
                             Qt::TextSingleLine,
                         palette, item->state & State_Enabled, item->text, role);
            painter->restore();
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // Fusion draws the item; the skin gives it its colours.
            QStyleOptionMenuItem own = *item;
            const QColor back =
                Skin == SkinOffice ? palette.color(QPalette::Base) : BarColour(Skin, palette);
            // Window and Base both get the panel colour, so Fusion's drawing of the item uses it
            // whichever role it reads.
            own.palette.setColor(QPalette::Window, back);
            own.palette.setColor(QPalette::Base, back);
            if (Skin == SkinClassic)
                own.palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
            painter->fillRect(own.rect, back);
            // For a selected Office XP item the mark is drawn first and Selected is cleared, so
            // Fusion draws the item unselected on top of the mark. Separators are never marked.
            if (Skin == SkinOffice && (own.state & State_Selected) &&
                own.menuItemType != QStyleOptionMenuItem::Separator) {
                DrawOfficeMark(painter, own.rect, palette);
                own.state &= ~State_Selected;
            }
            QProxyStyle::drawControl(element, &own, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

bool TNUQSkinStyle::DrawKeptGroove(const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    // The picture holds the groove drawn over the widget's own background,
    // in the format of the image painted on, so that putting it down copies
    // the very pixels that drawing the groove there again would give. That
    // holds where the widget fills its whole rectangle, the groove's, with
    // one opaque colour first, and the painter only shifts by whole pixels.
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    // This needs an option that is a progress bar, a widget that fills its own background and a
    // groove that covers the widget's whole rectangle.
    if (!bar || !widget || !widget->autoFillBackground() || bar->rect != widget->rect())
        return false;
    const QBrush &background = widget->palette().brush(widget->backgroundRole());
    // A gradient, a texture or a translucent background could not be reproduced by one plain fill.
    if (background.style() != Qt::SolidPattern || !background.isOpaque())
        return false;
    const QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *target = engine ? engine->paintDevice() : nullptr;
    // Only an image target at device pixel ratio 1 qualifies; the image's format then goes into
    // the key.
    if (!target || target->devType() != QInternal::Image || target->devicePixelRatio() != 1)
        return false;
    const QTransform shift = painter->deviceTransform();
    // Any scale, rotation or fractional shift, partial opacity or other composition mode would
    // make the put-down pixels differ.
    if (shift.type() > QTransform::TxTranslate || shift.dx() != std::floor(shift.dx()) ||
        shift.dy() != std::floor(shift.dy()) || painter->opacity() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QImage::Format format = static_cast<const QImage *>(target)->format();
    // The state flags go in whole, so changes to hover, focus or enabled give separate pictures.
    const GrooveKey wanted{option->rect.size(),
                           static_cast<unsigned>(option->state),
                           static_cast<int>(option->direction),
                           option->palette.cacheKey(),
                           background.color().rgba(),
                           static_cast<int>(format)};
    // A running bar asks for the same groove at every repaint: the last one
    // is at hand without building its cache key.
    if (!LastGroove.isNull() && LastGrooveKey == wanted) {
        painter->drawPixmap(option->rect.topLeft(), LastGroove);
        return true;
    }
    // The string repeats every field of GrooveKey; a 200 by 16 groove starts with
    // tessaly-groove-200x16-.
    const QString key = QStringLiteral("tessaly-groove-%1x%2-%3-%4-%5-%6-%7")
                            .arg(option->rect.width())
                            .arg(option->rect.height())
                            .arg(wanted.State)
                            .arg(wanted.Direction)
                            .arg(wanted.Palette)
                            .arg(wanted.Background)
                            .arg(wanted.Format);
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        QImage picture(option->rect.size(), format);
        // The picture starts with the widget's own fill, as the widget does before its groove is
        // drawn.
        picture.fill(background.color());
        {
            QPainter drawing(&picture);
            // Font and render hints match the caller's painter, so the picture equals a direct
            // drawing.
            drawing.setFont(painter->font());
            drawing.setRenderHints(painter->renderHints());
            QStyleOptionProgressBar placed = *bar;
            // The groove is drawn at the picture's origin and put back at its own position
            // afterwards.
            placed.rect.moveTopLeft(QPoint(0, 0));
            // This calls QProxyStyle's drawControl, not this class's, so drawing the groove does
            // not re-enter DrawKeptGroove.
            QProxyStyle::drawControl(CE_ProgressBarGroove, &placed, &drawing, widget);
        }
        // NoFormatConversion keeps the target's format, which the key records.
        kept = QPixmap::fromImage(std::move(picture), Qt::NoFormatConversion);
        QPixmapCache::insert(key, kept);
    }
    painter->drawPixmap(option->rect.topLeft(), kept);
    // Held even if the cache later drops the entry, so the next identical request needs neither a
    // lookup nor a drawing.
    LastGrooveKey = wanted;
    LastGroove = kept;
    return true;
}

void TNUQSkinStyle::DrawTabPicture(const QStyleOptionTab &tab, QPainter *painter,
                                   const QWidget *widget) const
{
    // An invalid icon size falls back to the small-icon metric for both sides.
    const QSize size = tab.iconSize.isValid() ? tab.iconSize
                                              : QSize(pixelMetric(PM_SmallIconSize, &tab, widget),
                                                      pixelMetric(PM_SmallIconSize, &tab, widget));
    // Disabled wins over selected; a selected tab's picture is Active and On.
    const QIcon::Mode mode = !(tab.state & State_Enabled)   ? QIcon::Disabled
                             : (tab.state & State_Selected) ? QIcon::Active
                                                            : QIcon::Normal;
    const QIcon::State state = (tab.state & State_Selected) ? QIcon::On : QIcon::Off;
    const QPixmap picture =
        tab.icon.pixmap(size, painter->device()->devicePixelRatio(), mode, state);
    // The picture is centred in the whole tab rectangle, with no caption margin.
    const QRect area = QStyle::alignedRect(tab.direction, Qt::AlignCenter, size, tab.rect);
    drawItemPixmap(painter, area, Qt::AlignCenter, picture);
}
