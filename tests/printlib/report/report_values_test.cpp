// Texts of report values: view formats, numbers, aggregates and the clock.
#include "printlib/report/report_values.h"
#include "support/locale_guard.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTime>

#include <vector>

using namespace vokprint;

namespace {

// Each test starts in the C locale and gives back the default it found.
class ReportValues : public ::testing::Test
{
protected:
    const test_support::DefaultLocaleGuard Locale{QLocale::c()};
};

} // namespace

TEST_F(ReportValues, ViewFormats)
{
    struct Case
    {
        const char *Format;
        const char *Text;
        const char *Shown;
    };
    // 75 gives 01:15 and 1500 gives 25:00, so the value is split into hours and minutes with no
    // wrap at 24. The texts -1, 12.5 and empty give the fixed results listed. Kilometres keep at
    // most two decimals and drop trailing zeros, so 1234 gives 1.23. KNOWN_METER_TO_MILE leaves -1
    // unchanged. Unknown and empty formats return the text as is.
    const std::vector<Case> cases{
        {"INT_TO_STRTIME", "75", "01:15"},
        {"INT_TO_STRTIME", "1500", "25:00"},
        {"INT_TO_STRTIME", "-1", "Not Found"},
        {"INT_TO_STRTIME", "12.5", "00:00"},
        {"INT_TO_STRTIME", "", "00:00"},
        {"METER_TO_KILOMETER", "1500", "1.5"},
        {"METER_TO_KILOMETER", "2000", "2"},
        {"METER_TO_KILOMETER", "1234", "1.23"},
        {"METER_TO_MILE", "3210", "2"},
        {"METER_TO_MILE", "1000", "0.62"},
        {"METER_TO_KILOMETER", "1234567", "1234.57"},
        {"KNOWN_INT_TO_STRTIME", "-1", "Unknown"},
        {"KNOWN_INT_TO_STRTIME", "665", "11:05"},
        {"KNOWN_INT_TO_STRTIME", "0", "00:00"},
        {"KNOWN_INT_TO_STRTIME", "", ""},
        {"KNOWN_METER_TO_KILOMETER", "-1", "Unknown"},
        {"KNOWN_METER_TO_KILOMETER", "1500", "1.5"},
        {"KNOWN_METER_TO_MILE", "-1", "-1"},
        {"", "abc", "abc"},
        {"OTHER", "abc", "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyViewFormat(QString::fromLatin1(c.Format), QString::fromLatin1(c.Text)),
                  QString::fromLatin1(c.Shown))
            << c.Format << " " << c.Text;
}

TEST_F(ReportValues, AggregatesStartFromTheFirstValue)
{
    const auto run = [](ReportAggregate::Kind kind, std::vector<double> values) {
        ReportAggregate a(kind);
        for (double v : values)
            a.Add(v);
        return ReportNumberText(a.Result());
    };
    EXPECT_EQ(run(ReportAggregate::Kind::Sum, {1.5, 2.25}), QStringLiteral("3.75"));
    // The maximum of -5 and -2 is -2, not 0, and the minimum of 5, 2 and 7 is 2. So each aggregate
    // starts from its first value, and with no values it yields 0.
    EXPECT_EQ(run(ReportAggregate::Kind::Max, {-5, -2}), QStringLiteral("-2"));
    EXPECT_EQ(run(ReportAggregate::Kind::Min, {5, 2, 7}), QStringLiteral("2"));
    EXPECT_EQ(run(ReportAggregate::Kind::Min, {}), QStringLiteral("0"));
}

// A sum of 1000 and more is printed without group separators in every
// locale, so that the time and distance formats read it back.
TEST_F(ReportValues, LargeNumbersReadBackUnderTheirViewFormat)
{
    struct Case
    {
        QLocale Locale;
        double Value;
        const char *Text;
        const char *Time;
    };
    // 34785 = 579*60+45 gives 579:45, and 1234567 = 20576*60+7 gives 20576:07. German 1234.5
    // prints with a decimal comma; it is not an integer, so it shows 00:00.
    const std::vector<Case> cases{
        {QLocale(QLocale::English, QLocale::UnitedStates), 34785, "34785", "579:45"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 2955, "2955", "49:15"},
        {QLocale(QLocale::German, QLocale::Germany), 1234567, "1234567", "20576:07"},
        {QLocale(QLocale::German, QLocale::Germany), 1234.5, "1234,5", "00:00"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 3765, "3765", "62:45"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.Locale);
        const QString text = ReportNumberText(c.Value);
        EXPECT_EQ(text, QString::fromLatin1(c.Text)) << c.Locale.name().toStdString();
        EXPECT_EQ(ApplyViewFormat(QStringLiteral("INT_TO_STRTIME"), text),
                  QString::fromLatin1(c.Time))
            << c.Locale.name().toStdString();
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 2500000 metres gives 2500, with no group separator even in en_US.
    EXPECT_EQ(ApplyViewFormat(QStringLiteral("METER_TO_KILOMETER"), QStringLiteral("2500000")),
              QStringLiteral("2500"));
}

TEST_F(ReportValues, OnlyTheKnownFormatsLeaveNegativeValuesOutOfAggregates)
{
    // Only the KNOWN_ formats leave -1 out. Zero still counts, and the plain and empty formats
    // count negative values.
    EXPECT_FALSE(ViewFormatCounts(QStringLiteral("KNOWN_INT_TO_STRTIME"), -1));
    EXPECT_FALSE(ViewFormatCounts(QStringLiteral("KNOWN_METER_TO_KILOMETER"), -1));
    EXPECT_TRUE(ViewFormatCounts(QStringLiteral("KNOWN_INT_TO_STRTIME"), 0));
    EXPECT_TRUE(ViewFormatCounts(QStringLiteral("INT_TO_STRTIME"), -1));
    EXPECT_TRUE(ViewFormatCounts(QString(), -5));
}

// The report's clock prints the locale's long time without a time zone.
TEST_F(ReportValues, TimeHasNoZone)
{
    struct Case
    {
        QLocale Locale;
        const char *Text;
    };
    // The en_US long format is 12-hour with AM. None of the expected texts carries a zone.
    const std::vector<Case> cases{
        {QLocale::c(), "00:43:31"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12:43:31 AM"},
        {QLocale(QLocale::Chinese, QLocale::China), "00:43:31"},
        {QLocale(QLocale::German, QLocale::Germany), "00:43:31"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.Locale);
        EXPECT_EQ(ReportTimeText(QTime(0, 43, 31)), QString::fromUtf8(c.Text))
            << c.Locale.name().toStdString();
    }
}
