// Program start: one running copy per user and desktop, the colour-depth check and the
// splash window.
#include "platform/unique_handle.h"
#include "platform/widgets/message_box.h"
#include "support/wait_for.h"
#include "tessaly/shell/single_instance.h"
#include "tessaly/shell/splash_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A socket name no other test run uses.
QString uniqueName()
{
    static int counter = 0;
    return QStringLiteral("tessaly-test-%1-%2").arg(::getpid()).arg(++counter);
}

// Notes the objects whose stacking order changes (QWidget::raise), in order.
class ZOrderRecorder : public QObject
{
public:
    explicit ZOrderRecorder(std::vector<QObject *> &out) : Out(out) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            Out.push_back(watched);
        return false;
    }

private:
    std::vector<QObject *> &Out;
};

// Serves the event loop until `done` holds or five seconds pass.
// Leaves a socket file behind as a crashed copy would: bound, never served.
void leaveStaleSocket(const QString &path)
{
    const platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    ASSERT_TRUE(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_TRUE(QFile::exists(path));
}

TEST(SingleInstanceTest, SecondStartAsksTheFirstToRaiseAndEnds)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    int raised = 0;
    first.OnRaiseRequest = [&] { ++raised; };
    ASSERT_EQ(first.Claim(), SingleInstance::Result::FirstCopy);
    EXPECT_TRUE(first.IsListening());

    SingleInstance second(name);
    EXPECT_EQ(second.Claim(), SingleInstance::Result::AlreadyRunning);
    EXPECT_FALSE(second.IsListening());
    EXPECT_TRUE(test_support::WaitFor([&] { return raised == 1; }));

    SingleInstance third(name);
    EXPECT_EQ(third.Claim(), SingleInstance::Result::AlreadyRunning);
    EXPECT_TRUE(test_support::WaitFor([&] { return raised == 2; }));
}

TEST(SingleInstanceTest, StaleSocketOfACrashedCopyDoesNotBlockStarting)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    leaveStaleSocket(first.ServerPath());

    EXPECT_EQ(first.Claim(), SingleInstance::Result::FirstCopy);
    EXPECT_TRUE(first.IsListening());
    int raised = 0;
    first.OnRaiseRequest = [&] { ++raised; };

    // The taken-over socket works.
    SingleInstance second(name);
    EXPECT_EQ(second.Claim(), SingleInstance::Result::AlreadyRunning);
    EXPECT_TRUE(test_support::WaitFor([&] { return raised == 1; }));
}

TEST(SingleInstanceTest, EndedCopyLeavesTheWayFree)
{
    const QString name = uniqueName();
    QString path;
    {
        SingleInstance first(name);
        ASSERT_EQ(first.Claim(), SingleInstance::Result::FirstCopy);
        path = first.ServerPath();
    }
    EXPECT_FALSE(QFile::exists(path));
    SingleInstance next(name);
    EXPECT_EQ(next.Claim(), SingleInstance::Result::FirstCopy);
    EXPECT_TRUE(next.IsListening());
}

TEST(SingleInstanceTest, OtherTextsRaiseNothing)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_EQ(first.Claim(), SingleInstance::Result::FirstCopy);

    int raised = 0;
    first.OnRaiseRequest = [&] { ++raised; };
    QLocalSocket peer;
    peer.connectToServer(first.ServerPath());
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write("show\n" + QByteArray(200, 'x'));
    peer.waitForBytesWritten(1000);
    EXPECT_TRUE(test_support::WaitFor([&] {
        return peer.state() == QLocalSocket::UnconnectedState;
    })) << "a peer that keeps talking is dropped";
    EXPECT_EQ(raised, 0);
}

