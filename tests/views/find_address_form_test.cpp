// The address finder's result grid: its rows are as tall as a line of its
// text and a small margin, the rows listed by a search included; after a
// search the first result is the current row, so "Map label >" is offered
// at once for a result with a position. The shipped city table finds a city
// by its name as typed, quotes included.
#include "tessaly/views/find_address_form.h"

#include "support/local_cache_fixture.h"
#include "support/tab_key.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A reply block of `count` results: the 20 unread bytes, the not-found flag,
// then six fields per result.
std::vector<std::uint8_t> ResultsReply(double latitude, double longitude, int count = 1)
{
    std::vector<std::uint8_t> bytes(20, 0);
    const auto put = [&bytes](const auto &value) {
        const auto *at = reinterpret_cast<const std::uint8_t *>(&value);
        bytes.insert(bytes.end(), at, at + sizeof value);
    };
    const auto field = [&](const std::string &text) {
        put(static_cast<std::int32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    put(std::int32_t{0});
    for (int i = 0; i < count; ++i) {
        for (const char *text : {"x", "TX", "San Antonio", "1 Main St", "78201"})
            field(text);
        put(std::int32_t{20});
        put(std::uint32_t{5});
        put(latitude);
        put(longitude);
    }
    return bytes;
}

TEST(FindAddressFormTest, ResultRowsAreOneTextLineHigh)
{
    TFindAddrForm form(nullptr, QString(), QPixmap());
    form.show();
    ASSERT_TRUE(test_support::WaitFor([&form] { return form.isVisible(); }, 2000));

    QTableWidget *grid = form.grResults;
    const int expected =
        std::max(grid->fontMetrics().boundingRect(QStringLiteral("8")).height() + 4, 18);
    ASSERT_GE(grid->rowCount(), 1);
    EXPECT_EQ(grid->rowHeight(0), expected);

    // Rows a search adds take the same height.
    grid->setRowCount(4);
    for (int row = 0; row < grid->rowCount(); ++row)
        EXPECT_EQ(grid->rowHeight(row), expected) << "row " << row;
}

TEST(FindAddressFormTest, FinishedSearchMakesTheFirstResultCurrent)
{
    struct Case
    {
        const char *name;
        double latitude;
        bool offered;
    };
    for (const Case &c : {Case{"with a position", 29.4, true}, Case{"at latitude 0", 0.0, false}}) {
        TFindAddrForm form(nullptr, QString(), QPixmap());
        form.show();
        form.ResetResults();
        form.SetSearching(true);
        const std::vector<std::uint8_t> reply = ResultsReply(c.latitude, -98.5);
        form.DecodeResultBuffer(reply.data(), static_cast<std::int32_t>(reply.size()));
        EXPECT_FALSE(form.Searching()) << c.name;
        EXPECT_EQ(form.grResults->currentRow(), 0) << c.name;
        EXPECT_EQ(form.BtShowInMap->isEnabled(), c.offered) << c.name;
    }
}

// The result grid does not step through its cells with Tab: the keyboard
// goes on to the search fields and buttons, and back with Shift+Tab.
TEST(FindAddressFormTest, TabLeavesTheResultGridBothWays)
{
    TFindAddrForm form(nullptr, QString(), QPixmap());
    form.show();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab})
        EXPECT_TRUE(test_support::TabLeavesGrid(*form.grResults, key)) << "key " << key;
}

// Results enough to scroll: the last column gives up the room of the
// vertical scroll bar, so that no horizontal one is needed.
TEST(FindAddressFormTest, ManyResultsLeaveNoRoomToScrollSideways)
{
    TFindAddrForm form(nullptr, QString(), QPixmap());
    form.show();
    ASSERT_TRUE(test_support::WaitFor([&form] { return form.isVisible(); }, 2000));
    QTableWidget *grid = form.grResults;
    form.ResetResults();
    form.SetSearching(true);
    const std::vector<std::uint8_t> reply = ResultsReply(29.4, -98.5, 20);
    form.DecodeResultBuffer(reply.data(), static_cast<std::int32_t>(reply.size()));
    ASSERT_EQ(grid->rowCount(), 20);
    ASSERT_TRUE(
        test_support::WaitFor([grid] { return grid->verticalScrollBar()->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        total += grid->columnWidth(c);
    EXPECT_LE(total, grid->viewport()->width());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_GE(grid->columnWidth(grid->columnCount() - 1), 50);

    // Columns the user widens keep the last one as it is.
    const int last = grid->columnWidth(grid->columnCount() - 1);
    grid->setColumnWidth(2, grid->columnWidth(2) + 100);
    ASSERT_TRUE(
        test_support::WaitFor([grid] { return grid->horizontalScrollBar()->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(grid->columnCount() - 1), last);
    grid->setColumnWidth(2, grid->columnWidth(2) - 100);

    // Emptied again, the last column takes the room back.
    form.ResetResults();
    ASSERT_TRUE(
        test_support::WaitFor([grid] { return !grid->verticalScrollBar()->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    total = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        total += grid->columnWidth(c);
    EXPECT_EQ(total, grid->viewport()->width());
}

} // namespace

class FindAddressCityTableTest : public LocalCacheFixture
{
protected:
    QString AliasDirectory() override { return SubdirectoryBesideKTTables(); }

    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("KTTables")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_DATA_DIR "/KTTables/US_City.db"),
                                Dir.path() + QStringLiteral("/KTTables/US_City.db")));
    }

    // The cities the local search lists for a city text, as "state city".
    QStringList Listed(const QString &city)
    {
        TFindAddrForm form(nullptr, QString(), QPixmap());
        form.edCity->setText(city);
        form.ResetResults();
        form.BuildConditions();
        form.LocalFind();
        QStringList cities;
        for (int row = 0; row < form.grResults->rowCount(); ++row) {
            const QTableWidgetItem *state = form.grResults->item(row, 0);
            const QTableWidgetItem *name = form.grResults->item(row, 1);
            if (state && name)
                cities << state->text() + QLatin1Char(' ') + name->text();
        }
        return cities;
    }
};

TEST_F(FindAddressCityTableTest, CityWithAQuoteIsFoundAsTyped)
{
    struct Case
    {
        const char *typed;
        const char *listed;
    };
    for (const Case &c : {Case{"O'Fallon", "MO O'Fallon"}, Case{"lee's summit", "MO Lee's Summit"},
                          Case{"Coeur d'Alene", "ID Coeur d'Alene"}}) {
        const QStringList cities = Listed(QString::fromUtf8(c.typed));
        EXPECT_TRUE(cities.contains(QString::fromUtf8(c.listed)))
            << c.typed << ": " << cities.join(QStringLiteral(", ")).toStdString();
    }
    // A double quote is part of the name, not a way round the condition.
    EXPECT_TRUE(Listed(QStringLiteral("O\"Fallon")).isEmpty());
}
