#include "support/x_server.h"

#include "support/wait_for.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>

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
    return WaitFor(
        [&] {
            const QRect frame = window.frameGeometry();
            return frame.size() != window.size() && (!outer || outer(frame));
        },
        waitMs);
}

} // namespace test_support
