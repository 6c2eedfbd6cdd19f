// The texts of the page-number and date bands.
#include "printlib/page/band_text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vokprint;

TEST(BandText, BuildsThePageNumber)
{
    struct Case
    {
        const char *Format;
        const char *Text;
        const char *StoredFormat;
    };
    // The first '#' takes the page number and every later one the page count, so "# / # / #" gives
    // "3 / 10 / 10". A format with no '#' gets " #" appended, and an empty format becomes "Page
    // #". The format is taken by reference and rewritten, which the `StoredFormat` column checks.
    const std::vector<Case> cases{
        {"Page # of #", "Page 3 of 10", "Page # of #"},
        {"#", "3", "#"},
        {"Page", "Page 3", "Page #"},
        {"", "Page 3", "Page #"},
        {"# / # / #", "3 / 10 / 10", "# / # / #"},
    };
    for (const Case &c : cases) {
        QString format = QString::fromLatin1(c.Format);
        EXPECT_EQ(PageNumberText(format, 3, 10), QLatin1String(c.Text)) << c.Format;
        EXPECT_EQ(format, QLatin1String(c.StoredFormat)) << c.Format;
    }
}

TEST(BandText, FormatsTheDate)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    struct Case
    {
        const char *Format;
        const char *Text;
    };
    // "mm" is the month unless it follows an hour, where it means minutes ("h:mm:ss" gives
    // "14:05:09"). "nn" is always minutes, and quoted text is copied as it stands.
    const std::vector<Case> cases{
        {"mm.dd.yyyy hh:nn", "03.07.2026 14:05"},
        {"yyyy.mm.dd  hh:nn", "2026.03.07  14:05"},
        {"yy.mm.dd  ", "26.03.07  "},
        {"mm.dd", "03.07"},
        {"d.m.yy h:mm:ss", "7.3.26 14:05:09"},
        {"'at' hh", "at 14"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.Format), when), QLatin1String(c.Text))
            << c.Format;

    // An unclosed quote makes `DateText` fall back to "mm.dd.yyyy hh:nn" and write that format
    // back into the string.
    QString broken = QStringLiteral("dd 'open");
    EXPECT_EQ(DateText(broken, when), QStringLiteral("03.07.2026 14:05"));
    EXPECT_EQ(broken, QStringLiteral("mm.dd.yyyy hh:nn"));
}
