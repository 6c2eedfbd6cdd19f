// Free-time requests against the test server: the Time map request goes out
// with its blocks, the table comes back into the time table window, and the
// request's end takes the window out of waiting; what opens nothing.

#include "online_fixture.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/cache/time_table_request.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/views/time_table_form.h"
#include "tessaly/widgets/main_window_services.h"

namespace {

class FreeTimeTest : public OnlineTest
{
protected:
    // A book of the orders, filled from the cache as the grids fill theirs.
    std::unique_ptr<TABook> Orders(std::vector<int> ids)
    {
        std::unique_ptr<TABook> book = OrderIdsBook(ids);
        NUQ_RefreshBookItems(book.get());
        return book;
    }
};

TEST_F(FreeTimeTest, TimeMapSendsTheRequestAndTheWindowTakesTheTable)
{
    StartPeer();
    OnlineWithOrders();
    // Order 5 in a served area the server knows.
    const QString area = CacheValue("select min(area_id) from disp_area where area_id > 0");
    ASSERT_FALSE(area.isEmpty());
    platform::LocalSession::Database(QString::fromStdString(CacheAliasName))
        ->ExecSql("update disp_order set area_id = ? where JUBNETRECORDID = 5", {area.toInt()});
    auto book = Orders({5});
    ASSERT_EQ(static_cast<int>(book->Item(0)->GetValue(3)), area.toInt());

    TKTTimeTableForm *form = window->OpenTimeMap(window.get(), book.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Waiting());
    EXPECT_EQ(ModalForms->Top(), form);
    ASSERT_TRUE(WaitFor([&] { return !form->Waiting(); }));
    EXPECT_GT(form->TimeTable.Days, 0) << "the table came before the request ended";
    EXPECT_EQ(form->TimeTable.AreaId, area.toInt());

    int requests = 0;
    for (const QJsonObject &m : LogMessages()) {
        if (m.value("dir") != "in" || m.value("code").toInt() != 108)
            continue;
        ++requests;
        EXPECT_EQ(m.value("param").toInt(), 10);
        EXPECT_EQ(m.value("blocks").toArray().size(), 10) << "ten blocks for one order";
    }
    EXPECT_EQ(requests, 1);
    delete form;
}

TEST_F(FreeTimeTest, WhatOpensNothing)
{
    StartPeer();
    OnlineWithOrders();
    platform::LocalSession::Database(QString::fromStdString(CacheAliasName))
        ->ExecSql("update disp_order set area_id = 0 where JUBNETRECORDID = 6");
    boxes.clear();
    auto two = Orders({5, 6});
    EXPECT_EQ(window->OpenTimeMap(window.get(), two.get()), nullptr);
    EXPECT_TRUE(boxes.isEmpty());
    auto noArea = Orders({6});
    EXPECT_EQ(window->OpenTimeMap(window.get(), noArea.get()), nullptr);
    EXPECT_EQ(boxes, QStringList{QStringLiteral(
                         "Reservation error|Served area is not found.\nPlease use button 'Area' "
                         "or set it manually.|16")});
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(CountReceived(108), 0);

    // The forwarder sends three orders' request with twelve blocks.
    auto three = Orders({5, 6, 5});
    NUQ_TimeTableQuery query;
    query.AreaId = 1;
    ASSERT_NE(NUQ_SendTimeTableRequest(three.get(), query, 10), 0);
    ASSERT_TRUE(WaitFor([&] { return CountReceived(108) == 1; }));
    for (const QJsonObject &m : LogMessages()) {
        if (m.value("dir") == "in" && m.value("code").toInt() == 108) {
            EXPECT_EQ(m.value("blocks").toArray().size(), 12);
        }
    }
}

} // namespace
