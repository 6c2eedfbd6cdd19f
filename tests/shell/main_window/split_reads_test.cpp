// The server's byte stream cut into reads at every place that matters to the
// framing: inside headers, at message ends, where a read holds a long body
// (read straight into place) or stops just short of one. Whatever the cuts,
// the same messages come out, in order, and nothing is left pending.

#include "support/loopback_peer.h"
#include "support/top_time_table_receiver.h"
#include "support/window_harness.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/free_time_table.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/shell/main_window.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A dialog on top that takes free-time tables and notes, at each reply, the
// table the reply before left.
class TableLog : public test_support::TopTimeTableReceiver
{
public:
    OrvDTimeTable &TimeTableTarget() override
    {
        if (calls++ > 0)
            tables.push_back(Mark());
        return table;
    }
    // The tables taken, the last one included.
    std::vector<long> Tables() const
    {
        std::vector<long> all = tables;
        if (calls > 0)
            all.push_back(Mark());
        return all;
    }

private:
    // The slot count and the first and last staff cells.
    long Mark() const
    {
        if (table.SlotCount == 0)
            return 0;
        return table.SlotCount * 1000L + table.SlotStaff[0] * 10L +
               table.SlotStaff[table.SlotCount - 1];
    }

    int calls = 0;
    std::vector<long> tables;
};

void AppendInt32(Bytes &out, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// A message of `code` with one block, or with no body when `block` is null.
void AppendMessage(Bytes &out, std::int32_t code, const Bytes *block)
{
    _MessHeader header;
    header.BodyLength = block ? static_cast<std::int32_t>(4 + block->size()) : 0;
    header.BlockCount = block ? 1 : 0;
    header.Code = code;
    std::uint8_t bytes[MessHeaderSize];
    header.WriteTo(bytes);
    out.insert(out.end(), bytes, bytes + MessHeaderSize);
    if (block) {
        AppendInt32(out, static_cast<std::int32_t>(block->size()));
        out.insert(out.end(), block->begin(), block->end());
    }
}

// A whole free-time table of `days` days, every slot free for `staff`, and
// `extra` bytes after its cells.
Bytes TableBlock(int days, int staff, int extra)
{
    const int slotCount = 60 * days;
    const int size = 32 + 24 * slotCount + extra;
    Bytes block;
    for (const std::int32_t value : {size, days, 60, 0, 77, 12})
        AppendInt32(block, value);
    const double start = 46000.0;
    std::uint8_t date[8];
    std::memcpy(date, &start, sizeof date);
    block.insert(block.end(), date, date + sizeof date);
    for (int i = 0; i < slotCount; ++i)
        AppendInt32(block, staff);
    for (int i = 0; i < slotCount; ++i)
        AppendInt32(block, 1);
    block.resize(static_cast<std::size_t>(size), 0);
    return block;
}

} // namespace

TEST(SplitReads, AnyCutOfTheStreamGivesTheSameMessages)
{
    test_support::WindowHarness harness;
    TOrvCMainForm &window = harness.BuildFor(1);
    harness.boxes.clear();

    // Below 128 KB, so that the whole stream waits in the socket at once.
    Bytes stream;
    std::vector<std::size_t> starts;
    const auto add = [&](std::int32_t code, const Bytes *block) {
        starts.push_back(stream.size());
        AppendMessage(stream, code, block);
    };
    const Bytes tables[] = {
        TableBlock(1, 1, 0),    // short
        TableBlock(30, 2, 0),   // long
        TableBlock(11, 3, 508), // a body of exactly 16 KB
        TableBlock(11, 4, 507), // a byte short of 16 KB
        TableBlock(17, 5, 3),   // long right after long, of odd length
    };
    const Bytes small(5, 1);
    add(109, &tables[0]);
    add(109, &tables[1]);
    add(9999, nullptr); // no body; an unknown code is dropped
    add(109, &tables[2]);
    add(109, &tables[3]);
    add(109, &tables[4]);
    add(9998, &small);
    const std::vector<long> expected = {60'011, 1'800'022, 660'033, 660'044, 1'020'055};

    std::set<std::size_t> cuts;
    const auto cutAt = [&](std::size_t at) {
        if (at > 0 && at < stream.size())
            cuts.insert(at);
    };
    for (const std::size_t start : starts) {
        for (std::size_t d = 0; d <= 40; ++d) {
            cutAt(start + d); // inside the header and the block length
            cutAt(start - d); // the end of the message before
        }
        const std::size_t inPlace = start + MessHeaderSize + 16 * 1024;
        for (const std::size_t at : {inPlace - 1, inPlace, inPlace + 1, inPlace + 4})
            cutAt(at);
    }
    std::mt19937 random(48);
    for (int i = 0; i < 60; ++i)
        cutAt(1 + random() % (stream.size() - 1));

    platform::ClientSocket *const own = window.ClntSocket;
    for (const bool threePieces : {false, true}) {
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE(std::to_string(cut) + (threePieces ? ", three pieces" : ""));
            link_test::ConnectedSocket connection;
            ASSERT_TRUE(connection.Ok());
            window.ClntSocket = &connection.Socket;
            TableLog log;
            std::vector<std::size_t> ends = {cut, stream.size()};
            if (threePieces)
                ends.insert(ends.begin() + 1, cut + random() % (stream.size() - cut));
            std::size_t from = 0;
            for (const std::size_t to : ends) {
                if (to == from)
                    continue;
                const auto count = static_cast<int>(to - from);
                ASSERT_EQ(::send(connection.Peer.get(), stream.data() + from, to - from, 0), count);
                // Waited for without the event loop, which would read it.
                for (int i = 0; i < 2000 && connection.Socket.ReceiveLength() < count; ++i)
                    QThread::usleep(200);
                ASSERT_EQ(connection.Socket.ReceiveLength(), count);
                window.ClntSocketRead();
                from = to;
            }
            EXPECT_EQ(log.Tables(), expected);
            EXPECT_FALSE(window.PendingMessage);
            window.PendingMessage.reset();
            window.ClntSocket = own;
            if (HasFailure())
                break;
        }
    }
    EXPECT_TRUE(harness.boxes.isEmpty()) << harness.boxes.join(QLatin1Char('\n')).toStdString();
}
