/*
 * Loads a report template from an INI file into the owning Objects list and the header fields,
 * writes it back, and finds and caches the data table the template names. AssignParams sets Name
 * and Path, which LoadFromFile and SaveToFile join into the file path. Both of those call
 * RemoveOrphans, which drops non-area objects whose PrintArea matches no area. CachedTable tries
 * the table once and DropCache forgets it; the constructor-free paths (destructor, AssignParams,
 * LoadFromFile, CloseReport) call DropCache together with Clear. Totals is keyed by object
 * pointers, so each removal of an object erases its key first.
 */
#include "printlib/custom_report.h"

#include "platform/ini_file.h"
#include "printlib/page/page_units.h"
#include "printlib/print_report_params.h"
#include "printlib/report/report_table.h"
#include "tessaly/common/global_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

const QString MainSection = QStringLiteral("MAIN_OPTIONS");

QString objectSection(int index)
{
    // objectSection(3) gives "RP_OBJECT : 3". The section scan in LoadFromFile takes
    // objectSection(0).size() - 1 as the length of the prefix.
    return QStringLiteral("RP_OBJECT : ") + QString::number(index);
}

std::int32_t coordinate(const platform::IniFile &ini, const QString &section, const char *key)
{
    // A missing value reads as 0, and an out-of-range one is clamped: 40000 becomes 32767.
    return std::clamp(ini.ReadInteger(section, QString::fromLatin1(key), 0),
                      -TPrMCustomReport::MaxCoordinate, TPrMCustomReport::MaxCoordinate);
}

// The report tree: the nearest directory named KTReports holding `path`, else
// `path` itself.
QString reportTree(const QString &path)
{
    QDir dir(path);
    const QString canonical = dir.canonicalPath();
    // canonicalPath is empty for a directory that does not exist; TableFile then refuses the
    // table.
    if (canonical.isEmpty())
        return {};
    QDir walk(canonical);
    // The starting directory is tested first, and the walk stops below the root, so the root
    // itself never matches. For Path "/data/KTReports/sales/" the tree is "/data/KTReports".
    do {
        if (walk.dirName().compare(QLatin1String("KTReports"), Qt::CaseInsensitive) == 0)
            return walk.canonicalPath();
    } while (walk.cdUp() && !walk.isRoot());
    // With no KTReports ancestor, the tree is the directory itself, so the table must lie under
    // Path.
    return canonical;
}

// A line break would end an INI value early; it is stored as a blank.
QString line(QString text)
{
    // "\r\n" is replaced first, so that a two-character line break becomes one blank, not two.
    return text.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A text as read: one line up to any zero character, so that it saves again
// as it was read.
QString readText(const platform::IniFile &ini, const QString &section, const QString &key,
                 const QString &fallback)
{
    QString text = ini.ReadString(section, key, fallback);
    if (const qsizetype zero = text.indexOf(QChar(u'\0')); zero >= 0)
        text.truncate(zero);
    // Trimming drops the blanks left by line breaks at either end.
    return line(text).trimmed();
}

} // namespace

TPrMCustomReport::TPrMCustomReport() = default;

TPrMCustomReport::~TPrMCustomReport()
{
    Clear();
    DropCache();
}

