// A window's kept layout is handed to Qt only when it is what this program
// wrote with this Qt: a damaged or foreign state leaves the default layout
// and one report, never a crash inside Qt's reader.

#include "tessaly/widgets/window_state_seal.h"

#include "platform/ini_file.h"
#include "tessaly/common/global_error.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The state is stored under this section and key, with side entries at the key plus _Check and
// plus _Qt, which the cases below delete or rewrite.
const QString Section = QStringLiteral("MAINFRM_Docks");
const QString Key = QStringLiteral("Window_State");

// Two docks in two areas: the shape of the state that crashed Qt.
std::unique_ptr<QMainWindow> TwoDockWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QLabel(QStringLiteral("centre")));
    const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea};
    for (int i = 0; i < 2; ++i) {
        auto *dock = new QDockWidget(QStringLiteral("dock"), window.get());
        dock->setObjectName(QStringLiteral("dock%1").arg(i));
        dock->setWidget(new QLabel(QStringLiteral("inside")));
        window->addDockWidget(areas[i], dock);
    }
    return window;
}

// Qt's state: two ints (marker, version), the dock marker byte, the area
// count, then per area its index, its size and its items.
constexpr int FirstAreaIndexAt = 13;

// Returns a copy of the state with the four bytes in front of the second area's size and items set
// to index, or an empty array when no second marker is found or the spot would fall at or before
// the first area's index.
QByteArray WithSecondAreaIndex(QByteArray state, quint32 index)
{
    // The second area's items begin at the second sequence marker (0xfc);
    // its index and size (three ints) stand before it.
    const int second = state.indexOf(char(0xfc), state.indexOf(char(0xfc)) + 1);
    // Three ints of four bytes each stand before the marker; the first of them is the area index.
    const int at = second - 12;
    if (second < 0 || at <= FirstAreaIndexAt)
        return {};
    for (int i = 0; i < 4; ++i)
        state[at + i] = char(index >> (24 - 8 * i));
    return state;
}

class WindowStateSealTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every report is collected so a test can check how many there were; TearDown removes the
        // hook.
        AOnGlobalError = [this](const std::string &report) { reports.push_back(report); };
    }
    void TearDown() override { AOnGlobalError = nullptr; }

    QTemporaryDir dir;
    // The file lives in the temporary directory and goes away with it.
    QString file = dir.filePath(QStringLiteral("nuq_iface6.dat"));
    std::vector<std::string> reports;
};

TEST_F(WindowStateSealTest, OnlyTheStateThisProgramWroteIsRestored)
{
    auto saved = TwoDockWindow();
    // A hidden dock1 differs from the default layout, so a restore that succeeded can be told
    // apart from one that did nothing.
    saved->findChild<QDockWidget *>(QStringLiteral("dock1"))->hide();
    {
        platform::IniFile ini(file);
        NUQ_SaveWindowState(*saved, ini, Section, Key);
        ini.UpdateFile();
    }
    const QByteArray state = QByteArray::fromBase64(
        platform::IniFile(file).ReadString(Section, Key, QString()).toLatin1());
    // Makes sure the patching helper finds its place in this state before the cases rely on it.
    ASSERT_FALSE(WithSecondAreaIndex(state, 1032195).isEmpty());

    const struct
    {
        const char *name;
        std::function<void(platform::IniFile &)> change;
        bool restored;
    } cases[] = {
        {"as written", [](platform::IniFile &) {}, true},
        {"second area index damaged",
         [&](platform::IniFile &ini) {
             // Only the state changes here; its _Check and _Qt entries stay as they were written.
             ini.WriteString(Section, Key,
                             QString::fromLatin1(WithSecondAreaIndex(state, 1032195).toBase64()));
         },
         false},
        {"second area index at the top of int",
         [&](platform::IniFile &ini) {
             ini.WriteString(
                 Section, Key,
                 QString::fromLatin1(WithSecondAreaIndex(state, 0x7fffffff).toBase64()));
         },
         false},
        {"written before checksums were kept",
         [](platform::IniFile &ini) {
             // Removing both side entries gives a file with the state alone.
             ini.DeleteKey(Section, Key + QStringLiteral("_Check"));
             ini.DeleteKey(Section, Key + QStringLiteral("_Qt"));
         },
         false},
        {"another Qt named",
         [](platform::IniFile &ini) {
             ini.WriteString(Section, Key + QStringLiteral("_Qt"), QStringLiteral("6.0.0"));
         },
         false},
        {"not base64",
         [](platform::IniFile &ini) { ini.WriteString(Section, Key, QStringLiteral("AAA*")); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // Each case edits its own fresh copy, so every case starts from the file as it was
        // written.
        const QString copy = dir.filePath(QStringLiteral("case.dat"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(file, copy));
        {
            platform::IniFile ini(copy);
            c.change(ini);
            ini.UpdateFile();
        }
        auto window = TwoDockWindow();
        // The default layout is taken before the restore so a refused restore can be shown to have
        // left it untouched.
        const QByteArray before = window->saveState();
        const bool ok =
            NUQ_RestoreWindowState(*window, platform::IniFile(copy), Section, Key, "Test::Restore");
        EXPECT_EQ(ok, c.restored);
        const auto *dock = window->findChild<QDockWidget *>(QStringLiteral("dock1"));
        if (c.restored) {
            EXPECT_TRUE(dock->isHidden()) << "the kept layout comes back";
            EXPECT_TRUE(reports.empty());
        } else {
            EXPECT_EQ(window->saveState(), before) << "the default layout stays";
            ASSERT_EQ(reports.size(), 1u);
            // The report names the copied file and the section, and the caller's tag follows on a
            // line of its own.
            EXPECT_NE(reports[0].find("case.dat [MAINFRM_Docks] was not restored"),
                      std::string::npos)
                << reports[0];
            EXPECT_NE(reports[0].find("\nTest::Restore"), std::string::npos);
        }
    }
}

TEST_F(WindowStateSealTest, NothingKeptRestoresNothingAndSaysNothing)
{
    auto window = TwoDockWindow();
    // A file with no state at all counts as success and gives no report.
    EXPECT_TRUE(NUQ_RestoreWindowState(*window, platform::IniFile(file), Section, Key, "Test"));
    EXPECT_TRUE(reports.empty());
}

} // namespace
