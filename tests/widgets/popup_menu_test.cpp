/*
 * Tests the popup menu's item limit, in which a "More >>" entry stands for the items cut off and
 * reopens the menu with all of them; how captions escape ampersands and keep their tab-aligned
 * lines; the lighter colour used for More; and the width cap at half the screen. Shown fires
 * aboutToShow without opening the menu and reads each item's visibility as a string of 1s and 0s.
 * Fill gives each item its index as data, so a click can be traced back to the item it came from.
 * Tests that really open the menu wait for it to become visible before checking it.
 */
#include "tessaly/widgets/popup_menu.h"

#include "tessaly/widgets/popup_menu_style.h"
#include "tests/support/artefacts.h"
#include "tests/support/wait_for.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The visible flags of the items after the menu opened.
QString Shown(APopupMenu &menu)
{
    // Emitting the signal directly makes the menu run its visibility update without opening a
    // window.
    emit menu.aboutToShow();
    QString shown;
    for (QAction *item : menu.Items())
        shown += item->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
    return shown;
}

void Fill(APopupMenu &menu, int count)
{
    for (int i = 0; i < count; ++i)
        menu.AddItem(QStringLiteral("Order %1").arg(i), i);
}

TEST(APopupMenu, MoreItemFollowsTheLimit)
{
    struct Case
    {
        int limit;
        int added;
        int moreIndex;
        const char *shown;
    };
    // For limit 8 with 9 items, More takes index 8 and the ninth item moves to index 9 and is
    // hidden: "1111111110". A limit of 0, 1 or less, or a count no larger than the limit, adds no
    // More.
    const Case cases[] = {
        {8, 8, -1, "11111111"},    {8, 9, 8, "1111111110"}, {5, 7, 5, "11111100"},
        {0, 10, -1, "1111111111"}, {1, 3, -1, "111"},       {-2, 3, -1, "111"},
        {2, 2, -1, "11"},          {2, 3, 2, "1110"},
    };
    QWidget owner;
    for (const Case &c : cases) {
        APopupMenu menu(&owner, c.limit);
        Fill(menu, c.added);
        EXPECT_EQ(menu.MoreIndex, c.moreIndex) << c.limit << " " << c.added;
        EXPECT_EQ(Shown(menu), QString::fromLatin1(c.shown)) << c.limit << " " << c.added;
        if (c.moreIndex >= 0) {
            EXPECT_EQ(menu.Items().at(c.moreIndex)->text(), QStringLiteral("More >>"));
            // The entry after More is the first item cut off, and its data equals More's index.
            EXPECT_EQ(menu.Items().at(c.moreIndex + 1)->data().toInt(), c.moreIndex);
        }
    }
}

TEST(APopupMenu, ChoosingMoreReopensWithEveryItemOnce)
{
    QWidget owner;
    APopupMenu menu(&owner, 5);
    Fill(menu, 7);
    int opened = 0;
    QList<QAction *> clicked;
    // These hooks count the openings and record the items that reach the caller.
    menu.OnMenuPopup = [&](APopupMenu *) { ++opened; };
    menu.OnItemClick = [&](QAction *item) { clicked.append(item); };
    const QPoint at(40, 50);
    menu.Popup(at);
    ASSERT_TRUE(test_support::WaitFor([&] { return menu.isVisible(); }));
    EXPECT_EQ(opened, 1);

    // Triggering More and then hiding the menu sets ShowAll, which makes the menu reopen by
    // itself; the reopening clears the flag again.
    menu.Items().at(menu.MoreIndex)->trigger();
    menu.hide();
    EXPECT_TRUE(menu.ShowAll);
    ASSERT_TRUE(test_support::WaitFor([&] { return menu.isVisible(); }));
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(menu.ShowAll);
    QString shown;
    for (QAction *item : menu.Items())
        shown += item->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
    // All seven items show; More, at index 5, is the only hidden entry.
    EXPECT_EQ(shown, QStringLiteral("11111011"));
    EXPECT_TRUE(clicked.isEmpty()) << "More >> is not an item of the caller";

    menu.Items().at(6)->trigger();
    ASSERT_EQ(clicked.size(), 1);
    // Index 6 holds the item whose data is 5, because More takes index 5.
    EXPECT_EQ(clicked.front()->data().toInt(), 5);
    menu.hide();
    // With ShowAll cleared, the next opening is cut at the limit again.
    EXPECT_EQ(Shown(menu), QStringLiteral("11111100")) << "the next opening is short again";
}

TEST(APopupMenu, ClearingStartsWithoutMore)
{
    QWidget owner;
    APopupMenu menu(&owner, 3);
    Fill(menu, 6);
    ASSERT_EQ(menu.MoreIndex, 3);
    // Clearing resets MoreIndex to -1, so three items under a limit of 3 add no More.
    menu.ClearItems();
    EXPECT_EQ(menu.MoreIndex, -1);
    EXPECT_TRUE(menu.Items().isEmpty());
    Fill(menu, 3);
    EXPECT_EQ(menu.MoreIndex, -1);
    EXPECT_EQ(Shown(menu), QStringLiteral("111"));
}

