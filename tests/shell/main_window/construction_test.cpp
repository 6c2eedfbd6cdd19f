// Building and tearing down the main window: the per-run cache, the order of
// the destructor's steps under their own guards, a send thread that does not
// end, the clean-up of caches earlier runs left, and a failed start.

#include "main_window_fixture.h"

#include "platform/local_session.h"
#include "support/wait_for.h"
#include "tessaly/cache/cache_directory.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/shell/splash_form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// A send thread that ignores the request to stop until the test lets it go.
class StubbornSendThread : public OrvClientSendTh
{
public:
    StubbornSendThread(QObject *owner, platform::SocketWriter *socket)
        : OrvClientSendTh(owner, 1224, socket, Timing())
    {}
    ~StubbornSendThread() override { Join(); }

    static SendThreadTiming Timing()
    {
        SendThreadTiming t;
        t.DestroyWaitMs = 50;
        return t;
    }

    static inline std::atomic<bool> Release{false};

protected:
    void Execute() override
    {
        while (!Release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST_F(MainWindowTest, CacheLivesInALockedDirectoryAndGoesWithTheWindow)
{
    TOrvCMainForm &w = Build();
    EXPECT_EQ(MainFormInstance, &w);
    ASSERT_FALSE(CacheDirectory.empty());
    const QString cacheDir = QString::fromStdString(CacheDirectory);
    EXPECT_TRUE(cacheDir.startsWith(dir.path() + QStringLiteral("/SCTEMP_")));
    EXPECT_TRUE(QFileInfo::exists(cacheDir + QStringLiteral("cache.lock")));
    const QString alias = QString::fromStdString(CacheAliasName);
    EXPECT_TRUE(alias.startsWith(QStringLiteral("QelSClient_")));
    EXPECT_EQ(alias.mid(11), QFileInfo(cacheDir.chopped(1)).fileName().mid(7));
    EXPECT_TRUE(platform::LocalSession::IsAlias(alias));
    EXPECT_TRUE(
        platform::LocalSession::GetTableNames(alias).contains(QStringLiteral("disp_order")));
    EXPECT_NE(DataModule, nullptr);
    EXPECT_NE(SendThread, nullptr);

    // A second clean-up while the window lives leaves its own cache alone.
    EXPECT_EQ(ARemoveStaleCacheDirectories(dir.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(cacheDir));

    window.reset();
    EXPECT_FALSE(QFileInfo::exists(cacheDir));
    EXPECT_FALSE(platform::LocalSession::IsAlias(alias));
    EXPECT_EQ(SendThread, nullptr);
    EXPECT_EQ(MainFormInstance, nullptr);
    EXPECT_EQ(DataModule, nullptr);
    EXPECT_TRUE(CacheDirectory.empty());
}

// The window gives the order statuses their colours and every book it owns
// its save and delete handlers.
TEST_F(MainWindowTest, ConstructionFillsTheStatusColoursAndGivesBooksTheHandlers)
{
    StatusNames->Clear();
    StatusNames->Add("stale", 1);
    TOrvCMainForm &w = Build();
    ASSERT_EQ(StatusNames->Count(), 5);
    EXPECT_EQ(StatusNames->Items.front().Text, "Ordered");
    EXPECT_EQ(StatusNames->Items.back().Text, "Deleted");
    for (int i = 0; i < DataModule->Bridges.Count(); ++i) {
        SCOPED_TRACE(DataModule->Bridges[i]->TableName);
        EXPECT_TRUE(DataModule->Bridges[i]->Selection.OnPost);
        EXPECT_TRUE(DataModule->Bridges[i]->Selection.OnDelete);
    }
    // Offline nothing is saved.
    TABook &selection = DataModule->BridgeByTable("disp_order", true)->Selection;
    selection.Add(new TABookItem);
    selection.Item(0)->SetValue(0, 5);
    selection.Item(0)->AddUpdate("status", "Hold");
    EXPECT_EQ(selection.DoPost(101), 0);
    EXPECT_EQ(&w, MainFormInstance);
}

TEST_F(MainWindowTest, DestructorRunsEveryStepInOrderAndWaitsBoundedForTheSendThread)
{
    StubbornSendThread::Release = false;
    options.SendThreadWaitMs = 100;
    options.MakeSendThread = [](TOrvCMainForm &w) -> OrvClientSendTh * {
        return new StubbornSendThread(&w, w.ClntSocket);
    };
    QStringList steps;
    QElapsedTimer clock;
    qint64 sendThreadStart = -1;
    qint64 sendThreadEnd = -1;
    options.OnDestructorStep = [&](const char *step) {
        const QString name = QLatin1String(step);
        steps << name;
        if (name == QLatin1String("StopSendThread"))
            sendThreadStart = clock.elapsed();
        if (name == QLatin1String("FreePrintMaster"))
            sendThreadEnd = clock.elapsed();
        if (name == QLatin1String("SaveSettings"))
            throw std::runtime_error("disk full");
    };

    Build();
    const QString cacheDir = QString::fromStdString(CacheDirectory);
    // Lets the thread go a while after the bounded wait gave up.
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        StubbornSendThread::Release = true;
    });
    clock.start();
    window.reset();
    releaser.join();

    EXPECT_EQ(steps, (QStringList{"SaveSettings", "DockEditor", "CloseForms", "FreeEditors",
                                  "FreeHistory", "FreeGeoMaps", "FreeBooks", "StopSendThread",
                                  "FreePrintMaster", "RemoveCache", "FreeMap"}));
    EXPECT_GE(sendThreadEnd - sendThreadStart, 300) << "the thread object outlives its thread";
    EXPECT_FALSE(QFileInfo::exists(cacheDir)) << "a failed step skips nothing after it";
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("nuq_setup6.dat"))))
        << "the failed step wrote nothing";
}

