/*
 * Finds the artefacts folder from the environment or the build folder, creating it when missing,
 * and saves a grab of a widget or of its whole window there as a PNG.
 */
#include "support/artefacts.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace test_support {

QString ArtefactsDir()
{
    QString dir = qEnvironmentVariable("TESSALY_ARTEFACTS");
    if (dir.isEmpty())
        dir = QStringLiteral(TESSALY_BUILD_DIR "/artefacts");
    QDir().mkpath(dir);
    return dir;
}

QString SaveArtefact(QWidget *widget, const QString &name, bool wholeWindow)
{
    if (!widget)
        return {};
    QWidget *target = wholeWindow ? widget->window() : widget;
    const QString path = QDir(ArtefactsDir()).filePath(name + QStringLiteral(".png"));
    // A failed save yields an empty path, not the intended one.
    return target->grab().save(path) ? path : QString();
}

} // namespace test_support
