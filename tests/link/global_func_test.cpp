/*
 * Tests the link's helper functions. It covers conversion between Qt dates and a double that
 * counts days from 1899-12-30 with the time of day as its fraction, and reading date and time
 * texts as groups of digits. It also covers number text that reads and writes the same under both
 * the C locale and a locale with a decimal comma. Further tests cover the program and current
 * directories, listing and clearing files in a scratch tree that holds hidden, read-only, linked
 * and nested entries, and two small formatters.
 */
#include "tessaly/link/date_time.h"
#include "tessaly/link/global_func.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- date-time double -------------------------------------------------------

TEST(DateTimeDouble, ConvertsBothWaysAroundDayZero)
{
    struct Case
    {
        QDate Date;
        QTime Time;
        double Value;
    };
    // 1.75 is one day past day 0 plus 18 of 24 hours; 38418 is the day count from 1899-12-30 to
    // 2005-03-07.
    const Case cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1899, 12, 31), QTime(18, 0), 1.75},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25}, // before day 0 the fraction still counts up
        {QDate(2005, 3, 7), QTime(0, 0), 38418.0},
        {QDate(2005, 3, 7), QTime(14, 5), 38418.0 + (14 * 60 + 5) / 1440.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Date.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(ADateTimeToDouble(c.Date, c.Time), c.Value);
        EXPECT_EQ(ADoubleToDate(c.Value), c.Date);
        EXPECT_EQ(ADoubleToTime(c.Value), c.Time);
        EXPECT_EQ(ADoubleToDateTime(c.Value), QDateTime(c.Date, c.Time));
    }
}

TEST(DateTimeDouble, RoundsToTheMillisecondAndCarriesIntoTheNextDay)
{
    // 1.9999999999 is about 0.009 ms short of day 2, so it rounds up to midnight on 1900-01-01.
    EXPECT_EQ(ADoubleToDate(1.9999999999), QDate(1900, 1, 1));
    EXPECT_EQ(ADoubleToTime(1.9999999999), QTime(0, 0));
    // 0.4 ms past noon rounds down to exactly 12:00.
    EXPECT_EQ(ADoubleToTime(0.5 + 0.4 / 86400000.0), QTime(12, 0));
}

TEST(DateTimeDouble, RefusesWhatNoDateCanHold)
{
    for (double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e12,
          -1.0e12, 3'000'000.0 /* year 10113 */}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(ADoubleToDate(value).isValid());
        EXPECT_FALSE(ADoubleToDateTime(value).isValid());
        EXPECT_EQ(ADoubleToDateText(value), "");
    }
    // Invalid dates convert to 0.0, the same value as day 0.
    EXPECT_EQ(ADateToDouble(QDate()), 0.0);
    EXPECT_EQ(ADateTimeToDouble(QDateTime()), 0.0);
}

TEST(DateTimeDouble, FormatsRecordTexts)
{
    const double value = ADateTimeToDouble(QDate(2005, 3, 7), QTime(14, 5, 59));
    EXPECT_EQ(ADoubleToDateText(value), "2005-03-07");
    // Seconds are dropped, not rounded, so 14:05:59 is written as 14:05.
    EXPECT_EQ(ADoubleToDateTimeText(value), "2005-03-07 14:05");
}

// ---- date texts -------------------------------------------------------------

double dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return ADateTimeToDouble(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(AStringToDateTime, ReadsDigitGroupsInFixedOrder)
{
    struct Case
    {
        const char *Text;
        double Expected;
    };
    // Any non-digit ends a group. The groups are read as year, month, day, hour, minute and
    // second, and a date that fails to validate gives 0.0.
    const Case cases[] = {
        {"2005-03-07 14:05", dateTime(2005, 3, 7, 14, 5)},
        {"2005-03-07", dateTime(2005, 3, 7)},
        {"2005-03-07 14:05:09", dateTime(2005, 3, 7, 14, 5, 9)},
        {"2005-03-07  14:05", dateTime(2005, 3, 7, 0, 14, 5)},   // two blanks: an empty group
        {"2005/3/7T1.2.3.99.98", dateTime(2005, 3, 7, 1, 2, 3)}, // groups past six ignored
        {"2005-03-07 ", dateTime(2005, 3, 7)},
        {"1899-12-29 06:00", -1.25},
        {"2005-02-30", 0.0},       // no such day
        {"2005-03-07 24:00", 0.0}, // no such hour
        {"", 0.0},
        {"5", 0.0},
        {"abc", 0.0},
        {"67541-03-07", 0.0}, // a year beyond 16 bits does not wrap round to 2005
        {"10000-01-01", 0.0},
        {"0-01-01", 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(AStringToDateTime(c.Text), c.Expected);
    }
}

TEST(AStringToDate, ReadsYearMonthDay)
{
    EXPECT_DOUBLE_EQ(AStringToDate("2005.3.7"), dateTime(2005, 3, 7));
    EXPECT_DOUBLE_EQ(AStringToDate("2005-03-07 14:05"), dateTime(2005, 3, 7));
    EXPECT_EQ(AStringToDate("7/3/2005"), 0.0); // year 7, month 3, day 2005
    EXPECT_EQ(AStringToDate(""), 0.0);
}

TEST(AStringToTime, ReadsHourMinuteSecond)
{
    // 14:05 is 845 minutes, 845/1440 of a day.
    EXPECT_DOUBLE_EQ(AStringToTime("14:05"), (14 * 60 + 5) / 1440.0);
    EXPECT_DOUBLE_EQ(AStringToTime("6.30.30"), (6 * 3600 + 30 * 60 + 30) / 86400.0);
    // An hour or minute out of range gives 0.0, not a wrapped time.
    EXPECT_EQ(AStringToTime("25:00"), 0.0);
    EXPECT_EQ(AStringToTime("12:60"), 0.0);
    EXPECT_EQ(AStringToTime(""), 0.0);
}

// ---- numbers ----------------------------------------------------------------

// Runs the number checks once as they are and once under a locale whose
// decimal separator is a comma, both C's and Qt's.
class NumberLocale : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The false run keeps the locale as it is, so each check runs once unchanged.
        if (!GetParam())
            return;
        const char *previous = std::setlocale(LC_NUMERIC, nullptr);
        SavedLocale = previous ? previous : "C";
        SavedQtLocale = QLocale();
        // The first locale name the system accepts is used; the rest are not tried.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name))
                break;
        }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        // The test is skipped only when neither C's formatting nor Qt's default shows a decimal
        // comma.
        if (std::string(probe) != "1,5" && QLocale().decimalPoint() != QStringLiteral(","))
            GTEST_SKIP() << "no locale with a decimal comma";
    }
    void TearDown() override
    {
        if (!GetParam())
            return;
        // Both locales are restored, so later suites see the locale they started with.
        std::setlocale(LC_NUMERIC, SavedLocale.c_str());
        QLocale::setDefault(SavedQtLocale);
    }
    std::string SavedLocale;
    QLocale SavedQtLocale;
};