TEST_F(MainWindowTest, StaleCachesAreClearedOnlyWhenUnlockedAndOnlyOfCacheFiles)
{
    QDir root(dir.path());
    // A left-over with cache files only: removed.
    root.mkdir(QStringLiteral("SCTEMP_1"));
    Touch(Path(QStringLiteral("SCTEMP_1/local_cache.sqlite")));
    Touch(Path(QStringLiteral("SCTEMP_1/local_cache.sqlite-journal")));
    Touch(Path(QStringLiteral("SCTEMP_1/cache.lock")));
    // A left-over holding a foreign file: the cache files go, the rest stays.
    root.mkdir(QStringLiteral("SCTEMP_2"));
    Touch(Path(QStringLiteral("SCTEMP_2/local_cache.sqlite")));
    Touch(Path(QStringLiteral("SCTEMP_2/notes.txt")));
    // A cache in use by a running copy: untouched.
    CacheDirectoryLock held;
    ASSERT_TRUE(held.Acquire(Path(QStringLiteral("SCTEMP_3")), nullptr));
    Touch(Path(QStringLiteral("SCTEMP_3/local_cache.sqlite")));
    // A link to somebody's directory and a file of the same kind of name:
    // neither followed nor touched.
    QTemporaryDir elsewhere;
    Touch(elsewhere.filePath(QStringLiteral("local_cache.sqlite")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), Path(QStringLiteral("SCTEMP_4"))));
    Touch(Path(QStringLiteral("SCTEMP_5")));
    // Not a cache's name.
    root.mkdir(QStringLiteral("sctemp_6"));
    Touch(Path(QStringLiteral("sctemp_6/local_cache.sqlite")));

    EXPECT_EQ(ARemoveStaleCacheDirectories(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("SCTEMP_1"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("SCTEMP_2/notes.txt"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("SCTEMP_2/local_cache.sqlite"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("SCTEMP_3/local_cache.sqlite"))));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("SCTEMP_4"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("local_cache.sqlite"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("SCTEMP_5"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("sctemp_6/local_cache.sqlite"))));

    held.RemoveDirectory();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("SCTEMP_3"))));
}

