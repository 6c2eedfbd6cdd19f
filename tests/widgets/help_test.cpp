/*
 * Tests the help command table, what NUQ_ShowHelp opens or reports for each command and data
 * value, and that the shipped tutorial pages stay self-contained. A fixture points the help folder
 * at the source tree's help data and replaces both the URL opener and the message box with
 * recorders. Each call's effect is then read from the two recorded lists. On teardown the folder
 * is cleared and an opener that always fails is left in place.
 */
#include "tessaly/widgets/help.h"

#include "platform/widgets/message_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The trailing slash is part of the folder string that NUQ_HelpFolder is given.
const QString SourceHelp = QStringLiteral(TESSALY_SOURCE_DIR "/data/Help/");

TEST(Help, CommandTableAndItsDefault)
{
    // Indexes past the table, such as 18, 40 and -1, give command 0, the same as index 0.
    const std::pair<int, int> cases[] = {{0, 0},   {1, 15}, {2, 18},  {4, 1},  {8, 14}, {10, 13},
                                         {15, 16}, {16, 3}, {17, 17}, {18, 0}, {40, 0}, {-1, 0}};
    for (const auto &[index, command] : cases)
        EXPECT_EQ(NUQ_HelpCommand(index), command) << index;
}

// What NUQ_ShowHelp opens and says, with the sources as its help folder.
struct HelpFixture : ::testing::Test
{
    // Every box is recorded as caption and text joined by '|' and answered OK, so the tests see
    // what the user would have been told.
    HelpFixture()
        : hook([this](const QString &text, const QString &caption, unsigned) {
              boxes << caption + QLatin1Char('|') + text;
              return platform::IDOK;
          })
    {
        NUQ_HelpFolder = SourceHelp;
        NUQ_OpenHelpUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    // Leaves the globals so that a later caller opens nothing: no folder, and an opener that
    // reports failure.
    ~HelpFixture() override
    {
        NUQ_HelpFolder.clear();
        NUQ_OpenHelpUrl = [](const QUrl &) { return false; };
    }

    QList<QUrl> opened;
    QStringList boxes;
    platform::ScopedMessageBoxHook hook;
};

TEST_F(HelpFixture, CommandsOpenTheShippedPages)
{
    struct Case
    {
        int index;
        int data;
        // Null and empty mean different things here: null expects neither a URL nor a box, while
        // empty expects the browser error box.
        const char *page; // empty: the box, null: nothing at all
    };
    const Case cases[] = {
        {0, 0, "index.html"},
        {4, 0, "index.html"},
        {3, 0, "index.html"},
        {16, 0, "index.html"},
        {1, 1, "connecting.html"},
        {1, 3, "filters.html"},
        {1, 9, "look.html"},
        {1, 0, ""},
        {1, 99, ""},
        {10, 0, ""},
        {8, 0, ""},
        {15, 0, ""},
        {17, 0, ""},
        {2, 0, nullptr},
    };
    for (const Case &c : cases) {
        opened.clear();
        boxes.clear();
        NUQ_ShowHelp(c.index, c.data);
        // Index 2 does nothing at all, not even an error box.
        if (!c.page) {
            EXPECT_TRUE(opened.isEmpty() && boxes.isEmpty()) << c.index;
        } else if (!*c.page) {
            EXPECT_TRUE(opened.isEmpty()) << c.index << "/" << c.data << " no web link is shipped";
            EXPECT_EQ(boxes,
                      QStringList{QStringLiteral("NETWORK ERROR|Sorry. Can't launch browser")})
                << c.index << "/" << c.data;
        } else {
            // A shipped page opens as exactly one local file URL, named as the case says, with no
            // box.
            ASSERT_EQ(opened.size(), 1) << c.index << "/" << c.data;
            EXPECT_TRUE(opened.front().isLocalFile());
            EXPECT_EQ(QFileInfo(opened.front().toLocalFile()).fileName(), QLatin1String(c.page));
            EXPECT_TRUE(boxes.isEmpty());
        }
    }
}

TEST_F(HelpFixture, PagesLinkOnlyToEachOtherAndRunNothing)
{
    const QDir dir(SourceHelp + QStringLiteral("QelSchedulerTutorial"));
    const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    // Topic contexts are tried from 1 until one has no page, and each page named must be among the
    // tutorial's files.
    for (int context = 1; !NUQ_HelpTopicPage(context).isEmpty(); ++context)
        EXPECT_TRUE(pages.contains(NUQ_HelpTopicPage(context))) << context;
    // Captures the quoted value of every href or src attribute, the only links checked below.
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    for (const QString &page : pages) {
        QFile file(dir.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive))
            << page.toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // A target without a colon carries no scheme, so it can only be a path, and that path
            // must exist next to the page.
            EXPECT_FALSE(target.contains(QLatin1Char(':')))
                << page.toStdString() << " " << target.toStdString();
            EXPECT_TRUE(dir.exists(target)) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

} // namespace
