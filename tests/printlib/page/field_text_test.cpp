// A grid field's value as its printed cell shows it.
#include "printlib/page/field_text.h"

#include "printlib/fake_grid.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <memory>
#include <optional>
#include <vector>

using vokprint::FieldText;

TEST(FieldText, GivesTextsForPrintableTypesOnly)
{
    // Keeps the default locale so that it can be restored at the end. The test then switches to C
    // so that number and date texts do not depend on the machine.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        TPrMFieldType Type;
        QVariant Value;
        std::optional<QString> Text;
    };
    // Blob bytes come back as their text, and dates use the C locale's short format. A null value,
    // an unknown type and a boolean give no text at all.
    const std::vector<Case> cases{
        {ftString, QStringLiteral("Smith"), QStringLiteral("Smith")},
        {ftInteger, 42, QStringLiteral("42")},
        {ftAutoInc, -7, QStringLiteral("-7")},
        {ftFloat, 2.5, QStringLiteral("2.5")},
        {ftBlob, QByteArray("notes"), QStringLiteral("notes")},
        {ftDate, QDate(2026, 3, 7), QLocale::c().toString(QDate(2026, 3, 7), QLocale::ShortFormat)},
        {ftFloat, 34785.5, QStringLiteral("34785.5")},
        {ftTime, QTime(0, 43, 31), QStringLiteral("00:43:31")},
        {ftDateTime, QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0)),
         QLocale::c().toString(QDate(2026, 3, 7), QLocale::ShortFormat) +
             QStringLiteral(" 09:05:00")},
        {ftString, QVariant(), std::nullopt},
        {ftUnknown, 1, std::nullopt},
        {ftBoolean, true, std::nullopt},
    };
    for (const Case &c : cases) {
        const FakeField field(QStringLiteral("f"), c.Type, c.Value);
        // The type is streamed as an int so that the failure message shows which case failed.
        EXPECT_EQ(FieldText(&field), c.Text) << int(c.Type);
    }
    // A null field gives no text rather than an empty one.
    EXPECT_EQ(FieldText(nullptr), std::nullopt);

    // A locale with group separators and a zone in its long time format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Even under en_US the float shows no group separator, and the time uses a 12-hour form with
    // no zone.
    EXPECT_EQ(FieldText(std::make_unique<FakeField>(QStringLiteral("f"), ftFloat, 34785.5).get()),
              QStringLiteral("34785.5"));
    EXPECT_EQ(
        FieldText(std::make_unique<FakeField>(QStringLiteral("f"), ftTime, QTime(0, 43, 31)).get()),
        QStringLiteral("12:43:31 AM"));
    // Restores the locale so that later tests do not run under en_US.
    QLocale::setDefault(before);
}