bool TPrMCustomReport::AssignParams(const APrintReportParams *params)
{
    // Everything is cleared before the checks, so a failed call leaves an empty template with no
    // name.
    Clear();
    DropCache();
    AliasName.clear();
    TableName.clear();
    ReportDesc.clear();
    TemplateID.clear();
    StrFlag1.clear();
    StrFlag2.clear();
    Name.clear();
    Path.clear();
    if (!params)
        return false;
    Name = QString::fromUtf8(params->GetName());
    Path = QString::fromUtf8(params->GetPath());
    if (Name.isEmpty())
        return false;
    // The trailing "/" lets Path + Name form the file path. An empty Path leaves the file name
    // relative to the working directory.
    if (!Path.isEmpty() && !Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
    return true;
}

bool TPrMCustomReport::LoadFromFile()
{
    Clear();
    DropCache();
    const QString file = Path + Name;
    if (Name.isEmpty())
        return false;
    const QFileInfo info(file);
    // An error is reported only for an existing file larger than MaxFileSize. A missing file fails
    // silently, with the descriptions set to Name and the page size set to -1.
    if (!info.isFile() || info.size() > MaxFileSize) {
        if (info.isFile())
            AGlobalError("The report template " + file.toStdString() +
                         " is too large.\nTPrMCustomReport::LoadFromFile");
        ReportDesc = Name;
        TableName = Name;
        PageWidth = PageHeight = -1;
        return false;
    }
    try {
        const platform::IniFile ini(file);
        // The count only bounds which section indices are accepted; the objects come from the
        // sections that exist.
        const int count = ini.ReadInteger(MainSection, QStringLiteral("Obj_Count"), 0);
        TableName = readText(ini, MainSection, QStringLiteral("Table_Name"), Name);
        ReportDesc = readText(ini, MainSection, QStringLiteral("Report_Desc"), Name);
        PageWidth = ini.ReadInteger(MainSection, QStringLiteral("Page_Width"), -1);
        PageHeight = ini.ReadInteger(MainSection, QStringLiteral("Page_Height"), -1);
        // The default ID is derived from the table name just read, for example "SALES-TEMPLATE"
        // for Table_Name "SALES".
        TemplateID = readText(ini, MainSection, QStringLiteral("Template_ID"),
                              TableName + QStringLiteral("-TEMPLATE"));
        StrFlag1 = readText(ini, MainSection, QStringLiteral("Str_Flag1"), {});
        StrFlag2 = readText(ini, MainSection, QStringLiteral("Str_Flag2"), {});
        HideFlag1 = ini.ReadBool(MainSection, QStringLiteral("Hide_Flag_1"), false);
        HideFlag2 = ini.ReadBool(MainSection, QStringLiteral("Hide_Flag_2"), false);
        // Only the sections present can hold objects: a count of 2^31 walks
        // the file, not the count. A section that is missing reads as a
        // default label of area 0, an orphan that goes below; the sections
        // after it are read all the same.
        std::set<int> present;
        for (const QString &section : ini.ReadSections()) {
            bool ok = false;
            // The remainder after "RP_OBJECT : " must parse as a whole number. The comparison back
            // against objectSection(index) then rejects other prefixes and forms such as
            // "RP_OBJECT : 012".
            const int index = section.mid(objectSection(0).size() - 1).toInt(&ok);
            if (ok && index >= 0 && index < count &&
                section.compare(objectSection(index), Qt::CaseInsensitive) == 0)
                present.insert(index);
        }
        // A std::set iterates in ascending order, so objects load in index order whatever the
        // section order in the file, and missing indices leave no gap in Objects.
        for (const int i : present) {
            const QString section = objectSection(i);
            auto object = std::make_unique<TPrMReportObject>();
            TPrMReportObject &o = *object;
            o.Source = readText(ini, section, QStringLiteral("Sourse"), {});
            o.Caption = readText(ini, section, QStringLiteral("Caption"), o.Name);
            // Clamped before narrowing, so 300 becomes 255 rather than wrapping.
            o.Type = static_cast<std::uint8_t>(
                std::clamp(ini.ReadInteger(section, QStringLiteral("Type"), rotLabel), 0, 255));
            o.PrintArea = ini.ReadInteger(section, QStringLiteral("PrintArea"), 0);
            o.ViewFormat = readText(ini, section, QStringLiteral("ViewFormat"), {});
            o.FontColor =
                static_cast<TColor>(ini.ReadInteger(section, QStringLiteral("FontColor"), 0));
            o.FontSize = ini.ReadInteger(section, QStringLiteral("FontSize"), 8);
            // An out-of-range size falls back to 8, the same as a missing one.
            if (o.FontSize < 0 || o.FontSize > 400)
                o.FontSize = 8;
            o.FontCharset = ini.ReadInteger(section, QStringLiteral("FontCharset"), 0);
            o.FontName =
                readText(ini, section, QStringLiteral("FontName"), QStringLiteral("Arial"));
            o.IsBold = ini.ReadBool(section, QStringLiteral("IsBold"), false);
            o.IsItalic = ini.ReadBool(section, QStringLiteral("IsItalic"), false);
            o.IsUnderline = ini.ReadBool(section, QStringLiteral("IsUnderline"), false);
            o.ObjAlignment = static_cast<std::uint8_t>(
                std::clamp(ini.ReadInteger(section, QStringLiteral("ObjAlignment"), 0), 0, 2));
            o.Bounds.Left = coordinate(ini, section, "Obj_Left");
            o.Bounds.Top = coordinate(ini, section, "Obj_Top");
            o.Bounds.Right = coordinate(ini, section, "Obj_Right");
            o.Bounds.Bottom = coordinate(ini, section, "Obj_Bottom");
            Objects.push_back(std::move(object));
        }
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTPrMCustomReport::LoadFromFile");
        // Only the objects are dropped; the header fields already read keep their values.
        Clear();
        return false;
    }
    RemoveOrphans();
    return true;
}

bool TPrMCustomReport::SaveToFile()
{
    // Orphans are removed first, so Obj_Count equals the number of sections written, numbered 0 to
    // n-1 in list order.
    RemoveOrphans();
    if (Name.isEmpty())
        return false;
    const QString file = Path + Name;
    try {
        // Rewritten from scratch: every old section goes, and the INI layer
        // writes the new file beside the old one and renames it over. A
        // template is a document others may read: it keeps its permissions.
        platform::IniFile ini(file, platform::IniFile::Access::KeepExisting);
        // Erasing every section means no RP_OBJECT section beyond the new count survives from the
        // old file.
        for (const QString &section : ini.ReadSections())
            ini.EraseSection(section);
        ini.WriteInteger(MainSection, QStringLiteral("Obj_Count"),
                         static_cast<int>(Objects.size()));
        ini.WriteString(MainSection, QStringLiteral("Table_Name"), line(TableName));
        ini.WriteString(MainSection, QStringLiteral("Report_Desc"), line(ReportDesc));
        ini.WriteInteger(MainSection, QStringLiteral("Page_Width"), PageWidth);
        ini.WriteInteger(MainSection, QStringLiteral("Page_Height"), PageHeight);
        ini.WriteString(MainSection, QStringLiteral("Template_ID"), line(TemplateID));
        ini.WriteString(MainSection, QStringLiteral("Str_Flag1"), line(StrFlag1));
        ini.WriteString(MainSection, QStringLiteral("Str_Flag2"), line(StrFlag2));
        ini.WriteBool(MainSection, QStringLiteral("Hide_Flag_1"), HideFlag1);
        ini.WriteBool(MainSection, QStringLiteral("Hide_Flag_2"), HideFlag2);
        for (std::size_t i = 0; i < Objects.size(); ++i) {
            const TPrMReportObject &o = *Objects[i];
            const QString section = objectSection(static_cast<int>(i));
            ini.WriteString(section, QStringLiteral("ViewFormat"), line(o.ViewFormat));
            ini.WriteString(section, QStringLiteral("Caption"), line(o.Caption));
            ini.WriteInteger(section, QStringLiteral("Type"), o.Type);
            ini.WriteString(section, QStringLiteral("Sourse"), line(o.Source));
            ini.WriteInteger(section, QStringLiteral("PrintArea"), o.PrintArea);
            ini.WriteInteger(section, QStringLiteral("FontColor"), static_cast<int>(o.FontColor));
            ini.WriteInteger(section, QStringLiteral("FontSize"), o.FontSize);
            ini.WriteInteger(section, QStringLiteral("FontCharset"), o.FontCharset);
            ini.WriteString(section, QStringLiteral("FontName"), line(o.FontName));
            ini.WriteBool(section, QStringLiteral("IsBold"), o.IsBold);
            ini.WriteBool(section, QStringLiteral("IsItalic"), o.IsItalic);
            ini.WriteBool(section, QStringLiteral("IsUnderline"), o.IsUnderline);
            ini.WriteInteger(section, QStringLiteral("ObjAlignment"), o.ObjAlignment);
            ini.WriteInteger(section, QStringLiteral("Obj_Left"), o.Bounds.Left);
            ini.WriteInteger(section, QStringLiteral("Obj_Right"), o.Bounds.Right);
            ini.WriteInteger(section, QStringLiteral("Obj_Top"), o.Bounds.Top);
            ini.WriteInteger(section, QStringLiteral("Obj_Bottom"), o.Bounds.Bottom);
        }
        ini.UpdateFile();
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTPrMCustomReport::SaveToFile");
        return false;
    }
    return true;
}

void TPrMCustomReport::CloseReport(bool save)
{
    // The result of the save is not checked; the template is cleared either way.
    if (save)
        SaveToFile();
    Clear();
    DropCache();
}

void TPrMCustomReport::Clear()
{
    Objects.clear();
    Totals.clear();
}

void TPrMCustomReport::DeleteObject(int index)
{
    if (index < 0 || index >= static_cast<int>(Objects.size()))
        return;
    // The Totals key is erased before the object is destroyed, so the map never keeps the address
    // of a freed object.
    Totals.erase(Objects[static_cast<std::size_t>(index)].get());
    Objects.erase(Objects.begin() + index);
}

TPrMReportObject *TPrMCustomReport::FindObject(const QString &name, const QWidget *editor,
                                               int &index) const
{
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        TPrMReportObject *o = Objects[i].get();
        // A null editor and an empty name each match anything; with both, the first object is
        // returned.
        if ((!editor || o->Editor == editor) && (name.isEmpty() || o->Name == name)) {
            index = static_cast<int>(i);
            return o;
        }
    }
    index = -1;
    return nullptr;
}

