// Data bridge: the grid's selection book and the handlers on the grid and on
// the grid table.
#include "tessaly/cache/data_bridge.h"

#include "platform/local_table.h"

#include <QScopeGuard>
#include <Qt>

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int RecordIdSlot = 0;
constexpr int RecordNumberSlot = 2;

void AppendSelected(TABook &book, std::int64_t recordId, std::int64_t recNo)
{
    auto *item = new TABookItem;
    item->SetValue(RecordIdSlot, static_cast<std::intptr_t>(recordId));
    item->SetValue(RecordNumberSlot, static_cast<std::intptr_t>(recNo));
    book.Add(item);
}

} // namespace

void ASDMBridge::WatchSelection()
{
    // Records added in ascending id order (a range, a select-all) and the
    // last one taken off again keep the list at a step each; any other
    // change leaves it to be built again when next asked.
    Selection.OnAfterAdd = [this](AClassesList<TABookItem> &, TABookItem *item) {
        SelectionFilled = {}; // the new item holds what its adder put in
        const auto id = static_cast<std::int64_t>(item->GetValue(RecordIdSlot));
        if (SelectedIdsCount != Selection.Count() - 1 ||
            (!SelectedIds.empty() && id < SelectedIds.back())) {
            SelectedIdsCount = -1;
            return;
        }
        SelectedIds.push_back(id);
        ++SelectedIdsCount;
    };
    Selection.OnAfterDelete = [this](AClassesList<TABookItem> &, TABookItem *item) {
        const auto id = static_cast<std::int64_t>(item->GetValue(RecordIdSlot));
        if (SelectedIdsCount != Selection.Count() + 1 || SelectedIds.empty() ||
            SelectedIds.back() != id) {
            SelectedIdsCount = -1;
            return;
        }
        SelectedIds.pop_back();
        --SelectedIdsCount;
    };
}

bool ASDMBridge::IsSelected(std::int64_t recordId) const
{
    if (SelectedIdsCount != Selection.Count()) {
        SelectedIds.clear();
        SelectedIds.reserve(static_cast<std::size_t>(Selection.Count()));
        for (int i = 0; i < Selection.Count(); ++i)
            SelectedIds.push_back(
                static_cast<std::int64_t>(Selection.Item(i)->GetValue(RecordIdSlot)));
        // Selections mostly come in order already: checking costs one pass.
        if (!std::is_sorted(SelectedIds.begin(), SelectedIds.end()))
            std::sort(SelectedIds.begin(), SelectedIds.end());
        SelectedIdsCount = Selection.Count();
    }
    return std::binary_search(SelectedIds.begin(), SelectedIds.end(), recordId);
}

std::int64_t ASDMBridge::GridRecordId() const
{
    if (!GridTable || !GridTable->Active())
        return 0;
    return GridTable->Value(RecordIdField).toLongLong();
}

ASDMBridge::Modifier ASDMBridge::CurrentModifier() const
{
    if (!Grid || !MultiSelect)
        return Modifier::None;
    const ASDMInputState state = Grid->InputState();
    if (state.Shift)
        return Modifier::Range;
    if (state.Ctrl)
        return Modifier::Toggle;
    return Modifier::None;
}

void ASDMBridge::DetachScrollEvents()
{
    if (!Active || !GridTable || !Grid)
        return;
    GridTable->BeforeScroll = nullptr;
    GridTable->AfterScroll = nullptr;
}

void ASDMBridge::AttachScrollEvents()
{
    if (!GridTable)
        return;
    GridTable->BeforeScroll = [this](platform::LocalDataSet &) { GridTableBeforeScroll(); };
    GridTable->AfterScroll = [this](platform::LocalDataSet &) { GridTableAfterScroll(); };
}

void ASDMBridge::GridTableBeforeScroll()
{
    if (!GridTable || !GridTable->Active() || !Grid)
        return;
    if (CurrentModifier() == Modifier::None && Selection.Count() <= 1)
        Selection.Clear();
}

