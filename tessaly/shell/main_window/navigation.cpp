// The back/next history of pages and filters: recording a new state,
// bringing a recorded state back on screen, and the Back and Next commands.

#include "tessaly/shell/main_window.h"

#include "tessaly/common/global_error.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"
#include "tessaly/model/filter_rules.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/filter_designer.h"

#include <QAction>
#include <QPointer>
#include <QTabWidget>

#include <vector>

namespace {

// Sets a flag for a scope and puts its earlier value back at the end.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag) : Flag(flag), Saved(flag) { Flag = true; }
    ~FlagGuard() { Flag = Saved; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &Flag;
    bool Saved;
};

} // namespace

bool TOrvCMainForm::PushNavigation(std::unique_ptr<_BNValues> &state)
{
    // Nothing is recorded while a state is applied or the start-up
    // dictionaries still load.
    if (!state || !History || ApplyingNavigation || LoadingStage != 0)
        return false;
    History->Add(std::move(state));
    UpdateNavigationCommands();
    if (GeoMaps)
        NUQ_DropUnusedGeoMaps(*History, *GeoMaps);
    return true;
}

void TOrvCMainForm::UpdateNavigationCommands()
{
    bool back = false;
    bool next = false;
    if (History)
        History->CanGo(back, next);
    SetCommandEnabled(Command("mmBack"), back);
    SetCommandEnabled(Command("mmNext"), next);
}

void TOrvCMainForm::ApplyNavigation()
{
    FlagGuard applying(ApplyingNavigation);
    SetCurrentPageAndFilters();
}

void TOrvCMainForm::SetCurrentPageAndFilters()
{
    const _BNValues *state = History ? History->Current() : nullptr;
    if (!state || !OrdMapPages)
        return;
    if (state->ActivePage >= 0 && state->ActivePage < OrdMapPages->count() &&
        OrdMapPages->currentIndex() != state->ActivePage) {
        // The page change handling comes back here for the filters.
        SelectPage(OrdMapPages, state->ActivePage);
        return;
    }

    FlagGuard applying(ApplyingNavigation);
    try {
        // The area list depends on the state, the personnel list on the
        // area and the type: those three come last, in this order (the last
        // combo of each name counts).
        QPointer<TAComboBox> area, staff, stateBox;
        std::vector<QPointer<TAComboBox>> others;
        for (int i = 0; FilterTool && i < FilterTool->Count(); ++i) {
            const _VokObjectItem &object = *FilterTool->Object(i);
            auto *box = qobject_cast<TAComboBox *>(object.combo.data());
            if (!box)
                continue;
            if (object.fieldName == QLatin1String("filtstate"))
                stateBox = box;
            else if (object.fieldName == QLatin1String("filtarea"))
                area = box;
            else if (object.fieldName == QLatin1String("filtphname"))
                staff = box;
            else
                others.emplace_back(box);
        }
        others.push_back(stateBox);
        others.push_back(area);
        others.push_back(staff);
        for (const QPointer<TAComboBox> &box : others) {
            if (!box)
                continue;
            // Reported at once, while the change event is detached: no
            // deferred notice records a state after the navigation.
            box->ImmediateChange = true;
            VokObjBoxEnter(box);
            if (box)
                box->ImmediateChange = false;
        }
    } catch (...) {
        AReportCaught("TOrvCMainForm::SetCurrentPageAndFilters");
    }
    RestoreViewState();
}

void TOrvCMainForm::mmBackClick()
{
    if (!History)
        return;
    History->Back();
    UpdateNavigationCommands();
    ApplyNavigation();
}

void TOrvCMainForm::mmNextClick()
{
    if (!History)
        return;
    History->Next();
    UpdateNavigationCommands();
    ApplyNavigation();
}

void TOrvCMainForm::BuildNavigationCommands()
{
    QAction *back = Command("mmBack");
    QAction *next = Command("mmNext");
    back->setProperty("built", true);
    next->setProperty("built", true);
    connect(back, &QAction::triggered, this, [this] { mmBackClick(); });
    connect(next, &QAction::triggered, this, [this] { mmNextClick(); });
}
