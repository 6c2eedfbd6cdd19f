// The "Used filters" menu: which filter combos the panel holds, and adding
// or removing one (a labelled combo bound as a filter combo) or switching the
// filter constructor.

#include "tessaly/shell/main_window.h"

#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/form_helpers.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QPalette>

namespace {

// The filter items of the menu, in menu order.
const char *const FilterItems[] = {"filtvendor", "filtstatus", "filtcountry", "filtstate",
                                   "filtarea",   "filtphname", "filttype",    "filtoverdate"};

} // namespace

// Runs whenever either Used filters submenu is about to open, so each check mark matches what the
// filter panel holds at that moment.
void TOrvCMainForm::mmUsedfiltersPopup()
{
    if (!FilterTool || !TBFilters)
        return;
    for (const char *name : FilterItems) {
        QAction *item = Command(name);
        // A name with no command is skipped.
        if (!item)
            continue;
        QString field = QLatin1String(name);
        // A filter counts as present when the panel holds an object named after its field.
        const bool present = FilterTool->FindObject(TBFilters->widget(), nullptr, field);
        item->setChecked(present);
        // A present area or personnel filter cannot be removed here.
        const bool fixed =
            present && (qstrcmp(name, "filtarea") == 0 || qstrcmp(name, "filtphname") == 0);
        SetCommandEnabled(item, !fixed);
    }
    // The constructor item is checked while the panel is in design mode.
    if (QAction *constructor = Command("filt_constructor"))
        constructor->setChecked(FilterTool->GetDesignMode());
}

// Handles every Used filters item: the constructor toggles design mode, and any other item removes
// its filter if the panel holds it, or adds it if not.
void TOrvCMainForm::filtvendorClick(QAction *item)
{
    if (!item || !FilterTool || !TBFilters)
        return;
    // The panel is shown first so the change can be seen.
    if (!TBFilters->isVisible())
        TBFilters->show();
    if (item->objectName() == QLatin1String("filt_constructor")) {
        FilterTool->SetDesignMode(!FilterTool->GetDesignMode());
        // Flashes the panel three times only when design mode is turned on.
        if (FilterTool->GetDesignMode())
            NUQ_FlashControl(TBFilters, palette().color(QPalette::Dark), 3);
        return;
    }
    const QString field = item->objectName();
    QWidget *panel = TBFilters->widget();
    // Design mode is switched on before the panel changes and stays on afterwards.
    FilterTool->SetDesignMode(true);
    // Trying the delete first makes the item a toggle; creating happens only when there was
    // nothing to delete.
    if (FilterTool->DeleteObject(panel, nullptr, field)) {
        // Its value would go on filtering the orders unseen.
        DropUnshownFilterValues();
        return;
    }
    const bool narrow = field == QLatin1String("filtstate") ||
                        field == QLatin1String("filtstatus") ||
                        field == QLatin1String("filtcountry");
    // For example, filtstate gets a 180×24 box at 0,0; the other fields get 220×24.
    QRect bounds(0, 0, narrow ? 180 : 220, 24);
    _VokObjectItem *object = FilterTool->CreateObject(
        panel, bounds, _VokObjectItem::LabelledComboBox, item->text(), field);
    if (!object)
        return;
    // The new combo is bound as a filter combo and flashed twice so it is easy to spot.
    BindFilterCombo(*object);
    NUQ_FlashControl(object->combo.data(), palette().color(QPalette::Dark), 2);
}

void TOrvCMainForm::BuildUsedFiltersCommands()
{
    for (const char *name : FilterItems) {
        QAction *item = Command(name);
        item->setProperty("built", true);
        // The lambda captures its own action, so filtvendorClick can tell which item fired by its
        // object name.
        connect(item, &QAction::triggered, this, [this, item] { filtvendorClick(item); });
    }
    QAction *constructor = Command("filt_constructor");
    constructor->setProperty("built", true);
    connect(constructor, &QAction::triggered, this,
            [this, constructor] { filtvendorClick(constructor); });
    // Both submenus refresh their checks through the same handler when opened.
    for (const char *name : {"mmUsedfilters", "mmUsedfilters2"})
        connect(Submenu(name), &QMenu::aboutToShow, this, [this] { mmUsedfiltersPopup(); });
}
