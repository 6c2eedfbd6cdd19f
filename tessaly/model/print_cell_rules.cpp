/*
 * Decides what a printed cell of the data grids shows. NUQ_PrintCell reads the field's value from
 * the record, takes null as 0 and picks a text or the edited mark by field name; fields with no
 * rule get Default. Id fields turn into names through the global dictionaries, and the area field
 * also looks at the record's position. NUQ_PrintMarkBox places the mark's image inside a cell.
 */
#include "tessaly/model/print_cell_rules.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/display_format.h"

#include <algorithm>

namespace {

bool Is(const QByteArray &field, const char *name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

qint64 IntOf(const QVariant &value)
{
    return value.isNull() ? 0 : value.toLongLong();
}

TPrintCell Text(QString text)
{
    return {TPrintCell::Kind::Text, std::move(text)};
}

// The name of an id from a dictionary, "Unknown" when missing; 0 prints
// nothing unless it is looked up as well.
TPrintCell Name(qint64 id, const AStringList *names, bool lookUpZero = false)
{
    if (id == 0 && !lookUpZero)
        return Text({});
    // A missing dictionary counts like an id it does not hold, so it prints "Unknown".
    const int index = names ? names->IndexOfObject(static_cast<std::intptr_t>(id)) : -1;
    if (index < 0)
        return Text(QStringLiteral("Unknown"));
    return Text(QString::fromStdString(names->Items[static_cast<std::size_t>(index)].Text));
}

TPrintCell Area(TGridKind grid, const TGridRecord &record, qint64 id)
{
    // For -1 a nonzero, non-null longitude (orders grid) or home latitude (other grids) prints
    // "Not served"; otherwise "Not found".
    if (id == -1) {
        const QVariant at = record.Value(grid == TGridKind::Orders ? "longitude" : "homelat");
        const bool located = !at.isNull() && at.toDouble() != 0;
        return Text(located ? QStringLiteral("Not served") : QStringLiteral("Not found"));
    }
    if (id <= -99)
        return Text(QStringLiteral("Search process..."));
    // No area (0) is looked up like any id: it prints "Unknown".
    return Name(id, AreaNames, true);
}

} // namespace

TPrintCell NUQ_PrintCell(TGridKind grid, const QByteArray &field, const TGridRecord &record)
{
    const QVariant value = record.Value(field);
    const qint64 number = IntOf(value);
    if (Is(field, "grid_flag")) {
        // Only 1 to 3 show the mark; 0, negatives and 4 or more print nothing.
        if (number != 0 && number < 4)
            return {TPrintCell::Kind::Mark, {}};
        return Text({});
    }
    if (Is(field, "over_d_ex")) {
        if (number > 1)
            return Text(NUQ_GridEditText(value) + QStringLiteral(" days"));
        // Exactly 1 prints "1 day"; 0 and negatives print nothing.
        return Text(number == 1 ? QStringLiteral("1 day") : QString());
    }
    if (Is(field, "staff_id"))
        return Name(number, StaffNames);
    if (Is(field, "cust_id"))
        return Name(number, CustomerNames);
    if (Is(field, "timetowork"))
        return Text(QString::fromStdString(NUQ_TimeToStr(NUQ_OrderDuration(number))));
    if (Is(field, "own_id"))
        return Name(number, OwnerNames);
    if (Is(field, "area_id"))
        return Area(grid, record, number);
    // Default: the print library prints the field's own text.
    return {};
}

bool NUQ_PrintMarkBox(int left, int top, int right, int bottom, QSize image, QRect *box)
{
    if (image.width() <= 0 || image.height() <= 0)
        return false;
    // Example: left 0, right 100, image 20x10 gives newLeft 80, width 20, height 10. An image 150
    // wide is held to the left edge: width 100, height 6.
    const int newLeft = std::max(left, right - image.width());
    const int width = right - newLeft;
    if (width <= 2)
        return false;
    const int newBottom =
        top + static_cast<int>(static_cast<double>(width) / image.width() * image.height());
    // Example: top 0, bottom 30, newBottom 10 gives shift 10, so the box spans rows 10 to 19. The
    // -1 turns the just-outside edges into QRect's inclusive corners.
    const int shift = (top + bottom) / 2 - (top + newBottom) / 2;
    if (box)
        *box = QRect(QPoint(newLeft, top + shift), QPoint(right - 1, newBottom + shift - 1));
    return true;
}
