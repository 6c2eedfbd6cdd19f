// The View menu's settings: the toolbar mode kept in SkinControl, the lists of pages and columns
// built when their submenu opens, and loading and saving the default filter set.

#include "tessaly/shell/main_window.h"

#include "platform/widgets/message_box.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/skin_control.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace {

constexpr int PageItems = 501;
constexpr unsigned MbOkCancelQuestion = 33;
constexpr unsigned MbWarning = 48;
constexpr unsigned MbError = 16;
constexpr int IdOk = 1;

} // namespace

void TOrvCMainForm::BuildViewSettingsCommands()
{
    const std::pair<const char *, int> toolModes[] = {
        {"mmImageandtext", 0}, {"mmImageonly", 1}, {"mmTextonly", 2}};
    for (const auto &[name, mode] : toolModes) {
        QAction *a = Command(name);
        a->setProperty("built", true);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, m = mode] { mmToolbarsmodeClick(m); });
    }
    for (const char *name : {"mmToolbarsmode", "mmToolbarsmode2"}) {
        connect(Submenu(name), &QMenu::aboutToShow, this, [this] {
            const int mode = NUQ_SkinControl()->GetDisplayMode();
            Command("mmTextonly")->setChecked(mode == 2);
            Command("mmImageonly")->setChecked(mode == 1);
            Command("mmImageandtext")->setChecked(mode != 1 && mode != 2);
        });
    }

    for (const char *name : {"mmActivepage", "mmActivepage2"}) {
        QMenu *menu = Submenu(name);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillPagesMenu(menu); });
    }
    const std::pair<const char *, QTableView *> fields[] = {{"mmOrderfields", OrdersGrid},
                                                            {"mmCustomerFields", CustGrid},
                                                            {"mmPersonnelfields", StaffGrid}};
    for (const auto &[name, grid] : fields) {
        QMenu *menu = Submenu(name);
        QTableView *shown = grid;
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu, shown] { FillColumnsMenu(menu, shown); });
    }

    for (const char *name : {"mmLoaddefault", "mmSavecurerent"}) {
        Command(name)->setProperty("built", true);
        Command(name)->setEnabled(true);
    }
    connect(Command("mmLoaddefault"), &QAction::triggered, this, [this] { mmLoaddefaultClick(); });
    BuildSetupCommands();
    connect(Command("mmSavecurerent"), &QAction::triggered, this,
            [this] { mmSavecurerentClick(); });
}

void TOrvCMainForm::mmToolbarsmodeClick(int mode)
{
    NUQ_SetSkinOptions(NUQ_SkinControl()->GetSkin(), mode);
}

void TOrvCMainForm::FillPagesMenu(QMenu *menu)
{
    if (!menu || !OrdMapPages)
        return;
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    for (int i = 0; i < OrdMapPages->count(); ++i) {
        QAction *item = NUQ_NewListMenuItem(this, menu, PageName(i), {});
        // The page's own picture: the tab may show none (text-only tabs).
        item->setIcon(OrdMapPages->widget(i)->property("icon").value<QIcon>());
        item->setIconVisibleInMenu(NUQ_SkinControl()->GetDisplayMode() != 2);
        item->setData(PageItems + i);
        item->setCheckable(true);
        item->setChecked(i == OrdMapPages->currentIndex());
        item->setVisible(OrdMapPages->isTabVisible(i));
    }
}

void TOrvCMainForm::mmLoaddefaultClick()
{
    if (NUQ_MessageBox(this, QStringLiteral("Do you want to load default view settings?"),
                       QStringLiteral("Load default tools..."), MbOkCancelQuestion) != IdOk)
        return;
    const bool loaded = LoadFiltersFile(true);
    // A filter the default panel lacks would go on filtering unseen.
    DropUnshownFilterValues();
    if (!loaded) {
        // Centred on the desktop.
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        NUQ_MessageBox(this,
                       QStringLiteral("Default database filters are not found.\nFilters panel is "
                                      "empty...\n\n.Please use 'Used filters' menu for create it."),
                       QStringLiteral("Warning"), MbWarning);
    }
    if (FilterTool)
        FilterTool->SetDesignMode(false);
}

void TOrvCMainForm::mmSavecurerentClick()
{
    // The application's own box: saving the panel needs no connection, so a
    // session that ends while the question is open does not cancel it.
    if (platform::ShowMessageBox(
            this, QStringLiteral("Do you want to save current filters set\n as default ?"),
            QStringLiteral("Save filters..."), MbOkCancelQuestion) != IdOk)
        return;
    // Said when it fails: the user asked for the save and would otherwise
    // find the old panel at the next start.
    QString error;
    bool saved = SaveFiltersFile(false, &error);
    saved = SaveFiltersFile(true, saved ? &error : nullptr) && saved;
    if (!saved)
        platform::ShowMessageBox(this, QStringLiteral("The filters could not be saved.\n") + error,
                                 QStringLiteral("Save filters..."), MbError);
}
