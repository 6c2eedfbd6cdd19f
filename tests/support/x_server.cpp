#include "support/x_server.h"

#include "support/wait_for.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

namespace test_support {

QString XServerMissing(const char *tool)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("needs an X server (the xcb platform), not \"%1\"")
            .arg(QGuiApplication::platformName());
    if (tool && QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        return QStringLiteral("needs %1 on the path").arg(QLatin1String(tool));
    return {};
}

bool XTestsRequired()
{
    return qEnvironmentVariableIntValue("TESSALY_X_TESTS") == 1;
}

bool WaitForFrame(const QWidget &window, const std::function<bool(const QRect &outer)> &outer,
                  int waitMs)
{
    // The outer rectangle as the window system reports it once the window
    // manager has mapped the window. The widget's own copy of the frame is
    // taken at a move or resize only: one taken while the window manager was
    // still building the frame stays wrong (as small as 1x1, or off by the
    // title bar) for as long as the window is not moved again.
    return WaitFor(
        [&] {
            const QWindow *handle = window.windowHandle();
            if (!handle || !handle->isExposed())
                return false;
            const QRect frame = handle->frameGeometry();
            const QRect inner = handle->geometry();
            return frame != inner && frame.contains(inner) && (!outer || outer(frame));
        },
        waitMs);
}

} // namespace test_support
