// The library shows its host the print interface and nothing else.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// Runs nm on the built library to list only the dynamic symbols it defines, demangled by -C. Every
// name must match the allowlist, and a fixed set of host entry points must be among them.
TEST(VokprintSymbols, ExportsOnlyTheHostInterface)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("-C"),
              QStringLiteral(TESSALY_DATA_DIR "/libvokprint.so")});
    // If nm does not end within 5000 ms, the assertion fails instead of hanging.
    ASSERT_TRUE(nm.waitForFinished(5000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
    const QStringList lines =
        QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    const QString classes = QStringLiteral(
        "(TCustomPrintMaster|TExternFont|APrintReportParams|TEventStrings|TCustomPrM_DrawParams|"
        "TPrM_DrawParams)");
    // Accepts a member of one of the six classes; the typeinfo, typeinfo name or vtable of one of
    // them; or the free symbol APrintOnGlobalError. Any other exported name fails the expectation
    // below.
    const QRegularExpression allowed(QStringLiteral("^(") + classes + QStringLiteral("::.*|") +
                                     QStringLiteral("(typeinfo|typeinfo name|vtable) for ") +
                                     classes + QStringLiteral("|APrintOnGlobalError)$"));
    QStringList names;
    for (const QString &line : lines) {
        // "<address> <type> <name>"
        const QString name = line.section(QLatin1Char(' '), 2);
        // section() takes everything from the third space-separated field to the end, so a
        // demangled signature that contains spaces, such as char const*, stays whole.
        names << name;
        EXPECT_TRUE(allowed.match(name).hasMatch()) << name.toStdString();
    }
    // The allowlist alone would pass an empty table, so these names, spelled as nm -C prints them,
    // prove that the interface really is exported.
    for (const char *needed :
         {"TCustomPrintMaster::Execute(PRINT_EXECUTE_TYPE)", "TCustomPrintMaster::Close()",
          "TCustomPrintMaster::SaveTo(char const*, char const*)", "APrintOnGlobalError",
          "TExternFont::SetStyle(unsigned char)", "APrintReportParams::SetName(char const*)",
          "TPrM_DrawParams::TPrM_DrawParams()", "TEventStrings::Add(QString const&)"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(needed))) << needed;
}
