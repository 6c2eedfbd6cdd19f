// Data bridges: writing record sets into the cache, the outgoing header and
// the over-day computation.
#include "support/data_bridge_fixture.h"
#include "tessaly/cache/table_moment.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"

#include <QDate>
#include <QLocale>

using namespace sdm_test;

namespace {

class BridgeRecords : public CacheFixture
{
protected:
    void SetUp() override
    {
        CacheFixture::SetUp();
        Orders = AddBridge("disp_order");
        Module->SetActive(true);
    }

    // A set's records reach the table one of two ways: straight in while no
    // handler watches the records written, or through the edit buffer while
    // `watch` does. Either starts from an empty edit buffer.
    static const char *WritePath(bool watched)
    {
        return watched ? "through the edit buffer" : "straight into the table";
    }
    void UseWritePath(
        bool watched, ASDMBridge::BridgeEvent watch = [](ASDMBridge &) {})
    {
        Orders->ClearEditTable();
        Orders->OnRecordUpdate = watched ? std::move(watch) : nullptr;
    }

    ASDMBridge *Orders = nullptr;
};

// The bytes of the bridge's outgoing header, empty for none.
std::string HeaderBytes(const ASDMBridge &bridge)
{
    const auto item = bridge.NewJubSetHeader();
    if (!item)
        return {};
    return std::string(reinterpret_cast<const char *>(item->Data),
                       static_cast<std::size_t>(item->Length));
}

// The str_id of a test record: "S" and its number.
std::string StrIdText(int record)
{
    return QStringLiteral("S%1").arg(record).toStdString();
}

} // namespace

// New records that no handler watches go straight into the table; watched
// ones through the edit buffer: both ways store the same values.
TEST_F(BridgeRecords, WritesValuesByColumnType)
{
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(WritePath(watched));
        int updates = 0;
        UseWritePath(watched, [&](ASDMBridge &) { ++updates; });
        PacketBuilder packet("disp_order");
        packet.Text(5, OrderId, "5")
            .Text(5, StrId, "A-1")
            .Text(5, TimeToWork, "90")
            .Text(5, Longitude, "-97,25") // any separator
            .Text(8, Longitude, "12.5")
            .Raw(5, OrdItems, std::string("\x01\x00\x02", 3))
            .Raw(5, OrdNotes, "call first")         // memo: raw bytes
            .Text(0, StrId, "skipped")              // record id 0: skipped
            .Text(6, -1, "6")                       // field -1 writes the record id itself
            .Text(7, Status, "Hold")                // a new id: appended with just that field
            .Text(5, Status, std::string(80, 's')); // cut to CHARACTER(64)
        // Numbers never depend on the user's locale.
        const QLocale userLocale;
        QLocale::setDefault(QLocale(QLocale::German));
        const bool applied = Apply(packet);
        QLocale::setDefault(userLocale);
        ASSERT_TRUE(applied);

        EXPECT_EQ(ValueOf("disp_order", 5, "str_id").toByteArray(), "A-1");
        EXPECT_EQ(ValueOf("disp_order", 5, "timetowork").toLongLong(), 90);
        EXPECT_DOUBLE_EQ(ValueOf("disp_order", 5, "longitude").toDouble(), -97.25);
        EXPECT_EQ(ValueOf("disp_order", 5, "ord_items").toByteArray(),
                  QByteArray("\x01\x00\x02", 3));
        EXPECT_EQ(ValueOf("disp_order", 5, "ord_notes").toByteArray(), "call first");
        EXPECT_EQ(ValueOf("disp_order", 5, "status").toByteArray().size(), 64);
        EXPECT_EQ(ValueOf("disp_order", 7, "status").toByteArray(), "Hold");
        EXPECT_TRUE(ValueOf("disp_order", 7, "str_id").isNull());
        EXPECT_EQ(ValueOf("disp_order", 6, "JUBNETRECORDID").toLongLong(), 6);
        EXPECT_DOUBLE_EQ(ValueOf("disp_order", 8, "longitude").toDouble(), 12.5);
        EXPECT_EQ(RecordCount("disp_order"), 4);
        EXPECT_EQ(Orders->JubDescriptorCount, 1);
        EXPECT_EQ(updates, watched ? 10 : 0);
    }
    Orders->OnRecordUpdate = nullptr;
}

