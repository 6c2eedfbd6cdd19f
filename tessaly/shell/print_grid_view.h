#pragma once
// A data grid of the main window as the print library reads it: the grid's
// column table with the view's widths and hidden columns, and the records of
// its model read row by row. The printing cursor is its own: printing never
// moves the grid's current record. The grid adapter must outlive this view.
// Main thread only.

#include "printlib/print_grid.h"
#include "tessaly/model/grid_columns.h"

#include <QString>

#include <map>
#include <memory>

class ASDMGridView;

class TPrintGridView : public TPrMDataGrid
{
public:
    TPrintGridView(ASDMGridView &grid, TGridKind kind);
    ~TPrintGridView() override;

    ASDMGridView &Grid() const { return View; }
    TGridKind Kind() const { return GridKind; }
    // The data set is there to read (a table is bound to the grid's model).
    bool Active() const;
    // The value of a field in the printing cursor's record.
    QVariant CurrentValue(const QByteArray &field) const;

    int ColumnCount() const override;
    TPrMGridColumn Column(int index) const override;
    void SetColumnWidth(int index, int width) override;
    int RecordCount() const override;
    int RecNo() const override;
    void SetRecNo(int recNo) override;
    void First() override;
    void Next() override;
    bool Eof() const override;
    const TPrMField *FieldByName(const QString &fieldName) const override;
    void DisableControls() override {}
    void EnableControls() override {}

    class Field;

private:
    // The column table's index of the column shown at a place; -1 outside.
    int TableIndex(int index) const;

    ASDMGridView &View;
    TGridKind GridKind;
    int Row = 0; // 0-based; RecordCount() when past the end
    mutable std::map<QString, std::unique_ptr<Field>> Fields;
};

// A field of the printing cursor's record; it reads the record the cursor is
// on when asked.
class TPrintGridView::Field : public TPrMField
{
public:
    Field(const TPrintGridView &grid, QString name) : Grid(grid), Name(std::move(name)) {}
    const TPrintGridView &Owner() const { return Grid; }

    QString FieldName() const override { return Name; }
    TPrMFieldType DataType() const override;
    int DataSize() const override;
    QVariant Value() const override;
    QString Text() const override;
    QVariant ValueByName(const QString &fieldName) const override;

private:
    const TPrintGridView &Grid;
    QString Name;
};
