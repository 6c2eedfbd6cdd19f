// Data bridges bound to a grid: cursor moves and the selection book, sorting,
// filtering, refresh and keys; once with a stand-in grid, once with a real
// QTableView on the offscreen platform.
#include "support/data_bridge_fixture.h"
#include "support/fake_grid.h"

#include "tessaly/widgets/data_grid_view.h"

#include "platform/local_table_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

#include <set>

using namespace sdm_test;

namespace {

// Ten areas: record ids 101 to 110, area ids 1 to 10.
class BridgeGrid : public CacheFixture
{
protected:
    // Binds a multi-select bridge to the grid and counts its cursor-change events, then loads ten
    // records. Each record has its area id in value 0 and a name in value 1.
    void SetUp() override
    {
        CacheFixture::SetUp();
        Areas = AddBridge("disp_area");
        Areas->MultiSelect = true;
        Areas->SetGrid(&Grid);
        Areas->OnCursorChange = [this](ASDMBridge &) { ++CursorChanges; };
        Module->SetActive(true);
        PacketBuilder packet("disp_area");
        // The names mix upper and lower case, and in area-id order they are not alphabetical, so
        // the sort tests can tell a case-insensitive name order apart.
        const char *names[] = {"delta",   "Alpha", "charlie", "Bravo", "echo",
                               "Foxtrot", "golf",  "Hotel",   "india", "Juliet"};
        for (int i = 1; i <= 10; ++i)
            packet.Text(100 + i, 0, std::to_string(i)).Text(100 + i, 1, names[i - 1]);
        ASSERT_TRUE(Apply(packet));
        Areas->Refresh();
    }

    // A click on a row (from 1) with the given keys held.
    void Click(int row, bool shift = false, bool ctrl = false)
    {
        // The bridge reads the modifiers from Grid.State when the cursor moves, so the state has
        // to be set before SetRecNo triggers that move.
        Grid.State = {};
        Grid.State.Shift = shift;
        Grid.State.Ctrl = ctrl;
        Areas->GridTable->SetRecNo(row);
    }

    // The record numbers of the selection, in its order.
    std::vector<std::intptr_t> Selected() const
    {
        std::vector<std::intptr_t> rows;
        // Across these tests, value 2 of a selection item is compared with row numbers and value 0
        // with record ids such as 103.
        for (int i = 0; i < Areas->Selection.Count(); ++i)
            rows.push_back(Areas->Selection.Item(i)->GetValue(2));
        return rows;
    }
    std::set<std::intptr_t> SelectedSet() const
    {
        const auto rows = Selected();
        return {rows.begin(), rows.end()};
    }

    FakeGrid Grid;
    ASDMBridge *Areas = nullptr;
    int CursorChanges = 0;
};

} // namespace

TEST_F(BridgeGrid, ShiftClicksSelectRangesWithTheCurrentRowLast)
{
    Click(3);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{3}));
    EXPECT_EQ(Areas->Selection.Item(0)->GetValue(0), 103);

    // A Shift-click from row 3 to row 7 adds rows 4 to 7. The record clicked first stays at the
    // front of the selection, and the row just clicked goes to the back.
    Click(7, true);
    EXPECT_EQ(SelectedSet(), (std::set<std::intptr_t>{3, 4, 5, 6, 7}));
    EXPECT_EQ(Selected().front(), 3);
    EXPECT_EQ(Selected().back(), 7);
    EXPECT_EQ(Areas->GridTable->RecNo(), 7);

    // Shift-clicking nearer the start shrinks the range back to 3..5 and drops 6 and 7.
    Click(5, true);
    EXPECT_EQ(SelectedSet(), (std::set<std::intptr_t>{3, 4, 5}));
    EXPECT_EQ(Selected().back(), 5);

    // Shift-clicking past the first record flips the range to 1..3. Row 3 stays at the front and
    // row 1 is now last.
    Click(1, true);
    EXPECT_EQ(SelectedSet(), (std::set<std::intptr_t>{1, 2, 3}));
    EXPECT_EQ(Selected().front(), 3);
    EXPECT_EQ(Selected().back(), 1);
    EXPECT_EQ(Areas->GridTable->RecNo(), 1);
    // The selection handling leaves the table's controls enabled once it is done.
    EXPECT_FALSE(Areas->GridTable->ControlsDisabled());
}