TEST_P(NumberLocale, AStrToDoubleTakesAnySingleSeparator)
{
    struct Case
    {
        const char *Text;
        double Expected;
    };
    // One separator of any kind is taken, so "0x10" reads as 0.1. A letter after a separator is an
    // exponent, so "1.5e3" is 1500. Two separators, an overflow, or "nan" all give 0.
    const Case cases[] = {
        {"12.5", 12.5},    {"  12,5  ", 12.5}, {"-3.75", -3.75}, {"+2", 2.0},
        {"1e5", 1.5}, // the letter is taken for the separator
        {"1.5e3", 1500.0}, {".5", 0.5},        {"7", 7.0},       {"abc", 0.0},
        {"", 0.0},         {"   ", 0.0},       {"-", 0.0},       {"1.234,5", 0.0},
        {"12 .5", 0.0},    {"--1", 0.0},       {"1.5e999", 0.0}, {"nan", 0.0},
        {"0x10", 0.1},     {"1e999", 1.999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(AStrToDouble(c.Text), c.Expected);
    }
}

TEST_P(NumberLocale, ADoubleToStrWritesAPointAndAtMostSixDecimals)
{
    struct Case
    {
        double Value;
        const char *Expected;
    };
    // Values are rounded to six decimals with trailing zeros dropped, and -0.0000001 loses its
    // sign. Infinity and NaN are the only inputs written as "0.0".
    const Case cases[] = {
        {2.5, "2.5"},
        {1.0, "1"},
        {0.1234567, "0.123457"},
        {-3.75, "-3.75"},
        {0.0, "0"},
        {-0.0000001, "0"},
        {1e20, "100000000000000000000"}, // never an exponent, which would not read back
        {std::numeric_limits<double>::infinity(), "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(ADoubleToStr(c.Value), c.Expected);
    }
    // Writing and then reading back returns the value rounded to six decimals.
    for (double value : {12.345678, -0.5, 1234567.25})
        EXPECT_DOUBLE_EQ(AStrToDouble(ADoubleToStr(value)), std::round(value * 1e6) / 1e6);
}

// Bool() instantiates the suite with false and then true.
INSTANTIATE_TEST_SUITE_P(AsItIsAndWithDecimalComma, NumberLocale, ::testing::Bool());

// ---- directories ------------------------------------------------------------

TEST(AGetAppDir, IsTheProgramDirectoryWithASlash)
{
    const std::string dir = AGetAppDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir, QCoreApplication::applicationDirPath().toStdString() + "/");
    // A second call returns the same text.
    EXPECT_EQ(AGetAppDir(), dir);
}

TEST(AGetCurrentDir, IsTheCurrentDirectoryWithASlash)
{
    EXPECT_EQ(AGetCurrentDir(), QDir::currentPath().toStdString() + "/");
}

// A scratch directory with files of several kinds, links and a subdirectory.
class ScratchDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        Root = Temp.path().toStdString() + "/";
        ::mkdir((Root + "work").c_str(), 0700);
        ::mkdir((Root + "outside").c_str(), 0700);
        Work = Root + "work/";
        for (const char *name : {"a.drp", "B.DRP", "c.txt", ".hidden"})
            write(Work + name);
        // The mode 0400 makes locked.db read-only, so listing by read-only and clearing read-only
        // files can be tested.
        write(Work + "locked.db");
        ::chmod((Work + "locked.db").c_str(), 0400);
        ::mkdir((Work + "sub").c_str(), 0700);
        write(Work + "sub/inner.txt");
        write(Root + "outside/keep.txt");
        // One link points at a file outside work and one at the outside directory, so tests can
        // see whether links are followed.
        EXPECT_EQ(::symlink((Root + "outside/keep.txt").c_str(), (Work + "link.txt").c_str()), 0);
        EXPECT_EQ(::symlink((Root + "outside").c_str(), (Work + "dirlink").c_str()), 0);
    }

    static void write(const std::string &path) { std::ofstream(path) << "x"; }
    // lstat looks at a link itself, so a link counts as existing whatever its target is.
    static bool exists(const std::string &path)
    {
        struct stat st = {};
        return ::lstat(path.c_str(), &st) == 0;
    }
    // Sorting makes the comparisons independent of listing order.
    static std::vector<std::string> sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir Temp;
    std::string Root;
    std::string Work;
};

TEST_F(ScratchDir, AGetFilesListFiltersByMaskAndAttributes)
{
    struct Case
    {
        const char *Mask;
        std::uint32_t Attributes;
        std::vector<std::string> Expected;
    };
    // Masks match without case. An empty mask lists every regular file, including the hidden and
    // read-only ones but no directory or link, while "*.*" still finds "sub", whose name has no
    // dot.
    const Case cases[] = {
        {"*.drp", AFileAnyFile, {"B.DRP", "a.drp"}},
        {"", AFileAnyFile, {".hidden", "B.DRP", "a.drp", "c.txt", "locked.db"}},
        {"*.*", AFileDirectory, {"sub"}},
        {"*", AFileReadOnly, {"locked.db"}},
        {"*", AFileHidden, {".hidden"}},
        {"*", AFileSymLink, {"dirlink", "link.txt"}},
        {"?.txt", AFileAnyFile, {"c.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mask);
        std::vector<std::string> list;
        EXPECT_TRUE(AGetFilesList(&list, c.Attributes, Work, c.Mask));
        EXPECT_EQ(sorted(list), c.Expected);
    }
}

TEST_F(ScratchDir, AGetFilesListAppendsAndReportsFailures)
{
    std::vector<std::string> list{"kept"};
    // Blanks around the directory are trimmed, and new names are appended after what the list
    // already held.
    EXPECT_TRUE(AGetFilesList(&list, AFileAnyFile, "  " + Work + "sub  ", ""));
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "inner.txt"}));
    // No match, a missing directory or a null list each return false.
    EXPECT_FALSE(AGetFilesList(&list, AFileAnyFile, Work, "*.none"));
    EXPECT_FALSE(AGetFilesList(&list, AFileAnyFile, Root + "missing", ""));
    EXPECT_FALSE(AGetFilesList(nullptr, AFileAnyFile, Work, ""));
}

