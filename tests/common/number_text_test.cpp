/*
 * Checks the number text helpers. AStrToDouble and ADoubleToStr run twice, once under the current
 * locale and once under a locale whose decimal separator is a comma, to show their results do not
 * depend on it. AIsNumber and GetTextLength run only once. Output from ADoubleToStr is read back
 * with AStrToDouble to show that writing and reading round-trip to six decimals.
 */
#include "tessaly/common/number_text.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---- numbers ----------------------------------------------------------------

// Runs the number checks once as they are and once under a locale whose
// decimal separator is a comma, both C's and Qt's.
class NumberLocale : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!GetParam())
            return;
        // Copied into a std::string at once, because the next setlocale call may overwrite the
        // text that this returned pointer points to.
        const char *previous = std::setlocale(LC_NUMERIC, nullptr);
        SavedLocale = previous ? previous : "C";
        SavedQtLocale = QLocale();
        // Locale names differ between systems, so the first name the C library accepts is kept; if
        // none is accepted, LC_NUMERIC stays as it was.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name))
                break;
        }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        char probe[16];
        // The probe shows whether C formatting now writes a decimal comma.
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        // The test is skipped only when neither C nor Qt uses a comma; either one is enough to
        // exercise the separator handling.
        if (std::string(probe) != "1,5" && QLocale().decimalPoint() != QStringLiteral(","))
            GTEST_SKIP() << "no locale with a decimal comma";
    }
    void TearDown() override
    {
        // The plain run changed nothing, so there is nothing to restore.
        if (!GetParam())
            return;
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
        // Either '.' or ',' is accepted as the single separator and blanks around the number are
        // ignored. Text that is not read as a number gives 0: a second separator, an inner blank,
        // a doubled sign, an overflowing exponent or "nan".
        EXPECT_DOUBLE_EQ(AStrToDouble(c.Text), c.Expected);
    }
}

TEST(AIsNumber, TellsANumberFromATextReadAsZero)
{
    // AIsNumber tells a real zero such as "0" or "-0.0" apart from text that AStrToDouble would
    // also read as 0, such as "abc" or "".
    for (const char *text : {"0", " 12,5 ", "-0.0", "1e5", "99999999999"})
        EXPECT_TRUE(AIsNumber(text)) << text;
    for (const char *text : {"", "  ", "abc", "12.5o", "1,000.5", "-", "1.5e999", "nan"})
        EXPECT_FALSE(AIsNumber(text)) << text;
}

TEST_P(NumberLocale, ADoubleToStrWritesAPointAndAtMostSixDecimals)
{
    struct Case
    {
        double Value;
        const char *Expected;
    };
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
    for (double value : {12.345678, -0.5, 1234567.25})
        EXPECT_DOUBLE_EQ(AStrToDouble(ADoubleToStr(value)), std::round(value * 1e6) / 1e6);
}

INSTANTIATE_TEST_SUITE_P(AsItIsAndWithDecimalComma, NumberLocale, ::testing::Bool());

TEST(GetTextLength, CountsUpToTheCap)
{
    // A null pointer counts as length 0 and is never read.
    EXPECT_EQ(GetTextLength(nullptr), 0);
    EXPECT_EQ(GetTextLength(""), 0);
    EXPECT_EQ(GetTextLength("disp_order"), 10);
    // No terminating zero within the cap: the count stops there and reads no further.
    const std::vector<char> unterminated(2'097'153, 'x');
    // The vector holds no terminating zero, and the expected count equals its length, so counting
    // must stop at the cap instead of reading past the buffer.
    EXPECT_EQ(GetTextLength(unterminated.data()), 2'097'153);
}

} // namespace
