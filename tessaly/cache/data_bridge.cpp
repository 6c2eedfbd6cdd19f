// Data bridge: life cycle, the two cursors, sorting, filtering and refresh.
#include "tessaly/cache/data_bridge.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <strings.h>

namespace {

std::string Lower(std::string text)
{
    // Each char is cast to unsigned char first, because std::tolower is undefined for negative
    // values other than EOF.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

QByteArray ToBytes(const std::string &text)
{
    // Copies the bytes by size, so embedded null bytes are kept.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ASDMBridge::ASDMBridge(ASDMModule *module) : Module(module)
{
    // The selection's add and delete events are hooked before any item can be added, so
    // SelectedIds can follow the book from the start.
    WatchSelection();
}

ASDMBridge::~ASDMBridge()
{
    // Give the grid its own handlers back and let it forget the table before
    // the table goes; failures are of no interest any more.
    try {
        // Runs while GridTable still exists, so the grid is unbound from a live table and drops
        // the lambdas that capture this bridge.
        DetachGrid();
    } catch (...) {
    }
    FreeEditTable();
    try {
        if (GridTable)
            GridTable->Close();
    } catch (...) {
    }
}

void ASDMBridge::SetTableName(const std::string &name)
{
    // Both cursors are opened with TableName, so the name may change only while the bridge is
    // inactive.
    if (Active)
        throw std::runtime_error("Cannot set table name to active bridge");
    // The book gets the name as it was given, InitBookHandlers then sees the named book, and only
    // the bridge's own copy is lower-cased: "Disp_Order" is stored as "disp_order".
    Selection.SetTableName(name);
    if (Module && Module->InitBookHandlers)
        Module->InitBookHandlers(Selection);
    TableName = Lower(name);
}

void ASDMBridge::DetachGrid()
{
    if (!Grid)
        return;
    // Puts back the handlers that SetGrid saved from the grid when it was attached.
    Grid->OnTitleClick = PrevTitleClick;
    Grid->OnKeyDown = PrevKeyDown;
    Grid->OnMouseUp = PrevMouseUp;
    // The focus handlers point at this bridge; a detached grid must not keep
    // calling it.
    Grid->OnEnter = nullptr;
    Grid->OnExit = nullptr;
    // Unbinding stops the grid from reading GridTable, which the bridge may close or destroy
    // afterwards.
    Grid->BindTable(nullptr);
    PrevTitleClick = nullptr;
    PrevKeyDown = nullptr;
    PrevMouseUp = nullptr;
}

void ASDMBridge::SetGrid(ASDMGrid *grid)
{
    // The bridge is deactivated first, which clears the selection and closes the grid table on the
    // old grid. SetActive(wasActive) at the end turns it on again, and with it reopens the table
    // on the new grid.
    const bool wasActive = Active;
    if (wasActive)
        SetActive(false);
    DetachGrid();
    Grid = grid;
    if (grid) {
        grid->HideFixedLines();
        // The new grid stays disabled until SetActive(true) enables it.
        grid->SetGridEnabled(false);
        PrevTitleClick = grid->OnTitleClick;
        PrevKeyDown = grid->OnKeyDown;
        PrevMouseUp = grid->OnMouseUp;
        // These lambdas capture this, so the grid may call them only until DetachGrid clears them;
        // the destructor detaches the grid for that reason.
        grid->OnTitleClick = [this](int column) { GridTitleClick(column); };
        grid->OnKeyDown = [this](int &key, const ASDMInputState &state) {
            GridKeyDown(key, state);
        };
        grid->OnMouseUp = [this](ASDMMouseButton button, const ASDMInputState &state, int x,
                                 int y) { GridMouseUp(button, state, x, y); };
        grid->OnEnter = [this] { GridEnterExit(); };
        grid->OnExit = [this] { GridEnterExit(); };
        // The grid table is made once and kept when the grid is swapped, so its scroll events are
        // attached only when it is first created.
        if (!GridTable) {
            GridTable = std::make_unique<platform::LocalTable>();
            AttachScrollEvents();
        }
        grid->BindTable(GridTable.get());
    } else if (GridTable) {
        try {
            GridTable->Close();
        } catch (...) {
        }
        GridTable.reset();
    }
    // After a deactivation Active is false here, so passing true reopens the table. When the
    // bridge was inactive to begin with, the call does nothing.
    SetActive(wasActive);
}

void ASDMBridge::SetActive(bool active)
{
    if (active == Active)
        return;
    if (active) {
        // Active is set before ReOpenGridTable, which returns early while the bridge is inactive.
        Active = true;
        if (Grid)
            Grid->SetGridEnabled(true);
        ReOpenGridTable();
        return;
    }
    try {
        Selection.Clear();
        if (Grid)
            Grid->SetGridEnabled(false);
        if (GridTable && GridTable->Active())
            GridTable->Close();
        // Active is still true at this point, so ClearEditTable can open the edit table (when
        // Cached) and empties the cache table before the edit table is freed.
        ClearEditTable();
        FreeEditTable();
    } catch (...) {
        AReportCaught("ASDMBridge::SetActive");
    }
    // Set after the try block, so the bridge ends up inactive even when a step above threw and was
    // reported.
    Active = false;
    RecentlyUsed = false;
}

void ASDMBridge::ReOpenGridTable()
{
    if (!Active || !GridTable || !Grid)
        return;
    // Scroll events are detached and controls disabled while the table is reopened, so the grid
    // and the scroll handlers do not react to the positions in between. Both are restored below
    // even when the reopen fails.
    DetachScrollEvents();
    GridTable->DisableControls();
    try {
        // 0 means no current record; otherwise the id is located again after reopening.
        std::int64_t remembered = 0;
        if (GridTable->Active()) {
            remembered = GridRecordId();
            GridTable->Close();
        }
        GridTable->SetDatabaseName(Module ? Module->DatabaseName : QString());
        GridTable->SetTableName(ToBytes(TableName));
        if (SortColumn >= 0 && SortColumn < Grid->ColumnCount()) {
            const std::string field = Grid->ColumnFieldName(SortColumn);
            if (!field.empty()) {
                // For field "city" this gives "city_IndexDesc" when descending and "cityIndex"
                // when ascending. The index is created, case-insensitive, only when no index of
                // that name (compared without case) exists.
                const std::string index = field + (SortDescending ? "_IndexDesc" : "Index");
                if (!GridTable->IndexNames().contains(QString::fromStdString(index),
                                                      Qt::CaseInsensitive)) {
                    platform::LocalIndexOptions options;
                    options.caseInsensitive = true;
                    options.descending = SortDescending;
                    GridTable->AddIndex(ToBytes(index), ToBytes(field), options);
                }
                GridTable->SetIndexName(ToBytes(index));
            }
        }
        GridTable->SetFilter(Filter, FilterValues);
        // The table is filtered only when a filter text is set.
        GridTable->SetFiltered(!Filter.isEmpty());
        GridTable->Open();
        // Falls back to the first record when none was current or the remembered one is gone, for
        // example because it was filtered out.
        if (remembered == 0 ||
            !GridTable->Locate(RecordIdField, {static_cast<qlonglong>(remembered)}))
            GridTable->First();
    } catch (...) {
        AReportCaught("ASDMBridge::ReOpenGridTable");
    }
    // Called directly because the scroll events were detached while the table moved.
    GridTableAfterScroll();
    AttachScrollEvents();
    GridTable->EnableControls();
    UpdateTitleColors();
}

void ASDMBridge::SortByColumn(int column)
{
    // With column 2 sorted ascending, a click on 2 makes it descending, another click on 2 makes
    // it ascending again, and a click on 3 sorts column 3 ascending.
    SortDescending = column == SortColumn && !SortDescending;
    SortColumn = column;
    UpdateTitleColors();
    ReOpenGridTable();
}

void ASDMBridge::UpdateTitleColors()
{
    if (Grid)
        Grid->SetTitleColors(SortColumn, ButtonFaceLightColor);
}

void ASDMBridge::SetFilter(const QByteArray &text, const QVariantList &values)
{
    // Computed before the new values are stored. The values are stored even while inactive, so the
    // next reopen uses them.
    const bool changed = text != Filter || values != FilterValues;
    Filter = text;
    FilterValues = values;
    if (!Active || !changed)
        return;
    try {
        ReOpenGridTable();
    } catch (...) {
        AReportCaught("ASDMBridge::SetFilter");
    }
    if (OnDataRefresh)
        OnDataRefresh(*this);
}

void ASDMBridge::Refresh()
{
    RefreshWith([](platform::LocalTable &table) { table.Refresh(); });
}

void ASDMBridge::RefreshAfterWrite(std::int64_t from, std::int64_t to,
                                   const QList<QByteArray> &fields)
{
    RefreshWith([&](platform::LocalTable &table) { table.RefreshAfterWrite(from, to, fields); });
}

void ASDMBridge::RefreshWith(const std::function<void(platform::LocalTable &)> &refresh)
{
    if (Module) {
        // Drops every queued entry for this table (names compared without case) before the check
        // for activity, so an inactive bridge also clears its pending refreshes.
        auto &queue = Module->RefreshQueue;
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [this](const std::string &name) {
                                       return strcasecmp(name.c_str(), TableName.c_str()) == 0;
                                   }),
                    queue.end());
    }
    if (!Active)
        return;
    if (GridTable && Grid) {
        // The table is reopened when it is closed or when its filter no longer matches the
        // bridge's; otherwise the cursor refreshes in place and the current record is restored.
        if (!GridTable->Active() || GridTable->Filter() != Filter ||
            GridTable->FilterValues() != FilterValues) {
            ReOpenGridTable();
        } else {
            DetachScrollEvents();
            const std::int64_t remembered = GridRecordId();
            refresh(*GridTable);
            AttachScrollEvents();
            if (remembered != 0 && GridRecordId() != remembered)
                GridTable->Locate(RecordIdField, {static_cast<qlonglong>(remembered)});
            else if (remembered == 0)
                GridTable->First();
            // With scroll events detached during the refresh, the after-scroll work runs here, but
            // only while nothing is selected.
            if (Selection.Count() == 0)
                GridTableAfterScroll();
        }
    }
    // The edit table is refreshed only when it is already open.
    if (EditTable && EditTable->Active())
        refresh(*EditTable);
    if (OnDataRefresh)
        OnDataRefresh(*this);
}

bool ASDMBridge::OpenEditTable()
{
    // Needs an active bridge over a cached table.
    if (!Active || !Cached)
        return false;
    ++ForeignRuns; // making the table's index changes the schema
    FreeEditTable();
    try {
        auto table = std::make_unique<platform::LocalTable>();
        // Any open edit table is replaced: FreeEditTable closes it before the new one is built.
        table->AfterPost = [this](platform::LocalDataSet &) { EditTableAfterPost(); };
        table->DisableControls(); // nothing shows the edit table
        table->SetDatabaseName(Module ? Module->DatabaseName : QString());
        table->SetTableName(ToBytes(TableName));
        // The unique record id index is created only when missing, and it is selected after Open
        // so that FindKey searches by record id.
        if (!table->IndexNames().contains(JubKeyIndex, Qt::CaseInsensitive)) {
            platform::LocalIndexOptions options;
            options.unique = true;
            table->AddIndex(JubKeyIndex, RecordIdField, options);
        }
        table->Open();
        table->SetIndexName(JubKeyIndex);
        // EditTable is set only after every step has succeeded; on failure it stays null.
        EditTable = std::move(table);
        RecentlyUsed = true;
        return true;
    } catch (...) {
        // Making its index writes: a full or read-only cache refuses it, and
        // that must not pass unseen.
        AReportCaught("ASDMBridge::OpenEditTable");
        FreeEditTable();
        return false;
    }
}

platform::LocalTable *ASDMBridge::GetEditTable()
{
    if (!Active)
        return nullptr;
    // Opens the edit table when there is none or it is closed; otherwise the open one is returned.
    if ((!EditTable || !EditTable->Active()) && !OpenEditTable())
        return nullptr;
    RecentlyUsed = true;
    return EditTable.get();
}

void ASDMBridge::FreeEditTable()
{
    if (EditTable) {
        try {
            EditTable->Close();
        } catch (...) {
        }
    }
    EditTable.reset();
}

void ASDMBridge::ClearEditTable()
{
    if (platform::LocalTable *table = GetEditTable())
        table->EmptyTable();
}

bool ASDMBridge::LocateRecord(std::int64_t recordId)
{
    platform::LocalTable *table = GetEditTable();
    if (!table)
        return false;
    // Always the table's own answer: a record the cursor still shows may have
    // been deleted by a statement since.
    return table->FindKey({static_cast<qlonglong>(recordId)});
}

int ASDMBridge::FieldIndex(const std::string &columnName)
{
    platform::LocalTable *table = GetEditTable();
    if (!table)
        return -1;
    // A save asks for the same few fields each time: the answers are kept
    // while the table's fields stay the ones they were found among.
    if (KnownFieldsOf != table->FieldsGeneration()) {
        // A different fields generation makes every kept answer stale, so the cache starts over.
        KnownFields.clear();
        KnownFieldsOf = table->FieldsGeneration();
    }
    for (const auto &[name, index] : KnownFields)
        if (name == columnName)
            return index;
    // Looked up without a copy of the name.
    const int position = table->FieldIndex(
        QByteArray::fromRawData(columnName.data(), static_cast<qsizetype>(columnName.size())));
    // The table counts JUBNETRECORDID as position 0, so order_id at position 1 gives 0.
    // JUBNETRECORDID itself and a name that is not found both give -1.
    const int index = position < 0 ? -1 : position - 1;
    // Misses are kept as well. Once 16 names are held, further names are looked up each time and
    // never stored.
    if (KnownFields.size() < MaxKnownFields)
        KnownFields.emplace_back(columnName, index);
    return index;
}