TEST_F(BridgeRecords, EmptyValuesMakeNullOrEmpty)
{
    PacketBuilder fill("disp_order");
    fill.Text(5, StrId, "A-1").Text(5, TimeToWork, "90").Text(5, Longitude, "1.5");
    fill.Raw(5, OrdItems, "xyz").Text(5, Status, "Hold");
    ASSERT_TRUE(Apply(fill));

    PacketBuilder clear("disp_order");
    clear
        .Raw(5, StrId, "")       // V = 0
        .Raw(5, OrdItems, "")    // V = 0 on a blob: empty
        .Text(5, TimeToWork, "") // an empty text into an INTEGER column
        .Text(5, Longitude, "")  // and into a NUMERIC one
        .Text(5, Status, "");    // and into a CHARACTER one
    ASSERT_TRUE(Apply(clear));
    for (const char *field : {"str_id", "timetowork", "longitude", "status"})
        EXPECT_TRUE(ValueOf("disp_order", 5, field).isNull()) << field;
    EXPECT_TRUE(ValueOf("disp_order", 5, "ord_items").toByteArray().isEmpty());
}

// A coordinate the server wrote as NaN or an infinity is no value: the
// record stays, without it, and the set goes on to the records after it.
TEST_F(BridgeRecords, NonFiniteNumbersKeepTheRecordWithoutTheValue)
{
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(WritePath(watched));
        UseWritePath(watched);
        PacketBuilder packet("disp_order");
        const char *values[] = {"nan", "inf", " -Infinity ", "+INF", "NaN"};
        int record = 1;
        for (const char *value : values) {
            packet.Text(record, StrId, StrIdText(record))
                .Text(record, Longitude, value)
                .Text(record, Status, "Hold");
            ++record;
        }
        packet.Text(record, StrId, "after").Text(record, Longitude, "-97.5");
        ASSERT_TRUE(Apply(packet));
        EXPECT_EQ(RecordCount("disp_order"), record);
        for (int r = 1; r < record; ++r) {
            SCOPED_TRACE(values[r - 1]);
            EXPECT_TRUE(ValueOf("disp_order", r, "longitude").isNull());
            EXPECT_EQ(ValueOf("disp_order", r, "status").toByteArray(), "Hold");
        }
        EXPECT_DOUBLE_EQ(ValueOf("disp_order", record, "longitude").toDouble(), -97.5);
    }
    Orders->OnRecordUpdate = nullptr;
}

