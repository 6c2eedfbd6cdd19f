// Record-set, address and free-time replies.

#include "online_fixture.h"
#include "online_messages.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/link/free_time_table.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/time_table_receiver.h"
#include "tessaly/model/find_module.h"
#include "tessaly/work/optimize_form.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A free-time reply block: the head, then the given number of int32 cells
// (each its index + 1) and bytes.
QByteArray TimeTableBlock(std::int32_t size, std::int32_t days, std::int32_t slotsPerDay,
                          std::int32_t cellsOnly, double start, int int32Cells)
{
    // The head is 32 bytes: six int32 fields (size, days, slots a day, the cells-only flag, id 77,
    // area 12), then the 8-byte start date. The "head cut short" case keeps 31 of them.
    QByteArray block;
    AppendInt32(block, size);
    AppendInt32(block, days);
    AppendInt32(block, slotsPerDay);
    AppendInt32(block, cellsOnly);
    AppendInt32(block, 77); // id
    AppendInt32(block, 12); // area
    char date[8];
    // The double's raw bytes go in as the host stores them, so the reader must take the date in
    // the same byte order.
    std::memcpy(date, &start, 8);
    block.append(date, 8);
    for (int i = 0; i < int32Cells; ++i)
        AppendInt32(block, i + 1);
    // With a negative size, the real length is written into the first four bytes. For 2 days of 60
    // slots and 120 cells, that is 32 + 120 * 4 = 512.
    if (size < 0) { // the size field follows the real length
        const std::int32_t n = static_cast<std::int32_t>(block.size());
        std::memcpy(block.data(), &n, 4);
    }
    return block;
}

// Both tables hold the same head and the same arrays, entry for entry.
void ExpectSameTable(const OrvDTimeTable &a, const OrvDTimeTable &b)
{
    EXPECT_EQ(a.Days, b.Days);
    EXPECT_EQ(a.SlotsPerDay, b.SlotsPerDay);
    EXPECT_EQ(a.StartDate, b.StartDate);
    EXPECT_EQ(a.SlotCount, b.SlotCount);
    EXPECT_EQ(a.HeadId, b.HeadId);
    EXPECT_EQ(a.AreaId, b.AreaId);
    // Both arrays must be null, or both present with the same first n entries. The pair arrays
    // hold two entries per slot, so they are compared over 2 * SlotCount.
    const auto same = [&](const TimeTableCells &x, const TimeTableCells &y, std::int32_t n,
                          const char *what) {
        SCOPED_TRACE(what);
        // A fatal failure here leaves only the lambda, so the remaining arrays are still compared.
        ASSERT_EQ(x == nullptr, y == nullptr);
        if (x) {
            EXPECT_TRUE(std::equal(x.get(), x.get() + n, y.get()));
        }
    };
    same(a.SlotStaff, b.SlotStaff, a.SlotCount, "staff");
    same(a.SlotStates, b.SlotStates, a.SlotCount, "states");
    same(a.FirstPairs, b.FirstPairs, 2 * a.SlotCount, "first pairs");
    same(a.SecondPairs, b.SecondPairs, 2 * a.SlotCount, "second pairs");
}