TEST_F(ScratchDir, AGetFilesListWithoutDirectoryListsTheCurrentOne)
{
    const std::string previous = QDir::currentPath().toStdString();
    ASSERT_EQ(::chdir(Work.c_str()), 0);
    std::vector<std::string> list;
    const bool found = AGetFilesList(&list, AFileAnyFile, "", "*.drp");
    // The old directory is restored before any check, so a failure cannot leave the process inside
    // the scratch tree.
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(sorted(list), (std::vector<std::string>{"B.DRP", "a.drp"}));
}

TEST_F(ScratchDir, AClearDirDeletesOnlyMatchingRegularFiles)
{
    // The lower-case mask also deletes B.DRP.
    AClearDir(Work, false, "*.drp");
    EXPECT_FALSE(exists(Work + "a.drp"));
    EXPECT_FALSE(exists(Work + "B.DRP"));
    EXPECT_TRUE(exists(Work + "c.txt"));

    AClearDir(Work, true, "");
    EXPECT_FALSE(exists(Work + "locked.db")); // read-only files go too
    EXPECT_FALSE(exists(Work + "c.txt"));
    EXPECT_FALSE(exists(Work + ".hidden"));
    // Links are neither followed nor removed, subdirectories are kept, so the
    // directory itself stays.
    EXPECT_TRUE(exists(Work + "link.txt"));
    EXPECT_TRUE(exists(Work + "sub/inner.txt"));
    EXPECT_TRUE(exists(Root + "outside/keep.txt"));
    EXPECT_TRUE(exists(Work));
}

TEST_F(ScratchDir, AClearDirRemovesTheEmptiedDirectory)
{
    // With true, a directory left empty is removed as well.
    AClearDir(Work + "sub", true, "");
    EXPECT_FALSE(exists(Work + "sub"));
    AClearDir(Root + "missing", true, ""); // nothing to do, nothing happens
}

TEST_F(ScratchDir, AClearDirLeavesALinkedDirectoryAlone)
{
    // Neither form of the path, with or without a slash, reaches the files behind the link.
    AClearDir(Work + "dirlink", true, "");
    AClearDir(Work + "dirlink/", true, "");
    EXPECT_TRUE(exists(Root + "outside/keep.txt"));
    EXPECT_TRUE(exists(Work + "dirlink"));
}

// ---- small formatters -------------------------------------------------------

TEST(AIntToTimeStamp, WritesMinutesAndTwoDigitSeconds)
{
    // Minutes do not roll into hours (3600 gives 60:00), and a negative count is signed as a
    // whole. The int minimum, 2'147'483'648 seconds, gives 35'791'394 minutes and 8 seconds
    // without overflow.
    const std::pair<int, const char *> cases[] = {
        {0, "0:00"},     {5, "0:05"},    {125, "2:05"},
        {3600, "60:00"}, {-65, "-1:05"}, {std::numeric_limits<int>::min(), "-35791394:08"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(AIntToTimeStamp(seconds), expected) << seconds;
}

TEST(GetTextLength, CountsUpToTheCap)
{
    // A null pointer counts as an empty text.
    EXPECT_EQ(GetTextLength(nullptr), 0);
    EXPECT_EQ(GetTextLength(""), 0);
    EXPECT_EQ(GetTextLength("disp_order"), 10);
    // No terminating zero within the cap: the count stops there and reads no further.
    const std::vector<char> unterminated(2'097'153, 'x');
    // The count equals the cap, 2'097'153 characters, so nothing past the vector's end is read.
    EXPECT_EQ(GetTextLength(unterminated.data()), 2'097'153);
}

} // namespace
