// Commands and submenus of the main window found by name: the answer is the
// object of that name while it lives, whether it was asked for before it was
// made or after, and nothing once it is gone.

#include "main_window_fixture.h"

#include <QAction>
#include <QMenu>

TEST_F(MainWindowTest, SubmenusAndCommandsAreFoundByNameWhileTheyLive)
{
    TOrvCMainForm &w = Build();
    QMenu *view = w.Submenu("mmView");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->objectName(), QStringLiteral("mmView"));
    EXPECT_EQ(w.Submenu("mmView"), view) << "asked again";
    ASSERT_TRUE(w.Command("mmAbout"));
    EXPECT_EQ(w.Command("mmAbout")->objectName(), QStringLiteral("mmAbout"));

    // Asked for before it exists, then made, then gone, then made again.
    EXPECT_EQ(w.Submenu("mmLater"), nullptr);
    EXPECT_EQ(w.Command("mmLater"), nullptr);
    auto *menu = new QMenu(&w);
    menu->setObjectName(QStringLiteral("mmLater"));
    auto *action = new QAction(menu);
    action->setObjectName(QStringLiteral("mmLater"));
    EXPECT_EQ(w.Submenu("mmLater"), menu);
    EXPECT_EQ(w.Command("mmLater"), action);
    delete menu;
    EXPECT_EQ(w.Submenu("mmLater"), nullptr);
    EXPECT_EQ(w.Command("mmLater"), nullptr);
    auto *again = new QMenu(&w);
    again->setObjectName(QStringLiteral("mmLater"));
    EXPECT_EQ(w.Submenu("mmLater"), again);
    delete again;
}