// Records written between two clicks move the selected ones down the grid:
// the range runs between the records the user picked, wherever they now stand.
TEST_F(BridgeGrid, ShiftClickAfterARefreshMovedTheSelectionSpansTheSameRecords)
{
    Click(3);
    Click(5, true); // records 103 to 105
    PacketBuilder more("disp_area");
    // Area id 0 sorts before every other record, so each earlier record moves down one row: record
    // 103 is now on row 4 and 105 on row 6.
    more.Text(100, 0, "0").Text(100, 1, "zero"); // sorts first: 103 now stands on row 4
    ASSERT_TRUE(Apply(more));
    Areas->Refresh();
    // The refresh keeps the cursor on record 105, which was current before it.
    ASSERT_EQ(Areas->GridTable->AsInteger("JUBNETRECORDID"), 105);

    // Row 3 now holds record 102, so the range runs from 103, on row 4, up to 102. Records 104 and
    // 105 are taken off.
    Click(3, true); // record 102, up to the first one picked
    std::set<std::int64_t> ids;
    for (int i = 0; i < Areas->Selection.Count(); ++i)
        ids.insert(Areas->Selection.Item(i)->GetValue(0));
    EXPECT_EQ(ids, (std::set<std::int64_t>{102, 103}));
    EXPECT_EQ(Areas->Selection.Item(0)->GetValue(0), 103);
    EXPECT_EQ(Areas->Selection.Last()->GetValue(0), 102);
    EXPECT_EQ(Areas->GridTable->RecNo(), 3);
}

// A range over the whole grid, shrunk and grown again: every record once.
TEST_F(BridgeGrid, ShiftRangeOverTheWholeGridShrinksAndGrows)
{
    Click(1);
    Click(10, true);
    EXPECT_EQ(SelectedSet(), (std::set<std::intptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    Click(4, true);
    EXPECT_EQ(SelectedSet(), (std::set<std::intptr_t>{1, 2, 3, 4}));
    EXPECT_EQ(Areas->Selection.Count(), 4);
    EXPECT_EQ(Selected().back(), 4);
    Click(10, true);
    EXPECT_EQ(SelectedSet(), (std::set<std::intptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Areas->Selection.Count(), 10);
    EXPECT_EQ(Selected().front(), 1);
    EXPECT_EQ(Selected().back(), 10);
}

// A range turned back past its first record: the records it left are taken
// off, records picked by Ctrl outside it stay, and the rest keep their order.
TEST_F(BridgeGrid, ShiftRangeTurnedBackKeepsTheOrderOfTheRest)
{
    Click(2);
    // A Ctrl-click adds a row without starting a range, so rows 2 and 9 stay selected whatever
    // ranges follow.
    Click(9, false, true);
    Click(5, false, true);
    // The range from row 5 to row 7 appends 6 and 7 after the 2, 9, 5 already held.
    Click(7, true);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2, 9, 5, 6, 7}));

    // Turning back to row 1 takes off 5, 6 and 7 and appends 3, 4 and 1. Row 2 lies inside the new
    // span but is already held, so it keeps its place and is not added again.
    Click(1, true);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2, 9, 3, 4, 1}));
    for (std::int64_t id = 101; id <= 110; ++id) {
        const bool held = id == 101 || id == 102 || id == 103 || id == 104 || id == 109;
        EXPECT_EQ(Areas->IsSelected(id), held) << id;
    }

    Click(8, true); // turned back again: the walk down to row 1 takes 3, 4 and 1 off
    // Now 3, 4 and 1 are taken off and 7, 6, 5 and 8 appended, while 2 and 9 keep their places at
    // the front.
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2, 9, 7, 6, 5, 8}));
    for (std::int64_t id = 101; id <= 110; ++id)
        EXPECT_EQ(Areas->IsSelected(id), id >= 105 ? id <= 109 : id == 102) << id;
}