TEST(SingleInstanceTest, RaiseRestoresAMinimisedWindow)
{
    QWidget window;
    window.showMinimized();
    SingleInstance::RaiseWindow(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    SingleInstance::RaiseWindow(nullptr);
}

TEST(SingleInstanceTest, RaiseKeepsFloatingToolWindowsAboveTheWindow)
{
    // The window comes forward over everything, its own floating tool
    // windows included; they must go back above it, or they lie out of reach
    // behind it. A docked or hidden tool window is left where it is.
    QMainWindow window;
    auto *floating = new QDockWidget(QStringLiteral("floating"), &window);
    auto *docked = new QDockWidget(QStringLiteral("docked"), &window);
    auto *hidden = new QDockWidget(QStringLiteral("hidden"), &window);
    for (QDockWidget *dock : {floating, docked, hidden})
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
    floating->setFloating(true);
    hidden->setFloating(true);
    window.show();
    hidden->hide();

    std::vector<QObject *> raised;
    ZOrderRecorder recorder(raised);
    for (QWidget *w : std::initializer_list<QWidget *>{&window, floating, docked, hidden})
        w->installEventFilter(&recorder);
    SingleInstance::RaiseWindow(&window);
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised.front(), &window);
    EXPECT_EQ(raised.back(), floating) << "the floating tool window is raised after the window";
    EXPECT_EQ(std::count(raised.begin(), raised.end(), docked), 0);
    EXPECT_EQ(std::count(raised.begin(), raised.end(), hidden), 0);

    // A work dialog holds the window disabled: the tool window stays below
    // that dialog.
    raised.clear();
    window.setEnabled(false);
    SingleInstance::RaiseWindow(&window);
    EXPECT_EQ(std::count(raised.begin(), raised.end(), floating), 0);
}

TEST(SingleInstanceTest, RaiseBringsForwardWhatStandsInForAHiddenWindow)
{
    // The print window hides the main window while it is open and shows it
    // again when it closes: a second start brings the print window forward
    // (restored when minimised), and the main window stays hidden.
    QWidget window;
    window.show();
    QWidget standIn;
    standIn.showMinimized();
    window.hide();

    std::vector<QObject *> raised;
    ZOrderRecorder recorder(raised);
    window.installEventFilter(&recorder);
    standIn.installEventFilter(&recorder);
    SingleInstance::RaiseWindow(&window);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(standIn.isVisible());
    EXPECT_FALSE(standIn.isMinimized());
    EXPECT_EQ(raised, std::vector<QObject *>{&standIn});

    // With nothing shown in its place, the window itself comes back.
    standIn.hide();
    raised.clear();
    SingleInstance::RaiseWindow(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(raised, std::vector<QObject *>{&window});
}

TEST(SingleInstanceTest, NameSaysProgramAndUser)
{
    const QString name = SingleInstanceServerName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("TOrvCMainForm.")));
    EXPECT_TRUE(name.endsWith(QString::number(::getuid())));
    EXPECT_TRUE(SingleInstance(name).ServerPath().endsWith(QLatin1Char('/') + name));
}

TEST(SingleInstanceTest, OneCopyPerDesktop)
{
    // Another display of the same user is another desktop; a second screen
    // of the same X display is not.
    EXPECT_NE(SingleInstanceServerName(QStringLiteral(":0")),
              SingleInstanceServerName(QStringLiteral(":1")));
    const QByteArray saved = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":5.1");
    EXPECT_EQ(CurrentDesktopName(), QStringLiteral(":5"));
    qputenv("DISPLAY", saved);
    if (!savedWayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", savedWayland);

    // A desktop's name never reaches the file system as a path.
    for (const QString &desktop : {QStringLiteral("../../etc/x"), QStringLiteral("/run/wl-0"),
                                   QString(200, QLatin1Char('w'))}) {
        const QString name = SingleInstanceServerName(desktop);
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
        EXPECT_FALSE(name.contains(QLatin1String(".."))) << name.toStdString();
        EXPECT_LT(name.size(), 80) << name.toStdString();
    }

    // A copy on another desktop starts as a first copy.
    const QString suffix = uniqueName();
    SingleInstance first(SingleInstanceServerName(QStringLiteral(":0")) + suffix);
    SingleInstance other(SingleInstanceServerName(QStringLiteral(":1")) + suffix);
    SingleInstance same(SingleInstanceServerName(QStringLiteral(":0")) + suffix);
    EXPECT_EQ(first.Claim(), SingleInstance::Result::FirstCopy);
    EXPECT_EQ(other.Claim(), SingleInstance::Result::FirstCopy);
    EXPECT_TRUE(other.IsListening());
    EXPECT_EQ(same.Claim(), SingleInstance::Result::AlreadyRunning);
}

