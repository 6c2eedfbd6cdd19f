/*
 * Names the object types for display and gives each object a distinct name, its print-area group,
 * a non-negative height and a way to exchange font settings with a TExternFont. TypeNames is
 * indexed by the TPrMReportObjectType value, so its 22 entries follow the enum's order; a new type
 * needs a name here as well.
 */
#include "printlib/report/report_object.h"

#include "printlib/extern_font.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr std::array<const char *, 22> TypeNames{
    "Data field",
    "Image",
    "Label",
    "Report Description",
    "Rectangle",
    "Date",
    "Time",
    "Page number",
    "Records in report",
    "Records in page",
    "Record number",
    "Sum  in page",
    "Max in page",
    "Min in page",
    "Full Sum",
    "Full Max",
    "Full Min",
    "Title [print area]",
    "Header [print area]",
    "Details [print area]",
    "Total  [print area]",
    "Footer [print area]",
};

} // namespace

QString ReportObjectTypeName(int type)
{
    // Values outside the table, for example -1 or 22, give an empty string.
    if (type < 0 || type >= static_cast<int>(TypeNames.size()))
        return {};
    return QString::fromLatin1(TypeNames[static_cast<std::size_t>(type)]);
}

// The object's address makes the name differ between objects alive at the same time; the caption
// starts out as that name.
TPrMReportObject::TPrMReportObject()
    : Name(QStringLiteral("ReportObject") + QString::number(reinterpret_cast<std::uintptr_t>(this)))
{
    Caption = Name;
}

int TPrMReportObject::GetAreaGroup() const
{
    if (!IsPrintArea())
        return -1;
    // IsPrintArea holds here, so Type is at least 17: title (17) and header (18) form group 0.
    // Total (20), footer (21) and any higher value fall through to group 2.
    if (Type <= rotHeaderArea)
        return 0;
    if (Type == rotDetailsArea)
        return 1;
    return 2;
}

std::int64_t TPrMReportObject::Height() const
{
    // Subtracting in 64 bits cannot overflow, e.g. Top = -2147483648 and Bottom = 2147483647; an
    // inverted rectangle gives 0.
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(Bounds.Bottom) -
                                         static_cast<std::int64_t>(Bounds.Top));
}

void TPrMReportObject::AssignToFont(TExternFont *font)
{
    if (!font)
        return;
    // An object without a font of its own (size 0 or no name) reads the font instead, so the call
    // then works the other way round.
    if (FontSize == 0 || FontName.isEmpty()) {
        AssignFromFont(font);
        return;
    }
    font->SetSize(FontSize);
    font->SetName(FontName.toUtf8().constData());
    font->SetCharset(static_cast<std::uint8_t>(FontCharset));
    font->SetColor(FontColor);
    // Only the bold, italic and underline bits are written, so any other style bits the font had
    // are cleared.
    font->SetStyle(static_cast<std::uint8_t>((IsBold ? fsBold : 0) | (IsItalic ? fsItalic : 0) |
                                             (IsUnderline ? fsUnderline : 0)));
}

void TPrMReportObject::AssignFromFont(const TExternFont *font)
{
    if (!font)
        return;
    FontSize = font->GetSize();
    FontName = font->family();
    FontCharset = font->GetCharset();
    FontColor = font->GetColor();
    const std::uint8_t style = font->GetStyle();
    // Each flag keeps just its own bit of the font's style.
    IsBold = style & fsBold;
    IsItalic = style & fsItalic;
    IsUnderline = style & fsUnderline;
}
