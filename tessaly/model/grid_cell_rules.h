#pragma once
// What a cell of the main window's data grids shows: the text, its place and
// colour, the status swatch and the icons, decided from the record, the
// grid's selection and the dictionaries. The painter only draws the answer.
// Main thread only (the dictionaries are global lists).

#include "tessaly/model/grid_columns.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

// The fields of the record a cell belongs to; a missing field is null.
class TGridRecord
{
public:
    virtual ~TGridRecord() = default;
    virtual QVariant Value(const QByteArray &field) const = 0;
};

struct TGridCellInput
{
    TGridKind Grid = TGridKind::Orders;
    QByteArray Field;
    const TGridRecord *Record = nullptr;
    bool Selected = false;
    bool Focused = false; // the grid has the keyboard focus
    int CellWidth = 0;
};

struct TGridCellLook
{
    // Colours named by role; the painter takes them from the palette.
    enum class Fill { Grid, Highlight, ButtonFace };
    enum class Pen { Grid, HighlightText, ButtonText, Custom };
    enum class Icons { None, Cursors, SmallImages };

    Fill Background = Fill::Grid;
    Pen Font = Pen::Grid;
    std::uint32_t FontColour = 0; // 0xRRGGBB, for Pen::Custom
    QString Text;                 // empty: a blank cell
    int TextLeft = 2;             // from the cell's left edge; the top is always 2
    bool HasSwatch = false;
    std::uint32_t Swatch = 0; // 0xRRGGBB
    int SwatchWidth = 0;      // from the cell's left edge, full height
    Icons IconList = Icons::None;
    int IconIndex = -1;
    bool IconAtRight = false; // 16 pixels left of the right edge, else at the left
};

// Image indexes the grids draw.
inline constexpr int GridEditedMarkImage = 5; // in the cursor images
inline constexpr int GridSalesImage = 38;     // in the small images
inline constexpr int GridDeliveryImage = 39;  // in the small images

TGridCellLook NUQ_GridCellLook(const TGridCellInput &input);

// A field's text as the grid edits it: texts as stored, numbers in "C" form.
QString NUQ_GridEditText(const QVariant &value);