TEST(TimeTable, DecodesOnlyWhatTheBlockHolds)
{
    const double day = 46000.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        QByteArray block;
        bool ok;
        std::int32_t slotCount; // 0: the table stays empty
        bool staffLoaded;       // cells hold 1, 2, ...
        bool hasStates;
        std::int32_t firstState; // when the states exist
    };
    // For "whole table", 1 day * 60 slots = 60 slots. Its 360 cells are 60 staff, 60 states and
    // 240 pair cells, so the states begin at cell 61. Several failing cases still expect a sized
    // table with zeroed staff cells.
    const Case cases[] = {
        {"cells only, exactly 2 days", TimeTableBlock(-1, 2, 60, 1, day, 120), true, 120, true,
         false, 0},
        {"states missing without the flag", TimeTableBlock(-1, 2, 60, 0, day, 120), false, 120,
         true, true, 2},
        {"whole table", TimeTableBlock(-1, 1, 60, 0, day, 60 + 60 + 240), true, 60, true, true, 61},
        {"zero days", TimeTableBlock(-1, 0, 60, 0, day, 0), false, 0, false, false, 0},
        {"48 slots a day", TimeTableBlock(-1, 2, 48, 0, day, 96), false, 120, false, true, 2},
        {"size field below the block", TimeTableBlock(40, 1, 60, 1, day, 60), false, 0, false,
         false, 0},
        {"staff cells short", TimeTableBlock(-1, 2, 60, 1, day, 119), false, 120, false, false, 0},
        {"hostile day count", TimeTableBlock(-1, 0x7FFFFFFF, 60, 0, day, 4), false, 0, false, false,
         0},
        {"start date not a number", TimeTableBlock(-1, 1, 60, 1, nan, 60), false, 0, false, false,
         0},
        {"head cut short", TimeTableBlock(-1, 1, 60, 1, day, 0).left(31), false, 0, false, false,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrvDTimeTable table;
        const bool ok =
            NUQ_LoadTimeTable(table, reinterpret_cast<const std::uint8_t *>(c.block.data()),
                              static_cast<std::int32_t>(c.block.size()));
        EXPECT_EQ(ok, c.ok);
        // A slot count of 0 marks a table left empty. Otherwise the count is Days * 60, even for
        // the 48-slot case.
        EXPECT_EQ(table.SlotCount, c.slotCount);

        // Taken over from a reply body, after the block's length: the same
        // table; the reply is kept, uncopied, for a whole table only.
        NetBytes reply(4, 0);
        reply.insert(reply.end(), c.block.begin(), c.block.end());
        const std::uint8_t *bytes = reply.data();
        OrvDTimeTable taken;
        EXPECT_EQ(NUQ_TakeTimeTable(taken, reply, 4, static_cast<std::int32_t>(c.block.size())),
                  c.ok);
        ExpectSameTable(taken, table);
        // On success the reply vector moves into the table with its buffer: the caller's vector is
        // empty and Reply keeps the same data pointer. On failure the caller keeps the reply.
        EXPECT_EQ(reply.empty(), c.ok);
        EXPECT_EQ(taken.Reply.data() == bytes, c.ok);
        // Clear must drop both the arrays and the kept reply.
        taken.Clear();
        EXPECT_EQ(taken.SlotStaff, nullptr);
        EXPECT_TRUE(taken.Reply.empty());

        if (c.slotCount == 0) {
            EXPECT_EQ(table.SlotStaff, nullptr);
            continue;
        }
        EXPECT_EQ(table.Days * 60, c.slotCount);
        EXPECT_EQ(table.StartDate, day);
        EXPECT_EQ(table.AreaId, 12);
        ASSERT_NE(table.SlotStaff, nullptr);
        // Cells hold index + 1, so a loaded table's last staff cell equals the slot count. For
        // example, cell 120 of 120 holds 120.
        EXPECT_EQ(table.SlotStaff[c.slotCount - 1], c.staffLoaded ? c.slotCount : 0);
        EXPECT_EQ(table.SlotStates != nullptr, c.hasStates);
        if (c.hasStates) {
            EXPECT_EQ(table.SlotStates[0], c.firstState);
        }
    }
}

TEST(TimeTable, ResetSetsEveryExistingArray)
{
    OrvDTimeTable table;
    QByteArray block = TimeTableBlock(-1, 1, 60, 0, 46000.0, 60 + 60 + 240);
    ASSERT_TRUE(NUQ_LoadTimeTable(table, reinterpret_cast<const std::uint8_t *>(block.data()),
                                  static_cast<std::int32_t>(block.size())));
    // The reset covers the 60 slots. It puts 5 in every state cell and 0 in the staff and pair
    // cells, checked here at both ends of the arrays.
    EXPECT_EQ(NUQ_ResetTimeTable(table, 5), 60);
    EXPECT_EQ(table.SlotStaff[10], 0);
    EXPECT_EQ(table.SlotStates[59], 5);
    EXPECT_EQ(table.FirstPairs[119], 0);
    EXPECT_EQ(table.SecondPairs[0], 0);
}

// Keeps what the search module is handed.
class RecordingFindModule : public TKT_FindModule
{
public:
    // Each packet is copied into its own QByteArray with its request number, and loading always
    // reports success.
    bool LoadResult(const char *bytes, std::int32_t length, std::int32_t requestNumber) override
    {
        packets.emplace_back(bytes, length);
        requests.push_back(requestNumber);
        return true;
    }
    std::vector<QByteArray> packets;
    std::vector<std::int32_t> requests;
};