void ASDMBridge::GridTableAfterScroll()
{
    if (!GridTable || !GridTable->Active() || !Grid)
        return;
    DetachScrollEvents();
    bool controlsOff = false;
    try {
        const std::int64_t id = GridRecordId();
        const std::int64_t recNo = GridTable->RecNo();
        bool fireEvent = true;
        if (id == 0) {
            Selection.Clear();
        } else {
            const Modifier modifier = CurrentModifier();
            if (modifier != Modifier::None && Selection.Count() > 0 &&
                Selection.Last()->GetValue(RecordNumberSlot) > 0) {
                if (modifier == Modifier::Range)
                    SelectRange(recNo, controlsOff);
                else
                    ToggleCurrent(id, recNo);
            } else {
                const ASDMInputState state = Grid->InputState();
                if (Selection.Count() > 1 && (state.LeftButton || state.RightButton)) {
                    // A press on a multi-selection keeps it, so that it can be dragged.
                    fireEvent = false;
                } else {
                    if (Selection.Count() > 1)
                        Grid->RepaintAll();
                    Selection.Clear();
                    AppendSelected(Selection, id, recNo);
                    Grid->RepaintCurrentRow();
                }
            }
        }
        if (fireEvent && OnCursorChange)
            OnCursorChange(*this);
    } catch (...) {
        // Failures inside the grid handlers are swallowed.
    }
    AttachScrollEvents();
    if (controlsOff)
        GridTable->EnableControls();
}

std::int64_t ASDMBridge::SelectedRecNo(TABookItem &item)
{
    // Records written since it was selected may have moved it: its number is
    // taken anew where the grid still shows it.
    const auto id = static_cast<qlonglong>(item.GetValue(RecordIdSlot));
    if (id != 0 && GridTable->Locate(RecordIdField, {id}))
        item.SetValue(RecordNumberSlot, static_cast<std::intptr_t>(GridTable->RecNo()));
    return item.GetValue(RecordNumberSlot);
}

void ASDMBridge::SelectRange(std::int64_t current, bool &controlsOff)
{
    const std::int64_t currentId = GridRecordId();
    std::int64_t last = 0;
    std::int64_t anchor = 0;
    {
        GridTable->DisableControls();
        const auto controlsBack = qScopeGuard([this] { GridTable->EnableControls(); });
        last = SelectedRecNo(*Selection.Last());
        anchor = SelectedRecNo(*Selection.Item(0));
        GridTable->SetRecNo(static_cast<int>(current));
    }
    const bool backward = last < current;
    const bool sameDirection = (last >= anchor && backward) || (anchor >= last && !backward);

    // How often each id stands in the selection, so that a walk over many
    // records does not search the whole selection for each of them; the
    // first item never leaves it during the walk.
    std::unordered_map<std::intptr_t, int> held;
    held.reserve(static_cast<std::size_t>(Selection.Count()));
    for (int i = 0; i < Selection.Count(); ++i)
        ++held[Selection.Item(i)->GetValue(RecordIdSlot)];
    const std::intptr_t anchorId = Selection.Item(0)->GetValue(RecordIdSlot);
    // The records the walk takes off, by id: each takes off the first item
    // holding that id, all of them in one pass after the walk, so that
    // shrinking a selection of many records does not search and shift the
    // whole selection once for each of them.
    std::unordered_map<std::intptr_t, int> dropped;

    // From the current record toward the last selected one.
    const int visibleRows = Grid->VisibleRowCount();
    int visited = 0;
    for (;;) {
        if (++visited > visibleRows && !controlsOff) {
            // A walk longer than the grid: keep the grid from following each row.
            GridTable->DisableControls();
            controlsOff = true;
        }
        const std::int64_t recNo = GridTable->RecNo();
        const std::int64_t id = GridRecordId();
        const auto key = static_cast<std::intptr_t>(id);
        int &count = held[key];
        if (count == 0) {
            AppendSelected(Selection, id, recNo);
            ++count;
        } else if (key != anchorId && !sameDirection && recNo != current) {
            ++dropped[key];
            --count;
        }
        if (recNo == last)
            break;
        if (backward)
            GridTable->Prior();
        else
            GridTable->Next();
        if (GridTable->RecNo() == recNo)
            break; // at the start or end of the table
    }
    DropFirstItems(dropped);
    // Back to the current record.
    while (GridTable->RecNo() != current) {
        const std::int64_t before = GridTable->RecNo();
        if (backward)
            GridTable->Next();
        else
            GridTable->Prior();
        if (GridTable->RecNo() == before)
            break;
    }
    // The current record is always the last item (found by its id: another
    // item may still hold a number from before the records moved).
    const int k = Selection.IndexOfValue(RecordIdSlot, static_cast<std::intptr_t>(currentId));
    if (k >= 0 && k != Selection.Count() - 1) {
        auto &items = Selection.List();
        void *item = items[static_cast<std::size_t>(k)];
        items.erase(items.begin() + k);
        items.push_back(item);
    }
}

