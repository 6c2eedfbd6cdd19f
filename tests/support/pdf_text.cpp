/*
 * Runs poppler's pdftotext as a child process, once with -v to see whether it starts and once to
 * print a PDF's text with its layout.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QStringList>

namespace test_support {

bool HavePdfText()
{
    return QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) == 0;
}

QString PdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Running past five seconds or exiting non-zero gives an empty string.
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace test_support
