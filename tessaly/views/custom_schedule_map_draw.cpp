// The schedule board's painting and trip legs.
#include "tessaly/views/custom_schedule_map.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/schedule_cells.h"
#include "tessaly/model/schedule_rows.h"

#include <QPainter>
#include <QPolygon>
#include <QScopeGuard>

#include <algorithm>

using namespace ScheduleSlots;

namespace {

QColor Rgb(std::uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

} // namespace

int TNUQCustomScheduleMap::GetTimeMaskState(int col, int row) const
{
    const TABook *book = GetRowBook(row);
    const TABookItem *head = book && book->Count() > 0 ? book->Item(0) : nullptr;
    if (!head || head->GetValue(Staff) == 0 || head->GetNumber(Date) == 0)
        return -1;
    return NUQ_MaskState(head->GetValue(MaskLo), head->GetValue(MaskHi), col);
}

int TNUQCustomScheduleMap::GapEnd(const TABook &book, int index) const
{
    return index + 1 < book.Count() ? static_cast<int>(book.Item(index + 1)->GetValue(FirstCol))
                                    : ColCount();
}

void TNUQCustomScheduleMap::DoDrawCell(QPainter &painter, const QRect &rect, int col, int row,
                                       DrawState state)
{
    // Row 0 and any paint during an update lock return at once, so neither this class nor the base
    // grid draws anything there.
    if (row == 0 || UpdateLocked)
        return;
    const TABook *book = GetRowBook(row);
    const TABookItem *head = book && book->Count() > 0 ? book->Item(0) : nullptr;
    const QPalette &colors = palette();
    // Column 0 holds the row caption. Rows whose head has a Date are indented by two row heights;
    // rows without a head, or with an undated one, are indented by one and drawn in bold.
    if (col == 0) {
        QRect text = rect;
        QFont font = painter.font();
        if (head && head->GetNumber(Date) != 0) {
            text.setLeft(text.left() + 2 * DefaultRowHeight());
        } else {
            text.setLeft(text.left() + DefaultRowHeight());
            font.setBold(true);
        }
        QColor ink = colors.color(QPalette::ButtonText);
        // Only the current row's caption gets a background: Highlight while the board has the
        // focus, Button face otherwise.
        if (row == Row()) {
            const bool focus = hasFocus();
            painter.fillRect(text, colors.color(focus ? QPalette::Highlight : QPalette::Button));
            ink = colors.color(focus ? QPalette::HighlightedText : QPalette::ButtonText);
        }
        // When the indent takes the whole cell, the text rect is invalid and no caption is drawn.
        // The clip keeps a long caption inside the cell.
        if (head && text.isValid()) {
            painter.save();
            painter.setClipRect(text);
            painter.setFont(font);
            painter.setPen(ink);
            const QFontMetrics metrics(font);
            painter.drawText(QPoint(text.left() + 1, text.top() + 2 + metrics.ascent()),
                             QString::fromStdString(head->GetText(Caption)));
            painter.restore();
        }
        // The base grid's part is drawn last, so it lies on top of the caption.
        TNUQCustomScheduleGrid::DoDrawCell(painter, rect, col, row, state);
        return;
    }

    const int mask = GetTimeMaskState(col, row);
    // A negative mask means no dated, staffed head. The slot is painted as plain button face, with
    // no orders or trips on it.
    if (mask < 0) {
        painter.fillRect(rect, colors.color(QPalette::Button));
        TNUQCustomScheduleGrid::DoDrawCell(painter, rect, col, row, state);
        return;
    }
    // The floor drops the time of day, so a head dated on the working day itself is not past. For
    // example, WorkingDate 45000.6 floors to 45000: a head Date of 44999 is past and 45000 is not.
    // A zero WorkingDate marks nothing as past.
    std::uint32_t color = head->GetNumber(Date) < std::floor(WorkingDate) && WorkingDate != 0
                              ? ScheduleColors::PastSlot
                              : ScheduleColors::FreeSlot;
    if (mask == 1)
        color = ScheduleColors::Unavailable;
    // cover is the frame thickness in pixels: 0 for no order, 1 for an order, 2 once the last
    // selected order covers the cell. starts and ends tell whether a covering order's left or
    // right edge lies in this column. labelTrip and gap record the trip whose gap holds this
    // column.
    int cover = 0;
    std::uint32_t frame = 0;
    bool starts = false;
    bool ends = false;
    std::int32_t labelTrip = 0;
    QRect gap;
    const TABookItem *lastSelected = Selection.Last();
    // With home points the head (index 0) is visited too, for its trip to the first order. The i >
    // 0 test keeps the head from ever covering a cell.
    for (int i = UseHomePoints ? 0 : 1; i < book->Count(); ++i) {
        const TABookItem &item = *book->Item(i);
        const int first = static_cast<int>(item.GetValue(FirstCol));
        const int last = static_cast<int>(item.GetValue(LastCol));
        if (i > 0 && first <= col && col <= last) {
            // A second order over the same column, or any order over unavailable time (mask 1),
            // turns the cell to Conflict.
            if (cover != 0 || mask == 1)
                color = ScheduleColors::Conflict;
            else
                color = item.GetText(Status) == OrderStatusCompleted ? ScheduleColors::Completed
                                                                     : ScheduleColors::Order;
            if (cover == 0)
                cover = 1;
            // Once the last selected order has set the 2-pixel frame, later orders in the row add
            // no edges.
            if (cover != 2) {
                starts = starts || first == col;
                ends = ends || last == col;
            }
            const std::intptr_t id = item.GetValue(OrderId);
            if (IsSelectedOrder(id)) {
                frame = ScheduleColors::SelectedFrame;
                if (lastSelected && lastSelected->GetValue(OrderId) == id)
                    cover = 2;
            }
        }
        // Gaps are only looked at while no order covers the column. The range includes the order's
        // own last column and the next order's first column, so gap holds those two bounding
        // columns, in grid columns and rows rather than pixels.
        if (ShowTrips && cover == 0 && item.GetValue(Trip) != 0) {
            const int gapEnd = GapEnd(*book, i);
            if (last <= col && col <= gapEnd) {
                labelTrip = static_cast<std::int32_t>(item.GetValue(Trip));
                gap = QRect(QPoint(last, row), QPoint(gapEnd, row));
            }
        }
    }
    const QRect range = GridSelection();
    // Only a selection of more than one cell lightens the colour; a single selected cell keeps its
    // colour.
    if ((range.width() > 1 || range.height() > 1) && range.contains(col, row))
        color = NUQ_LightenCellColor(color);
    painter.fillRect(rect, Rgb(color));

    QColor cursor = Rgb(hasFocus() ? ScheduleColors::Cursor : ScheduleColors::CursorUnfocused);
    if (cover > 0) {
        const QColor pen = Rgb(frame);
        // The top and bottom strips are cover pixels thick. Where the order does not start in this
        // cell they reach one pixel further left, to join the previous cell's strips. Side edges
        // are drawn only in the start and end columns.
        const int left = starts ? rect.left() : rect.left() - 1;
        const int right = rect.right() + 1;
        painter.fillRect(QRect(left, rect.top(), right - left, cover), pen);
        painter.fillRect(QRect(left, rect.bottom() - cover + 1, right - left, cover), pen);
        if (starts)
            painter.fillRect(QRect(rect.left(), rect.top(), cover, rect.height()), pen);
        if (ends)
            painter.fillRect(QRect(rect.right() - cover + 1, rect.top(), cover, rect.height()),
                             pen);
        // Over an order the cursor always takes the unfocused colour, which selects the inset
        // block below.
        cursor = Rgb(ScheduleColors::CursorUnfocused);
    }
    if (col == Col() && row == Row()) {
        // Focused and over no order: a bar the full cell height; otherwise
        // a silver block 2 pixels inside the cell.
        const bool bar = cursor == Rgb(ScheduleColors::Cursor);
        const QRect mark = bar ? rect.adjusted(2, 0, -2, 0) : rect.adjusted(2, 2, -2, -2);
        if (mark.isValid())
            painter.fillRect(mark, cursor);
    }
    TNUQCustomScheduleGrid::DoDrawCell(painter, rect, col, row, state);
    // The trip label is drawn after the base grid so it is not covered. With home points, the
    // middle band of the first and last slot columns is painted back to button face on the outer
    // half. For example, a row height of 18 gives third = 6 and a 6-pixel band.
    if (labelTrip != 0) {
        DrawTripLabel(painter, rect, labelTrip, gap);
        if (UseHomePoints) {
            const int third = DefaultRowHeight() / 3;
            const QColor face = colors.color(QPalette::Button);
            if (col == 1)
                painter.fillRect(QRect(rect.left(), rect.top() + third, rect.width() / 2,
                                       rect.height() - 2 * third),
                                 face);
            if (col == ColCount() - 1)
                painter.fillRect(QRect(rect.left() + rect.width() / 2, rect.top() + third,
                                       rect.width() - rect.width() / 2, rect.height() - 2 * third),
                                 face);
        }
    }
}

// Draws the trip between gap's left column g1 (the earlier order's last column) and its right
// column g2 (the next order's first column). With at least one free column between them, the route
// hint spans the inner columns: g1 = 5 and g2 = 9 give columns 6 to 8. Otherwise only a small
// triangle is drawn in this cell.
void TNUQCustomScheduleMap::DrawTripLabel(QPainter &painter, const QRect &cell, std::int32_t tripId,
                                          const QRect &gap)
{
    const NUQ_RoundItem *leg = Trips.FindRoundId(tripId);
    const int g1 = gap.left();
    const int g2 = gap.right();
    if (!leg || g2 < g1)
        return;
    const ScheduleTripLabel label = NUQ_TripLabel(leg->State, leg->GetTime(), g1, g2);
    if (g2 - g1 >= 2) {
        DrawRouteHint(painter, cell, QRect(QPoint(g1 + 1, gap.top()), QPoint(g2 - 1, gap.top())),
                      Rgb(label.Color), QString::fromStdString(label.Text));
        return;
    }
    const int w = cell.width();
    const int h = cell.height();
    // For example, a 20 × 18 cell gives points at (left+1, top+6), (left+1, top+12) and the tip at
    // (left+12, top+9).
    const QPolygon triangle({QPoint(cell.left() + 1, cell.top() + h / 3),
                             QPoint(cell.left() + 1, cell.top() + 2 * h / 3),
                             QPoint(cell.left() + w / 2 + 2, cell.top() + h / 2)});
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Rgb(label.Color));
    painter.drawPolygon(triangle);
    painter.restore();
}

