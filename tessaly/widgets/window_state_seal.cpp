/*
 * Stores a QMainWindow's saveState bytes in an INI file as base64, together with the running Qt
 * version and a SHA-256 of the version and state. Stored bytes go back to restoreState only after
 * four checks pass: they decode, both companion keys are present, the checksum matches and the
 * version equals the running one. NUQ_RestoreWindowState wraps the read, turns any rejection into
 * a single AGlobalError report, and catches whatever is thrown.
 */
#include "tessaly/widgets/window_state_seal.h"

#include "platform/ini_file.h"
#include "tessaly/common/global_error.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMainWindow>

#include <exception>

namespace {

QString VersionKey(const QString &key)
{
    return key + QStringLiteral("_Qt");
}

QString CheckKey(const QString &key)
{
    return key + QStringLiteral("_Check");
}

// The version is part of the sum, so neither can be changed alone.
QString Checksum(const QString &version, const QByteArray &state)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(version.toUtf8());
    // The separator keeps a version and state that split at another point from giving the same
    // sum.
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(state);
    return QString::fromLatin1(hash.result().toHex());
}

QString RunningQt()
{
    return QString::fromLatin1(qVersion());
}

} // namespace

void NUQ_SaveWindowState(const QMainWindow &window, platform::IniFile &ini, const QString &section,
                         const QString &key)
{
    const QByteArray state = window.saveState();
    ini.WriteString(section, key, QString::fromLatin1(state.toBase64()));
    ini.WriteString(section, VersionKey(key), RunningQt());
    ini.WriteString(section, CheckKey(key), Checksum(RunningQt(), state));
}

bool NUQ_ReadWindowState(const platform::IniFile &ini, const QString &section, const QString &key,
                         QByteArray *state, QString *why)
{
    // Cleared first, so every false return and the nothing-kept case leave it empty.
    state->clear();
    const QString text = ini.ReadString(section, key, QString());
    if (text.isEmpty())
        return true;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *why = QStringLiteral("it is not base64");
        return false;
    }
    const QString version = ini.ReadString(section, VersionKey(key), QString());
    const QString check = ini.ReadString(section, CheckKey(key), QString());
    if (version.isEmpty() || check.isEmpty()) {
        *why = QStringLiteral("it has no checksum");
        return false;
    }
    // The sum is checked before the version, so an edited version reads as a mismatch rather than
    // as another Qt.
    if (check.compare(Checksum(version, *decoded), Qt::CaseInsensitive) != 0) {
        *why = QStringLiteral("it does not match its checksum");
        return false;
    }
    if (version != RunningQt()) {
        *why = QStringLiteral("it was written by Qt %1, this is Qt %2").arg(version, RunningQt());
        return false;
    }
    *state = *decoded;
    return true;
}

bool NUQ_RestoreWindowState(QMainWindow &window, const platform::IniFile &ini,
                            const QString &section, const QString &key, const char *operation)
{
    QByteArray state;
    QString why;
    try {
        // An empty state means nothing is kept: success without calling restoreState.
        if (NUQ_ReadWindowState(ini, section, key, &state, &why) &&
            (state.isEmpty() || window.restoreState(state)))
            return true;
        // `why` can only be empty here when the read passed and restoreState returned false.
        if (why.isEmpty())
            why = QStringLiteral("Qt refused it");
        AGlobalError(QStringLiteral("The window layout kept in %1 [%2] was not restored (%3); the "
                                    "default layout stays")
                         .arg(QFileInfo(ini.FileName()).fileName(), section, why)
                         .toStdString() +
                     "\n" + operation);
    } catch (...) {
        // Nothing escapes: any exception is reported under `operation` and counts as not restored.
        AReportCaught(operation);
    }
    return false;
}
