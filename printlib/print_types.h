#pragma once
// Small value types of the print library's interface: one-byte enumerations,
// a Windows colour value and a rectangle with an exclusive right and bottom
// edge, as the page geometry uses them.

#include <cstdint>

// Kind of the print object.
enum PRINT_OBJ_TYPE : std::uint8_t {
    potNone = 0,   // nothing but the title, date and page-number bands
    potGrid = 1,   // the host's data grid (TPrMDataGrid), owned by the host
    potBitmap = 2, // the host's picture (QImage), owned by the host
    potReport = 3, // the library's own copy of a report
};

// How Execute opens the print window.
enum PRINT_EXECUTE_TYPE : std::uint8_t {
    petPreview = 0,    // the print and preview window
    petEditReport = 1, // the window and at once the report editor
};

// Horizontal alignment of a text or picture.
enum TAlignment : std::uint8_t {
    taLeftJustify = 0,
    taRightJustify = 1,
    taCenter = 2,
};

enum TWindowState : std::uint8_t {
    wsNormal = 0,
    wsMinimized = 1,
    wsMaximized = 2,
};

enum TPrinterOrientation : std::uint8_t {
    poPortrait = 0,
    poLandscape = 1,
};

// A colour as 0x00BBGGRR (red in the low byte).
using TColor = std::uint32_t;

// A rectangle in page units; Right and Bottom lie just outside it.
struct TRect
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
    friend constexpr bool operator==(const TRect &, const TRect &) = default;
};
