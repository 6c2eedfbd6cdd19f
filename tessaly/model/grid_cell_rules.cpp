/*
 * Decides each grid cell's look. NUQ_GridCellLook first sets the selection colours, then picks a
 * rule by the field's name, compared without case. The rules read the record through Field, turn
 * ids into names with the global lists and recolour the font only through SetFont. Because SetFont
 * skips selected records, the selection colours set first are kept. A field with no rule shows
 * NUQ_GridEditText's text of its value.
 */
#include "tessaly/model/grid_cell_rules.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/display_format.h"

#include <QLocale>

#include <algorithm>

namespace {

// Colours as 0xRRGGBB.
constexpr std::uint32_t Red = 0xFF0000;
constexpr std::uint32_t Fuchsia = 0xFF00FF;
constexpr std::uint32_t Blue = 0x0000FF;
constexpr std::uint32_t Teal = 0x008080;
// Swatch colour used when the status text is not found in StatusNames.
constexpr std::uint32_t UnknownStatus = 0xE0E0E0;

bool Is(const QByteArray &field, const char *name)
{
    // Matching ignores case, so a column named "Status" or "STATUS" gets the status rule.
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

// Rules that colour the font apply to records that are not selected.
void SetFont(TGridCellLook &look, const TGridCellInput &input, std::uint32_t colour)
{
    if (input.Selected)
        return;
    look.Font = TGridCellLook::Pen::Custom;
    look.FontColour = colour;
}

// The names are passed on as they are: a grid asks for every cell it paints.
QVariant Field(const TGridCellInput &input, const QByteArray &name)
{
    // With no record every field reads as null, which IntOf takes as 0 and TextOf as empty.
    return input.Record ? input.Record->Value(name) : QVariant();
}

qint64 IntOf(const QVariant &value)
{
    return value.isNull() ? 0 : value.toLongLong();
}

QString TextOf(const QVariant &value)
{
    return NUQ_GridEditText(value);
}

// A class-library colour value (0x00BBGGRR) as 0xRRGGBB.
std::uint32_t FromBgr(std::intptr_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    // Swaps the low and high bytes: 0x00123456 becomes 0x563412.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// The name of the record's id from `names`; "Unknown" in blue when missing.
// An id of 0 shows nothing unless `lookUpZero` (served areas look it up).
void ShowName(TGridCellLook &look, const TGridCellInput &input, const AStringList *names,
              bool lookUpZero = false)
{
    const qint64 id = IntOf(Field(input, input.Field));
    if (id == 0 && !lookUpZero)
        return;
    // The lookup is by the item's object value, which holds the id. No list behaves like an id
    // that is not in it.
    const int index = names ? names->IndexOfObject(static_cast<std::intptr_t>(id)) : -1;
    if (index >= 0) {
        look.Text = QString::fromStdString(names->Items[static_cast<std::size_t>(index)].Text);
        return;
    }
    SetFont(look, input, Blue);
    // The text "Unknown" is set even for a selected record; only the blue font is skipped.
    look.Text = QStringLiteral("Unknown");
}

void Overdue(TGridCellLook &look, const TGridCellInput &input)
{
    static const QByteArray statusField("status");
    const QString status = TextOf(Field(input, statusField));
    // Deleted and completed orders return before any text is set, so their overdue cell stays
    // blank.
    if (status == QString::fromStdString(OrderStatusDeleted) ||
        status == QString::fromStdString(OrderStatusCompleted))
        return;
    const QVariant value = Field(input, input.Field);
    const qint64 days = IntOf(value);
    // Worked cases: 10 or more days gives red "N days"; 3 to 9 gives fuchsia; 2 gives "2 days" in
    // the default colour; 1 gives "1 day"; 0 or a negative count stays blank.
    if (days > 9)
        SetFont(look, input, Red);
    else if (days > 2)
        SetFont(look, input, Fuchsia);
    if (days > 1)
        look.Text = TextOf(value) + QStringLiteral(" days");
    else if (days == 1)
        look.Text = QStringLiteral("1 day");
}

void Status(TGridCellLook &look, const TGridCellInput &input)
{
    const QString text = TextOf(Field(input, input.Field));
    std::uint32_t colour = UnknownStatus;
    look.Text = QStringLiteral("Unknown");
    if (StatusNames) {
        for (const ANameItem &item : StatusNames->Items) {
            // The record's own spelling is shown, and the swatch colour comes from the matching
            // item's object value, stored as 0x00BBGGRR.
            if (QString::fromStdString(item.Text).compare(text, Qt::CaseInsensitive) == 0) {
                colour = FromBgr(item.Object);
                look.Text = text;
                break;
            }
        }
    }
    // A cell 20 pixels or narrower shows only the swatch. A wider one places the text after it, at
    // 20 pixels. The swatch is at most 18 pixels wide.
    if (input.CellWidth > 20)
        look.TextLeft = 20;
    else
        look.Text.clear();
    look.HasSwatch = true;
    look.Swatch = colour;
    look.SwatchWidth = std::min(18, input.CellWidth);
}

void StaffType(TGridCellLook &look, const TGridCellInput &input)
{
    const QString type = TextOf(Field(input, input.Field));
    // The icon is chosen whatever the width; the type's text appears only when there is room
    // beside the icon.
    if (input.CellWidth > 20) {
        look.Text = type;
        look.TextLeft = 20;
    }
    if (type == QString::fromStdString(StaffTypeDelivery))
        look.IconIndex = GridDeliveryImage;
    else if (type == QString::fromStdString(StaffTypeSales))
        look.IconIndex = GridSalesImage;
    // The icon index starts at -1, so any other type gets neither an icon nor an icon list.
    if (look.IconIndex >= 0)
        look.IconList = TGridCellLook::Icons::SmallImages;
}

void Area(TGridCellLook &look, const TGridCellInput &input)
{
    const qint64 id = IntOf(Field(input, input.Field));
    // An id of -1 reads "Not served" when the record has a non-zero position: orders test
    // "longitude", other grids "homelat". With no position it reads "Not found".
    if (id == -1) {
        const QVariant at =
            Field(input, QByteArray(input.Grid == TGridKind::Orders ? "longitude" : "homelat"));
        if (!at.isNull() && at.toDouble() != 0) {
            SetFont(look, input, Blue);
            look.Text = QStringLiteral("Not served");
        } else {
            SetFont(look, input, Red);
            look.Text = QStringLiteral("Not found");
        }
        return;
    }
    if (id <= -99) {
        SetFont(look, input, Teal);
        look.Text = QStringLiteral("Search process...");
        return;
    }
    // Ids from -98 to -2, and 0, are looked up like any other id, so a missing one reads
    // "Unknown".
    ShowName(look, input, AreaNames, true);
}

} // namespace

QString NUQ_GridEditText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Double:
        // Up to 15 significant digits with no group separators: 2.5 gives "2.5" under any system
        // locale.
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

TGridCellLook NUQ_GridCellLook(const TGridCellInput &input)
{
    TGridCellLook look;
    // A selected row is highlighted when its grid has focus, and button-faced otherwise.
    if (input.Selected) {
        look.Background =
            input.Focused ? TGridCellLook::Fill::Highlight : TGridCellLook::Fill::ButtonFace;
        look.Font =
            input.Focused ? TGridCellLook::Pen::HighlightText : TGridCellLook::Pen::ButtonText;
    }
    const QByteArray &field = input.Field;
    if (Is(field, "grid_flag")) {
        // The flag column is always button-faced, even in a selected row.
        look.Background = TGridCellLook::Fill::ButtonFace;
        const qint64 flag = IntOf(Field(input, field));
        // Any non-zero flag below 5, negatives included, shows the edited mark at the cell's
        // right.
        if (flag != 0 && flag < 5) {
            look.IconList = TGridCellLook::Icons::Cursors;
            look.IconIndex = GridEditedMarkImage;
            look.IconAtRight = true;
        }
    } else if (Is(field, "over_d_ex")) {
        Overdue(look, input);
    } else if (Is(field, "status")) {
        Status(look, input);
    } else if (Is(field, "xtype") && input.Grid == TGridKind::Staff) {
        StaffType(look, input);
    } else if (Is(field, "staff_id")) {
        ShowName(look, input, StaffNames);
    } else if (Is(field, "cust_id")) {
        ShowName(look, input, CustomerNames);
    } else if (Is(field, "timetowork")) {
        look.Text =
            QString::fromStdString(NUQ_TimeToStr(NUQ_OrderDuration(IntOf(Field(input, field)))));
    } else if (Is(field, "own_id")) {
        ShowName(look, input, OwnerNames);
    } else if (Is(field, "area_id")) {
        Area(look, input);
    } else if (Is(field, "item_price")) {
        // Uses the system locale's decimal sign, with two places and no grouping: 1234.5 gives
        // "1234.50" in an English locale.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        look.Text = locale.toString(Field(input, field).toDouble(), 'f', 2);
    } else {
        look.Text = TextOf(Field(input, field));
    }
    return look;
}
