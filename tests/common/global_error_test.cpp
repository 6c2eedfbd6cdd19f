/*
 * Checks the global error reporter. AGlobalError builds a report from an 8-character time stamp
 * "hh.nn.ss", the header " Application has error :", the text and a blank line. It hands that
 * report to the AOnGlobalError hook and, when ASaveErrorLog is set, appends it to a daily ERR_ log
 * in the current directory. AReportCaught turns the exception being handled into such a text,
 * AIsErrorLogSwitch reads the switch from a command-line argument and AErrorLogFileName names the
 * daily file. Both settings are globals and the log goes to the current directory, so the fixture
 * runs each test in a fresh temporary directory and resets the settings afterwards.
 */
#include "tessaly/common/global_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs each test inside its own current directory and restores the globals.
class GlobalErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary directory failed, the test would write logs into the real working
        // directory, so it stops here.
        ASSERT_TRUE(dir.isValid());
        // Saved before the switch so TearDown can return to it; the temporary directory is removed
        // only after TearDown, when nothing is running inside it any more.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        // Both globals go back to their defaults, switched off and no hook, so no test's settings
        // leak into the next one.
        ASaveErrorLog = false;
        AOnGlobalError = nullptr;
    }
    // Only files that match the daily log pattern count, which lets a test tell whether a report
    // produced a log.
    QStringList logFiles() const { return QDir(dir.path()).entryList({"ERR_*.log"}, QDir::Files); }

    QTemporaryDir dir;
    QString previous;
};

