// Painting of the schedule grid: the hour ruler, the row-header chrome, the
// marker cell and the route label balloon.
#include "tessaly/views/custom_schedule_grid.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

void TNUQCustomScheduleGrid::DrawCell(QPainter &painter, const QRect &rect, int col, int row,
                                      DrawState state)
{
    // Coordinates outside the grid draw nothing.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    painter.setFont(font());
    const QColor face = palette().color(QPalette::Button);
    // In row 0, the corner cell under the picker gets a plain face and every other cell gets the
    // ruler.
    if (row == 0) {
        if (col == 0)
            painter.fillRect(rect, face);
        else
            DrawRuler(painter, rect, col);
        // Every ruler cell ends in a face-coloured line along its bottom.
        painter.fillRect(QRect(rect.left() - 1, rect.bottom(), rect.width() + 2, 1), face);
        return;
    }
    if (col == 0) {
        DrawRowHeader(painter, rect, row, state);
        return;
    }
    DoDrawCell(painter, rect, col, row, state);
    // After the owner draws, the marker cell gets a bar inset by a third of the row height at top
    // and bottom and one pixel at the sides; row height 18 gives 6 pixels.
    if (Marker.Col == col && Marker.Row == row) {
        const int inset = DefaultRowHeight() / 3;
        const QRect bar = rect.adjusted(1, inset, -1, -inset);
        if (bar.isValid()) {
            painter.fillRect(bar, MarkerFill);
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            // The frame is one pixel smaller so that the 1-pixel pen stays inside the bar.
            painter.drawRect(bar.adjusted(0, 0, -1, -1));
        }
    }
}

QRect TNUQCustomScheduleGrid::CalcHourTextRect(int hour) const
{
    // The axis gives the ruler column of an hour, negative when the hour has none.
    const int col = Axis.HourLabelCol(hour);
    if (col < 0)
        return {};
    const QRect cell = CellRect(col, 0);
    // A ruler cell with no area gives no label rectangle.
    if (cell.isEmpty())
        return {};
    const QString text = QString::number(hour);
    const int textWidth = fontMetrics().horizontalAdvance(text);
    // Centred on the middle of the hour's first column (two pixels further
    // right on the first column, clear of the tree column).
    const int middle = cell.left() + cell.width() / 2 + (col == 1 ? 2 : 0);
    // Starts 1 pixel below the cell's top and is 4 pixels shorter, leaving room at the bottom for
    // the ticks.
    return QRect(middle - textWidth / 2, cell.top() + 1, textWidth, cell.height() - 4);
}

void TNUQCustomScheduleGrid::DrawRuler(QPainter &painter, const QRect &rect, int col)
{
    painter.fillRect(rect, palette().color(QPalette::Button));
    const QColor ink = palette().color(QPalette::WindowText);
    // Minutes from the axis start to this column: column 1 gives 0, and with a 5-minute step
    // column 4 gives 15.
    const int m = (col - 1) * TimeStep();
    // Ticks at each quarter hour, 5 pixels at full hours and 3 otherwise; the current column
    // always gets one, up to 3 pixels wide.
    if (m % 15 == 0 || col == Col()) {
        const int tick = m % 60 == 0 ? 5 : 3;
        const int width = col == Col() ? std::min(rect.width(), 3) : 1;
        painter.fillRect(
            QRect(rect.left() + rect.width() / 2, rect.bottom() + 1 - tick, width, tick), ink);
    }
    // A label can be wider than its column, so each cell draws whichever label overlaps it: its
    // own hour's, or else the next hour's.
    const int hour = StartHour() + m / 60;
    QRect label = CalcHourTextRect(hour);
    int shown = hour;
    if (!label.intersects(rect)) {
        label = CalcHourTextRect(hour + 1);
        shown = hour + 1;
    }
    if (!label.intersects(rect))
        return;
    painter.setPen(ink);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     QString::number(shown));
}

QRect TNUQCustomScheduleGrid::TreeButtonRect(const QRect &cell) const
{
    // Between the caption and the splitter strip, one pixel in from the
    // sides and two from top and bottom.
    const int right = cell.left() + cell.width();
    // The button area runs from DefaultRowHeight + 2 pixels left of the right edge to 5 pixels
    // left of it; row height 18 and a cell ending at 150 put the button at x 131 to 143.
    const int areaLeft = right - DefaultRowHeight() - 2;
    const int areaRight = right - 5;
    return QRect(areaLeft + 1, cell.top() + 2, areaRight - areaLeft - 2, cell.height() - 4);
}

int TNUQCustomScheduleGrid::ColumnLeft(int col) const
{
    // Sums column widths plus one pixel per vertical line: the fixed columns, then forward from
    // LeftCol, or backward for a column scrolled off to the left.
    const int line = VertLines() ? 1 : 0;
    int x = 0;
    for (int c = 0; c < std::min(col, FixedCols()); ++c)
        x += ColWidth(c) + line;
    if (col < FixedCols())
        return x;
    for (int c = LeftCol(); c < col; ++c)
        x += ColWidth(c) + line;
    for (int c = col; c < LeftCol(); ++c)
        x -= ColWidth(c) + line;
    return x;
}

