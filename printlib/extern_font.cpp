/*
 * A QFont that also carries a colour and a charset byte. It offers accessors in the print
 * settings' units: the face name as a C string, the size in whole points, and the style as
 * TExternFontStyle bits.
 */
#include "printlib/extern_font.h"

TExternFont::TExternFont() = default;

TExternFont::TExternFont(const QFont &font) : QFont(font) {}

void TExternFont::SetCharset(std::uint8_t charset)
{
    Charset = charset;
}

void TExternFont::SetColor(TColor color)
{
    Color = color;
}

const char *TExternFont::GetName()
{
    // The name is copied into NameBuffer so the returned pointer outlives this call; the next
    // GetName overwrites it.
    NameBuffer = family().toStdString();
    return NameBuffer.c_str();
}

void TExternFont::SetName(const char *name)
{
    if (name)
        setFamily(QString::fromUtf8(name));
}

int TExternFont::GetSize() const
{
    // pointSize() is -1 for a font sized in pixels, which is reported here as 0.
    return pointSize() > 0 ? pointSize() : 0;
}

void TExternFont::SetSize(int points)
{
    if (points > 0)
        setPointSize(points);
}

std::uint8_t TExternFont::GetStyle() const
{
    std::uint8_t style = 0;
    if (bold())
        style |= fsBold;
    if (italic())
        style |= fsItalic;
    if (underline())
        style |= fsUnderline;
    if (strikeOut())
        style |= fsStrikeOut;
    return style;
}

void TExternFont::SetStyle(std::uint8_t style)
{
    setBold(style & fsBold);
    setItalic(style & fsItalic);
    setUnderline(style & fsUnderline);
    setStrikeOut(style & fsStrikeOut);
}

void TExternFont::AssignFont(const TExternFont *font)
{
    if (!font)
        return;
    setFamily(font->family());
    Charset = font->Charset;
    // A source font sized in pixels leaves this font's point size unchanged.
    if (font->pointSize() > 0)
        setPointSize(font->pointSize());
    Color = font->Color;
    SetStyle(font->GetStyle());
}
