/*
 * Turns a plain text holding tabs into escaped HTML, where each run of tabbed lines becomes a
 * table and each other line becomes a paragraph, and has a QLabel draw and measure that HTML in
 * place of its text. TabbedLabel keeps the QTextDocument built from the last text in mutable
 * members, and Table() rebuilds it whenever text() differs from DocumentText or changeEvent has
 * dropped it. sizeHint, minimumSizeHint, heightForWidth and paintEvent all go through Table() and
 * fall back to QLabel when it returns null. Each of them sets the document's text width before
 * measuring, so no width carries over from an earlier call.
 */
#include "platform/widgets/tabbed_text.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

QString TabbedTextAsTable(const QString &text)
{
    // A text without a tab yields an empty string, which Table() reads as "no table", so the plain
    // QLabel path is kept.
    if (!text.contains(QLatin1Char('\t')))
        return {};
    // A run of tabs is one separator, so "a\t\tb" splits into two parts rather than three with an
    // empty one between them.
    static const QRegularExpression tabs(QStringLiteral("\t+"));
    std::vector<QStringList> lines;
    // Carriage returns are dropped so that "\r\n" endings split like "\n". A trailing newline
    // leaves a last empty line, which becomes a &nbsp; paragraph.
    for (const QString &line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
        lines.push_back(line.split(tabs));
    QString html;
    for (std::size_t first = 0; first < lines.size();) {
        // One part means the split found no tab on this line.
        if (lines[first].size() == 1) {
            // A line without tabs is a paragraph of its own, wrapped as a
            // label's text is; an empty one keeps its height.
            const QString &line = lines[first].front();
            html += QStringLiteral("<p style=\"margin:0; white-space:pre-wrap\">") +
                    (line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped()) +
                    QStringLiteral("</p>");
            ++first;
            continue;
        }
        // Consecutive tabbed lines make one table: their parts stand in
        // columns, each as wide as its widest part.
        std::size_t end = first;
        qsizetype columns = 0;
        // The run stops at the first line without a tab. For "Order ID\t: A-1" followed by
        // "Name\t: X\tY", columns becomes 3.
        for (; end < lines.size() && lines[end].size() > 1; ++end)
            columns = std::max(columns, lines[end].size());
        html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
        for (std::size_t row = first; row < end; ++row) {
            const QStringList &parts = lines[row];
            html += QStringLiteral("<tr>");
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const bool last = i + 1 == parts.size();
                html += QStringLiteral("<td style=\"white-space:pre\"");
                // A row shorter than the widest lets its last cell span the rest. With 3 columns
                // and 2 parts, the part at i = 1 gets colspan 2.
                if (last && parts.size() < columns)
                    html += QStringLiteral(" colspan=\"%1\"").arg(columns - i);
                // The gap a tab leaves before the next column.
                html += QLatin1Char('>') + parts[i].toHtmlEscaped() +
                        (last ? QString() : QStringLiteral("    ")) + QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        // end is at least first + 1 here, because line first has more than one part, so the outer
        // loop always advances.
        first = end;
    }
    return html;
}

TabbedLabel::TabbedLabel(QWidget *parent) : QLabel(parent)
{
    // QLabel itself never reads the text as markup; on the table path every part is escaped.
    setTextFormat(Qt::PlainText);
}

TabbedLabel::~TabbedLabel() = default;

QTextDocument *TabbedLabel::Table() const
{
    const QString current = text();
    // A text without tabs leaves Document null, so that text is converted again on every call.
    if (Document && DocumentText == current)
        return Document.get();
    DocumentText = current;
    const QString table = TabbedTextAsTable(current);
    if (table.isEmpty()) {
        Document.reset();
        return nullptr;
    }
    Document = std::make_unique<QTextDocument>();
    // With no document margin, Room() alone sets the space around the table, as the frame and
    // margin do for QLabel.
    Document->setDocumentMargin(0);
    Document->setDefaultFont(font());
    Document->setHtml(table);
    return Document.get();
}

namespace {

// The room around the text: the frame's contents margins and the margin.
QMargins Room(const QLabel &label)
{
    const int m = label.margin();
    return label.contentsMargins() + QMargins(m, m, m, m);
}

QSize Ceiled(const QSizeF &size)
{
    // Rounds up so that a width of 120.2 becomes 121 and the last pixel column is not cut off.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

} // namespace

QSize TabbedLabel::sizeHint() const
{
    QTextDocument *table = Table();
    if (!table)
        return QLabel::sizeHint();
    // A width of -1 lays the table out at its natural width, so the hint is as wide as the widest
    // row.
    table->setTextWidth(-1);
    return Ceiled(table->size()).grownBy(Room(*this));
}

QSize TabbedLabel::minimumSizeHint() const
{
    // Its lines do not wrap.
    return Table() ? sizeHint() : QLabel::minimumSizeHint();
}

int TabbedLabel::heightForWidth(int width) const
{
    QTextDocument *table = Table();
    if (!table)
        return QLabel::heightForWidth(width);
    const QMargins room = Room(*this);
    // Clamped at 0: a width of 10 with 6 + 6 of room gives 0, not -2, which would mean the natural
    // width.
    table->setTextWidth(std::max(width - room.left() - room.right(), 0));
    return Ceiled(table->size()).height() + room.top() + room.bottom();
}

void TabbedLabel::paintEvent(QPaintEvent *event)
{
    QTextDocument *table = Table();
    if (!table) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    // Without word wrap the table keeps its natural width and may be wider than the area; the clip
    // below cuts it.
    table->setTextWidth(wordWrap() ? area.width() : -1);
    const QSize size = Ceiled(table->size());
    const QRect placed = QStyle::alignedRect(layoutDirection(), alignment(), size, area);
    painter.translate(placed.topLeft());
    // The clip is given in translated coordinates, so a table larger than the area is cut at the
    // area's edges.
    painter.setClipRect(QRect(QPoint(), area.size()).translated(area.topLeft() - placed.topLeft()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The text colour comes from the foreground role in the Active or Disabled group, so a
    // disabled label paints greyed.
    context.palette.setColor(
        QPalette::Text,
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    table->documentLayout()->draw(&painter, context);
}

void TabbedLabel::changeEvent(QEvent *event)
{
    // A new font lays the table out anew.
    if (event->type() == QEvent::FontChange)
        Document.reset();
    QLabel::changeEvent(event);
}

} // namespace platform
