/*
 * Tests TNUQSkinControl against a real main window built by SkinWindow, with one fresh window and
 * control per test. They cover skin clamping and how often a skin is applied to the application
 * style, how display modes set toolbar button styles, the hint property and menu icons, tooltip
 * filtering, dock lines per skin, and recursive enabling of menu items.
 */
#include "tessaly/widgets/skin_control.h"

#include "tessaly/widgets/dock_lines.h"
#include "tessaly/widgets/skin_style.h"
#include "tests/support/artefacts.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A main window with a menu bar, two toolbars (one fixed to image only), a
// dock on the right and a popup menu.
struct SkinWindow
{
    SkinWindow()
    {
        window.resize(640, 400);
        file = window.menuBar()->addMenu(QStringLiteral("Session"));
        // The icon is empty, yet the tests still read this item's in-menu icon visibility.
        connectItem = file->addAction(QIcon(), QStringLiteral("Connect"));
        sub = file->addMenu(QStringLiteral("More"));
        deep = sub->addAction(QStringLiteral("Deep"));
        bar = window.addToolBar(QStringLiteral("Session"));
        bar->addAction(connectItem);
        bar->addAction(sub->menuAction());
        geo = window.addToolBar(QStringLiteral("Geo"));
        // Marks this bar as fixed; every mode test expects it to stay icon-only.
        geo->setProperty("NUQFixedDisplayMode", 1);
        geo->addAction(QStringLiteral("Zoom"));
        dock = new QDockWidget(QStringLiteral("Editor"), &window);
        dock->setWidget(new QLabel(QStringLiteral("Properties")));
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        window.setCentralWidget(new QLabel(QStringLiteral("Orders")));
        window.show();
        // Showing and processing events settles layout, so dock geometry and toolbar buttons exist
        // before the tests read them.
        QApplication::processEvents();
    }

    QMainWindow window;
    QMenu *file = nullptr;
    QMenu *sub = nullptr;
    QAction *connectItem = nullptr;
    QAction *deep = nullptr;
    QToolBar *bar = nullptr;
    QToolBar *geo = nullptr;
    QDockWidget *dock = nullptr;
};

TEST(TNUQSkinControl, SkinOutsideTheRangeBecomesClassic)
{
    TNUQSkinControl control;
    EXPECT_EQ(control.GetSkin(), 0);
    EXPECT_EQ(control.AppliedCount(), 1) << "a new control applies its skin once";
    ASSERT_NE(qobject_cast<TNUQSkinStyle *>(QApplication::style()), nullptr);
    // Each out-of-range value starts from skin 1, so falling back to 0 is a real change: for 5,
    // skin becomes 0 and the applied count rises by exactly one.
    for (const int skin : {5, -1}) {
        control.SetSkin(1);
        const int applied = control.AppliedCount();
        control.SetSkin(skin);
        EXPECT_EQ(control.GetSkin(), 0) << skin;
        EXPECT_EQ(control.AppliedCount(), applied + 1) << skin;
        EXPECT_EQ(qobject_cast<TNUQSkinStyle *>(QApplication::style())->GetSkin(), 0);
    }
    const int applied = control.AppliedCount();
    // Skin is already 0 here, so the count must stay unchanged.
    control.SetSkin(0);
    EXPECT_EQ(control.AppliedCount(), applied) << "the present skin applies nothing";
}

