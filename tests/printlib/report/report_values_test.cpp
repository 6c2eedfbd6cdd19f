// Texts of report values: view formats, numbers and aggregates.
#include "printlib/report/report_values.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <vector>

using namespace vokprint;

TEST(ReportValues, ViewFormats)
{
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        const char *Format;
        const char *Text;
        const char *Shown;
    };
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
        {"", "abc", "abc"},
        {"OTHER", "abc", "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyViewFormat(QString::fromLatin1(c.Format), QString::fromLatin1(c.Text)),
                  QString::fromLatin1(c.Shown))
            << c.Format << " " << c.Text;
}

TEST(ReportValues, AggregatesStartFromTheFirstValue)
{
    QLocale::setDefault(QLocale::c());
    const auto run = [](ReportAggregate::Kind kind, std::vector<double> values) {
        ReportAggregate a(kind);
        for (double v : values)
            a.Add(v);
        return ReportNumberText(a.Result());
    };
    EXPECT_EQ(run(ReportAggregate::Kind::Sum, {1.5, 2.25}), QStringLiteral("3.75"));
    EXPECT_EQ(run(ReportAggregate::Kind::Max, {-5, -2}), QStringLiteral("-2"));
    EXPECT_EQ(run(ReportAggregate::Kind::Min, {5, 2, 7}), QStringLiteral("2"));
    EXPECT_EQ(run(ReportAggregate::Kind::Min, {}), QStringLiteral("0"));
}
