// A submenu shown as a toolbar button (New, Optimize, Search, Print,
// Reports): a click on the button's face opens the
// submenu, as a click on its arrow does; a submenu has no command of its own.

#include "main_window_fixture.h"
#include "support/wait_for.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

TEST_F(MainWindowTest, AClickOnASubmenusToolbarButtonOpensTheSubmenu)
{
    TOrvCMainForm &w = Build();
    w.AutoConnect = false; // the first showing would start connecting
    w.resize(1600, 900);   // every button in its toolbar, none in the overflow
    w.show();
    const struct
    {
        QToolBar *bar;
        const char *submenu;
    } cases[] = {{w.TBActions, "mmNew"}, {w.TBActions, "mmOptimize"}, {w.TBTools, "mmSearch"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.submenu);
        QMenu *menu = w.Submenu(c.submenu);
        ASSERT_TRUE(menu);
        // Offered as when online with orders selected.
        menu->setEnabled(true);
        menu->menuAction()->setEnabled(true);
        c.bar->setEnabled(true);
        auto *button = qobject_cast<QToolButton *>(c.bar->widgetForAction(menu->menuAction()));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled() && button->isVisible());
        // The opened menu runs its own loop: note it and close it from there.
        QWidget *opened = nullptr;
        QTimer::singleShot(0, [&] {
            opened = QApplication::activePopupWidget();
            if (opened)
                opened->close();
        });
        const QPointF face(4, button->height() / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, face, button->mapToGlobal(face), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
        EXPECT_TRUE(test_support::WaitFor([&] { return opened != nullptr; }, 2000));
        EXPECT_EQ(opened, menu);
    }
    w.hide();
}
