// The main window's settings files in the program directory:
//   nuq_setup6.dat    connection, log-in and option settings (INI)
//   nuq_iface6.dat    the window's look: toolbars, placement, modes, grids (INI)
//   nuq_filters6.dat  the current filter panel (binary records)
//   nuq_defflt6.dat   the default filter panel (binary records)
//
// The log-in password is not kept in nuq_setup6.dat: "Default_Password" stays
// in the format but is written empty, and the password goes to the desktop
// secret store. A password found in an older file is still used, and moved to
// the store when one is reachable.
//
// The filter records' format is in tessaly/model/filter_records.h.

#include "tessaly/shell/main_window.h"

#include "tessaly/widgets/skin_control.h"
#include "tessaly/widgets/tool_window.h"

#include "platform/ini_file.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/filter_records.h"
#include "tessaly/shell/password_store.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/form_placement.h"
#include "tessaly/widgets/window_state_seal.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

const QString SetupFile = QStringLiteral("nuq_setup6.dat");
const QString IfaceFile = QStringLiteral("nuq_iface6.dat");
const QString FiltersFile = QStringLiteral("nuq_filters6.dat");
const QString DefaultFiltersFile = QStringLiteral("nuq_defflt6.dat");
// The farthest a filter field's edge may lie from the panel's corner, in
// pixels: farther than any screen shows.
constexpr qint64 FilterPanelReach = 10000;

const QString AuthSection = QStringLiteral("Lumo_Client_Atorization");
const QString ConnSection = QStringLiteral("Lumo_Client_Connection");
const QString OptSection = QStringLiteral("Lumo_Client_Options");
const QString IfacePrefix = QStringLiteral("MAINFRM_");
const QString IfaceSection = IfacePrefix + QStringLiteral("IFACE_");
// Toolbar and tool window positions: Qt's window state with its checksum,
// kept under the same prefix as the old toolbar kit's sections.
const QString DocksSection = IfacePrefix + QStringLiteral("Docks");
const QString DocksKey = QStringLiteral("Window_State");

// A filter file larger than this is not a filter file.
constexpr qint64 MaxFilterFileSize = 4 * 1024 * 1024;

QString Text(const std::string &s)
{
    return QString::fromStdString(s);
}

std::string Std(const QString &s)
{
    return s.toStdString();
}

void LogFailure(const char *what, const char *operation)
{
    AGlobalError(std::string(what) + "\n" + operation);
}

// A floating rectangle stored on a larger screen, or under a desktop that has
// since shrunk, is fitted to the screen as a stored window placement is: no
// larger than it, and moved inside it.
QRect OnScreen(const QRect &rect)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    const QRect area = screen->geometry();
    const int width = std::min(rect.width(), area.width());
    const int height = std::min(rect.height(), area.height());
    const int x = std::clamp(rect.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(rect.y(), area.top(), area.top() + area.height() - height);
    return {x, y, width, height};
}

} // namespace

QString TOrvCMainForm::PasswordAccount() const
{
    return Text(LoginName) + QLatin1Char('@') + Text(ServerHost) + QLatin1Char(':') +
           QString::number(ServerPort);
}

