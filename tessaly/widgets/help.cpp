#include "tessaly/widgets/help.h"

#include "platform/ini_file.h"
#include "platform/widgets/message_box.h"
#include "tessaly/common/file_helpers.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <array>
#include <exception>

namespace {

// Commands of the help viewer by index.
constexpr std::array<int, 18> HelpCommands = {0, 15, 18, 2, 1, 0, 0,  0, 14,
                                              0, 13, 0,  0, 0, 0, 16, 3, 17};

QString HelpDir()
{
    return QString::fromStdString(AGetAppDir()) + QStringLiteral("Help/");
}

// A compiled help file needs a viewer that knows its format; the desktop's
// handler for the file opens it when there is one.
bool ShowCompiledHelp()
{
    const QString file = HelpDir() + QStringLiteral("QelSchedulerTutorial.chm");
    return QFileInfo::exists(file) && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// The internet shortcut's address; only a web address is opened, never a
// program or a local file that a changed shortcut might name.
bool OpenTutorialLink()
{
    platform::IniFile shortcut(HelpDir() + QStringLiteral("qel_tuto.url"));
    const QUrl url(
        shortcut.ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString()));
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace

int NUQ_HelpCommand(int index)
{
    if (index < 0 || index >= static_cast<int>(HelpCommands.size()))
        return 0;
    return HelpCommands[static_cast<std::size_t>(index)];
}

void NUQ_ShowHelp(int index, int data)
{
    // The desktop's handler opens the file at its default topic: the command
    // (NUQ_HelpCommand) and its data have no counterpart there.
    Q_UNUSED(index);
    Q_UNUSED(data);
    try {
        if (ShowCompiledHelp() || OpenTutorialLink())
            return;
        NUQ_MessageBox(nullptr, QStringLiteral("Sorry. Can't launch browser"),
                       QStringLiteral("NETWORK ERROR"), platform::MB_ICONERROR);
    } catch (const std::exception &) {
        // Help reports nothing else.
    }
}
