/*
 * Lays out a status bar of seven sunken panels left to right from a table of widths, with the last
 * panel taking whatever width is left. Texts and widths are kept per panel, and each change
 * repaints only the area it moves. The owner's OnDrawPanel paints panels 0 and 1; every other
 * panel shows its text on one line, cut off on the right. Mouse moves, presses and resizes go to
 * the owner's closures after nothing else. Tooltips show the hint that UpdateHint last chose, so
 * the hint is only as fresh as the owner's last call.
 */
#include "tessaly/shell/status_panels.h"

#include <QHelpEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QToolTip>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// The top edge of every panel; the bar's own border is above it.
constexpr int PanelTop = 2;
// Room between a panel's sunken frame and its text.
constexpr int TextMargin = 3;

bool validPanel(int panel)
{
    return panel >= 0 && panel < StatusPanels::PanelCount;
}

} // namespace

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatBar"));
    setMouseTracking(true);
    // The busy bar needs a few pixels of height inside panel 2.
    setMinimumHeight(22);
}

void StatusPanels::SetPanelText(int panel, const QString &text)
{
    // An unchanged text returns early, so feeding the same text again causes no repaint; an
    // out-of-range panel is ignored.
    if (!validPanel(panel) || Texts[panel] == text)
        return;
    Texts[panel] = text;
    // Only this panel is repainted: a panel's rectangle does not depend on its text.
    update(PanelRect(panel));
}

QString StatusPanels::PanelText(int panel) const
{
    return validPanel(panel) ? Texts[panel] : QString();
}

void StatusPanels::SetPanelWidth(int panel, int width)
{
    if (!validPanel(panel))
        return;
    Widths[panel] = std::max(width, 0);
    // The whole bar repaints, since one width moves every panel to its right.
    update();
}

int StatusPanels::PanelWidth(int panel) const
{
    if (!validPanel(panel))
        return 0;
    // The last panel's stored width is never used; its width comes from the bar.
    if (panel == PanelCount - 1)
        return PanelRect(panel).width();
    return Widths[panel];
}

QRect StatusPanels::PanelRect(int panel) const
{
    if (!validPanel(panel))
        return {};
    int left = 0;
    // A panel starts at the sum of the widths before it: panel 2 starts at 16 + 18 = 34 with the
    // default widths.
    for (int i = 0; i < panel; ++i)
        left += Widths[i];
    const int width = panel == PanelCount - 1 ? std::max(this->width() - left, 0) : Widths[panel];
    return QRect(left, PanelTop, width, std::max(height() - PanelTop, 0));
}

void StatusPanels::ApplyPanelWidths(int mainWidth)
{
    // For mainWidth 800: activity is 400 - 140 = 260 and selection is (800 - 502) / 2 = 149.
    const int activity = mainWidth / 2 - 140;
    const int selection = (mainWidth - (activity + 242)) / 2;
    const std::array<int, 6> widths{16, 18, 100, 100, activity, selection};
    for (std::size_t i = 0; i < widths.size(); ++i)
        Widths[i] = std::max(widths[i], 0);
    update();
}

StatusImageBounds StatusPanels::BusyIndicatorBounds() const
{
    return StatusImageBounds{38, 4, Widths[2] + 32, height() - 2};
}

void StatusPanels::UpdateHint(int x, bool online, bool findAddressEnabled)
{
    const bool overFinder = IsFindAddressSpot(x) && findAddressEnabled;
    // Away from both spots, Hint keeps its old text and only ShowHint turns off.
    ShowHint = x < 16 || overFinder;
    if (x <= 15)
        Hint = online ? QStringLiteral("Client is connected") : QStringLiteral("Session is closed");
    else if (overFinder)
        Hint = QStringLiteral("Find address location");
    if (!ShowHint)
        QToolTip::hideText();
}

void StatusPanels::DrawPanelImage(QPainter &painter, const QRect &rect, const QPixmap &picture,
                                  bool enabled)
{
    if (picture.isNull())
        return;
    if (enabled) {
        painter.drawPixmap(rect.topLeft(), picture);
        return;
    }
    // The greyed look is QIcon's disabled rendering, so it follows the style.
    const QPixmap greyed = QIcon(picture).pixmap(picture.size(), QIcon::Disabled);
    painter.drawPixmap(rect.topLeft(), greyed);
}

bool StatusPanels::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (ShowHint && !Hint.isEmpty())
            QToolTip::showText(help->globalPos(), Hint, this);
        else
            QToolTip::hideText();
        // The tooltip event is taken here whether shown or hidden, so QStatusBar never shows one
        // of its own.
        return true;
    }
    return QStatusBar::event(event);
}

void StatusPanels::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);

    for (int panel = 0; panel < PanelCount; ++panel) {
        const QRect rect = PanelRect(panel);
        // The last panel has zero width when the other panels already fill the bar.
        if (rect.width() <= 0 || rect.height() <= 0)
            continue;
        // Everything of a panel lies inside its rectangle: one outside the
        // region being painted would leave no pixel.
        if (!event->region().intersects(rect))
            continue;
        qDrawShadePanel(&painter, rect, palette(), true, 1);
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        // The clip is saved and restored so one panel's clip does not carry over to the next.
        painter.save();
        painter.setClipRect(inner);
        if (isOwnerDrawn(panel)) {
            if (OnDrawPanel)
                OnDrawPanel(painter, panel, inner);
        } else if (!Texts[panel].isEmpty()) {
            const QRect textRect = inner.adjusted(TextMargin, 0, -TextMargin, 0);
            const QString shown =
                painter.fontMetrics().elidedText(Texts[panel], Qt::ElideRight, textRect.width());
            // drawText with a rectangle never interprets markup.
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             shown);
        }
        painter.restore();
    }
}

void StatusPanels::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    QStatusBar::mouseMoveEvent(event);
}

void StatusPanels::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown(event->button(), event->position().toPoint().x(),
                    event->position().toPoint().y());
    QStatusBar::mousePressEvent(event);
}

void StatusPanels::resizeEvent(QResizeEvent *event)
{
    // The base resizes first, so OnResize sees the new size when it recomputes the panels.
    QStatusBar::resizeEvent(event);
    if (OnResize)
        OnResize();
}