void TOrvCMainForm::LoadSetup()
{
    if (ScheduleMap)
        ScheduleMap->BeginUpdate();
    try {
        platform::IniFile ini(AppDir() + SetupFile);
        LoginName =
            Std(ini.ReadString(AuthSection, QStringLiteral("Default_Login"), Text(LoginName))
                    .trimmed());
        DatabaseKey =
            Std(ini.ReadString(AuthSection, QStringLiteral("Default_Database"), Text(DatabaseKey))
                    .trimmed());
        const QString filePassword =
            ini.ReadString(AuthSection, QStringLiteral("Default_Password"), QString()).trimmed();
        ServerPort = ini.ReadInteger(ConnSection, QStringLiteral("Socket_Port"), ServerPort);
        ServerHost = Std(
            ini.ReadString(ConnSection, QStringLiteral("Socket_Host"), Text(ServerHost)).trimmed());
        AutoLoading = ini.ReadBool(ConnSection, QStringLiteral("Auto_Loading"), AutoLoading);
        AutoConnect = ini.ReadBool(ConnSection, QStringLiteral("Auto_Connect"), AutoConnect);
        IdenticalFilters =
            ini.ReadBool(OptSection, QStringLiteral("Filters_Mode"), IdenticalFilters);
        TimeTableModeMask =
            ini.ReadInteger(OptSection, QStringLiteral("TimeTableMode_Mask"), TimeTableModeMask);
        if (ScheduleMap)
            ScheduleMap->SetDays(
                ini.ReadInteger(OptSection, QStringLiteral("SM_Days"), ScheduleMap->GetDays()));

        if (!filePassword.isEmpty()) {
            // A password kept in the clear by an older version: use it, and
            // move it into the secret store when that takes it.
            LoginPassword = Std(filePassword);
            if (PasswordStore::Instance().Write(PasswordAccount(), filePassword)) {
                ini.WriteString(AuthSection, QStringLiteral("Default_Password"), QString());
                ini.UpdateFile();
            }
        } else if (!LoginName.empty()) {
            if (const auto stored = PasswordStore::Instance().Read(PasswordAccount()))
                LoginPassword = Std(*stored);
        }
    } catch (...) {
        // A broken settings file leaves the values read so far.
    }
    if (ScheduleMap)
        ScheduleMap->EndUpdate();
}

bool TOrvCMainForm::SaveSetup(bool withLogin, QString *error)
{
    try {
        platform::IniFile ini(AppDir() + SetupFile);
        if (withLogin) {
            ini.WriteString(AuthSection, QStringLiteral("Default_Login"), Text(LoginName));
            ini.WriteString(AuthSection, QStringLiteral("Default_Database"), Text(DatabaseKey));
            // Never the password itself: it goes to the secret store.
            ini.WriteString(AuthSection, QStringLiteral("Default_Password"), QString());
            ini.WriteInteger(ConnSection, QStringLiteral("Socket_Port"), ServerPort);
            ini.WriteString(ConnSection, QStringLiteral("Socket_Host"), Text(ServerHost));
            if (!LoginName.empty()) {
                if (LoginPassword.empty())
                    PasswordStore::Instance().Remove(PasswordAccount());
                else
                    PasswordStore::Instance().Write(PasswordAccount(), Text(LoginPassword));
            }
        }
        ini.WriteBool(ConnSection, QStringLiteral("Auto_Loading"), AutoLoading);
        ini.WriteBool(ConnSection, QStringLiteral("Auto_Connect"), AutoConnect);
        ini.WriteInteger(OptSection, QStringLiteral("SM_Days"),
                         ScheduleMap ? ScheduleMap->GetDays() : 5);
        ini.WriteBool(OptSection, QStringLiteral("Filters_Mode"), IdenticalFilters);
        ini.WriteInteger(OptSection, QStringLiteral("TimeTableMode_Mask"), TimeTableModeMask);
        ini.UpdateFile();
        return true;
    } catch (const std::exception &e) {
        // The previous file stays as it was; the caller may tell the user.
        if (error)
            *error = QString::fromStdString(e.what());
        AReportCaught("TOrvCMainForm::SaveSetup");
    } catch (...) {
        AReportCaught("TOrvCMainForm::SaveSetup");
    }
    return false;
}