TEST_F(BridgeGrid, CtrlClicksToggleButKeepTheLastRecord)
{
    Click(2);
    Grid.State.Ctrl = true;
    // With Ctrl held and the cursor still on row 2, calling the after-scroll handler directly acts
    // as a Ctrl-click on the one selected row. The toggle does not empty the selection.
    Areas->GridTableAfterScroll(); // Ctrl-click on the only selected row
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2}));
    Click(4, false, true);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2, 4}));
    // Ctrl on a held row removes it when another row remains.
    Click(2, false, true);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{4}));
}

TEST_F(BridgeGrid, PressOnAMultiSelectionKeepsItUntilRelease)
{
    Click(3);
    Click(7, true);
    const int changes = CursorChanges;
    Grid.State = {};
    // A plain left-button press on a row inside a multi-row selection leaves the selection alone
    // while the button is down.
    Grid.State.LeftButton = true;
    Areas->GridTable->SetRecNo(5);
    EXPECT_EQ(Selected().size(), 5u);
    EXPECT_EQ(CursorChanges, changes); // no event while the press holds

    Grid.State.LeftButton = false;
    // The release collapses the selection to the pressed row and sends the one cursor-change event
    // held back during the press.
    Grid.OnMouseUp(ASDMMouseButton::Left, Grid.State, 0, 0);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{5}));
    EXPECT_EQ(CursorChanges, changes + 1);
}

TEST_F(BridgeGrid, SingleSelectBridgeIgnoresModifiers)
{
    // With MultiSelect off, Shift and Ctrl are ignored and each click replaces the selection.
    Areas->MultiSelect = false;
    Click(2);
    Click(5, true);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{5}));
    Click(7, false, true);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{7}));
}

TEST_F(BridgeGrid, RecordWithoutIdEmptiesTheSelection)
{
    // The record is written through the edit table, so Refresh is needed before the grid table
    // shows it.
    platform::LocalTable *table = Areas->GetEditTable();
    table->Append();
    table->SetValue("JUBNETRECORDID", 0);
    table->SetValue("area_id", 99);
    table->Post();
    Areas->Refresh();
    Click(2);
    const int changes = CursorChanges;
    // Moving onto a record whose id is 0 clears the selection and still fires one cursor-change
    // event.
    ASSERT_TRUE(Areas->GridTable->Locate("area_id", {99}));
    EXPECT_EQ(Areas->Selection.Count(), 0);
    EXPECT_EQ(CursorChanges, changes + 1);
}

TEST_F(BridgeGrid, TitleClicksSortAndToggleTheDirection)
{
    auto firstName = [&] {
        Areas->GridTable->First();
        return Areas->GridTable->AsString("name");
    };
    Grid.OnTitleClick(1);
    EXPECT_EQ(Areas->SortColumn, 1);
    EXPECT_FALSE(Areas->SortDescending);
    // The name order ignores case: "Alpha" comes first even though "delta" is first in area-id
    // order.
    EXPECT_EQ(firstName(), "Alpha"); // case-insensitive order
    // A second click on the same title only flips the direction.
    Grid.OnTitleClick(1);
    EXPECT_TRUE(Areas->SortDescending);
    EXPECT_EQ(firstName(), "Juliet");
    const QStringList indexes = Areas->GridTable->IndexNames();
    // One index is kept for each direction, and the names are compared without regard to case.
    EXPECT_TRUE(indexes.contains("nameIndex", Qt::CaseInsensitive));
    EXPECT_TRUE(indexes.contains("name_IndexDesc", Qt::CaseInsensitive));
    // The bridge tells the grid which column it sorts by.
    EXPECT_EQ(Grid.TitleSortColumn, 1);

    // A click on another column sorts that column ascending instead of flipping the direction.
    Grid.OnTitleClick(0);
    EXPECT_FALSE(Areas->SortDescending);
    EXPECT_EQ(Areas->GridTable->IndexName(), "area_idIndex");
    // The cursor was left on "Juliet", area 10, and the re-sort keeps it on that record, which is
    // now last in area-id order.
    EXPECT_EQ(Areas->GridTable->AsInteger("area_id"), 10); // stays on its record
    Areas->GridTable->First();
    EXPECT_EQ(Areas->GridTable->AsInteger("area_id"), 1);
}