TEST_F(BridgeRecords, MalformedEntriesStopTheWalkAndKeepEarlierOnes)
{
    struct Case
    {
        const char *what;
        std::function<void(PacketBuilder &)> bad;
    };
    const Case cases[] = {
        {"negative length", [](PacketBuilder &p) { p.Header(9, Status, -1).Raw(0, 0, "pad"); }},
        {"length past the end", [](PacketBuilder &p) { p.Header(9, Status, 50).Raw(0, 0, "x"); }},
        {"entry header cut off", [](PacketBuilder &p) { p.Bytes += std::string(7, '\0'); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Orders->ClearEditTable();
        PacketBuilder packet("disp_order");
        packet.Text(9, StrId, "first").Text(9, Status, "Hold");
        c.bad(packet);
        packet.Text(9, OrdNotes, "after the fault");
        EXPECT_FALSE(Apply(packet));
        EXPECT_EQ(ValueOf("disp_order", 9, "str_id").toByteArray(), "first");
        EXPECT_EQ(ValueOf("disp_order", 9, "status").toByteArray(), "Hold");
        EXPECT_TRUE(ValueOf("disp_order", 9, "ord_notes").isNull());
        EXPECT_TRUE(ValueOf("disp_order", 9, "timetowork").isNull());
        EXPECT_EQ(RecordCount("disp_order"), 1);
    }
}

// A record whose writing is refused is left out whole, wherever it stands in
// the set; the records before it stay, the walk stops, and the failure is
// reported.
TEST_F(BridgeRecords, ARefusedRecordIsLeftOutWholeAndReported)
{
    // The table itself refuses some writes, as a constraint would.
    Database->ExecSql("CREATE TRIGGER refuse_insert BEFORE INSERT ON disp_order WHEN "
                      "NEW.str_id = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Database->ExecSql("CREATE TRIGGER refuse_update BEFORE UPDATE ON disp_order WHEN "
                      "NEW.str_id = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::vector<std::string> errors;
    AOnGlobalError = [&](const std::string &report) { errors.push_back(report); };
    struct Case
    {
        const char *what;
        std::function<void(PacketBuilder &)> refused; // entries of record 9 after its first
    };
    const Case cases[] = {
        {"text that is no number", [](PacketBuilder &p) { p.Text(9, TimeToWork, "ninety"); }},
        {"field index past the columns", [](PacketBuilder &p) { p.Text(9, 10, "x"); }},
        {"field index far past the columns", [](PacketBuilder &p) { p.Text(9, 100000, "x"); }},
        // Found by fuzzing: the column after the record id wrapped round.
        {"largest field index", [](PacketBuilder &p) { p.Text(9, INT32_MAX, "x"); }},
        {"the table refuses the write", [](PacketBuilder &p) { p.Text(9, StrId, "refused"); }},
    };
    for (const Case &c : cases) {
        for (const bool last : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (last ? ", last record" : ", middle record"));
            Orders->ClearEditTable();
            errors.clear();
            PacketBuilder before("disp_order");
            before.Text(9, StrId, "kept").Text(11, StrId, "kept");
            ASSERT_TRUE(Apply(before));

            PacketBuilder packet("disp_order");
            packet.Text(8, StrId, "eight").Text(9, Status, "Hold");
            c.refused(packet);
            packet.Text(9, OrdNotes, "after the fault");
            if (!last)
                packet.Text(10, StrId, "ten").Text(11, StrId, "eleven");
            EXPECT_FALSE(Apply(packet));
            EXPECT_EQ(ValueOf("disp_order", 8, "str_id").toByteArray(), "eight");
            // Record 9 is as it was: none of its values of this set.
            EXPECT_EQ(ValueOf("disp_order", 9, "str_id").toByteArray(), "kept");
            EXPECT_TRUE(ValueOf("disp_order", 9, "status").isNull());
            EXPECT_TRUE(ValueOf("disp_order", 9, "ord_notes").isNull());
            // The walk stops at the refused record.
            EXPECT_EQ(ValueOf("disp_order", 10, "str_id").toString(), "<missing>");
            EXPECT_EQ(ValueOf("disp_order", 11, "str_id").toByteArray(), "kept");
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("ASDMBridge::ApplyRecords"), std::string::npos);
        }
    }
    // A new record refused by a value or by the table is not there at all.
    for (const char *refused : {"ninety", "refused"}) {
        SCOPED_TRACE(refused);
        Orders->ClearEditTable();
        PacketBuilder packet("disp_order");
        packet.Text(8, StrId, "eight");
        if (refused == std::string("ninety"))
            packet.Text(10, TimeToWork, refused).Text(10, Status, "Hold");
        else
            packet.Text(10, Status, "Hold").Text(10, StrId, refused);
        EXPECT_FALSE(Apply(packet));
        EXPECT_EQ(RecordCount("disp_order"), 1);
        EXPECT_EQ(ValueOf("disp_order", 10, "status").toString(), "<missing>");
    }
    AOnGlobalError = nullptr;
}

// Another client deletes a record and creates it again under the same id:
// the delete runs as a statement while the edit table still shows the row.
TEST_F(BridgeRecords, ARecordDeletedBehindTheCursorIsAppendedAgain)
{
    std::vector<std::string> errors;
    AOnGlobalError = [&](const std::string &report) { errors.push_back(report); };
    PacketBuilder first("disp_order");
    first.Text(4, StrId, "four").Text(5, StrId, "first").Text(5, Status, "Hold");
    ASSERT_TRUE(Apply(first));
    ASSERT_TRUE(Orders->LocateRecord(5));
    Database->ExecSql("delete from disp_order where JUBNETRECORDID='5'");
    EXPECT_EQ(Orders->GetEditTable()->Value("str_id").toByteArray(), "first") << "a stale row";
    EXPECT_FALSE(Orders->LocateRecord(5));

    ASSERT_TRUE(Orders->LocateRecord(4));
    Database->ExecSql("delete from disp_order where JUBNETRECORDID='4'");
    PacketBuilder again("disp_order");
    again.Text(4, StrId, "four again").Text(5, StrId, "second").Text(6, StrId, "six");
    EXPECT_TRUE(Apply(again));
    EXPECT_EQ(ValueOf("disp_order", 4, "str_id").toByteArray(), "four again");
    EXPECT_EQ(ValueOf("disp_order", 5, "str_id").toByteArray(), "second");
    EXPECT_TRUE(ValueOf("disp_order", 5, "status").isNull()) << "a new record, not the old one";
    EXPECT_EQ(ValueOf("disp_order", 6, "str_id").toByteArray(), "six");
    EXPECT_EQ(RecordCount("disp_order"), 3);
    EXPECT_TRUE(errors.empty()) << errors.front();
    AOnGlobalError = nullptr;
}

// An entry of field index -1 gives a record another id; a record of that id
// later in the same set is the renamed one, edited, not a second one.
TEST_F(BridgeRecords, ARecordGivenAnotherIdIsFoundUnderItInTheSameSet)
{
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(WritePath(watched));
        UseWritePath(watched);
        PacketBuilder first("disp_order");
        first.Text(5, StrId, "five");
        ASSERT_TRUE(Apply(first));
        PacketBuilder renamed("disp_order");
        renamed.Text(5, -1, "9").Text(6, StrId, "six").Text(9, Status, "Moved");
        renamed.Text(7, StrId, "seven");
        EXPECT_TRUE(Apply(renamed));
        EXPECT_EQ(ValueOf("disp_order", 9, "str_id").toByteArray(), "five");
        EXPECT_EQ(ValueOf("disp_order", 9, "status").toByteArray(), "Moved");
        EXPECT_EQ(ValueOf("disp_order", 7, "str_id").toByteArray(), "seven") << "the set went on";
        EXPECT_EQ(RecordCount("disp_order"), 3);
    }
}