void TNUQCustomScheduleMap::BuildTrips()
{
    // While updates are locked, the rebuild is only recorded in DirtyFlags as RefreshTrips.
    if (!Active)
        return;
    if (UpdateLocked) {
        DirtyFlags |= RefreshTrips;
        return;
    }
    Trips.PackRounds();
    // At most one leg from every item of a row (its head included).
    std::size_t legs = static_cast<std::size_t>(Trips.GetCount());
    for (int row = 1; row < RowCount(); ++row)
        if (const TABook *book = GetRowBook(row))
            legs += static_cast<std::size_t>(book->Count());
    Trips.Reserve(legs);
    // After a refill the items are cold and far apart: those of the rows
    // ahead are asked for early, the items two rows on and the slots read
    // here one row on.
    const auto askItems = [this](int row) {
        // __builtin_prefetch is only a hint and does not fault, so prefetching rows past RowCount
        // or past a book's end costs no correctness.
        if (const TABook *book = GetRowBook(row))
            for (const void *item : book->List())
                __builtin_prefetch(item);
    };
    const auto askSlots = [this](int row) {
        if (const TABook *book = GetRowBook(row))
            for (const void *entry : book->List()) {
                const auto *item = static_cast<const TABookItem *>(entry);
                // Each index is checked against the vector size first, so a short item is not read
                // past its end.
                if (static_cast<std::size_t>(FirstCol) < item->Values.size())
                    __builtin_prefetch(item->Values.data() + FirstCol);
                if (static_cast<std::size_t>(Longitude) < item->Numbers.size())
                    __builtin_prefetch(item->Numbers.data() + Longitude);
            }
    };
    askItems(1);
    askItems(2);
    askSlots(1);
    bool needed = false;
    for (int row = 1; row < RowCount(); ++row) {
        askItems(row + 2);
        askSlots(row + 1);
        TABook *book = GetRowBook(row);
        if (!book || book->Count() == 0)
            continue;
        // Sorting by FirstCol puts the items in column order. GapEnd, TripAtCell, InvalidateTrips
        // and DoDrawCell rely on this when they take the next item's FirstCol as the end of a gap.
        book->SortByValue(FirstCol, 1);
        // The head and the last item lose any old trip first. Without home points nothing sets
        // them again, and a row with a single item ends here with no trips.
        book->Item(0)->SetValue(Trip, 0);
        book->Last()->SetValue(Trip, 0);
        if (book->Count() < 2)
            continue;
        const TABookItem &head = *book->Item(0);
        // Without home points, legs run from each order to the next: a head with 3 orders gives a
        // = 1 and 2, two legs. With home points they also run from the head and from the last
        // order, whose end is read from the head item: a = 0 to 3, four legs.
        const int end = UseHomePoints ? book->Count() : book->Count() - 1;
        for (int a = UseHomePoints ? 0 : 1; a < end; ++a) {
            TABookItem &from = *book->Item(a);
            double to[2] = {0, 0};
            if (a + 1 < book->Count()) {
                to[0] = book->Item(a + 1)->GetNumber(Longitude);
                to[1] = book->Item(a + 1)->GetNumber(Latitude);
            } else {
                to[0] = head.GetNumber(4);
                to[1] = head.GetNumber(3);
            }
            const double start[2] = {from.GetNumber(Longitude), from.GetNumber(Latitude)};
            bool added = false;
            NUQ_RoundItem *leg = Trips.FindOrAddRound(start, to, added);
            if (added)
                leg->State = start[0] == 0 || start[1] == 0 || to[0] == 0 || to[1] == 0 ? -2 : 0;
            from.SetValue(Trip, leg->RoundId);
            if (leg->State == 0)
                needed = true;
        }
    }
    if (needed && OnTripsNeeded)
        OnTripsNeeded();
}

