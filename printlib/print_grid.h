#pragma once
// The host's data grid as the print library sees it: columns in the order the
// grid shows them, and the records of the data set behind it, one current at
// a time. The host implements both interfaces over its own grid and data set;
// the library never owns them.

#include "printlib/print_types.h"

#include <QString>
#include <QVariant>

// Data type of a field; ftUnknown is a field whose type is not set.
enum TPrMFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftInteger,
    ftAutoInc,
    ftFloat,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftBoolean,
    ftOther,
};

// One column of the grid.
struct TPrMGridColumn
{
    QString TitleCaption;
    TAlignment TitleAlignment = taLeftJustify;
    bool Showing = true;
    int Width = 64; // page units
    TAlignment Alignment = taLeftJustify;
    QString FieldName;
};

// One field of the current record. Valid until the record moves.
class TPrMField
{
public:
    virtual ~TPrMField() = default;

    virtual QString FieldName() const = 0;
    virtual TPrMFieldType DataType() const = 0;
    // Bytes the field's data takes; 0 for a field without data.
    virtual int DataSize() const = 0;
    // A null QVariant for a null value; a blob as a QByteArray.
    virtual QVariant Value() const = 0;
    // The value as the host's grid shows it.
    virtual QString Text() const = 0;
    // Another value of the same record by field name; a null QVariant when
    // the record has no such field.
    virtual QVariant ValueByName(const QString &fieldName) const = 0;
};

// The grid: its columns and the data set behind it.
class TPrMDataGrid
{
public:
    virtual ~TPrMDataGrid() = default;

    virtual int ColumnCount() const = 0;
    virtual TPrMGridColumn Column(int index) const = 0;
    // The library changes a width when the user drags a column border.
    virtual void SetColumnWidth(int index, int width) = 0;

    virtual int RecordCount() const = 0;
    // The current record, 1-based; 0 when there is none.
    virtual int RecNo() const = 0;
    virtual void SetRecNo(int recNo) = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // A field of the current record; null when the data set has none of that
    // name. Owned by the grid.
    virtual const TPrMField *FieldByName(const QString &fieldName) const = 0;
    // While disabled, moving through the records does not repaint the grid.
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;
};