// A dialog that takes free-time tables.
class TimeTableDialog : public QObject, public NUQ_TimeTableReceiver
{
public:
    // The main window fills the table returned here.
    OrvDTimeTable &TimeTableTarget() override { return table; }
    OrvDTimeTable table;
};

class RepliesTest : public OnlineTest
{
protected:
    // The stack is emptied of any entry a test left behind, for example when a failed assertion
    // skipped its Remove. This keeps later tests from starting with pointers to destroyed locals.
    void TearDown() override
    {
        while (ModalForms->Count() > 0)
            ModalForms->Remove(ModalForms->Top());
        OnlineTest::TearDown();
    }
};

TEST_F(RepliesTest, SearchRecordSetsGoWhollyToTheSearchModule)
{
    TOrvCMainForm &w = Build();
    RecordingFindModule module;
    TKT_FindModule *saved = FindModule;
    FindModule = &module;
    const auto message = MakeMessage(2, 15, {QByteArray("first"), QByteArray("second")});
    message->Header.RequestNumber = 77;
    w.ReadRecordSets(*message);
    // The global is restored before any assertion, so a fatal failure cannot leave FindModule
    // pointing at the local module.
    FindModule = saved;
    ASSERT_EQ(module.packets.size(), 2u);
    EXPECT_EQ(module.packets[1], QByteArray("second"));
    // With the request they answer, so the sets of one reply join.
    EXPECT_EQ(module.requests, (std::vector<std::int32_t>{77, 77}));
    // The view is released: the message's body is untouched.
    EXPECT_EQ(message->Body.size(), 4u + 5u + 4u + 6u);
}

TEST_F(RepliesTest, FreeTimeGoesToTheTopDialogOnly)
{
    TOrvCMainForm &w = Build();
    // One cells-only day of 60 slots, with staff cells 1 to 60.
    const QByteArray block = TimeTableBlock(-1, 1, 60, 1, 46000.0, 60);
    const auto message = MakeMessage(109, 0, {block});

    TimeTableDialog below;
    QObject plainTop;
    ModalForms->Push(&below);
    ModalForms->Push(&plainTop);
    // Only the top of the modal stack is offered the table. A plain QObject there takes nothing,
    // and the receiver beneath is not searched.
    w.ReadMessToTimeTable(*message);
    EXPECT_EQ(below.table.SlotCount, 0) << "the top dialog takes no free time";

    // With the plain object gone, the receiver is on top and gets the table.
    ModalForms->Remove(&plainTop);
    w.ReadMessToTimeTable(*message);
    EXPECT_EQ(below.table.SlotCount, 60);
    EXPECT_EQ(below.table.SlotStaff[0], 1);

    // The optimisation dialog names the receiver to Qt: found through its
    // meta-object, it is the same receiver the C++ type tree gives.
    TKT_OptimizeForm optimize;
    // Both casts must land on the same base subobject, or the window would write to the wrong
    // address.
    EXPECT_EQ(qobject_cast<NUQ_TimeTableReceiver *>(&optimize),
              dynamic_cast<NUQ_TimeTableReceiver *>(&optimize));
    ModalForms->Push(&optimize);
    w.ReadMessToTimeTable(*MakeMessage(109, 0, {block}));
    ModalForms->Remove(&optimize);
    EXPECT_EQ(optimize.TimeTable.SlotCount, 60);
    EXPECT_EQ(optimize.TimeTable.SlotStaff[0], 1);
}

TEST_F(RepliesTest, AddressRepliesReachTheFinderEvenWhenEmpty)
{
    TOrvCMainForm &w = Build();
    std::vector<QByteArray> seen;
    // Each call's bytes are copied, since the view is valid only during the call.
    w.OnFindAddressResult = [&](const std::uint8_t *bytes, std::int32_t length) {
        seen.emplace_back(reinterpret_cast<const char *>(bytes), length);
    };
    // A reply with no record sets still makes one call, with length 0.
    w.ReadFindAddressReply(*MakeMessage(105, 0, {}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isEmpty());
    // Two sets make two more calls, three in all, and the last one carries "bc".
    w.ReadFindAddressReply(*MakeMessage(105, 0, {QByteArray("a"), QByteArray("bc")}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], QByteArray("bc"));
}

} // namespace