// Hit-testing uses only the strictly free columns, LastCol+1 to gapEnd-1. For example, an order
// ending at column 5 followed by one starting at 9 gives columns 6 to 8. The first matching leg
// wins.
NUQ_RoundItem *TNUQCustomScheduleMap::TripAtCell(int col, int row) const
{
    const TABook *book = GetRowBook(row);
    if (!ShowTrips || !book || book->Count() < 2)
        return nullptr;
    const int end = UseHomePoints ? book->Count() : book->Count() - 1;
    for (int a = UseHomePoints ? 0 : 1; a < end; ++a) {
        const TABookItem &item = *book->Item(a);
        const int gapEnd = GapEnd(*book, a);
        if (item.GetValue(LastCol) + 1 <= col && col <= gapEnd - 1)
            if (NUQ_RoundItem *leg =
                    Trips.FindRoundId(static_cast<std::int32_t>(item.GetValue(Trip))))
                return leg;
    }
    return nullptr;
}

QString TNUQCustomScheduleMap::GetTripHint(const QPoint &at) const
{
    int col = 0;
    int row = 0;
    // A hint is shown only for the current cell and never while dragging. With no leg there,
    // NUQ_TripHint receives a null pointer.
    if (!ShowTrips || Dragging || !CellAt(at, col, row) || col != Col() || row != Row())
        return {};
    return QString::fromStdString(NUQ_TripHint(TripAtCell(col, row)));
}

