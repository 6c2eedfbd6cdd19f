#pragma once
// One object of a report template: a print area (band) or something placed
// in one (data field, label, picture, rectangle, date, counter, sum, ...).
// Positions are page units relative to the top of the object's print area.

#include "printlib/print_types.h"

#include <QString>

#include <cstdint>

class QWidget;
class TExternFont;

// Object types, as the template files number them.
enum TPrMReportObjectType : std::uint8_t {
    rotDataField = 0,
    rotImage = 1,
    rotLabel = 2,
    rotReportDesc = 3,
    rotRectangle = 4,
    rotDate = 5,
    rotTime = 6,
    rotPageNumber = 7,
    rotRecordsInReport = 8,
    rotRecordsInPage = 9,
    rotRecordNumber = 10,
    rotPageSum = 11,
    rotPageMax = 12,
    rotPageMin = 13,
    rotFullSum = 14,
    rotFullMax = 15,
    rotFullMin = 16,
    rotTitleArea = 17,
    rotHeaderArea = 18,
    rotDetailsArea = 19,
    rotTotalArea = 20,
    rotFooterArea = 21,
};

// The name the object dialog shows for a type; "" above the last type.
QString ReportObjectTypeName(int type);

class TPrMReportObject
{
public:
    TPrMReportObject();

    bool IsPrintArea() const { return Type >= rotTitleArea; }
    bool HasDataSource() const
    {
        return Type == rotDataField || (Type >= rotPageSum && Type <= rotFullMin);
    }
    bool IsCalculated() const { return Type >= rotRecordsInReport && Type <= rotFullMin; }
    // -1 no print area; 0 title and header; 1 details; 2 total, footer and
    // above.
    int GetAreaGroup() const;
    // Bottom − Top, never below 0, counted in 64 bits by the callers.
    std::int64_t Height() const;

    // With a font of its own (size and name set) the object sets `font`;
    // otherwise it takes `font`'s values. Null is ignored.
    void AssignToFont(TExternFont *font);
    void AssignFromFont(const TExternFont *font);

    std::uint8_t Type = rotLabel;
    std::int32_t PrintArea = 0;
    QString Source;
    QString Caption;
    QString Name; // unique in the running program; never stored
    QString ViewFormat;
    std::int32_t FontSize = 0;
    std::int32_t FontCharset = 0;
    QString FontName;
    TColor FontColor = 0;
    bool IsBold = false;
    bool IsItalic = false;
    bool IsUnderline = false;
    std::uint8_t ObjAlignment = taLeftJustify;
    TRect Bounds{0, 0, 100, 18};
    // The control that shows the object while the report editor is open;
    // null elsewhere. Not owned.
    QWidget *Editor = nullptr;
};
