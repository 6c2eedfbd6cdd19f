// The filter panel in a live session against the test server: the combos
// filled at the session's start, picks that ask the server only for orders
// not yet cached and filter the orders grid locally, one history state per
// pick, Back and Next, a state holding a quote, and orders queries whose
// replies are withheld or fail.

#include "online_fixture.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/schedule_rows.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/filter_designer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {

// Read when used: the texts are globals of the library.
QString AllActive()
{
    return QString::fromStdString(AllActiveOrdersQuery);
}
QString Deleted()
{
    return QString::fromStdString(DeletedOrdersQuery);
}

} // namespace

class FiltersTest : public OnlineTest
{
protected:
    // The shipped states (plus `extraState`) and the default filter panel in
    // the program directory, then an open session with automatic loading and
    // its first orders in.
    // Without `withStates` the states table is missing.
    // `peerArgs` go to the test server.
    void Open(const QStringList &extraStates = {}, bool withStates = true,
              const QStringList &peerArgs = {})
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("KTTables")));
        const QString states = Path(QStringLiteral("KTTables/US_State.db"));
        if (withStates) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/data/KTTables/US_State.db"),
                                    states));
            QFile(states).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        for (const QString &extraState : extraStates) {
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(states).constData(), &db), SQLITE_OK);
            sqlite3_stmt *insert = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db,
                                         "insert into US_State (state,country) values (?,'USA')",
                                         -1, &insert, nullptr),
                      SQLITE_OK);
            const QByteArray state = extraState.toUtf8();
            sqlite3_bind_text(insert, 1, state.constData(), static_cast<int>(state.size()),
                              SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_finalize(insert);
            sqlite3_close(db);
        }
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/data/nuq_defflt6.dat"),
                                Path(QStringLiteral("nuq_defflt6.dat"))));
        StartPeer(peerArgs);
        Build();
        window->AutoLoading = true;
        window->show();
        ASSERT_TRUE(ConnectAndLoad());
        ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    }

    TAComboBox *Combo(const char *field) const
    {
        QString name = QLatin1String(field);
        _VokObjectItem *object = window->FilterTool->FindObject(nullptr, nullptr, name);
        return object ? qobject_cast<TAComboBox *>(object->combo.data()) : nullptr;
    }

    // The user enters the combo and picks the item at `index`; the change
    // is reported after its wait, and the orders asked for come in.
    void PickIndex(const char *field, int index)
    {
        TAComboBox *box = Combo(field);
        ASSERT_TRUE(box) << field;
        window->VokObjBoxEnter(box);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, box->count());
        box->FSetItemIndex(index);
        ASSERT_TRUE(WaitFor([box] { return !box->IsChangePending(); }));
        ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    }
    void Pick(const char *field, const QString &text)
    {
        TAComboBox *box = Combo(field);
        ASSERT_TRUE(box) << field;
        window->VokObjBoxEnter(box);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << field << " has no " << text.toStdString();
        PickIndex(field, index);
    }

    // The rows of the orders grid: every value of one column.
    QStringList OrdersColumn(const char *field) const
    {
        QStringList values;
        ASDMGridView *grid = window->GridAdapterOf(window->OrdersGrid);
        ASDMBridge *bridge = grid ? DataModule->BridgeByGrid(grid) : nullptr;
        if (!bridge || !bridge->GridTable || !bridge->GridTable->Active())
            return values;
        platform::LocalTable &table = *bridge->GridTable;
        for (table.First(); !table.Eof(); table.Next())
            values << QString::fromUtf8(table.AsString(field));
        return values;
    }

    int Sent(const QString &query) const { return QueriesReceived().count(query); }

    // The Schedule page shown and its board filled.
    TKT_ScheduleMap &OnSchedulePage()
    {
        window->SelectPage(window->OrdMapPages, window->OrdMapPages->indexOf(window->MapPage));
        TKT_ScheduleMap &map = *window->ScheduleMap;
        EXPECT_TRUE(WaitFor([&map] { return map.Layout == 1 && map.RowCount() > 3; }));
        return map;
    }
    // What the board shows: its staff, area, state and type filters and
    // its layout.
    using BoardView = std::tuple<std::intptr_t, std::intptr_t, std::string, std::string, int>;
    static BoardView Shown(const TKT_ScheduleMap &map)
    {
        return {map.GetStaffFilter(), map.GetAreaFilter(), map.GetStateFilter(),
                map.GetTypeFilter(), map.Layout};
    }
    // Every row below the ruler carries that value in that header slot.
    static bool RowsCarry(const TKT_ScheduleMap &map, int slot, std::intptr_t value)
    {
        for (int r = map.GetFixedRows(); r < map.GetRowCount(); ++r)
            if (map.GetRowBook(r)->Item(0)->GetValue(slot) != value)
                return false;
        return map.GetRowCount() > map.GetFixedRows();
    }
    // Back through the history down to `first`, then Next up to the end: the
    // board shows again what it showed at each recorded state.
    void ExpectBackAndNextRestore(const std::map<int, BoardView> &seen)
    {
        const TKT_ScheduleMap &map = *window->ScheduleMap;
        const int last = window->History->CurrentIndex();
        while (window->History->CurrentIndex() > seen.begin()->first) {
            window->Command("mmBack")->trigger();
            const auto it = seen.find(window->History->CurrentIndex());
            if (it != seen.end()) {
                EXPECT_EQ(Shown(map), it->second) << "back to " << it->first;
            }
        }
        while (window->History->CurrentIndex() < last) {
            window->Command("mmNext")->trigger();
            const auto it = seen.find(window->History->CurrentIndex());
            if (it != seen.end()) {
                EXPECT_EQ(Shown(map), it->second) << "next to " << it->first;
            }
        }
        EXPECT_EQ(window->OrdMapPages->currentWidget(), window->MapPage);
    }
};

