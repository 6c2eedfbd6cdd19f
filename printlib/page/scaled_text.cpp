#include "printlib/page/scaled_text.h"

#include "printlib/draw_params.h"
#include "printlib/page/page_units.h"
#include "tessaly/common/global_error.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vokprint {

QColor ToQColor(TColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QRect ScaledTextRect(const TRect &rect, double scale)
{
    const int left = ToDevice(rect.Left + 2, scale);
    const int top = ToDevice(rect.Top + 2, scale);
    const int right = ToDevice(rect.Right - 1, scale);
    const int bottom = ToDevice(rect.Bottom - 1, scale);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QFont ScaledFont(const TExternFont &font, double scale)
{
    QFont scaled(font);
    // The height a 96-dpi screen gives the font, as the page units measure it.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    const int screenHeight = static_cast<int>(std::lround(points * UnitsPerInch / 72.0));
    scaled.setPixelSize(std::max(static_cast<int>(std::trunc(screenHeight * scale)), 1));
    return scaled;
}

int TextFlags(TAlignment alignment, bool multiLine)
{
    int flags = Qt::AlignVCenter;
    if (alignment == taRightJustify)
        flags |= Qt::AlignRight;
    else if (alignment == taCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (multiLine)
        flags |= Qt::TextWordWrap | Qt::TextExpandTabs;
    return flags;
}

bool DrawScaledText(const TCustomPrM_DrawParams &params, const char *text, bool multiLine,
                    TAlignment alignment)
{
    if (!text || !params.Canvas)
        return false;
    try {
        QPainter &painter = *params.Canvas;
        painter.save();
        const QFont font = ScaledFont(*params.Font, params.Scale);
        painter.setFont(font);
        painter.setPen(ToQColor(params.Font->GetColor()));
        painter.setBackground(ToQColor(params.Color));
        const QRect target = ScaledTextRect(params.Rect, params.Scale);
        QString line = QString::fromUtf8(text);
        int flags = TextFlags(alignment, multiLine);
        if (multiLine) {
            // Line breaks that end the text start no line of their own: they
            // would take a line's height and push the centred lines up.
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // Several lines taller than the box start at its top when the box,
            // centred on them, would cut into the letters of the first line:
            // that line then prints whole, accents above capitals such as Ä
            // too, and only the lines below run out. A text that loses no
            // more than the blank above its first letters stays centred, and
            // so does a single line: cut at both ends, it keeps the body of
            // its letters.
            const int top = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
            const int over = painter.boundingRect(target, top, line).height() - target.height();
            const QFontMetrics metrics = painter.fontMetrics();
            if (over > 0 && over + target.height() > metrics.lineSpacing()) {
                // The first line is at most the first paragraph.
                const QString first =
                    line.left(line.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]"))));
                const int blank = metrics.ascent() + metrics.tightBoundingRect(first).top();
                if (over > 2 * blank)
                    flags = top;
            }
        } else {
            // One line ends in an ellipsis where it does not fit.
            line = QFontMetrics(font, painter.device())
                       .elidedText(line, Qt::ElideRight, std::max(target.width(), 0));
        }
        painter.drawText(target, flags, line);
        painter.restore();
    } catch (...) {
        AReportCaught("TPrintMasterForm::DrawScaledText");
    }
    return true;
}

} // namespace vokprint