TEST(TNUQSkinControl, DisplayModesOfToolbarsAndMenus)
{
    SkinWindow w;
    TNUQSkinControl control;
    struct Case
    {
        int mode;
        Qt::ToolButtonStyle style;
        bool hints;
        bool menuIcons;
    };
    // Mode 1 gives icon-only buttons with hints and menu icons, 2 gives text only with neither,
    // and 0 gives text under icon with menu icons but no hints.
    const Case cases[] = {{1, Qt::ToolButtonIconOnly, true, true},
                          {2, Qt::ToolButtonTextOnly, false, false},
                          {0, Qt::ToolButtonTextUnderIcon, false, true}};
    for (const Case &c : cases) {
        control.SetDisplayMode(c.mode);
        EXPECT_EQ(control.GetDisplayMode(), c.mode);
        EXPECT_EQ(w.bar->toolButtonStyle(), c.style) << c.mode;
        EXPECT_EQ(w.bar->property("NUQShowHints").toBool(), c.hints) << c.mode;
        EXPECT_EQ(w.connectItem->isIconVisibleInMenu(), c.menuIcons) << c.mode;
        EXPECT_EQ(w.deep->isIconVisibleInMenu(), c.menuIcons) << c.mode;
        EXPECT_EQ(w.geo->toolButtonStyle(), Qt::ToolButtonIconOnly) << "the fixed bar keeps 1";
    }
    // 3 and the present mode change nothing.
    w.bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The hand-set TextBesideIcon style would be overwritten by any reapply, so it reveals whether
    // 3 or the current 0 did anything.
    control.SetDisplayMode(3);
    control.SetDisplayMode(0);
    EXPECT_EQ(control.GetDisplayMode(), 0);
    EXPECT_EQ(w.bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST(TNUQSkinControl, HintsShowOnlyOnImageOnlyBars)
{
    SkinWindow w;
    TNUQSkinControl control;
    auto *button = qobject_cast<QToolButton *>(w.bar->widgetForAction(w.connectItem));
    ASSERT_NE(button, nullptr);
    for (const int mode : {1, 0}) {
        control.SetDisplayMode(mode);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        // The filter swallows the tooltip (returns true) unless the bar shows images only, so mode
        // 1 lets it through and mode 0 blocks it.
        EXPECT_EQ(control.eventFilter(button, &tip), mode != 1) << mode;
    }
}

TEST(TNUQSkinControl, DockLinesFollowTheSkinAndNeverGrowADock)
{
    SkinWindow w;
    TNUQSkinControl control;
    // Taken once, so each skin can be checked against the original size.
    const QRect dock = w.dock->geometry();
    const QString names[] = {QStringLiteral("skin_classic"), QStringLiteral("skin_office_xp"),
                             QStringLiteral("skin_windows_xp")};
    for (const int skin : {1, 2, 0}) {
        control.SetSkin(skin);
        QApplication::processEvents();
        TDockLines *lines = TDockLines::Of(&w.window);
        ASSERT_NE(lines, nullptr) << skin;
        // Skin 1 hides the lines, but they are still computed and checked below.
        EXPECT_EQ(lines->isVisible(), skin != 1) << skin;
        const QList<QLine> drawn = lines->Lines();
        ASSERT_EQ(drawn.size(), 4) << "the toolbar row and the right dock area";
        EXPECT_EQ(drawn.at(2).x1(), dock.left());
        EXPECT_EQ(drawn.at(3).x1(), dock.right());
        EXPECT_EQ(w.dock->geometry(), dock) << skin;
        w.window.grab(); // paints with the skin
        // Names are indexed by skin number, so the 1, 2, 0 order still picks the matching file.
        test_support::SaveArtefact(&w.window, names[skin]);
    }
}

TEST(TNUQSkinControl, SetItemsEnabledReachesEveryDepthButNotTheMenu)
{
    SkinWindow w;
    TNUQSkinControl::SetItemsEnabled(w.file, false);
    // Only items inside the menu change; the menu's own action stays enabled while the submenu
    // action and its nested item are disabled.
    EXPECT_TRUE(w.file->menuAction()->isEnabled());
    EXPECT_FALSE(w.connectItem->isEnabled());
    EXPECT_FALSE(w.sub->menuAction()->isEnabled());
    EXPECT_FALSE(w.deep->isEnabled());
    TNUQSkinControl::SetItemsEnabled(w.file, true);
    EXPECT_TRUE(w.deep->isEnabled());
    // A null menu must be accepted without effect.
    TNUQSkinControl::SetItemsEnabled(nullptr, true);
}

} // namespace