void TNUQCustomScheduleMap::InvalidateTrips(std::int32_t tripId)
{
    // Only visible rows are repainted: from TopRow (never row 0) to one row past the last fully
    // visible one. A tripId of 0 repaints every gap.
    if (!Shown || !Active || UpdateLocked)
        return;
    const int firstRow = std::max(TopRow(), 1);
    const int lastRow = std::min(RowCount(), TopRow() + VisibleRowCount() + 1);
    for (int row = firstRow; row < lastRow; ++row) {
        const TABook *book = GetRowBook(row);
        if (!book)
            continue;
        for (int i = 0; i < book->Count(); ++i) {
            const TABookItem &item = *book->Item(i);
            if (tripId != 0 && item.GetValue(Trip) != tripId)
                continue;
            // The lower bound of 1 keeps the caption column out of the range.
            const int from = std::max(static_cast<int>(item.GetValue(LastCol)) + 1, 1);
            const int to =
                i + 1 < book->Count()
                    ? std::min(static_cast<int>(book->Item(i + 1)->GetValue(FirstCol)), ColCount())
                    : ColCount() - 1;
            for (int col = from; col <= to; ++col)
                InvalidateCell(col, row);
        }
    }
}

void TNUQCustomScheduleMap::paintEvent(QPaintEvent *event)
{
    // Every cell asks for each of its orders whether it is selected: with a
    // large selection one sorted copy serves the whole paint.
    PaintSelectedIds.clear();
    PaintSelectedIds.reserve(static_cast<std::size_t>(Selection.Count()));
    for (int i = 0; i < Selection.Count(); ++i)
        PaintSelectedIds.push_back(Selection.Item(i)->GetValue(OrderId));
    std::sort(PaintSelectedIds.begin(), PaintSelectedIds.end());
    // The scope guard clears PaintingCells even when the base paint leaves by an exception, so
    // later IsSelectedOrder calls fall back to Selection.
    PaintingCells = true;
    const auto done = qScopeGuard([this] { PaintingCells = false; });
    TNUQCustomScheduleGrid::paintEvent(event);
}

bool TNUQCustomScheduleMap::IsSelectedOrder(std::intptr_t orderId) const
{
    // The sorted copy is rebuilt only at the start of a paint, so it is used only while that paint
    // runs.
    if (PaintingCells)
        return std::binary_search(PaintSelectedIds.begin(), PaintSelectedIds.end(), orderId);
    return Selection.IndexOfValue(OrderId, orderId) >= 0;
}