TEST_F(GlobalErrorTest, SwitchedOffAndNoHookTouchesNothing)
{
    // With the defaults, switch off and no hook, the report must go nowhere.
    AGlobalError("boom\nA::B");
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(GlobalErrorTest, HookGetsTheReportWithoutAFile)
{
    std::string received;
    AOnGlobalError = [&](const std::string &report) { received = report; };
    AGlobalError("boom\nASDMBridge::SetFilter");
    // Guards the substr calls: a report shorter than its 8-character stamp would make substr(8)
    // throw.
    ASSERT_GT(received.size(), 8u);
    EXPECT_EQ(received.substr(8), " Application has error :\nboom\nASDMBridge::SetFilter\n\n");
    // Positions 2 and 5 are the separators of "hh.nn.ss"; the digits change with the clock, so
    // only the dots are checked.
    EXPECT_EQ(received[2], '.');
    EXPECT_EQ(received[5], '.');
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(GlobalErrorTest, TwoReportsLandInOneDailyFileInOrderUserOnly)
{
    ASaveErrorLog = true;
    AGlobalError("first\nX::Y");
    // An empty text still produces a full report with its header.
    AGlobalError("");
    const QStringList files = logFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], QString::fromStdString(AErrorLogFileName(QDate::currentDate().year(),
                                                                 QDate::currentDate().month(),
                                                                 QDate::currentDate().day())));
    QFile file(dir.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const QList<QByteArray> lines = content.split('\n');
    // Worked split: the two reports are "stamp header\nfirst\nX::Y\n\n" and "stamp header\n\n\n".
    // Splitting at each '\n' gives header, "first", "X::Y", "", header, "", "", "", which is eight
    // pieces; the last one comes from the final line break.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].endsWith(" Application has error :"));
    EXPECT_EQ(lines[1], "first");
    EXPECT_EQ(lines[2], "X::Y");
    EXPECT_EQ(lines[3], "");
    EXPECT_TRUE(lines[4].endsWith(" Application has error :"));
    EXPECT_EQ(lines[5], "");
    // Line breaks are written as a bare '\n', never as "\r\n".
    EXPECT_FALSE(content.contains('\r'));
    struct stat st
    {};
    ASSERT_EQ(::stat(file.fileName().toLocal8Bit().constData(), &st), 0);
    // Only the owner may read and write the log; every group and other permission bit must be
    // clear.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(GlobalErrorTest, UnwritableDirectoryStillCallsTheHook)
{
    // Root ignores directory permission bits, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    // 0500 leaves the directory readable and searchable but not writable, so creating the log
    // fails.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
    ASaveErrorLog = true;
    int calls = 0;
    AOnGlobalError = [&](const std::string &) { ++calls; };
    AGlobalError("x");
    // The hook is still called exactly once even though saving the log failed.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(logFiles().isEmpty());
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
}

TEST_F(GlobalErrorTest, LogIsNotWrittenThroughASymbolicLink)
{
    ASaveErrorLog = true;
    const QDate today = QDate::currentDate();
    const QString name =
        QString::fromStdString(AErrorLogFileName(today.year(), today.month(), today.day()));
    const QString target = dir.filePath("target");
    // Creates a link with today's log name that points at a file which does not exist yet; if the
    // log followed links, writing it would create that target.
    ASSERT_TRUE(QFile::link(target, dir.filePath(name)));
    AGlobalError("x");
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(GlobalErrorTest, ReportCaughtGivesTheMessageAndTheOperation)
{
    // Each report without its time stamp "hh.nn.ss".
    std::vector<std::string> texts;
    // Strips the 8-character stamp so the rest of each report can be compared exactly.
    AOnGlobalError = [&](const std::string &report) { texts.push_back(report.substr(8)); };
    const struct
    {
        std::function<void()> fail;
        const char *where;
        const char *text;
    } cases[] = {
        {[] { throw std::runtime_error("boom"); }, "ASDMBridge::SetFilter",
         "boom\nASDMBridge::SetFilter"},
        {[] { throw std::out_of_range(""); }, "TOrvCMainForm::Connect", "\nTOrvCMainForm::Connect"},
        {[] { throw 42; }, "NUQ_SetModalMode", "Unknown error\nNUQ_SetModalMode"},
        {[] { throw std::string("not an exception"); }, "NUQ_SendNetMessage",
         "Unknown error\nNUQ_SendNetMessage"},
    };
    for (const auto &c : cases) {
        try {
            c.fail();
        } catch (...) {
            // Called inside the catch block so that the thrown object is still the exception being
            // handled.
            AReportCaught(c.where);
        }
    }
    // Outside a catch block there is nothing to name.
    AReportCaught("X::Y");
    // One report for each case, plus the one made outside any catch block.
    ASSERT_EQ(texts.size(), std::size(cases) + 1);
    const auto report = [](const std::string &text) {
        return " Application has error :\n" + text + "\n\n";
    };
    // A std::exception contributes its what() text; an empty one leaves only a line break before
    // the operation. Any other thrown type, here an int or a std::string, gives "Unknown error".
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(texts[i], report(cases[i].text));
    EXPECT_EQ(texts.back(), report("Unknown error\nX::Y"));
}

TEST_F(GlobalErrorTest, ReportCaughtLeavesTheExceptionBeingHandled)
{
    // The hook throws on purpose: AReportCaught must contain that throw, or it would replace the
    // exception being handled.
    AOnGlobalError = [](const std::string &) { throw std::runtime_error("hook"); };
    std::string rethrown;
    try {
        try {
            throw std::runtime_error("first");
        } catch (...) {
            AReportCaught("A::B"); // a throwing hook does not escape either
            // A bare throw rethrows the exception currently being handled; getting "first" back
            // shows that AReportCaught neither swallowed nor replaced it.
            throw;
        }
    } catch (const std::exception &e) {
        rethrown = e.what();
    }
    EXPECT_EQ(rethrown, "first");
}

TEST(ErrorLogSwitch, FirstArgumentBeginningWithErrOnInAnyCase)
{
    const struct
    {
        const char *argument;
        bool on;
    } cases[] = {{"err_on", true},   {"ERR_ON_X", true}, {"Err_On", true}, {"err_o", false},
                 {"-err_on", false}, {"", false},        {nullptr, false}};
    // The argument must begin with "err_on" in any letter case and anything may follow; a leading
    // character such as '-' turns the switch off, and so does an empty or null argument.
    for (const auto &c : cases)
        EXPECT_EQ(AIsErrorLogSwitch(c.argument), c.on) << (c.argument ? c.argument : "(none)");
}

TEST(ErrorLogFileName, MonthDayYear)
{
    // Month and day are padded to two digits and come before the four-digit year.
    EXPECT_EQ(AErrorLogFileName(2005, 3, 7), "ERR_03-07-2005.log");
}

} // namespace