void TOrvCMainForm::SaveMainInterface()
{
    const QString file = AppDir() + IfaceFile;
    try {
        {
            platform::IniFile ini(file);
            NUQ_SaveWindowState(*this, ini, DocksSection, DocksKey);
            ini.UpdateFile();
        }
        if (!NUQ_SaveFormPlacement(this, file, IfaceSection))
            throw std::runtime_error("The window placement could not be saved");
        {
            platform::IniFile ini(file);
            ini.WriteInteger(IfaceSection, QStringLiteral("Pages_view_mode"), PagesViewMode);
            ini.WriteInteger(IfaceSection, QStringLiteral("Tools_view_mode"),
                             NUQ_SkinControl()->GetDisplayMode());
            ini.WriteInteger(IfaceSection, QStringLiteral("Toolbar_Skin"),
                             NUQ_SkinControl()->GetSkin());
            if (const QMenu *geo = Submenu("mmGeography")) {
                int n = 0;
                for (const QAction *item : geo->actions())
                    ini.WriteBool(IfaceSection, QStringLiteral("Geo_Tool_Down_%1").arg(n++),
                                  item->isChecked());
            }
            const QRect editor =
                TBEditor->isFloating() ? TBEditor->geometry() : TBEditor->GetNoDockRect();
            ini.WriteInteger(IfaceSection, QStringLiteral("Editor_Left"), editor.left());
            ini.WriteInteger(IfaceSection, QStringLiteral("Editor_Right"),
                             editor.left() + editor.width());
            ini.WriteInteger(IfaceSection, QStringLiteral("Editor_Top"), editor.top());
            ini.WriteInteger(IfaceSection, QStringLiteral("Editor_Bottom"),
                             editor.top() + editor.height());
            if (ScheduleMap) {
                ini.WriteInteger(IfaceSection, QStringLiteral("Editor_Tree"),
                                 ScheduleMap->FGetTreeWidth());
                ini.WriteBool(IfaceSection, QStringLiteral("Use_Rounds"),
                              ScheduleMap->GetShowTrips());
            }
            ini.UpdateFile();
        }
        if (!NUQ_SaveGridsLayout(this, file, IfaceSection))
            throw std::runtime_error("The grid layouts could not be saved");
    } catch (...) {
        AReportCaught("TOrvCMainForm::SaveMainInterface");
    }
}

void TOrvCMainForm::LoadMainInterface()
{
    const QString file = AppDir() + IfaceFile;
    try {
        const bool exists = QFile::exists(file);
        platform::IniFile ini(file);
        NUQ_RestoreWindowState(*this, ini, DocksSection, DocksKey,
                               "TOrvCMainForm::LoadMainInterface");

        NUQ_LoadFormPlacement(this, file, IfaceSection);
        if (!exists)
            setWindowState(windowState() | Qt::WindowMaximized);

        if (const QMenu *geo = Submenu("mmGeography")) {
            int n = 0;
            for (QAction *item : geo->actions()) {
                const bool down = ini.ReadBool(
                    IfaceSection, QStringLiteral("Geo_Tool_Down_%1").arg(n++), item->isChecked());
                if (item->isCheckable())
                    item->setChecked(down);
            }
        }
        const QRect r = TBEditor->GetNoDockRect();
        const int left = ini.ReadInteger(IfaceSection, QStringLiteral("Editor_Left"), r.left());
        const int right =
            ini.ReadInteger(IfaceSection, QStringLiteral("Editor_Right"), r.left() + r.width());
        const int top = ini.ReadInteger(IfaceSection, QStringLiteral("Editor_Top"), r.top());
        const int bottom =
            ini.ReadInteger(IfaceSection, QStringLiteral("Editor_Bottom"), r.top() + r.height());
        TBEditor->FSetNoDockRect(OnScreen(QRect(left, top, std::clamp(right - left, 0, 10000),
                                                std::clamp(bottom - top, 0, 10000))));
        if (ScheduleMap) {
            ScheduleMap->FSetTreeWidth(ini.ReadInteger(IfaceSection, QStringLiteral("Editor_Tree"),
                                                       ScheduleMap->FGetTreeWidth()));
            ScheduleMap->SetShowTrips(ini.ReadBool(IfaceSection, QStringLiteral("Use_Rounds"),
                                                   ScheduleMap->GetShowTrips()));
        }
        const int mode = ini.ReadInteger(IfaceSection, QStringLiteral("Tools_view_mode"), 0);
        const int skin = ini.ReadInteger(IfaceSection, QStringLiteral("Toolbar_Skin"), 1);
        NUQ_SetSkinOptions(skin, mode);
        PagesViewMode = static_cast<std::uint8_t>(
            ini.ReadInteger(IfaceSection, QStringLiteral("Pages_view_mode"), 0));
        ApplyPagesViewMode();

        if (!NUQ_LoadGridsLayout(this, file, IfaceSection))
            throw std::runtime_error("The grid layouts could not be loaded");
    } catch (...) {
        AReportCaught("TOrvCMainForm::LoadMainInterface");
    }
}

