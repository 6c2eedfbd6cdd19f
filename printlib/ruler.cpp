/*
 * Draws a scale of ticks and numbers along a widget. Each setter stores its value and calls
 * update() only when the value changes, which schedules a repaint. Ticks derives the tick
 * positions from Zero, PixelsByUnit and RulerDetails. paintEvent fills the band from NumberBand:
 * Base for the scale, Dark before Zero and after End. It then draws each tick, and each number,
 * across that band.
 */
#include "printlib/ruler.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TRuler::TRuler(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void TRuler::SetRulerType(TRulerType type)
{
    if (type != Type) {
        Type = type;
        update();
    }
}

void TRuler::SetZeroPozition(int position)
{
    if (position != Zero) {
        Zero = position;
        update();
    }
}

void TRuler::SetEndPozition(int position)
{
    if (position != End) {
        End = position;
        update();
    }
}

void TRuler::SetPaintBackground(bool paint)
{
    if (paint != Background) {
        Background = paint;
        update();
    }
}

void TRuler::SetPaintNumbers(bool paint)
{
    if (paint != Numbers) {
        Numbers = paint;
        update();
    }
}

std::uint16_t TRuler::IndexedValue(int index) const
{
    return index >= 0 && index < 6 ? Values[index] : 0;
}

void TRuler::SetIndexedValue(int index, std::uint16_t value)
{
    if (index < 0 || index >= 6)
        return;
    // Ticks takes half ticks modulo d/2, so an odd count is raised; 1 becomes 2, which keeps d/2
    // above zero, and 3 becomes 4.
    if (index == 1 && value % 2 != 0)
        ++value;
    if (Values[index] != value) {
        Values[index] = value;
        update();
    }
}

// A horizontal band is the text height plus 2, centred: with a height of 24 and text of 14, d is 4
// and 4 pixels are cut from the top and bottom. A vertical band is the width of "33" plus 3.
QRect TRuler::NumberBand() const
{
    const QRect c = rect();
    const QFontMetrics metrics(font());
    if (Type == rtHorz) {
        const int t = metrics.height();
        if (t + 2 < c.height()) {
            const int d = (c.height() - t - 2) / 2;
            return c.adjusted(0, d, 0, -d);
        }
        return c;
    }
    const int w = metrics.horizontalAdvance(QStringLiteral("33"));
    if (w + 3 < c.width()) {
        const int d = (c.width() - w - 3) / 2;
        return c.adjusted(d, 0, -d, 0);
    }
    return c;
}

std::vector<TRuler::Tick> TRuler::Ticks() const
{
    std::vector<Tick> ticks;
    const int p = PixelsByUnit();
    const int d = RulerDetails();
    if (p == 0 || d == 0)
        return ticks;
    // g2 is half the gap between ticks; with 32 pixels a unit and 4 details the gap is 8 and g2 is
    // 4.
    const int g2 = p / d / 2;
    const int slack = Background ? g2 : 0;
    // A horizontal ruler keeps a square as wide as it is high free at each
    // end; a vertical one runs its whole length.
    const bool horizontal = Type == rtHorz;
    const int free = horizontal ? height() : 0;
    const int length = horizontal ? width() : height();
    // The first index puts a tick near pixel 0: with Zero 100, p 32 and d 4, i starts at -12 and
    // lands at 4. Ticks left of zero get negative numbers, such as -1 at i = -4.
    for (int i = -Zero * d / p;; ++i) {
        const int at = p * i / d + Zero;
        // The scale stops short of the far free square, and of half a gap more when a background
        // is painted.
        if (at >= length - free - slack)
            break;
        // Ticks within half a gap of the near end are skipped.
        if (at <= g2 + free)
            continue;
        Tick tick;
        tick.Position = at;
        // Every d-th tick is a unit tick. Its number is RulerStep times the units from zero; with
        // a step of 1, i = 8 and d = 4, it reads 2.
        if (i % d == 0) {
            tick.Unit = true;
            tick.Length = Values[4];
            if (Numbers)
                tick.Number = Values[5] * i / d;
        } else {
            // Ticks on half units take HalfHeight and the rest take SmallHeight.
            tick.Length = i % (d / 2) == 0 ? Values[3] : Values[2];
        }
        ticks.push_back(tick);
    }
    return ticks;
}

void TRuler::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QPalette &colours = palette();
    const QColor workspace = colours.color(QPalette::Dark);
    const QRect band = NumberBand();
    // Exclusive right and bottom edges, as the scale counts them.
    const int right = width();
    const int bottom = height();
    const bool horizontal = Type == rtHorz;
    if (Background) {
        if (horizontal) {
            // A horizontal ruler paints its background only between the two end squares, each as
            // wide as the ruler is high.
            const int from = height();
            const int to = right - height();
            painter.fillRect(QRect(QPoint(from, band.top()), QPoint(to - 1, band.bottom())),
                             colours.color(QPalette::Base));
            if (Zero > from)
                painter.fillRect(QRect(QPoint(from, band.top()), QPoint(Zero, band.bottom())),
                                 workspace);
            // End at 0 or below, as the default -1 is, shades nothing after the scale.
            if (End > 0 && End < to)
                painter.fillRect(QRect(QPoint(End, band.top()), QPoint(to - 1, band.bottom())),
                                 workspace);
        } else {
            painter.fillRect(QRect(QPoint(band.left(), 0), QPoint(band.right(), bottom - 1)),
                             colours.color(QPalette::Base));
            if (Zero > 0)
                painter.fillRect(QRect(QPoint(band.left(), 0), QPoint(band.right(), Zero)),
                                 workspace);
            if (End > 0 && End < bottom)
                painter.fillRect(QRect(QPoint(band.left(), End), QPoint(band.right(), bottom - 1)),
                                 workspace);
        }
    }
    painter.setPen(colours.color(QPalette::WindowText));
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    for (const Tick &tick : Ticks()) {
        const int at = tick.Position;
        if (horizontal) {
            const int middle = band.top() + band.height() / 2;
            if (tick.Unit) {
                // Unit ticks rise from the band's bottom edge; the other ticks are centred on the
                // band's middle.
                painter.drawLine(at, band.bottom(), at, band.bottom() - tick.Length);
            } else {
                painter.drawLine(at, middle + tick.Length / 2, at, middle - tick.Length / 2);
            }
            if (tick.Number) {
                const QString text = QString::number(*tick.Number);
                const int w = metrics.horizontalAdvance(text);
                const int top = band.top() + std::max(0, (band.height() - textHeight) / 2);
                // The clip is the whole widget, so a number may spill out of the band but not out
                // of the ruler.
                painter.setClipRect(rect());
                painter.drawText(QRect(at - w / 2, top, w, textHeight), Qt::AlignCenter, text);
            }
        } else {
            const int middle = band.left() + band.width() / 2;
            if (tick.Unit) {
                painter.drawLine(band.right(), at, band.right() - tick.Length, at);
            } else {
                painter.drawLine(middle + tick.Length / 2, at, middle - tick.Length / 2, at);
            }
            if (tick.Number) {
                const QString text = QString::number(*tick.Number);
                const int w = metrics.horizontalAdvance(text);
                // A vertical number is centred across the band and on the tick's row.
                const int left = band.left() + std::max(0, (band.width() - w) / 2);
                painter.setClipRect(rect());
                painter.drawText(QRect(left, at - textHeight / 2, w, textHeight), Qt::AlignCenter,
                                 text);
            }
        }
    }
}