TPrMReportObject *TPrMCustomReport::FindArea(std::int32_t id, int &index) const
{
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        TPrMReportObject *o = Objects[i].get();
        if (o->IsPrintArea() && o->PrintArea == id) {
            index = static_cast<int>(i);
            return o;
        }
    }
    index = -1;
    return nullptr;
}

std::int32_t TPrMCustomReport::GetNewAreaID() const
{
    // Starting at 0 gives the first area id 1; with ids 2 and 5 present, the result is 6.
    std::int32_t highest = 0;
    for (const auto &o : Objects)
        if (o->IsPrintArea())
            highest = std::max(highest, o->PrintArea);
    return highest + 1;
}

void TPrMCustomReport::RemoveOrphans()
{
    // The area ids first: the list moves while it is compacted.
    std::set<std::int32_t> areas;
    for (const auto &o : Objects)
        if (o->IsPrintArea())
            areas.insert(o->PrintArea);
    const auto orphan = [&areas](const std::unique_ptr<TPrMReportObject> &o) {
        // Area objects are never orphans. Another object is an orphan when its PrintArea names no
        // area, so it would print nowhere.
        return !o->IsPrintArea() && !areas.count(o->PrintArea);
    };
    for (const auto &o : Objects)
        if (orphan(o))
            Totals.erase(o.get());
    std::erase_if(Objects, orphan);
}