// The moment after a set of updates is the table's moment then, whether its
// schemas were read again or taken from the moment before: a pause that
// changes a schema is seen in it.
TEST_F(BridgeRecords, TheMomentAfterASetIsTheTablesMomentThen)
{
    PacketBuilder first("disp_order");
    for (int record = 1; record <= 60; ++record)
        first.Text(record, StrId, "old");
    ASSERT_TRUE(Apply(first));
    for (const bool schemaChanged : {false, true}) {
        Module->PauseGapMs = 0;
        int pauses = 0;
        Module->PumpMessages = [&] {
            if (schemaChanged && ++pauses == 1)
                Database->ExecSql("create temp table if not exists paused (x)");
        };
        PacketBuilder packet("disp_order");
        const int records = schemaChanged ? 60 : 3; // a pause after 51 entries
        for (int record = 1; record <= records; ++record)
            packet.Text(record, StrId, schemaChanged ? "B" : "A");
        ASSERT_TRUE(Apply(packet));
        Module->PumpMessages = nullptr;
        const ASDMBridge::WrittenRecords &written = Orders->LastWritten;
        const TTableMoment now = TTableMoment::Of(Database, "disp_order");
        ASSERT_TRUE(written.After.Known()) << schemaChanged;
        EXPECT_EQ(written.After.Version, now.Version) << schemaChanged;
        EXPECT_EQ(written.After.Version, written.Before.Version + records) << schemaChanged;
        EXPECT_EQ(written.After.MainSchema, now.MainSchema) << schemaChanged;
        EXPECT_EQ(written.After.TempSchema, now.TempSchema) << schemaChanged;
        EXPECT_EQ(written.After.Rollbacks, now.Rollbacks) << schemaChanged;
        EXPECT_EQ(written.Before.Precedes(written.After), !schemaChanged) << schemaChanged;
    }
}

