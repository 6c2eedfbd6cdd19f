#include "tessaly/widgets/grid_cell_text.h"

#include <QCache>
#include <QFont>
#include <QHashFunctions>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QTextLine>

#include <memory>

namespace {

constexpr int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
// Laid-out texts kept: more than a large screen of cells. A laid-out text
// takes a few kilobytes plus some tens of bytes a character, so each counts
// one unit and one more for every hundred characters; the cache stays within
// about ten megabytes whatever the texts.
constexpr qsizetype CachedTexts = 2048;

qsizetype CostOf(const QString &text)
{
    return 1 + text.size() / 100;
}

struct TextKey
{
    QString Text;
    QFont Font;
    int DpiX = 0;
    int DpiY = 0;

    bool operator==(const TextKey &other) const
    {
        return DpiX == other.DpiX && DpiY == other.DpiY && Text == other.Text && Font == other.Font;
    }
};

size_t qHash(const TextKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.Font, key.DpiX, key.DpiY);
}

} // namespace

// One line laid out as drawText lays it out: no wrapping, its top at 0.
struct NUQ_LaidOutCellText
{
    NUQ_LaidOutCellText(const QString &text, const QFont &font) : Layout(text, font)
    {
        Layout.setCacheEnabled(true);
        QTextOption option = Layout.textOption();
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        Layout.setTextOption(option);
        Layout.beginLayout();
        QTextLine line = Layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
            Width = line.naturalTextWidth();
            Height = line.height();
        }
        // Only one line: TextSingleLine, and the text holds no separators.
        OneLine = !Layout.createLine().isValid();
        Layout.endLayout();
    }

    QTextLayout Layout;
    qreal Width = 0;
    qreal Height = 0;
    bool OneLine = false;
};

namespace {

using LaidOutText = NUQ_LaidOutCellText;

// Characters and fonts drawText handles beyond laying out one line.
bool NeedsDrawText(const QPainter &painter, const QString &text)
{
    if (painter.layoutDirection() != Qt::LeftToRight || painter.pen().style() == Qt::NoPen)
        return true;
    const QFont &font = painter.font();
    if (font.underline() || font.overline() || font.strikeOut())
        return true;
    if (text.isEmpty() || text.back().isSpace())
        return true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'&' || u == 0x9c || u == QChar::LineSeparator ||
            u == QChar::ParagraphSeparator || (u >= 0x7f && u < 0xa0))
            return true;
    }
    return false;
}

// Shared, so that a layout handed out stays whole when the cache lets it go.
using KeptText = std::shared_ptr<const LaidOutText>;

QCache<TextKey, KeptText> &Cache()
{
    static QCache<TextKey, KeptText> cache(CachedTexts);
    return cache;
}

// The kept layout of `text` in the painter's font, made when missing; null
// for a text that only drawText handles.
KeptText LaidOut(QPainter &painter, const QString &text)
{
    QPaintDevice *device = painter.device();
    if (!device || NeedsDrawText(painter, text))
        return nullptr;
    TextKey key{text, painter.font(), device->logicalDpiX(), device->logicalDpiY()};
    if (const KeptText *kept = Cache().object(key))
        return *kept;
    auto made = std::make_shared<const LaidOutText>(key.Text, key.Font);
    if (!made->OneLine)
        return nullptr;
    Cache().insert(key, new KeptText(made), CostOf(text));
    return made;
}

void DrawLaidOut(QPainter &painter, const QRect &rect, const QString &text, const LaidOutText *laid)
{
    if (!laid) {
        painter.drawText(rect, Flags, text);
        return;
    }
    // Clipped to the rectangle only where the text's box leaves it, as
    // drawText does.
    const QRectF bounds(rect.x(), rect.y(), laid->Width, laid->Height);
    const QRectF area(rect);
    const bool clip = !area.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    laid->Layout.lineAt(0).draw(&painter, QPointF(rect.x(), rect.y()));
    if (clip)
        painter.restore();
}

} // namespace

qreal NUQ_GridCellTextWidth(QPainter &painter, const QString &text)
{
    const KeptText laid = LaidOut(painter, text);
    return laid ? laid->Width : -1;
}

void NUQ_DrawGridCellText(QPainter &painter, const QRect &rect, const QString &text)
{
    DrawLaidOut(painter, rect, text, LaidOut(painter, text).get());
}

TGridCellText::TGridCellText(QPainter &painter, const QString &text)
    : Text(text), Laid(LaidOut(painter, text))
{}

qreal TGridCellText::Width() const
{
    return Laid ? Laid->Width : -1;
}

void TGridCellText::Draw(QPainter &painter, const QRect &rect) const
{
    DrawLaidOut(painter, rect, Text, Laid.get());
}
