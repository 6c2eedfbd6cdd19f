/*
 * Implements the grid interface with public fields in place of widget state. Its setters store
 * into those fields and its getters read them back, so a test can set the columns, focus and input
 * state and then check what the bridge wrote: the bound table, the enabled flag, the left column
 * and the sort column. Its repaint and line-hiding calls do nothing.
 */
#pragma once
// A data grid without widgets, for bridge tests in the base library.

#include "tessaly/cache/data_grid.h"

#include <string>
#include <vector>

// A grid without widgets: the test sets what the bridge asks.
class FakeGrid : public ASDMGrid
{
public:
    void BindTable(platform::LocalTable *table) override { Table = table; }
    void SetGridEnabled(bool enabled) override { Enabled = enabled; }
    void HideFixedLines() override {}
    int ColumnCount() const override { return static_cast<int>(Columns.size()); }
    // Precondition: column is in 0..ColumnCount()-1, because the index is not checked.
    std::string ColumnFieldName(int column) const override
    {
        return Columns[static_cast<std::size_t>(column)];
    }
    bool HasFocus() const override { return Focus; }
    // Fixed at 4, whatever Columns or the bound table hold.
    int VisibleRowCount() const override { return 4; }
    ASDMInputState InputState() const override { return State; }
    int LeftColumn() const override { return Left; }
    void SetLeftColumn(int column) override { Left = column; }
    int FirstDataColumn() const override { return 0; }
    void RepaintAll() override {}
    void RepaintCurrentRow() override {}
    // Keeps only the sort column; the colour argument is dropped.
    void SetTitleColors(int sortColumn, std::uint32_t) override { TitleSortColumn = sortColumn; }

    platform::LocalTable *Table = nullptr;
    // Three field names by default, so ColumnCount gives 3 until a test replaces them.
    std::vector<std::string> Columns{"area_id", "name", "grid_flag"};
    ASDMInputState State;
    bool Enabled = false;
    bool Focus = false;
    int Left = 0;
    // Stays -2 until SetTitleColors is called, so a test can tell whether it ran.
    int TitleSortColumn = -2;
};