QWidget *TOrvCMainForm::FilterParent(const QString &name, QString *resolvedName) const
{
    QWidget *found = name.isEmpty() ? nullptr : findChild<QWidget *>(name);
    if (!found) {
        found = TBFilters;
        *resolvedName = TBFilters->objectName();
    } else {
        *resolvedName = name;
    }
    if (auto *dock = qobject_cast<QDockWidget *>(found))
        return dock->widget();
    return found;
}

bool TOrvCMainForm::SaveFiltersFile(bool defaultFile, QString *error)
{
    if (!FilterTool)
        return true;
    QByteArray out;
    for (int i = 0; i < FilterTool->Count(); ++i) {
        const _VokObjectItem &object = *FilterTool->Object(i);
        // Where the panel is now: panels pushed aside come back as seen.
        const QRect b = object.control ? object.control->geometry() : object.bounds;
        AppendFilterRecord(out, {object.kind, b.left(), b.top(), b.left() + b.width(),
                                 b.top() + b.height(), object.fieldName, object.caption,
                                 object.parentName});
    }
    // Written beside the old file and renamed over it: a failed write leaves
    // the previous file as it was.
    const QString path = AppDir() + (defaultFile ? DefaultFiltersFile : FiltersFile);
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk) shows in write()'s count.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        written = file.write(out) == out.size() && file.commit();
    }
    if (written)
        return true;
    const QString reason = file.errorString();
    file.cancelWriting();
    LogFailure("The filter file could not be written", "TOrvCMainForm::SaveFiltersFile");
    if (error)
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    return false;
}

bool TOrvCMainForm::LoadFiltersFile(bool defaultFile)
{
    if (!FilterTool || !TBFilters)
        return false;
    QFile file(AppDir() + (defaultFile ? DefaultFiltersFile : FiltersFile));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size <= 0 || size > MaxFilterFileSize)
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.size() != size)
        return false;

    try {
        FilterTool->Clear();
        std::vector<FilterRecord> records;
        const bool complete = DecodeFilterRecords(bytes, records);
        for (const FilterRecord &record : records) {
            if (!VokToolObject::IsKnownKind(record.kind))
                return false;
            // No field ends before it begins, nor beyond the panel's reach:
            // bounds like that are damage, and a field placed by them could
            // lie thousands of pixels down the panel, which then stretches
            // the window past the screen.
            if (record.right < record.left || record.bottom < record.top ||
                record.right > FilterPanelReach || record.bottom > FilterPanelReach)
                return false;

            QString resolved;
            QWidget *parent = FilterParent(record.parentName, &resolved);
            // An empty name would match any object.
            if (!record.fieldName.isEmpty())
                FilterTool->DeleteObject(parent, nullptr, record.fieldName);
            const qint64 width = qint64{record.right} - record.left;
            const qint64 height = qint64{record.bottom} - record.top;
            // Positions from the file are kept inside the panel's reach, so
            // no edge computed from them can overflow.
            QRect bounds(static_cast<int>(std::clamp<qint64>(record.left, 0, FilterPanelReach)),
                         static_cast<int>(std::clamp<qint64>(record.top, 0, FilterPanelReach)),
                         static_cast<int>(std::clamp<qint64>(width, 0, FilterPanelReach)),
                         static_cast<int>(std::clamp<qint64>(height, 0, FilterPanelReach)));
            _VokObjectItem *object = FilterTool->CreateObject(parent, bounds, record.kind,
                                                              record.caption, record.fieldName);
            if (!object)
                return false;
            object->parentName = resolved;
            VokSetObjectEnabled(*object, NUQ_IsOnline());
            if (record.kind == _VokObjectItem::LabelledComboBox)
                BindFilterCombo(*object);
        }
        return complete;
    } catch (...) {
        return false;
    }
}
