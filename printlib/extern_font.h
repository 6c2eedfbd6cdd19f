#pragma once
// A font that crosses the library boundary: a QFont with the colour and the
// character set that the print settings keep beside it.

#include "printlib/print_types.h"
#include "printlib/vokprint_export.h"

#include <QFont>

#include <cstdint>
#include <string>

// Style bits of GetStyle / SetStyle.
enum TExternFontStyle : std::uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

class VOKPRINT_EXPORT TExternFont : public QFont
{
public:
    TExternFont();
    explicit TExternFont(const QFont &font);

    std::uint8_t GetCharset() const { return Charset; }
    void SetCharset(std::uint8_t charset);
    TColor GetColor() const { return Color; }
    void SetColor(TColor color);
    // The face name; "" when there is none. The text stays valid until the
    // next call on this font.
    const char *GetName();
    // Ignores null.
    void SetName(const char *name);
    // Size in points.
    int GetSize() const;
    void SetSize(int points);
    // Bits of TExternFontStyle.
    std::uint8_t GetStyle() const;
    void SetStyle(std::uint8_t style);
    // Copies name, charset, size, colour and style; ignores null.
    void AssignFont(const TExternFont *font);

private:
    TColor Color = 0;
    std::uint8_t Charset = 0;
    std::string NameBuffer;
};