// Records are looked up a few hundred at a time; what changes the table
// between (an event during a pause) is seen before the next record is written.
TEST_F(BridgeRecords, PresenceFollowsChangesDuringTheSet)
{
    PacketBuilder before("disp_order");
    before.Text(100, StrId, "old").Text(280, StrId, "old");
    ASSERT_TRUE(Apply(before));
    Module->PauseGapMs = 0;
    int pauses = 0;
    Module->PumpMessages = [&] {
        if (++pauses != 1)
            return;
        Database->ExecSql("delete from disp_order where JUBNETRECORDID='100'");
        Database->ExecSql("insert into disp_order (JUBNETRECORDID, order_id, str_id, status) "
                          "values (200, 2000, 'other', 'Kept')");
    };
    PacketBuilder packet("disp_order");
    for (int record = 1; record <= 300; ++record)
        packet.Text(record, StrId, StrIdText(record)).Text(record, TimeToWork, "15");
    packet.Text(5, Status, "Back"); // record 5 again, after 295 others
    EXPECT_TRUE(Apply(packet));
    EXPECT_GE(pauses, 1);
    EXPECT_EQ(RecordCount("disp_order"), 300);
    EXPECT_EQ(ValueOf("disp_order", 100, "str_id").toByteArray(), "S100");
    EXPECT_EQ(ValueOf("disp_order", 200, "str_id").toByteArray(), "S200");
    EXPECT_EQ(ValueOf("disp_order", 200, "status").toByteArray(), "Kept") << "edited, not new";
    EXPECT_EQ(ValueOf("disp_order", 280, "str_id").toByteArray(), "S280");
    EXPECT_EQ(ValueOf("disp_order", 5, "str_id").toByteArray(), "S5");
    EXPECT_EQ(ValueOf("disp_order", 5, "status").toByteArray(), "Back");
}

// A save hands the write the rows it read its records at. A row that holds
// another record by now, or rows read before something else wrote, never
// take a value meant for the record: it is then found by its id.
TEST_F(BridgeRecords, KnownRowsWriteOnlyTheRecordsTheyHold)
{
    PacketBuilder first("disp_order");
    first.Text(1, StrId, "one").Text(2, StrId, "two").Text(3, StrId, "three");
    ASSERT_TRUE(Apply(first));
    const auto rowOf = [this](int record) {
        platform::LocalStatement row =
            Database->Prepare("select rowid from disp_order where JUBNETRECORDID = ?1", true);
        row.Bind({record});
        return row.Step() ? row.ColumnInt(0) : -1;
    };
    const auto applyHeld = [this](const PacketBuilder &packet) {
        return Module->ApplyJubSet(packet.Bytes.data(),
                                   static_cast<std::int64_t>(packet.Bytes.size()), true);
    };

    // Record 1 at its own row, record 2 given record 3's.
    Orders->SetKnownRows({{1, rowOf(1)}, {2, rowOf(3)}});
    PacketBuilder save("disp_order");
    save.Text(1, StrId, "one'").Text(2, StrId, "two'");
    ASSERT_TRUE(applyHeld(save));
    EXPECT_EQ(ValueOf("disp_order", 1, "str_id").toByteArray(), "one'");
    EXPECT_EQ(ValueOf("disp_order", 2, "str_id").toByteArray(), "two'");
    EXPECT_EQ(ValueOf("disp_order", 3, "str_id").toByteArray(), "three");

    // Record 1 deleted and written again by someone else after its row was
    // read, now at another row: the value still reaches it.
    Orders->SetKnownRows({{1, rowOf(1)}, {3, rowOf(3)}});
    Database->ExecSql("delete from disp_order where JUBNETRECORDID = 1");
    Database->ExecSql("insert into disp_order (JUBNETRECORDID, order_id, str_id) "
                      "values (1, 99, 'again')");
    PacketBuilder moved("disp_order");
    moved.Text(1, Status, "Moved").Text(3, Status, "Kept");
    ASSERT_TRUE(applyHeld(moved));
    EXPECT_EQ(ValueOf("disp_order", 1, "status").toByteArray(), "Moved");
    EXPECT_EQ(ValueOf("disp_order", 1, "str_id").toByteArray(), "again");
    EXPECT_EQ(ValueOf("disp_order", 3, "status").toByteArray(), "Kept");
    EXPECT_EQ(RecordCount("disp_order"), 3);
}