TEST_F(BridgeGrid, FilterSwitchesReopenOnlyOnChange)
{
    int refreshes = 0;
    Areas->OnDataRefresh = [&](ASDMBridge &) { ++refreshes; };
    // The filter takes positional parameters. Area ids 7 to 10 pass it, so four records.
    Areas->SetFilter("area_id > ?", {6});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Areas->GridTable->RecordCount(), 4);
    // The same text with the same parameters does not reopen the table or fire OnDataRefresh.
    Areas->SetFilter("area_id > ?", {6});
    EXPECT_EQ(refreshes, 1);
    Areas->SetFilter("area_id > ?", {8});
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(Areas->GridTable->RecordCount(), 2);
    // A filter with no parameters; every record passes it here.
    Areas->SetFilter("grid_flag='0' or grid_flag is null"); // a constant text filter
    EXPECT_EQ(Areas->GridTable->RecordCount(), 10);
}

TEST_F(BridgeGrid, RefreshStaysOnTheCurrentRecord)
{
    Click(4);
    PacketBuilder more("disp_area");
    more.Text(100, 0, "0").Text(100, 1, "zero"); // sorts before the current record
    ASSERT_TRUE(Apply(more));
    Areas->Refresh();
    // The cursor stays on record 104, which moved from row 4 to row 5 when area 0 was added before
    // it.
    EXPECT_EQ(Areas->GridTable->AsInteger("JUBNETRECORDID"), 104);
    EXPECT_EQ(Areas->GridTable->RecordCount(), 11);
}

TEST_F(BridgeGrid, ArrowKeysScrollColumnsAndAreConsumed)
{
    struct Case
    {
        int left;
        int key;
        int expectedLeft;
        int expectedKey;
    };
    const Case cases[] = {
        {0, Qt::Key_Right, 1, 0}, {2, Qt::Key_Right, 2, 0},           {1, Qt::Key_Left, 0, 0},
        {0, Qt::Key_Left, 0, 0},  {1, Qt::Key_Down, 1, Qt::Key_Down},
    };
    int seenByOwnHandler = 0;
    Areas->PrevKeyDown = [&](int &, const ASDMInputState &) { ++seenByOwnHandler; };
    for (const auto &c : cases) {
        Grid.Left = c.left;
        int key = c.key;
        Grid.OnKeyDown(key, {});
        EXPECT_EQ(Grid.Left, c.expectedLeft);
        EXPECT_EQ(key, c.expectedKey);
    }
    // The previous key handler is called for every key, handled or not: five in all.
    EXPECT_EQ(seenByOwnHandler, 5);
}

TEST_F(BridgeGrid, DetachingTheGridGivesItsHandlersBack)
{
    int ownClicks = 0;
    FakeGrid other;
    other.OnTitleClick = [&](int) { ++ownClicks; };
    // Binding a new grid unhooks the old one: its table and OnEnter are cleared, and the bridge
    // stays active.
    Areas->SetGrid(&other);
    EXPECT_TRUE(Areas->Active);
    EXPECT_EQ(Grid.Table, nullptr);
    EXPECT_FALSE(Grid.OnEnter);
    // Detaching restores the OnTitleClick the grid had before it was bound, so the next title
    // click reaches the grid's own handler.
    Areas->SetGrid(nullptr);
    other.OnTitleClick(0);
    EXPECT_EQ(ownClicks, 1);
    EXPECT_EQ(Areas->GridTable, nullptr);
}

// The same bridge driving a real table view.
class BridgeView : public CacheFixture
{};