std::int64_t TPrMCustomReport::HeightOf(std::uint8_t type) const
{
    // A 64-bit sum, so many large heights cannot overflow.
    std::int64_t height = 0;
    for (const auto &o : Objects)
        if (o->Type == type)
            height += o->Height();
    return height;
}

std::int64_t TPrMCustomReport::GetTopHeight(bool withTitle) const
{
    // For example, a header height of 40 and a title height of 20 give 61 with the title and 41
    // without it.
    return 1 + HeightOf(rotHeaderArea) + (withTitle ? HeightOf(rotTitleArea) : 0);
}

std::int64_t TPrMCustomReport::GetBottomHeight(bool withTotal) const
{
    return 1 + HeightOf(rotFooterArea) + (withTotal ? HeightOf(rotTotalArea) : 0);
}

std::int64_t TPrMCustomReport::GetDetailsHeight() const
{
    return 1 + HeightOf(rotDetailsArea);
}

QString TPrMCustomReport::TableFile() const
{
    if (TableName.isEmpty() || Path.isEmpty() || !QFileInfo(Path).isDir())
        return {};
    QString name = TableName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become slashes before the check, so "\data\t" becomes "/data/t" and is refused
    // as rooted.
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')))
        return {};
    // "sales" becomes "sales.db"; a name that already has a suffix, such as "sales.dbf", is kept
    // as is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".db");
    const QString tree = reportTree(Path);
    // Symbolic links and ".." are resolved before the check.
    const QString file = QFileInfo(Path + name).canonicalFilePath();
    // Appending "/" keeps a sibling such as "/x/KTReports2/t.db" from passing a plain prefix test
    // against "/x/KTReports".
    if (tree.isEmpty() || file.isEmpty() || !file.startsWith(tree + QLatin1Char('/')))
        return {};
    return file;
}

std::unique_ptr<vokprint::ReportTable> TPrMCustomReport::OpenReportTable() const
{
    const QString file = TableFile();
    if (file.isEmpty())
        return nullptr;
    return vokprint::ReportTable::Open(file);
}

bool TPrMCustomReport::GetFieldNames(QStringList *names) const
{
    if (!names)
        return false;
    const std::unique_ptr<vokprint::ReportTable> table = OpenReportTable();
    if (!table)
        return false;
    *names = table->FieldNames();
    return true;
}

vokprint::ReportTable *TPrMCustomReport::CachedTable()
{
    // A failed open is not retried: null keeps being returned until DropCache clears TableTried.
    if (!TableTried) {
        TableTried = true;
        // The alias takes the host window id set by SetHostWindowId, as it is at the first
        // attempt.
        AliasName = QStringLiteral("VokReport10_") + QString::number(HostWindowId);
        Table = OpenReportTable();
    }
    return Table.get();
}

void TPrMCustomReport::DropCache()
{
    Table.reset();
    TableTried = false;
    Totals.clear();
    AliasName.clear();
}

void TPrMCustomReport::SetReportDesc(const char *text)
{
    if (text)
        ReportDesc = QString::fromUtf8(text);
}

double TPrMCustomReport::GetCMByPix(int pixels)
{
    return static_cast<double>(vokprint::CMByPix(pixels));
}

int TPrMCustomReport::GetPixByCM(double cm)
{
    return vokprint::PixByCM(cm);
}