TEST_F(BridgeRecords, RefusedSetsChangeNothing)
{
    PacketBuilder first("disp_order", 2);
    first.Text(1, StrId, "a");
    ASSERT_TRUE(Apply(first));
    const std::string header = HeaderBytes(*Orders);
    ASSERT_FALSE(header.empty());
    Module->RefreshQueue.clear();

    // No entries (the descriptors end the packet), an unknown table, a
    // packet that does not decode.
    PacketBuilder empty("disp_order", 3);
    PacketBuilder unknown("disp_staff");
    unknown.Text(1, 0, "1");
    const std::string broken = first.Bytes.substr(0, 20);
    EXPECT_FALSE(Apply(empty));
    EXPECT_FALSE(Apply(unknown));
    EXPECT_FALSE(Module->ApplyJubSet(broken.data(), static_cast<std::int64_t>(broken.size())));
    EXPECT_EQ(HeaderBytes(*Orders), header);
    EXPECT_TRUE(Module->RefreshQueue.empty());

    Module->SetActive(false);
    EXPECT_FALSE(Apply(first));
}

TEST_F(BridgeRecords, OutgoingHeaderCarriesTheLastDescriptors)
{
    EXPECT_FALSE(Orders->NewJubSetHeader()); // nothing received yet

    PacketBuilder packet("disp_order", 2);
    packet.Text(1, StrId, "a");
    ASSERT_TRUE(Apply(packet));
    const std::string header = HeaderBytes(*Orders);
    // Everything up to the first entry, unchanged.
    EXPECT_EQ(header, packet.Bytes.substr(0, header.size()));
    EXPECT_EQ(header.size(), Orders->JubDescriptors->size() + 10 + 9);

    // N = 0 replaces them; later headers carry N = 0.
    PacketBuilder none("disp_order", 0);
    none.Text(1, StrId, "b").Text(1, Status, "Hold");
    ASSERT_TRUE(Apply(none));
    EXPECT_EQ(HeaderBytes(*Orders), JubSetHeaderBytes("disp_order", 0, nullptr, 0));

    // Deactivation keeps them.
    Module->SetActive(false);
    EXPECT_TRUE(Orders->NewJubSetHeader());

    EXPECT_EQ(Orders->FieldIndex("STATUS"), -1); // inactive: no edit table
    Module->SetActive(true);
    EXPECT_EQ(Orders->FieldIndex("STATUS"), Status);
    EXPECT_EQ(Orders->FieldIndex("order_id"), OrderId);
    EXPECT_EQ(Orders->FieldIndex("no_such"), -1);

    // The answers follow the fields of the edit table opened anew.
    const int last = Orders->GetEditTable()->FieldCount() - 1;
    Module->SetActive(false);
    Database->ExecSql("alter table disp_order add column no_such integer");
    Module->SetActive(true);
    EXPECT_EQ(Orders->FieldIndex("no_such"), last);
    EXPECT_EQ(Orders->FieldIndex("STATUS"), Status);
}