TEST_F(FiltersTest, SessionStartEnablesAndFillsTheCombos)
{
    Open();
    const struct
    {
        const char *field;
        int items;
        const char *shown;
    } cases[] = {
        {"filtstatus", 6, "All"},
        {"filtarea", 1 + AreaNames->Count(), "All"},
        {"filtphname", 1 + StaffNames->Count(), "All"},
        {"filttype", 3, "All"},
        {"filtoverdate", 5, "All"},
    };
    ASSERT_GT(AreaNames->Count(), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        TAComboBox *box = Combo(c.field);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->count(), c.items);
        EXPECT_EQ(box->currentText(), QLatin1String(c.shown));
    }
    TAComboBox *states = Combo("filtstate");
    EXPECT_GE(states->findText(QStringLiteral("TX")), 1);
    EXPECT_FALSE(states->isEditable());
    // The default orders were asked for once.
    EXPECT_EQ(Sent(AllActive()), 1);
    EXPECT_FALSE(window->Command("mmGet")->isEnabled());
    EXPECT_EQ(window->History->Count(), 1);
}

// Each pick records one state, asks the server only for what is not cached
// and filters the grid locally.
TEST_F(FiltersTest, PicksSendOnlyWhatIsMissingAndFilterLocally)
{
    Open();
    const auto all = [](const QString &expected) {
        return [expected](const QStringList &values) {
            return !values.isEmpty() && values.count(expected) == values.size();
        };
    };
    struct Case
    {
        const char *name;
        std::function<void()> pick;
        int allActiveSent;
        int deletedSent;
        const char *column;
        std::function<bool(const QStringList &)> rows;
    };
    std::int64_t areaId = 0;
    const Case cases[] = {
        {"Scheduled", [&] { Pick("filtstatus", QStringLiteral("Scheduled")); }, 1, 0, "status",
         all(QStringLiteral("Scheduled"))},
        {"Deleted", [&] { Pick("filtstatus", QStringLiteral("Deleted")); }, 1, 1, "status",
         all(QStringLiteral("Deleted"))},
        {"back to All", [&] { Pick("filtstatus", QStringLiteral("All")); }, 1, 1, "status",
         [](const QStringList &v) {
             return !v.isEmpty() && !v.contains(QLatin1String("Deleted"));
         }},
        {"a state", [&] { Pick("filtstate", QStringLiteral("TX")); }, 1, 1, "state",
         all(QStringLiteral("TX"))},
        {"an area of it",
         [&] {
             PickIndex("filtarea", 1);
             areaId = Combo("filtarea")->currentData().toLongLong();
         },
         1, 1, "area_id", [&](const QStringList &v) { return all(QString::number(areaId))(v); }},
        {"overdue", [&] { Pick("filtoverdate", QStringLiteral("Not overdue")); }, 1, 1, "over_d_ex",
         [](const QStringList &v) { return v.count(QStringLiteral("0")) == v.size(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int states = window->History->Count();
        c.pick();
        // No late change notice records a second state.
        WaitFor([] { return false; }, 2 * TAComboBox::ChangeDelayMs);
        EXPECT_EQ(window->History->Count(), states + 1);
        EXPECT_EQ(Sent(AllActive()), c.allActiveSent);
        EXPECT_EQ(Sent(Deleted()), c.deletedSent);
        EXPECT_TRUE(c.rows(OrdersColumn(c.column)))
            << OrdersColumn(c.column).join(QLatin1Char(',')).toStdString();
    }
    // The area list follows the state and the personnel list the area.
    EXPECT_EQ(Combo("filtarea")->itemText(0), QStringLiteral("All ( TX ) "));
    EXPECT_TRUE(Combo("filtphname")->itemText(0).startsWith(QStringLiteral("All ( ")));
    EXPECT_LT(Combo("filtphname")->count(), 1 + StaffNames->Count());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FiltersTest, StateChangeFallsBackToTheDefaultAreaOfTheNewState)
{
    Open();
    Pick("filtstate", QStringLiteral("TX"));
    PickIndex("filtarea", 1);
    ASSERT_NE(window->History->CurrentItem()->AreaId, 0);
    const int states = window->History->Count();
    Pick("filtstate", QStringLiteral("CA"));
    // The area moved back to its first item inside the same state: no late
    // change notice records another.
    WaitFor([] { return false; }, 2 * TAComboBox::ChangeDelayMs);
    EXPECT_EQ(window->History->Count(), states + 1);
    EXPECT_EQ(Combo("filtarea")->currentText(), QStringLiteral("All ( CA ) "));
    EXPECT_EQ(window->History->CurrentItem()->AreaId, 0);
    EXPECT_EQ(window->History->CurrentItem()->State, "CA");
    for (const QString &state : OrdersColumn("state"))
        EXPECT_EQ(state, QStringLiteral("CA"));
}

TEST_F(FiltersTest, StateHoldingAQuoteIsBoundLocallyAndQuotedForTheServer)
{
    Open({QStringLiteral("O'X")});
    Pick("filtstate", QStringLiteral("O'X"));
    EXPECT_EQ(window->History->CurrentItem()->State, "O'X");
    // The cache lists no area of it, and nothing failed.
    EXPECT_EQ(Combo("filtarea")->count(), 1);
    EXPECT_EQ(Combo("filtarea")->currentText(), QStringLiteral("All ( O'X ) "));
    EXPECT_TRUE(OrdersColumn("state").isEmpty());

    // Deleted orders of that state are not cached: the server is asked.
    Pick("filtstatus", QStringLiteral("Deleted"));
    const QString query = QString::fromStdString(DeletedOrdersQuery) +
                          QStringLiteral(" and ( state='O''X' or state='o''x' )");
    EXPECT_EQ(Sent(query), 1);
    const int index = LoadedOrderQueries->IndexOf(query.toStdString());
    ASSERT_GE(index, 0);
    EXPECT_EQ(LoadedOrderQueries->Objects(index), 0) << "completed";
    EXPECT_TRUE(NUQ_IsOnline());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// A combo's hint shows the picked text as it stands, whether or not it
// looks like markup.
TEST_F(FiltersTest, HintShowsThePickedTextAsItStands)
{
    Open({QStringLiteral("A&B"), QStringLiteral("<b>C")});
    for (const QString &state : {QStringLiteral("A&B"), QStringLiteral("<b>C")}) {
        Pick("filtstate", state);
        const QString hint = Combo("filtstate")->toolTip();
        const QString shown =
            Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText() : hint;
        EXPECT_EQ(shown.toStdString(), state.toStdString());
    }
}

// Without the states table the state combo takes a typed state: entering
// the combo again and coming back to the state in the history keep it.
TEST_F(FiltersTest, TypedStateOutlivesReenteringAndNavigation)
{
    Open({}, false);
    TAComboBox *state = Combo("filtstate");
    ASSERT_TRUE(state);
    window->VokObjBoxEnter(state);
    ASSERT_TRUE(state->isEditable());
    // What the combo does with a text typed and confirmed by Return.
    state->addItem(QStringLiteral("TX"));
    state->FSetItemIndex(state->count() - 1);
    ASSERT_TRUE(WaitFor([state] { return !state->IsChangePending(); }));
    ASSERT_EQ(window->History->CurrentItem()->State, "TX");
    ASSERT_EQ(window->History->Count(), 2);

    window->VokObjBoxEnter(state);
    EXPECT_EQ(state->currentText(), QStringLiteral("TX"));
    EXPECT_EQ(window->History->CurrentItem()->State, "TX");

    window->Command("mmBack")->trigger();
    EXPECT_EQ(state->currentText(), QStringLiteral("All"));
    window->Command("mmNext")->trigger();
    EXPECT_EQ(state->currentText(), QStringLiteral("TX"));
    EXPECT_EQ(window->History->CurrentItem()->State, "TX");
    const QStringList states = OrdersColumn("state");
    EXPECT_FALSE(states.isEmpty());
    EXPECT_EQ(states.count(QStringLiteral("TX")), states.size());
}

TEST_F(FiltersTest, BackNextAndAPickAfterBack)
{
    Open();
    Pick("filtstatus", QStringLiteral("Scheduled"));
    Pick("filtstate", QStringLiteral("TX"));
    ASSERT_EQ(window->History->Count(), 3);

    window->Command("mmBack")->trigger();
    EXPECT_EQ(Combo("filtstatus")->currentText(), QStringLiteral("Scheduled"));
    EXPECT_EQ(Combo("filtstate")->currentText(), QStringLiteral("All"));
    EXPECT_EQ(Combo("filtarea")->currentText(), QStringLiteral("All"));
    // Every state's orders again.
    QStringList states = OrdersColumn("state");
    states.removeDuplicates();
    EXPECT_GT(states.size(), 1);
    EXPECT_TRUE(window->Command("mmNext")->isEnabled());

    window->Command("mmNext")->trigger();
    EXPECT_EQ(Combo("filtstate")->currentText(), QStringLiteral("TX"));
    EXPECT_EQ(OrdersColumn("state").count(QStringLiteral("TX")), OrdersColumn("state").size());

    window->Command("mmBack")->trigger();
    Pick("filtoverdate", QStringLiteral("Not overdue"));
    WaitFor([] { return false; }, 2 * TAComboBox::ChangeDelayMs);
    EXPECT_EQ(window->History->Count(), 3);
    EXPECT_EQ(window->History->CurrentIndex(), 2);
    EXPECT_FALSE(window->Command("mmNext")->isEnabled());
    EXPECT_TRUE(window->Command("mmBack")->isEnabled());
    EXPECT_EQ(window->History->CurrentItem()->Status, "Scheduled");
    EXPECT_EQ(window->History->CurrentItem()->State, "All");
    EXPECT_EQ(window->History->CurrentItem()->Overdue, 0);
    // Navigation asked the server for nothing new.
    EXPECT_EQ(Sent(AllActive()), 1);
}

TEST_F(FiltersTest, WithheldOrdersReplyIsNotAskedAgainWhilePending)
{
    Open();
    ASSERT_TRUE(peer.Command(QStringLiteral("set withhold 7")).startsWith(QLatin1String("OK")));
    TAComboBox *status = Combo("filtstatus");
    window->VokObjBoxEnter(status);
    status->FSetItemIndex(status->findText(QStringLiteral("Deleted")));
    ASSERT_TRUE(WaitFor([this] { return Sent(Deleted()) == 1; }));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(PendingQueriesCount, 1);
    const int index = LoadedOrderQueries->IndexOf(DeletedOrdersQuery);
    ASSERT_GE(index, 0);
    EXPECT_NE(LoadedOrderQueries->Objects(index), 0) << "pending";
    EXPECT_FALSE(window->Command("mmGet")->isEnabled());

    // Away and back again, and the Load command itself: nothing is resent.
    status->FSetItemIndex(0);
    ASSERT_TRUE(WaitFor([status] { return !status->IsChangePending(); }));
    status->FSetItemIndex(status->findText(QStringLiteral("Deleted")));
    ASSERT_TRUE(WaitFor([status] { return !status->IsChangePending(); }));
    window->LoadOrders(window->Command("mmGet"));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(Sent(Deleted()), 1);
    EXPECT_FALSE(window->Command("mmGet")->isEnabled());
}

TEST_F(FiltersTest, FailedOrdersQueryIsAskedAgainNextTime)
{
    Open();
    ASSERT_TRUE(peer.Command(QStringLiteral("set fail 7 No deleted orders today"))
                    .startsWith(QLatin1String("OK")));
    Pick("filtstatus", QStringLiteral("Deleted"));
    EXPECT_EQ(Sent(Deleted()), 1);
    EXPECT_EQ(LoadedOrderQueries->IndexOf(DeletedOrdersQuery), -1);
    EXPECT_TRUE(NUQ_IsOnline());

    ASSERT_TRUE(peer.Command(QStringLiteral("clear fail")).startsWith(QLatin1String("OK")));
    Pick("filtstatus", QStringLiteral("All"));
    EXPECT_EQ(Sent(Deleted()), 1);
    Pick("filtstatus", QStringLiteral("Deleted"));
    EXPECT_EQ(Sent(Deleted()), 2);
    const int index = LoadedOrderQueries->IndexOf(DeletedOrdersQuery);
    ASSERT_GE(index, 0);
    EXPECT_EQ(LoadedOrderQueries->Objects(index), 0);
    EXPECT_FALSE(OrdersColumn("status").isEmpty());
}

TEST_F(FiltersTest, ReenteringTheCountryComboKeepsTheStatesCountry)
{
    Open();
    // Added online: bound and entered at once, holding "All" only.
    window->filtvendorClick(window->Command("filtcountry"));
    TAComboBox *country = Combo("filtcountry");
    ASSERT_TRUE(country);
    EXPECT_TRUE(country->isEnabled());
    EXPECT_EQ(country->count(), 1);

    // A closed session offers "All" and "USA"; the next one starts at "All".
    window->CloseSession(0);
    ASSERT_TRUE(WaitFor([] { return !NUQ_IsOnline(); }));
    EXPECT_EQ(country->currentText(), QStringLiteral("USA"));
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    EXPECT_EQ(country->currentText(), QStringLiteral("All"));

    Pick("filtcountry", QStringLiteral("USA"));
    EXPECT_EQ(window->History->CurrentItem()->Country, "USA");
    window->VokObjBoxEnter(country);
    EXPECT_EQ(country->currentText(), QStringLiteral("USA"));
    EXPECT_EQ(window->History->CurrentItem()->Country, "USA");
    const QStringList countries = OrdersColumn("country");
    EXPECT_FALSE(countries.isEmpty());
    EXPECT_EQ(countries.count(QStringLiteral("USA")), countries.size());
}

// What is picked on the Schedule page narrows its board; the "Full schedule"
// item names a state filter; Back and Next show each state's board again.
TEST_F(FiltersTest, TheBoardShowsWhatIsPickedOnTheSchedulePage)
{
    Open();
    TKT_ScheduleMap &map = OnSchedulePage();
    std::map<int, BoardView> seen{{window->History->CurrentIndex(), Shown(map)}};
    ASSERT_EQ(Shown(map), BoardView(0, 0, "", "", 1));

    Pick("filtstate", QStringLiteral("TX"));
    EXPECT_EQ(Shown(map), BoardView(0, 0, "TX", "", 1));
    window->mmSchedulePopup();
    EXPECT_EQ(window->Command("mmFullschedule")->text(), QStringLiteral("State schedule ( TX )"));
    seen[window->History->CurrentIndex()] = Shown(map);

    PickIndex("filtarea", 1);
    const auto area = static_cast<std::intptr_t>(Combo("filtarea")->currentData().toLongLong());
    ASSERT_NE(area, 0);
    EXPECT_EQ(Shown(map), BoardView(0, area, "TX", "", 1));
    EXPECT_TRUE(RowsCarry(map, ScheduleSlots::Area, area)) << "only that area's rows";
    seen[window->History->CurrentIndex()] = Shown(map);

    Pick("filttype", QStringLiteral("Delivery"));
    EXPECT_EQ(Shown(map), BoardView(0, area, "TX", "Delivery", 1));
    seen[window->History->CurrentIndex()] = Shown(map);

    PickIndex("filtphname", 1);
    const auto person = static_cast<std::intptr_t>(Combo("filtphname")->currentData().toLongLong());
    ASSERT_NE(person, 0);
    EXPECT_EQ(Shown(map), BoardView(person, area, "TX", "Delivery", 0)) << "his days";
    EXPECT_TRUE(RowsCarry(map, ScheduleSlots::Staff, person));
    seen[window->History->CurrentIndex()] = Shown(map);

    // "All" again shows every state and type: no filter, not the text "All".
    PickIndex("filtphname", 0);
    Pick("filttype", QStringLiteral("All"));
    PickIndex("filtarea", 0);
    Pick("filtstate", QStringLiteral("All"));
    EXPECT_EQ(Shown(map), BoardView(0, 0, "", "", 1));
    window->mmSchedulePopup();
    EXPECT_EQ(window->Command("mmFullschedule")->text(), QStringLiteral("Full schedule"));
    seen[window->History->CurrentIndex()] = Shown(map);

    ExpectBackAndNextRestore(seen);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// The three view modes on a person's row: his area's rows, his days, every
// row again; Back and Next show each again.
TEST_F(FiltersTest, ViewModesGiveTheirLayoutsAndBackRestoresThem)
{
    Open();
    TKT_ScheduleMap &map = OnSchedulePage();
    const auto toPersonRow = [&map] {
        for (int r = map.GetFixedRows(); r < map.GetRowCount(); ++r)
            if (map.GetRowBook(r)->Item(0)->GetValue(ScheduleSlots::Staff) != 0)
                return map.SetCurrent(map.FixedCols(), r);
        return false;
    };
    const auto settled = [this] {
        for (const char *field : {"filtarea", "filtphname"})
            if (Combo(field)->IsChangePending())
                return false;
        return PendingQueriesCount == 0;
    };
    std::map<int, BoardView> seen{{window->History->CurrentIndex(), Shown(map)}};

    ASSERT_TRUE(toPersonRow());
    const std::intptr_t area = map.GetRowBook(map.GetRow())->Item(0)->GetValue(ScheduleSlots::Area);
    window->Command("mmAreaschedule")->trigger();
    ASSERT_TRUE(WaitFor(settled));
    EXPECT_EQ(Shown(map), BoardView(0, area, "", "", 1));
    EXPECT_TRUE(RowsCarry(map, ScheduleSlots::Area, area));
    window->mmSchedulePopup();
    EXPECT_FALSE(window->Command("mmAreaschedule")->isEnabled()) << "an area is shown already";
    EXPECT_TRUE(window->Command("mmFullschedule")->isEnabled());
    seen[window->History->CurrentIndex()] = Shown(map);

    ASSERT_TRUE(toPersonRow());
    const std::intptr_t person =
        map.GetRowBook(map.GetRow())->Item(0)->GetValue(ScheduleSlots::Staff);
    window->Command("mmPersonnelschedule")->trigger();
    ASSERT_TRUE(WaitFor(settled));
    EXPECT_EQ(Shown(map), BoardView(person, area, "", "", 0));
    EXPECT_TRUE(RowsCarry(map, ScheduleSlots::Staff, person));
    EXPECT_EQ(map.GetRowCount() - map.GetFixedRows(), map.GetDays()) << "one row a day";
    seen[window->History->CurrentIndex()] = Shown(map);

    window->Command("mmFullschedule")->trigger();
    ASSERT_TRUE(WaitFor(settled));
    EXPECT_EQ(Shown(map), BoardView(0, 0, "", "", 1));
    seen[window->History->CurrentIndex()] = Shown(map);

    ExpectBackAndNextRestore(seen);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// An area and a person another client adds while the session runs get their
// rows on the board at once; "Area schedule" and "Personnel schedule" on
// those rows show them as well, although the filter lists were filled before
// they came.
TEST_F(FiltersTest, ViewModesFindAnAreaAndAPersonAddedMeanwhile)
{
    const QString store = Path(QStringLiteral("peer_store.sqlite"));
    Open({}, true, {QStringLiteral("--db"), store});
    // The grids and the board follow a change one refresh interval later.
    DataModule->SetRefreshInterval(50);
    TKT_ScheduleMap &map = OnSchedulePage();
    constexpr std::intptr_t added = 990;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        const char *inserts =
            "insert into disp_area (JUBNETRECORDID,area_id,country,state,name,frlon,frlat,"
            "tolon,tolat,block_user) values (990,990,'USA','TX','Aaa Late',-97,30,-96,31,0);"
            "insert into disp_staff (JUBNETRECORDID,staff_id,area_id,xtype,name,timemasklo,"
            "timemaskhi,homelat,homelon,homelat2,homelon2,block_user) values "
            "(990,990,990,'Sales','Aaron Late',255,0,30.5,-96.5,30.5,-96.5,0);"
            "insert into disp_serv (JUBNETRECORDID,serv_id,area_id,staff_id,timemasklo,"
            "timemaskhi,block_user) values (990,990,990,990,255,0,0);";
        EXPECT_EQ(sqlite3_exec(db, inserts, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    for (const char *table : {"disp_area", "disp_staff", "disp_serv"})
        ASSERT_TRUE(
            peer.Command(QStringLiteral("jubset all %1 %2").arg(QLatin1String(table)).arg(added))
                .startsWith(QLatin1String("OK")));
    const auto rowOf = [&map](int slot) {
        for (int r = map.GetFixedRows(); r < map.GetRowCount(); ++r)
            if (map.GetRowBook(r)->Item(0)->GetValue(ScheduleSlots::Staff) == added &&
                map.GetRowBook(r)->Item(0)->GetValue(slot) == added)
                return r;
        return -1;
    };
    ASSERT_TRUE(WaitFor([&] { return rowOf(ScheduleSlots::Area) > 0; }))
        << "the person's row under the new area";
    const auto settled = [this] {
        for (const char *field : {"filtarea", "filtphname"})
            if (Combo(field)->IsChangePending())
                return false;
        return PendingQueriesCount == 0;
    };

    ASSERT_TRUE(map.SetCurrent(map.FixedCols(), rowOf(ScheduleSlots::Area)));
    window->Command("mmAreaschedule")->trigger();
    ASSERT_TRUE(WaitFor(settled));
    EXPECT_EQ(Shown(map), BoardView(0, added, "", "", 1));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    ASSERT_GT(rowOf(ScheduleSlots::Staff), 0);
    ASSERT_TRUE(map.SetCurrent(map.FixedCols(), rowOf(ScheduleSlots::Staff)));
    window->Command("mmPersonnelschedule")->trigger();
    ASSERT_TRUE(WaitFor(settled));
    EXPECT_EQ(Shown(map), BoardView(added, added, "", "", 0)) << "his days";
    EXPECT_TRUE(RowsCarry(map, ScheduleSlots::Staff, added));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// A filter taken off the panel takes its value with it, on every page: no
// filter stays that no combo shows. The orders are filtered again at once,
// in one new state; the filters still shown keep theirs.
TEST_F(FiltersTest, RemovingAFilterDropsItsValueAndFiltersTheOrdersAgain)
{
    Open();
    const auto distinct = [this](const char *column) {
        QStringList values = OrdersColumn(column);
        values.removeDuplicates();
        return values;
    };
    Pick("filtstatus", QStringLiteral("Scheduled"));
    Pick("filtstate", QStringLiteral("TX"));
    ASSERT_EQ(distinct("state"), QStringList{QStringLiteral("TX")});
    ASSERT_EQ(Combo("filtarea")->itemText(0), QStringLiteral("All ( TX ) "));

    int states = window->History->Count();
    window->filtvendorClick(window->Command("filtstate"));
    ASSERT_FALSE(Combo("filtstate"));
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    EXPECT_EQ(window->History->Count(), states + 1);
    EXPECT_EQ(window->History->CurrentItem()->State, "All");
    EXPECT_EQ(window->History->CurrentItem()->Status, "Scheduled");
    EXPECT_GT(distinct("state").size(), 1);
    EXPECT_EQ(distinct("status"), QStringList{QStringLiteral("Scheduled")});
    EXPECT_EQ(Combo("filtarea")->itemText(0), QStringLiteral("All")) << "areas of every state";

    // Taken off while another page shows: the orders page loses it too.
    OnSchedulePage();
    states = window->History->Count();
    window->filtvendorClick(window->Command("filtstatus"));
    ASSERT_FALSE(Combo("filtstatus"));
    EXPECT_EQ(window->History->Count(), states + 1);
    for (int page = 0; page < window->OrdMapPages->count(); ++page)
        EXPECT_EQ(window->History->Current()->Item(page)->Status, "All") << "page " << page;
    window->SelectPage(window->OrdMapPages, window->OrdMapPages->indexOf(window->OrderPage));
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    EXPECT_GT(distinct("status").size(), 1);

    // A filter that holds no value leaves the history as it is.
    states = window->History->Count();
    window->filtvendorClick(window->Command("filttype"));
    ASSERT_FALSE(Combo("filttype"));
    EXPECT_EQ(window->History->Count(), states);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// The default panel that lacks a filter takes its value away likewise.
TEST_F(FiltersTest, LoadDefaultDropsTheValueOfAFilterTheDefaultPanelLacks)
{
    Open();
    window->filtvendorClick(window->Command("filttype"));
    ASSERT_TRUE(window->SaveFiltersFile(true));
    window->filtvendorClick(window->Command("filttype"));
    Pick("filttype", QStringLiteral("Delivery"));
    ASSERT_EQ(OrdersColumn("xtype").count(QStringLiteral("Delivery")),
              OrdersColumn("xtype").size());
    const int states = window->History->Count();

    window->mmLoaddefaultClick();
    ASSERT_FALSE(Combo("filttype"));
    ASSERT_TRUE(Combo("filtstatus"));
    EXPECT_EQ(window->History->Count(), states + 1);
    EXPECT_EQ(window->History->CurrentItem()->OrderType, "All");
    QStringList types = OrdersColumn("xtype");
    types.removeDuplicates();
    EXPECT_GT(types.size(), 1);
}

// The appointment day filter is off only while the Schedule page shows: orders
// loaded while that page shows do not leave it off on the other pages.
TEST_F(FiltersTest, TheDayFilterIsOffOnlyWhileTheSchedulePageShows)
{
    Open();
    QRect bounds(1, 100, 221, 125);
    _VokObjectItem *object = window->FilterTool->CreateObject(
        window->TBFilters->widget(), bounds, _VokObjectItem::LabelledComboBox,
        QStringLiteral("Date"), QStringLiteral("filtappdate"));
    ASSERT_TRUE(object);
    window->BindFilterCombo(*object);
    TAComboBox *day = Combo("filtappdate");
    ASSERT_TRUE(day);
    ASSERT_TRUE(day->isEnabled());
    const auto show = [this](QWidget *page) {
        window->SelectPage(window->OrdMapPages, window->OrdMapPages->indexOf(page));
        ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    };

    OnSchedulePage();
    EXPECT_FALSE(day->isEnabled()) << "no day to pick on the Schedule page";
    show(window->OrderPage);
    EXPECT_TRUE(day->isEnabled());

    // Orders asked for and loaded while the Schedule page shows.
    OnSchedulePage();
    Pick("filtstatus", QStringLiteral("Deleted"));
    ASSERT_EQ(Sent(Deleted()), 1);
    EXPECT_FALSE(day->isEnabled());
    EXPECT_TRUE(Combo("filtstatus")->isEnabled());
    for (QWidget *page : {window->OrderPage, window->GeoMapPage, window->StaffPage}) {
        show(page);
        EXPECT_TRUE(day->isEnabled())
            << window->PageName(window->OrdMapPages->indexOf(page)).toStdString();
    }
    Pick("filtappdate", day->itemText(1));
    EXPECT_EQ(window->History->CurrentItem()->AppointmentDate, day->itemText(1).toStdString());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}
