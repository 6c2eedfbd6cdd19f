#pragma once
// A main window's toolbar and dock arrangement as this program keeps it in a
// settings file: Qt's state bytes in base64 under the caller's key, with the
// Qt version that wrote them ("<key>_Qt") and a checksum of both
// ("<key>_Check") beside them.
//
// Qt's own state reader trusts its input: a damaged dock area index makes it
// write outside its arrays. So a state is handed to Qt only when it is
// exactly what this program wrote, with this Qt; anything else leaves the
// window's default layout, and the reason goes to the error log.
//
// Main thread only; never throws.

#include <QByteArray>
#include <QString>

class QMainWindow;

namespace platform {
class IniFile;
}

// Writes the window's present state, its Qt version and checksum. Throws what
// the INI file throws.
void NUQ_SaveWindowState(const QMainWindow &window, platform::IniFile &ini, const QString &section,
                         const QString &key);

// The state kept under section/key. True with the bytes when they passed the
// check, true with no bytes when none is kept; false with the reason in
// `why` when one is kept that did not pass.
bool NUQ_ReadWindowState(const platform::IniFile &ini, const QString &section, const QString &key,
                         QByteArray *state, QString *why);

// Restores the window from the state kept under section/key. A state that
// does not pass the check, or that Qt refuses, is reported through
// AGlobalError as one report naming the file, the section and `operation`,
// and the window keeps its layout. True when nothing was kept or the state
// was restored.
bool NUQ_RestoreWindowState(QMainWindow &window, const platform::IniFile &ini,
                            const QString &section, const QString &key, const char *operation);
