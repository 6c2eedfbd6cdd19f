#pragma once
// A report template in memory, the print object of a report: an owning list
// of report objects in file order, read from and written to a template file
// ("MAIN_OPTIONS" and one "RP_OBJECT : n" section per object), and the data
// table the template names. Template files are outside input: they are
// bounded in size, their objects in number and their coordinates in range,
// and the table they name must lie inside the program's report tree.

#include "printlib/report/report_object.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class APrintReportParams;

namespace vokprint {
class ReportTable;
}

class TPrMCustomReport
{
public:
    // Template files above this size are refused.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;
    // Coordinates read from a file are kept within this range.
    static constexpr std::int32_t MaxCoordinate = 32767;

    TPrMCustomReport();
    ~TPrMCustomReport();
    TPrMCustomReport(const TPrMCustomReport &) = delete;
    TPrMCustomReport &operator=(const TPrMCustomReport &) = delete;

    // Clears and takes the file name and directory (the directory gets a
    // trailing "/"); false for an empty name.
    bool AssignParams(const APrintReportParams *params);
    // Reads Path + Name; false when it is missing, too large or unreadable
    // (the template is then empty, named after the file).
    bool LoadFromFile();
    // Writes Path + Name through the INI layer's rename; false on failure.
    bool SaveToFile();
    // The master's names for loading and closing.
    bool LoadReport() { return LoadFromFile(); }
    // Saves when asked, then clears and closes the table.
    void CloseReport(bool save = false);
    void Clear();
    void DeleteObject(int index);
    // The first object shown by `editor` (any when null) with `name` (any
    // when empty); index -1 and null when none.
    TPrMReportObject *FindObject(const QString &name, const QWidget *editor, int &index) const;
    TPrMReportObject *FindArea(std::int32_t id, int &index) const;
    std::int32_t GetNewAreaID() const;
    void RemoveOrphans();
    // 1 + the heights of the header areas (and title areas); 64-bit sums.
    std::int64_t GetTopHeight(bool withTitle) const;
    std::int64_t GetBottomHeight(bool withTotal) const;
    // 1 + the heights of the details areas; at least 1.
    std::int64_t GetDetailsHeight() const;

    // The table file Table_Name names: Path + Table_Name with "\" read as
    // "/" and ".db" added when it has no extension; empty when the name is
    // empty or absolute, or the file lies outside the report tree.
    QString TableFile() const;
    // Opens the data table (null when it does not open). The caller owns it.
    std::unique_ptr<vokprint::ReportTable> OpenReportTable() const;
    // The fields of the table in column order; false when it does not open.
    bool GetFieldNames(QStringList *names) const;

    // The table kept open while pages are drawn, with the whole-report
    // values computed on the first page; dropped when the report closes or
    // changes.
    vokprint::ReportTable *CachedTable();
    std::map<const TPrMReportObject *, QString> &CachedTotals() { return Totals; }
    void DropCache();

    QString GetReportName() const { return Name; }
    QString GetReportPath() const { return Path; }
    QString GetTableName() const { return TableName; }
    QString GetReportDesc() const { return ReportDesc; }
    QString GetTemplateID() const { return TemplateID; }
    void SetReportDesc(const char *text);
    static double GetCMByPix(int pixels);
    static int GetPixByCM(double cm);

    // Kept for the data-table connection's name, "VokReport10_<id>".
    void SetHostWindowId(std::uintptr_t id) { HostWindowId = id; }

    std::vector<std::unique_ptr<TPrMReportObject>> Objects;
    QString Name;
    QString Path;
    QString TableName;
    QString ReportDesc;
    QString AliasName;
    QString TemplateID;
    QString StrFlag1;
    QString StrFlag2;
    bool HideFlag1 = false;
    bool HideFlag2 = false;
    std::int32_t PageWidth = -1;
    std::int32_t PageHeight = -1;

private:
    std::int64_t HeightOf(std::uint8_t type) const;

    std::uintptr_t HostWindowId = 0;
    std::unique_ptr<vokprint::ReportTable> Table;
    bool TableTried = false;
    std::map<const TPrMReportObject *, QString> Totals;
};
