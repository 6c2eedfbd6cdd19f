/*
 * Serves the print tests as an in-memory grid of `Records` rows and three columns, "No", "Name"
 * and "Hidden", whose fourth entries (60, 150, 80) are the widths that `SetColumnWidth` changes.
 * `Current` is a 1-based cursor that `First`, `Next` and `SetRecNo` move, and `Eof` is true
 * whenever it lies outside 1..`Records`. `FieldByName` builds its answer from the cursor on each
 * call into the one mutable `Field`, so each returned pointer is overwritten by the next call.
 * `DisableControls` and `EnableControls` only count up and down in `Disabled`, so a test can check
 * that they were called in balanced pairs.
 */
#pragma once
// A data grid for the print tests: a few columns over records held in
// memory. Record i (1-based) has "No" = i and "Name" = "Name <i>".

#include "printlib/print_grid.h"

#include <QStringList>

#include <vector>

class FakeField : public TPrMField
{
public:
    FakeField(QString name, TPrMFieldType type, QVariant value)
        : Name(std::move(name)), Type(type), Data(std::move(value))
    {}
    QString FieldName() const override { return Name; }
    TPrMFieldType DataType() const override { return Type; }
    // An unknown type reports size 0; every other type reports 8.
    int DataSize() const override { return Type == ftUnknown ? 0 : 8; }
    QVariant Value() const override { return Data; }
    QString Text() const override { return Data.toString(); }
    // Gives an empty QVariant for any name.
    QVariant ValueByName(const QString &) const override { return {}; }

    QString Name;
    TPrMFieldType Type = ftUnknown;
    QVariant Data;
};

class FakeGrid : public TPrMDataGrid
{
public:
    explicit FakeGrid(int records) : Records(records)
    {
        Columns.push_back(
            {QStringLiteral("No"), taLeftJustify, true, 60, taRightJustify, QStringLiteral("No")});
        Columns.push_back(
            {QStringLiteral("Name"), taCenter, true, 150, taLeftJustify, QStringLiteral("Name")});
        Columns.push_back({QStringLiteral("Hidden"), taLeftJustify, false, 80, taLeftJustify,
                           QStringLiteral("Hidden")});
    }

    int ColumnCount() const override { return static_cast<int>(Columns.size()); }
    TPrMGridColumn Column(int index) const override { return Columns.at(index); }
    void SetColumnWidth(int index, int width) override { Columns.at(index).Width = width; }
    int RecordCount() const override { return Records; }
    int RecNo() const override { return Current; }
    void SetRecNo(int recNo) override { Current = recNo; }
    // On an empty grid the cursor goes to 0, so `Eof` is true at once.
    void First() override { Current = Records > 0 ? 1 : 0; }
    void Next() override
    {
        // Stops at `Records` + 1, one past the last record, so `Eof` stays true and repeated calls
        // cannot push the cursor further.
        if (Current <= Records)
            ++Current;
    }
    // Covers both 0 (an empty grid after `First`) and `Records` + 1 (after `Next` on the last
    // record).
    bool Eof() const override { return Current < 1 || Current > Records; }
    const TPrMField *FieldByName(const QString &name) const override
    {
        if (Eof())
            return nullptr;
        // Only "No" and "Name" carry values; "Hidden" and any other name give nullptr. For record
        // 4, "No" is 4 and "Name" is "Name 4".
        if (name == QLatin1String("No"))
            Field = FakeField(name, ftInteger, Current);
        else if (name == QLatin1String("Name"))
            Field = FakeField(name, ftString, QStringLiteral("Name %1").arg(Current));
        else
            return nullptr;
        // Points at the shared member, which stays valid only until the next `FieldByName` call.
        return &Field;
    }
    void DisableControls() override { ++Disabled; }
    void EnableControls() override { --Disabled; }

    std::vector<TPrMGridColumn> Columns;
    int Records = 0;
    // Starts at 1 even when there are no records; with `Records` = 0 `Eof` is still true, because
    // 1 > 0.
    int Current = 1;
    // Returns to 0 after each balanced Disable/Enable pair; the renderer test checks for that.
    int Disabled = 0;
    // Mutable so that the const `FieldByName` can refill it.
    mutable FakeField Field{QString(), ftUnknown, QVariant()};
};
