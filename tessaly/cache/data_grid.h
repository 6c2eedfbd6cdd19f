#pragma once
// What a data bridge needs of the data grid it is bound to, so that the
// bridge (and the cache layer under it) needs no widgets. The widget side,
// ASDMGridView over a QTableView, implements it; tests may use a fake.
//
// The grid reports title clicks, keys, mouse releases and focus changes
// through the four handler members; a bridge that binds the grid saves the
// previous handlers and installs its own. The grid moves the bound table's
// cursor when the user moves the current row, which fires the table's scroll
// events. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class LocalTable;
}

// Keyboard modifiers and mouse buttons held at the moment of asking.
struct ASDMInputState
{
    bool Shift = false;
    bool Ctrl = false;
    bool LeftButton = false;
    bool RightButton = false;
};

enum class ASDMMouseButton { Left, Right, Middle };

class ASDMGrid
{
public:
    using TitleClickEvent = std::function<void(int column)>;
    // `key` is a Qt::Key value; a handler consumes the key by setting it to 0.
    using KeyDownEvent = std::function<void(int &key, const ASDMInputState &state)>;
    using MouseUpEvent =
        std::function<void(ASDMMouseButton button, const ASDMInputState &state, int x, int y)>;
    using FocusEvent = std::function<void()>;

    virtual ~ASDMGrid() = default;

    // Shows the table's rows (null: none). The table is not owned.
    virtual void BindTable(platform::LocalTable *table) = 0;
    virtual void SetGridEnabled(bool enabled) = 0;
    // Switches off the lines between fixed cells.
    virtual void HideFixedLines() = 0;

    virtual int ColumnCount() const = 0;
    // The field shown in a column, empty for none.
    virtual std::string ColumnFieldName(int column) const = 0;
    virtual bool HasFocus() const = 0;
    // Data rows that fit into the grid.
    virtual int VisibleRowCount() const = 0;
    virtual ASDMInputState InputState() const = 0;

    // Column scrolling: the left-most visible column and the first column
    // that holds data (1 when the grid shows an indicator column, else 0).
    virtual int LeftColumn() const = 0;
    virtual void SetLeftColumn(int column) = 0;
    virtual int FirstDataColumn() const = 0;

    virtual void RepaintAll() = 0;
    virtual void RepaintCurrentRow() = 0;
    // Paints the title of `sortColumn` (−1 none) in `colour` (0xAARRGGBB) and
    // the other titles in the fixed-cell colour, and repaints the titles now
    // when that changes their look.
    virtual void SetTitleColors(int sortColumn, std::uint32_t colour) = 0;

    TitleClickEvent OnTitleClick;
    KeyDownEvent OnKeyDown;
    MouseUpEvent OnMouseUp;
    FocusEvent OnEnter;
    FocusEvent OnExit;
};