void ASDMBridge::DropFirstItems(std::unordered_map<std::intptr_t, int> &dropped)
{
    if (dropped.empty())
        return;
    // The items taken off, one by one from the front, would leave the others
    // in this order: the kept ones close up, the taken ones are freed.
    auto &items = Selection.List();
    std::vector<TABookItem *> taken;
    std::size_t kept = 0;
    for (void *entry : items) {
        auto *item = static_cast<TABookItem *>(entry);
        const auto found = dropped.find(item->GetValue(RecordIdSlot));
        if (found != dropped.end() && found->second > 0) {
            --found->second;
            taken.push_back(item);
        } else {
            items[kept++] = item;
        }
    }
    items.resize(kept);
    // The id index cannot follow a change in the middle of the book: it is
    // built again when next asked, as after a delete there.
    SelectedIdsCount = -1;
    if (Selection.OwnsItems) {
        for (TABookItem *item : taken)
            delete item;
    }
}

void ASDMBridge::ToggleCurrent(std::int64_t id, std::int64_t recNo)
{
    const int k = Selection.IndexOfValue(RecordIdSlot, static_cast<std::intptr_t>(id));
    if (k >= 0) {
        if (Selection.Count() > 1) // the last selected record stays selected
            Selection.Delete(k);
    } else {
        AppendSelected(Selection, id, recNo);
    }
}

void ASDMBridge::GridEnterExit()
{
    if (!Grid) {
        Selection.Clear();
        return;
    }
    if (Selection.Count() < 2) {
        if (Grid->HasFocus())
            GridTableAfterScroll();
    } else {
        Grid->RepaintAll();
    }
}

void ASDMBridge::GridMouseUp(ASDMMouseButton button, const ASDMInputState &state, int x, int y)
{
    if (!Active)
        return;
    if (button == ASDMMouseButton::Left && !state.LeftButton &&
        CurrentModifier() == Modifier::None && Selection.Count() > 1 && GridRecordId() != 0)
        GridTableAfterScroll(); // reduces the selection to the current record
    if (PrevMouseUp)
        PrevMouseUp(button, state, x, y);
}

void ASDMBridge::GridKeyDown(int &key, const ASDMInputState &state)
{
    if (PrevKeyDown)
        PrevKeyDown(key, state);
    if (!Grid)
        return;
    if (key == Qt::Key_Right) {
        if (Grid->LeftColumn() < Grid->ColumnCount() - 1)
            Grid->SetLeftColumn(Grid->LeftColumn() + 1);
        key = 0;
    } else if (key == Qt::Key_Left) {
        if (Grid->LeftColumn() > Grid->FirstDataColumn())
            Grid->SetLeftColumn(Grid->LeftColumn() - 1);
        key = 0;
    }
}

void ASDMBridge::GridTitleClick(int column)
{
    if (GridTable && GridTable->Active())
        SortByColumn(column);
}