TEST_F(BridgeRecords, OverDueDaysFollowTheAppointment)
{
    WorkingDate = ADateToDouble(QDate(2001, 1, 5));
    std::vector<std::string> errors;
    AOnGlobalError = [&](const std::string &report) { errors.push_back(report); };
    struct Case
    {
        std::string appointment;
        int expected;
    };
    const Case cases[] = {
        {"2001-01-01 10:00", 4},
        {"2001-13-45 10:00", 4}, // impossible: reported, the previous value stays
        {"2001-01-05 10:00", 0},
        {"2001-02-01 10:00", 0},
        {"2000-12-31", 5}, // 11 bytes with the zero: counted
        {"2001-01-0", 0},  // 10 bytes with the zero: 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.appointment);
        PacketBuilder packet("disp_order");
        packet.Text(3, Appointment, c.appointment);
        ASSERT_TRUE(Apply(packet));
        EXPECT_EQ(ValueOf("disp_order", 3, "over_d_ex").toLongLong(), c.expected);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ASDMBridge::SetOverDue"), std::string::npos);
    AOnGlobalError = nullptr;
    WorkingDate = 0;
}

TEST_F(BridgeRecords, SessionClosedDuringAPauseStopsTheSet)
{
    Module->PauseGapMs = 0;
    int pauses = 0;
    Module->PumpMessages = [&] {
        if (++pauses == 2)
            Module->SetActive(false); // the session closes while the set is written
    };
    PacketBuilder packet("disp_order");
    for (int record = 1; record <= 60; ++record)
        packet.Text(record, StrId, "S").Text(record, Status, "Hold");
    EXPECT_FALSE(Apply(packet));
    EXPECT_EQ(pauses, 2); // a pause after every 51 entries
    EXPECT_EQ(Orders->EditTable, nullptr);
    EXPECT_EQ(RecordCount("disp_order"), 0);
}

TEST_F(BridgeRecords, RecordUpdateEventSeesTheNewValueBeforeThePost)
{
    std::vector<QByteArray> seen;
    Orders->OnRecordUpdate = [&](ASDMBridge &bridge) {
        seen.push_back(bridge.GetEditTable()->AsString("status"));
    };
    PacketBuilder packet("disp_order");
    packet.Text(4, Status, "Hold").Text(4, Status, "Scheduled").Text(0, Status, "none");
    ASSERT_TRUE(Apply(packet));
    EXPECT_EQ(seen, (std::vector<QByteArray>{"Hold", "Scheduled"}));
}

TEST_F(BridgeRecords, HandlerMovingTheEditTableLosesNoValue)
{
    PacketBuilder first("disp_order");
    first.Text(1, StrId, "other");
    ASSERT_TRUE(Apply(first));
    Orders->OnRecordUpdate = [](ASDMBridge &bridge) { bridge.LocateRecord(1); };
    PacketBuilder packet("disp_order");
    packet.Text(5, StrId, "A-5").Text(5, Status, "Hold").Text(5, TimeToWork, "15");
    ASSERT_TRUE(Apply(packet));
    EXPECT_EQ(ValueOf("disp_order", 5, "str_id").toByteArray(), "A-5");
    EXPECT_EQ(ValueOf("disp_order", 5, "status").toByteArray(), "Hold");
    EXPECT_EQ(ValueOf("disp_order", 5, "timetowork").toLongLong(), 15);
    EXPECT_EQ(ValueOf("disp_order", 1, "str_id").toByteArray(), "other");
}

// A set that changes records the table holds leaves the edit table on the
// last of them, showing what the set wrote, whatever changes the record
// afterwards.
TEST_F(BridgeRecords, TheEditTableRestsOnTheLastRecordChanged)
{
    PacketBuilder first("disp_order");
    first.Text(4, StrId, "four").Text(5, StrId, "five").Text(6, StrId, "six");
    ASSERT_TRUE(Apply(first));
    ASSERT_TRUE(Orders->LocateRecord(6));
    PacketBuilder change("disp_order");
    change.Text(4, StrId, "four again").Text(5, StrId, "five again");
    ASSERT_TRUE(Apply(change));
    Database->ExecSql("update disp_order set str_id = 'later' where JUBNETRECORDID = 5");
    platform::LocalTable *table = Orders->GetEditTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Value("JUBNETRECORDID").toLongLong(), 5);
    EXPECT_EQ(table->Value("str_id").toByteArray(), "five again");
}

TEST_F(BridgeRecords, SetTableNameIsRefusedWhileActive)
{
    EXPECT_THROW(Orders->SetTableName("disp_area"), std::runtime_error);
    Module->SetActive(false);
    Orders->SetTableName(" Disp_Area");
    EXPECT_EQ(Orders->Selection.TableName, "disp_area");
}

TEST_F(BridgeRecords, DeactivatingEmptiesTheTable)
{
    PacketBuilder packet("disp_order");
    packet.Text(1, StrId, "a").Text(2, StrId, "b");
    ASSERT_TRUE(Apply(packet));
    EXPECT_EQ(RecordCount("disp_order"), 2);
    Module->SetActive(false);
    EXPECT_EQ(RecordCount("disp_order"), 0);
    EXPECT_EQ(Orders->EditTable, nullptr);
}