void TNUQCustomScheduleGrid::DrawRowHeader(QPainter &painter, const QRect &rect, int row,
                                           DrawState state)
{
    painter.fillRect(rect, FixedColor);
    // The owner's caption stays clear of the button and the splitter.
    painter.save();
    // The owner's caption loses DefaultRowHeight + 4 pixels on the right, 22 for row height 18;
    // save and restore keep its painter changes from reaching the chrome.
    DoDrawCell(painter, rect.adjusted(0, 0, -(DefaultRowHeight() + 4), 0), 0, row, state);
    painter.restore();

    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int right = rect.left() + rect.width();
    // The splitter strip, a pixel taller than the cell at top and bottom.
    painter.fillRect(QRect(right - 5, rect.top() - 1, 4, rect.height() + 2), face);
    // Dark lines at 1 and 4 pixels left of the cell's right edge.
    painter.fillRect(QRect(right - 1, rect.top() - 1, 1, rect.height() + 2), shadow);
    painter.fillRect(QRect(right - 4, rect.top() - 1, 1, rect.height() + 2), shadow);
    const int areaLeft = right - DefaultRowHeight() - 2;
    // Every row gets the face behind the button area; only the current row gets the raised button
    // drawn on it.
    painter.fillRect(QRect(areaLeft, rect.top(), right - 5 - areaLeft, rect.height()), face);
    if (row != Row())
        return;

    const QRect button = TreeButtonRect(rect);
    if (!button.isValid())
        return;
    // The button shows pressed only while a press on this header is held and the pointer is over
    // the button. Pressing swaps the light and dark edges and shifts the glyph one pixel right and
    // down.
    const bool pressed = TreeButtonDown && button.contains(LastMouse);
    const QColor topLeft = pressed ? shadow : light;
    const QColor bottomRight = pressed ? light : shadow;
    painter.fillRect(QRect(button.left(), button.top(), button.width(), 1), topLeft);
    painter.fillRect(QRect(button.left(), button.top(), 1, button.height()), topLeft);
    painter.fillRect(QRect(button.left(), button.bottom(), button.width(), 1), bottomRight);
    painter.fillRect(QRect(button.right(), button.top(), 1, button.height()), bottomRight);
    const int p = pressed ? 1 : 0;
    const QPoint at(button.left() + button.width() / 2 + p - 1,
                    button.top() + button.height() / 2 + p - 4);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Draws only the strip's last 8 x 8 cell, from x 24, in the pen colour over a transparent
    // background.
    painter.drawPixmap(at, Glyph, QRect(24, 0, 8, 8));
}

void TNUQCustomScheduleGrid::DrawRouteHint(QPainter &painter, const QRect &clipRect,
                                           const QRect &cells, const QColor &color,
                                           const QString &text)
{
    // The columns are clamped to the time columns; a span with none left draws nothing.
    const int first = std::max(cells.left(), 1);
    const int last = std::min(cells.right(), ColCount() - 1);
    if (last < first)
        return;
    const QFontMetrics metrics(font());
    const int tw = metrics.horizontalAdvance(text) + 1;
    const int th = metrics.height() + 1;
    // A cell shorter than the text's height gets no balloon.
    if (clipRect.height() < th)
        return;
    const int row = cells.top();
    // The band keeps its place when its end columns are scrolled out of view
    // sideways: the row is found through the tree column, which stays.
    const QRect rowCell = CellRect(0, row);
    // A row whose header cell has no area or starts above the viewport is skipped.
    if (rowCell.isEmpty() || rowCell.top() < 0)
        return;
    // Edges as the right and bottom just past the band, as the balloon's
    // polygon uses them.
    const int middle = rowCell.top() + DefaultRowHeight() / 2;
    const int bandLeft = ColumnLeft(first);
    // The band ends at the last column's right edge, its line not included.
    const int bandRight = ColumnLeft(last) + ColWidth(last);
    const int bandTop = middle - th / 2;
    const int bandBottom = middle + th / 2;
    const QRect band(bandLeft, bandTop, bandRight - bandLeft, bandBottom - bandTop);
    if (band.isEmpty() || !band.intersects(clipRect))
        return;
    // The text box is centred in the band and cut to the band when the text is wider.
    const QRect box = QRect(bandLeft + (band.width() - tw) / 2, bandTop, tw, band.height()) & band;

    painter.save();
    painter.setClipRect(clipRect);
    const QColor face = palette().color(QPalette::Button);
    // A face-coloured line crosses the whole painted cell at mid-row, under the balloon.
    painter.fillRect(
        QRect(clipRect.left(), clipRect.top() + DefaultRowHeight() / 2, clipRect.width(), 1), face);
    // The balloon is the box widened by 3 pixels on each side and cut to the band; its ends are
    // points at mid-height.
    const QRect balloon = box.adjusted(-3, 0, 3, 0) & band;
    if (balloon.intersects(clipRect)) {
        const int l = balloon.left();
        const int r = balloon.left() + balloon.width();
        const QPolygon outline({QPoint(l, middle), QPoint(l + 3, bandTop), QPoint(r - 3, bandTop),
                                QPoint(r, middle), QPoint(r - 3, bandBottom),
                                QPoint(l + 3, bandBottom)});
        painter.setPen(QPen(face, 1));
        painter.setBrush(color);
        painter.drawPolygon(outline);
        // The text is clipped to the box as well as to the cell.
        painter.setClipRect(box, Qt::IntersectClip);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(QPoint(box.left() + 1, box.top() + 1 + metrics.ascent()), text);
    }
    painter.restore();
}
