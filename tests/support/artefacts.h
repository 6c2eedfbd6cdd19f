#pragma once
// Screenshots kept as test artefacts: a widget grabbed into a PNG under the
// artefacts folder ($TESSALY_ARTEFACTS, else "artefacts" in the build folder).

#include <QString>

class QWidget;

namespace test_support {

// The folder, created when missing.
QString ArtefactsDir();

// Grabs `widget` (its window when `wholeWindow`) into "<name>.png"; returns
// the file's path, or an empty string when the picture could not be written.
QString SaveArtefact(QWidget *widget, const QString &name, bool wholeWindow = false);

} // namespace test_support