TEST(ColourDepthTest, ScreensOf256ColoursOrFewerAreRefused)
{
    for (int depth : {1, 4, 8})
        EXPECT_FALSE(IsColourDepthSupported(depth)) << depth;
    for (int depth : {15, 16, 24, 32})
        EXPECT_TRUE(IsColourDepthSupported(depth)) << depth;
    EXPECT_STREQ(ColourDepthMessage,
                 "Your computer supports a palette 256 colours.\n\nFor start of the programm  is "
                 "necessary\n not less 64K(16 bpp) colours!\n\n Please update your system "
                 "features...");
    EXPECT_TRUE(CheckScreenColourDepth()); // the offscreen screen has colours enough

    // The refusal is a plain box, answered like any other.
    QStringList boxes;
    platform::ScopedMessageBoxHook hook(
        [&](const QString &text, const QString &caption, unsigned flags) {
            boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags);
            return platform::IDOK;
        });
    EXPECT_TRUE(CheckColourDepth(16));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(CheckColourDepth(8));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error|") + QLatin1String(ColourDepthMessage) +
                                 QStringLiteral("|0")});
}

// Sends a key press to the splash as the keyboard would.
void pressKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void releaseMouseOn(QWidget *target)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

TEST(SplashFormTest, KeysAndClicksCloseOnlyWhenClosingIsAllowed)
{
    QWidget owner;
    struct Case
    {
        int key; // 0: a click on the picture
        bool closes;
    };
    const Case cases[] = {{Qt::Key_Escape, true}, {Qt::Key_Return, true}, {Qt::Key_Enter, true},
                          {Qt::Key_Space, true},  {Qt::Key_A, false},     {0, true}};
    for (bool allowed : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "allowed " << allowed << " key " << c.key);
            QPointer<TOrvC30StartForm> splash = new TOrvC30StartForm(&owner);
            EXPECT_FALSE(splash->ClosingAllowed);
            splash->ClosingAllowed = allowed;
            splash->show();
            if (c.key)
                pressKey(splash, c.key);
            else
                releaseMouseOn(splash->Image1);
            const bool closes = allowed && c.closes;
            EXPECT_EQ(splash->isVisible(), !closes);
            // A closed splash frees itself.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(splash.isNull(), closes);
            delete splash.data();
        }
    }
}

TEST(SplashFormTest, StartSplashIsPaintedOnceBeforeItReturns)
{
    // Counts the paints of the splash's picture, wherever they come from.
    struct PaintCounter : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Image1"))
                ++paints;
            return false;
        }
        int paints = 0;
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    QWidget owner;
    TOrvC30StartForm *splash = TOrvC30StartForm::ShowStartSplash(&owner, 0);
    QCoreApplication::instance()->removeEventFilter(&counter);
    EXPECT_TRUE(splash->IsOnScreen());
    EXPECT_TRUE(splash->PicturePainted);
    // Coming on screen paints it; a second painting would only hold up the
    // start.
    EXPECT_EQ(counter.paints, 1) << "the picture was drawn before the pause, once";
}

TEST(SplashFormTest, WindowIsThePictureBorderlessAndOnTop)
{
    auto owner = std::make_unique<QWidget>();
    auto *splash = TOrvC30StartForm::ShowStartSplash(owner.get(), 0);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), TOrvC30StartForm::SplashPicture().size());
    EXPECT_EQ(splash->size(), QSize(420, 240)) << "the compiled-in picture";
    EXPECT_EQ(splash->Image1->geometry(), QRect(QPoint(0, 0), splash->size()));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash->Image1->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(splash->font().pixelSize(), 11);
    pressKey(splash, Qt::Key_Escape);
    EXPECT_TRUE(splash->isVisible());

    // Owned by the window: goes with it.
    const QPointer<TOrvC30StartForm> watch = splash;
    owner.reset();
    EXPECT_TRUE(watch.isNull());
}

} // namespace
