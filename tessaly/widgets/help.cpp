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

// Commands of the help viewer that mean something here.
constexpr int DisplayTopic = 0;
constexpr int DisplayToc = 1;
constexpr int DisplayIndex = 2;
constexpr int DisplaySearch = 3;
constexpr int HelpContext = 15;
constexpr int CloseAll = 18;

// The tutorial's task pages by help context number, from 1.
constexpr std::array<const char *, 9> TopicPages = {"connecting", "orders",    "filters",
                                                    "schedule",   "geography", "editing",
                                                    "search",     "printing",  "look"};

QString HelpDir()
{
    if (!NUQ_HelpFolder.isEmpty())
        return NUQ_HelpFolder.endsWith(QLatin1Char('/')) ? NUQ_HelpFolder
                                                         : NUQ_HelpFolder + QLatin1Char('/');
    return QString::fromStdString(AGetAppDir()) + QStringLiteral("Help/");
}

// A page of the shipped tutorial; false when it is not there or nothing
// opens it.
bool ShowTutorialPage(const QString &page)
{
    const QString file = HelpDir() + QStringLiteral("QelSchedulerTutorial/") + page;
    return QFileInfo::exists(file) && NUQ_OpenHelpUrl(QUrl::fromLocalFile(file));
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
    return NUQ_OpenHelpUrl(url);
}

} // namespace

QString NUQ_HelpFolder;

std::function<bool(const QUrl &url)> NUQ_OpenHelpUrl = [](const QUrl &url) {
    return QDesktopServices::openUrl(url);
};

QString NUQ_HelpTopicPage(int context)
{
    if (context < 1 || context > static_cast<int>(TopicPages.size()))
        return {};
    return QLatin1String(TopicPages[static_cast<std::size_t>(context - 1)]) +
           QStringLiteral(".html");
}

int NUQ_HelpCommand(int index)
{
    if (index < 0 || index >= static_cast<int>(HelpCommands.size()))
        return 0;
    return HelpCommands[static_cast<std::size_t>(index)];
}

void NUQ_ShowHelp(int index, int data)
{
    try {
        bool shown = false;
        switch (NUQ_HelpCommand(index)) {
        case CloseAll:
            // No help window of ours stays open to close.
            return;
        case DisplayTopic:
        case DisplayToc:
        case DisplayIndex:
        case DisplaySearch:
            shown = ShowTutorialPage(QStringLiteral("index.html"));
            break;
        case HelpContext: {
            const QString page = NUQ_HelpTopicPage(data);
            shown = !page.isEmpty() && ShowTutorialPage(page);
            break;
        }
        default:
            // Pop-up texts, keyword look-ups and the context-menu helps have
            // no counterpart in the static pages.
            break;
        }
        if (shown || OpenTutorialLink())
            return;
        NUQ_MessageBox(nullptr, QStringLiteral("Sorry. Can't launch browser"),
                       QStringLiteral("NETWORK ERROR"), platform::MB_ICONERROR);
    } catch (const std::exception &) {
        // Help reports nothing else.
    }
}