TEST(APopupMenu, CaptionsShowAmpersandsLiterally)
{
    QWidget owner;
    APopupMenu menu(&owner);
    QAction *item = menu.AddItem(QStringLiteral("Smith & Sons"), 1);
    // A single ampersand is doubled so that it shows as a character rather than marking a
    // mnemonic.
    EXPECT_EQ(item->text(), QStringLiteral("Smith && Sons"));
    // Read back for the item's hint as it was added.
    const QString caption = QStringLiteral("a && b &\tc");
    // ItemCaption undoes the escaping exactly, doubled ampersands and tabs included.
    EXPECT_EQ(APopupMenu::ItemCaption(menu.AddItem(caption, 2)), caption);
    // Every ampersand is doubled: "&&a&" becomes "&&&&a&&".
    EXPECT_EQ(APopupMenu::MenuCaption(QStringLiteral("&&a&")), QStringLiteral("&&&&a&&"));
}

TEST(APopupMenu, CaptionsWithTabsAreAsWideAsTheirText)
{
    // The map's object menu: two lines, their colons lined up by tabs. The
    // menu is as wide as the longest line, not widened by what follows a tab.
    QWidget owner;
    APopupMenu menu(&owner, 8);
    const QString caption =
        QStringLiteral("Order ID\t: NQO-14\r\nAddress\t: 7856 Main St , Prosper , TX");
    menu.AddItem(caption, 14);
    menu.AddItem(QStringLiteral("Order ID\t: NQO-19\r\nAddress\t: 1698 Washington Ave"), 19);
    EXPECT_EQ(APopupMenu::ShownCaption(menu.Items().at(0)->text()), caption);
    const QSize text =
        QFontMetrics(menu.font()).size(Qt::TextExpandTabs | Qt::TextShowMnemonic, caption);

    menu.Popup(QPoint(10, 10));
    ASSERT_TRUE(test_support::WaitFor([&] { return menu.isVisible(); }));
    const int margins = 2 * menu.style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &menu) +
                        2 * menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu);
    // The allowance is the text indent, the margins and panel borders on both sides, plus 4 and 8
    // pixels of slack.
    EXPECT_LE(menu.width(), text.width() + 4 + APopupMenuStyle::TextIndent + margins + 8);
    EXPECT_GE(menu.width(), text.width());
    menu.hide();

    // Drawn, each line keeps its words while it fits and ends in an
    // ellipsis where it does not.
    const QString lines =
        QStringLiteral("Order ID\t: NQO-14\nAddress\t: 7856 Main St , Prosper , TX");
    EXPECT_EQ(APopupMenuStyle::FittedCaption(caption, menu.font(), text.width()), lines);
    const QString narrow =
        APopupMenuStyle::FittedCaption(caption, menu.font(), text.width() * 2 / 3);
    ASSERT_EQ(narrow.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(narrow.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Order ID\t: NQO-14"));
    EXPECT_TRUE(narrow.section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Address")));
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026)));
}

TEST(APopupMenu, MoreColourIsHalfwayToWhite)
{
    const QColor colour = APopupMenu::HalfwayToWhite(QColor(0, 100, 255));
    // Each channel moves halfway to 255, rounded down: (0 + 255) / 2 = 127, (100 + 255) / 2 = 177,
    // and 255 stays.
    EXPECT_EQ(colour, QColor(127, 177, 255));
}

TEST(APopupMenu, LongCaptionsAreCutAtHalfTheScreen)
{
    QWidget owner;
    APopupMenu menu(&owner, 2);
    menu.AddItem(QStringLiteral("Short"), 0);
    // 400 W characters are far wider than half of any screen.
    menu.AddItem(QString(400, QLatin1Char('W')), 1);
    menu.AddItem(QStringLiteral("Third & last"), 2);
    const int half = menu.screen()->geometry().width() / 2;

    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = menu.Items().at(1)->text();
    option.font = menu.font();
    // Measured through the style as the menu would measure it: the width is capped at half the
    // screen and the height is one font line plus 4.
    const QSize size = menu.style()->sizeFromContents(QStyle::CT_MenuItem, &option, {}, &menu);
    EXPECT_EQ(size.width(), half);
    EXPECT_EQ(size.height(), QFontMetrics(menu.font()).height() + 4);

    menu.Popup(QPoint(10, 10));
    ASSERT_TRUE(test_support::WaitFor([&] { return menu.isVisible(); }));
    EXPECT_LE(menu.width(),
              half + 2 * menu.style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &menu) + 8);
    // More is highlighted before the picture is saved, so its colour shows in the saved image.
    menu.setActiveAction(menu.Items().at(menu.MoreIndex));
    test_support::SaveArtefact(&menu, QStringLiteral("popup_menu_more"));
    menu.hide();
}

} // namespace