TEST_F(MainWindowTest, StartRemovesLeftOverCachesAndAliases)
{
    QDir(dir.path()).mkdir(QStringLiteral("SCTEMP_77"));
    Touch(Path(QStringLiteral("SCTEMP_77/local_cache.sqlite")));
    const struct
    {
        const char *alias;
        bool removed;
    } aliases[] = {
        {"QelSClient_77", true},
        {"QelSClient_", true},
        {"QelSClient77", false},
    };
    for (const auto &a : aliases)
        platform::LocalSession::AddAlias(QLatin1String(a.alias), dir.path());

    Build();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("SCTEMP_77"))));
    for (const auto &a : aliases)
        EXPECT_EQ(platform::LocalSession::IsAlias(QLatin1String(a.alias)), !a.removed) << a.alias;
    platform::LocalSession::DeleteAlias(QStringLiteral("QelSClient77"));
}

// A program folder the program cannot write to (missing, or on a read-only
// file system, which stops even an administrator) fails the start: the box
// names the folder and why it must be writable.
TEST_F(MainWindowTest, FailedStartWarnsClosesAndSavesNothing)
{
    const struct
    {
        const char *name;
        QString folder;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing/program"))},
        {"read-only file system", QStringLiteral("/proc/self")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        options.ProgramDir = c.folder;
        TOrvCMainForm &w = Build();
        EXPECT_TRUE(w.StartFailed);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(
            boxes.at(0).startsWith(QStringLiteral("Starting error..|The program folder\n") +
                                   QDir::toNativeSeparators(w.AppDir()) +
                                   QStringLiteral("\nmust be writable: the program keeps "
                                                  "its settings files and its local cache")))
            << boxes.at(0).toStdString();
        EXPECT_TRUE(boxes.at(0).endsWith(QStringLiteral("|48")));
        w.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.isVisible()) << "the posted close request closed the window";
        window.reset();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST_F(MainWindowTest, SplashShowsWhileBuildingAndGoesAtTheFirstShowing)
{
    // The shipped default filters: a start without a message.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/data/nuq_defflt6.dat"),
                            Path(QStringLiteral("nuq_defflt6.dat"))));
    options.ShowSplash = true;
    // The window is built while the splash pauses; the splash is still seen
    // for its whole pause before the window can be shown.
    QElapsedTimer built;
    built.start();
    TOrvCMainForm &w = Build();
    EXPECT_GE(built.elapsed(), TOrvC30StartForm::StartPauseMs);
    ASSERT_TRUE(w.Splash);
    EXPECT_TRUE(w.Splash->isVisible());
    EXPECT_FALSE(w.Splash->ClosingAllowed);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!w.Splash || !w.Splash->isVisible());
}

// A message of the start opens with the splash gone: under the stay-on-top
// splash the box would be hidden and the start would seem to hang.
TEST_F(MainWindowTest, StartMessagesAreNotHiddenUnderTheSplash)
{
    const struct
    {
        const char *name;
        QString folder;
        const char *caption;
    } cases[] = {
        {"no filter files", QString(), "Warning|"},
        {"failed start", dir.filePath(QStringLiteral("missing/program")), "Starting error..|"},
    };
    options.ShowSplash = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        QStringList splashUnder;
        answer = [&](const QString &, const QString &caption, unsigned) {
            for (const QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<const TOrvC30StartForm *>(w) && w->isVisible())
                    splashUnder << caption;
            return 1;
        };
        if (!c.folder.isEmpty())
            options.ProgramDir = c.folder;
        Build();
        ASSERT_FALSE(boxes.filter(QLatin1String(c.caption)).isEmpty())
            << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(splashUnder.isEmpty()) << splashUnder.join(QLatin1Char(',')).toStdString();
        window.reset();
        answer = nullptr;
    }
}

TEST_F(MainWindowTest, FirstShowingAfterTheStartPausePaintsTheWindowAsItIsThen)
{
    // The start draws the window once into its own buffer while it pauses;
    // what changes after that must still be on screen at the first showing.
    options.ShowSplash = true;
    TOrvCMainForm &w = Build();
    ASSERT_TRUE(w.testAttribute(Qt::WA_WState_Created)) << "drawn during the pause";
    ASSERT_GE(w.OrdMapPages->count(), 2);
    w.OrdMapPages->setCurrentIndex((w.OrdMapPages->currentIndex() + 1) % w.OrdMapPages->count());
    w.show();
    ASSERT_TRUE(
        test_support::WaitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
    const QImage shown =
        w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected) << "the first showing paints what the window holds then";
}