TEST_F(BridgeView, ClicksSelectAndTheViewFollowsTheCursor)
{
    QTableView view;
    view.resize(400, 300);
    // The view shows two columns, area_id and name.
    ASDMGridView grid(&view, {"area_id", "name"});
    ASDMBridge *areas = AddBridge("disp_area");
    areas->MultiSelect = true;
    areas->SetGrid(&grid);
    Module->SetActive(true);
    // Activating the module enables the bound view.
    EXPECT_TRUE(view.isEnabled());
    PacketBuilder packet("disp_area");
    for (int i = 1; i <= 6; ++i)
        packet.Text(200 + i, 0, std::to_string(i)).Text(200 + i, 1, "Area " + std::to_string(i));
    ASSERT_TRUE(Apply(packet));
    // The applied packet reaches the view's model only once the refresh queue is processed.
    Module->ProcessRefreshQueue();
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.model()->rowCount(), 6);
    ASSERT_EQ(view.model()->columnCount(), 2);

    // Sends a left press and release with the given modifiers at the centre of the name cell of a
    // zero-based row.
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QPoint at = view.visualRect(view.model()->index(row, 1)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view.viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(view.viewport(), &release);
    };
    click(1, Qt::NoModifier);
    // View rows count from 0 and RecNo from 1, so view row 1 is record number 2.
    EXPECT_EQ(areas->GridTable->RecNo(), 2);
    click(3, Qt::ShiftModifier);
    // A Shift-click from view row 1 to row 3 selects three records, and record 204 on row 3 is
    // last.
    EXPECT_EQ(areas->Selection.Count(), 3);
    EXPECT_EQ(areas->Selection.Last()->GetValue(0), 204);
    click(2, Qt::NoModifier);
    EXPECT_EQ(areas->Selection.Count(), 1);
    EXPECT_EQ(areas->Selection.Item(0)->GetValue(0), 203);

    // The view follows the cursor when the bridge moves it, a look-up
    // included.
    areas->GridTable->Last();
    EXPECT_EQ(view.currentIndex().row(), 5);
    ASSERT_TRUE(areas->GridTable->Locate(ASDMBridge::RecordIdField, {205}));
    EXPECT_EQ(view.currentIndex().row(), 4);
    // Also a look-up made while the controls are off, once they are on.
    areas->GridTable->DisableControls();
    ASSERT_TRUE(areas->GridTable->Locate(ASDMBridge::RecordIdField, {202}));
    areas->GridTable->EnableControls();
    EXPECT_EQ(view.currentIndex().row(), 1);

    // A title click sorts descending on the second click.
    emit view.horizontalHeader()->sectionClicked(1);
    emit view.horizontalHeader()->sectionClicked(1);
    EXPECT_TRUE(areas->SortDescending);
    EXPECT_EQ(view.model()->data(view.model()->index(0, 1)).toString(), "Area 6");
    // The sorted column's header gets a background role value.
    EXPECT_TRUE(view.model()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());

    Module->SetActive(false);
    // Deactivating the module disables the view, and detaching the bridge leaves the view's model
    // with no rows.
    EXPECT_FALSE(view.isEnabled());
    areas->SetGrid(nullptr);
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST_F(BridgeView, ColumnTableKeepsTitlesAndWidthsWhateverTheTablesState)
{
    QTableView view;
    view.resize(400, 300);
    ASDMGridView grid(&view);
    // The second column names a field the table does not have.
    std::vector<TGridColumnDef> columns(2);
    columns[0].Field = "area_id";
    columns[0].Title = QStringLiteral("Served area");
    columns[0].Width = 77;
    columns[1].Field = "no_such_field";
    columns[1].Title = QStringLiteral("Gone");
    grid.SetColumnTable(columns);
    // Columns and titles are there before the table ever opens.
    ASSERT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Served area"));
    // The header's user role carries the field name of each column.
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal, Qt::UserRole).toByteArray(),
              "no_such_field");
    EXPECT_EQ(view.columnWidth(0), 77);
    // A width the user set has to survive the table opening and the module's state changes.
    view.setColumnWidth(1, 55); // the user resizes a column

    ASDMBridge *areas = AddBridge("disp_area");
    areas->SetGrid(&grid);
    Module->SetActive(true);
    PacketBuilder packet("disp_area");
    packet.Text(301, 0, "9").Text(301, 1, "North");
    ASSERT_TRUE(Apply(packet));
    Module->ProcessRefreshQueue();
    ASSERT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.columnWidth(0), 77);
    EXPECT_EQ(view.columnWidth(1), 55);
    // A column whose field is missing shows null data, while RowValue still reads the row's name
    // field by its name.
    EXPECT_TRUE(view.model()->data(view.model()->index(0, 1)).isNull());
    EXPECT_EQ(grid.RowValue(0, "NAME").toByteArray(), "North");

    Module->SetActive(false);
    // Deactivating the module leaves both defined columns in place.
    EXPECT_EQ(view.model()->columnCount(), 2);
    areas->SetGrid(nullptr);
}
