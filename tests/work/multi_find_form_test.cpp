// The find window against the test server: searches, pages fetched from the
// server only when the cache lacks them, failures, apply, delete and the
// result kept across windows.
#include "tessaly/work/multi_find_form.h"

#include "shell/main_window/online_fixture.h"
#include "support/artefacts.h"
#include "support/tab_key.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/model/find_module.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/main_window_services.h"

#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

// The filter that ends the expected search query in the first test: only records whose block_user
// is '0' or null are found.
const char *const Unblocked = " and ( block_user='0' or block_user is null )";

// Runs each test against the test server through OnlineTest; the windows opened are kept as
// guarded pointers, so TearDown deletes only those that have not already closed and deleted
// themselves.
class MultiFindFormTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // FindModule keeps search results across windows, as ReopeningKeepsTheResultOfTheSameText
        // shows; clearing it keeps one test's result out of the next.
        if (FindModule)
            FindModule->Clear();
    }
    void TearDown() override
    {
        // A window that has already closed and deleted itself leaves a null pointer here, and
        // deleting null does nothing.
        for (QPointer<TKT_MultiFindForm> &form : forms)
            delete form.data();
        OnlineTest::TearDown();
    }

    void Online(const QStringList &extra = {})
    {
        // Starts the test server with the extra arguments, builds the main window, then connects
        // and loads from the server.
        StartPeer(extra);
        Build();
        ASSERT_TRUE(ConnectAndLoad());
        boxes.clear(); // the main window's own start-up notes
    }

    TKT_MultiFindForm *Open(const std::string &table, const QString &text = {},
                            TABook *selection = nullptr)
    {
        // NUQ_ShowMultiFind returns a plain widget; if it is not a find window, qobject_cast gives
        // null, which is still kept and is harmless in TearDown.
        auto *form = qobject_cast<TKT_MultiFindForm *>(
            NUQ_ShowMultiFind(window.get(), selection, table, text));
        forms.push_back(form);
        return form;
    }

    // Picks the field whose name is `field` ("" for all fields) and finds.
    static bool Find(TKT_MultiFindForm *form, const QString &text, const QString &field = {})
    {
        // Sets the text and the field, clicks btSave (the Find button), and waits up to 8000 ms
        // for processing to end. The return value only says whether processing ended, not whether
        // anything matched.
        form->cbFindText->setEditText(text);
        // Index 0 is the "All fields" entry. A field name that is not in the box makes findData
        // return -1, which leaves no field chosen.
        form->cbFindField->setCurrentIndex(field.isEmpty() ? 0
                                                           : form->cbFindField->findData(field));
        form->btSave->click();
        return WaitFor([form] { return !form->IsProcessing(); }, 8000);
    }

    // Tags `count` orders of the test server with the contact name `name`
    // and finds them by that field in a new find window over the orders;
    // null, with the failure told, when that did not go through.
    TKT_MultiFindForm *FindTaggedOrders(const char *name, int count)
    {
        // When the test server has tagged that many records it answers "OK" followed by the count;
        // any other reply fails the helper.
        const QString done = QStringLiteral("OK %1").arg(count);
        if (peer.Command(QStringLiteral("tag disp_order contactname %1 %2").arg(name).arg(count)) !=
            done) {
            ADD_FAILURE() << "the test server did not tag " << count << " orders";
            return nullptr;
        }
        TKT_MultiFindForm *form = Open("disp_order");
        // Find is not called when Open returned null, because the || stops at the first true
        // operand.
        if (!form || !Find(form, QString::fromLatin1(name), QStringLiteral("contactname"))) {
            ADD_FAILURE() << "the find window did not find " << name;
            return nullptr;
        }
        return form;
    }

    // Finds the one customer of the company `company` and picks it; returns
    // the customer's number, empty when there was not exactly one to pick.
    QString PickOneCustomer(TKT_MultiFindForm *form, const QString &company)
    {
        // Exactly one record is required, so a company text that also matched other customers
        // gives an empty number.
        if (!Find(form, company) || form->GetFindItem()->GetCount() != 1)
            return {};
        const int customer = form->GetFindItem()->Records[0];
        // The record command's reply starts with "OK ", which mid(3) drops before the rest is read
        // as JSON; str_no is the customer's number.
        const QString number =
            QJsonDocument::fromJson(
                peer.Command(QStringLiteral("record disp_cust %1").arg(customer)).mid(3).toUtf8())
                .object()["str_no"]
                .toString();
        form->FindGrid->selectRow(0);
        // Waits for BtOk to become enabled after the row is selected; if it never does, the caller
        // gets an empty number.
        if (!WaitFor([form] { return form->BtOk->isEnabled(); }))
            return {};
        return number;
    }

    // Online, the window opened on customers for the caller's orders 5 and
    // 6, and the one customer of the company `company` (tagged so on the
    // server) picked: its number, empty when any step failed.
    QString PickCustomerForOrders(const QString &company, TKT_MultiFindForm *&form)
    {
        StartPeer();
        OnlineWithOrders();
        boxes.clear();
        if (peer.Command(QStringLiteral("tag disp_cust company %1 1").arg(company)) != "OK 1")
            return {};
        // The caller's orders 5 and 6 become the window's selection; the picked customer is later
        // applied to them, as the apply tests check on the server.
        CallerOrders = OrderIdsBook({5, 6});
        NUQ_InitBookHandlers(CallerOrders.get());
        form = Open("disp_cust", {}, CallerOrders.get());
        return PickOneCustomer(form, company);
    }

    // Counts messages the server received (dir "in") with code 1 and the given param. The tests
    // compare the count before and after an action, never an absolute value.
    int QueriesOfKind(int kind) const
    {
        int n = 0;
        for (const QJsonObject &m : LogMessages())
            if (m["dir"].toString() == "in" && m["code"].toInt() == 1 && m["param"].toInt() == kind)
                ++n;
        return n;
    }

    // Guarded pointers: a window that deleted itself on close reads as null, and the tests wait
    // for that to know the close has happened.
    std::vector<QPointer<TKT_MultiFindForm>> forms;
    std::unique_ptr<TABook> CallerOrders;
};

TEST_F(MultiFindFormTest, FindsInOneFieldAndFetchesOnlyMissingRecords)
{
    Online();
    TKT_MultiFindForm *form = FindTaggedOrders("Zqxone", 150);
    ASSERT_NE(form, nullptr);

    // The one field is searched four times in an OR: as typed, in lower case, as typed again and
    // in upper case. For "Zqxone" that gives Zqxone, zqxone, Zqxone and ZQXONE, followed by the
    // unblocked filter.
    const std::string want =
        "select contactname from disp_order where ( contactname like '%Zqxone%' or contactname "
        "like '%zqxone%' or contactname like '%Zqxone%' or contactname like '%ZQXONE%' )" +
        std::string(Unblocked);
    const QStringList queries = QueriesReceived();
    ASSERT_TRUE(queries.contains(QString::fromStdString(want))) << queries.join("\n").toStdString();

    TKT_FindItem *item = form->GetFindItem();
    ASSERT_EQ(item->GetCount(), 150);
    const std::vector<std::int32_t> ids = item->Records.List();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())); // the server's (record id) order
    // 150 ids at a page of 100: page 1 shows 100 rows and page 2 the other 50, hence "Page : 1 of
    // 2".
    EXPECT_EQ(form->FindGrid->model()->rowCount(), 100);
    EXPECT_EQ(form->edPage->text(), "Page : 1 of 2");
    EXPECT_EQ(form->lbTotal->text(), "Total : 150");
    EXPECT_EQ(form->lbVisible->text(), "Visible : 100");
    // Back is off on the first page, and Next is on while a further page exists.
    EXPECT_FALSE(form->btBack->isEnabled());
    EXPECT_TRUE(form->btNext->isEnabled());
    test_support::SaveArtefact(form, "find_window_page", true);

    // Page 2 fetches its 50; page 1 again is in the cache: nothing is sent.
    const int fetches = QueriesOfKind(10);
    form->btNext->click();
    ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
    EXPECT_EQ(form->FindGrid->model()->rowCount(), 50);
    // Page 2 costs exactly one more query of that kind. After Back the count is unchanged, so page
    // 1 came back from the cache.
    EXPECT_EQ(QueriesOfKind(10), fetches + 1);
    form->btBack->click();
    ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
    EXPECT_EQ(form->FindGrid->model()->rowCount(), 100);
    EXPECT_EQ(QueriesOfKind(10), fetches + 1);
}

// The result grid does not step through its cells with Tab: a dispatcher
// working with the keyboard goes on from the found records to the property
// editor and the buttons, and back with Shift+Tab.
TEST_F(MultiFindFormTest, TabLeavesTheResultGridBothWays)
{
    Online();
    TKT_MultiFindForm *form = FindTaggedOrders("Zqxtab", 3);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->FindGrid->model()->rowCount(), 3);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab})
        EXPECT_TRUE(test_support::TabLeavesGrid(*form->FindGrid, key)) << "key " << key;
}

TEST_F(MultiFindFormTest, KeepsEveryIdOfAReplyInSeveralSets)
{
    // The server is started with 2000 orders so that 1000 can be tagged. The reply to a search
    // this large comes in several sets, and every id of every set has to be kept.
    Online({QStringLiteral("--orders"), QStringLiteral("2000")});
    TKT_MultiFindForm *form = FindTaggedOrders("Zqxmany", 1000);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetFindItem()->GetCount(), 1000);
    EXPECT_EQ(form->lbTotal->text(), "Total : 1000");
    // 1000 ids at the page of 100 seen in the first test gives 10 pages.
    EXPECT_EQ(form->edPage->text(), "Page : 1 of 10");
}

TEST_F(MultiFindFormTest, NoMatchShowsAnEmptyResult)
{
    Online();
    TKT_MultiFindForm *form = Open("disp_cust");
    ASSERT_TRUE(Find(form, "Nothing-like-this"));
    // With no match the page label reads "0 of 0", both paging buttons are off, and no box is
    // shown.
    EXPECT_EQ(form->edPage->text(), "Page : 0 of 0");
    EXPECT_EQ(form->lbTotal->text(), "Total : 0");
    EXPECT_FALSE(form->btBack->isEnabled());
    EXPECT_FALSE(form->btNext->isEnabled());
    EXPECT_EQ(form->btSave->text(), "Find");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    // An empty text starts nothing.
    ASSERT_TRUE(Find(form, "   "));
    // A blank text is refused with a box before anything is sent; Find still returns true because
    // no processing had started.
    EXPECT_EQ(boxes.value(0), "Qel Search|Filed 'Text' can not be empty.|48");
}

TEST_F(MultiFindFormTest, FailuresAreToldByPhase)
{
    Online();
    ASSERT_EQ(peer.Command("tag disp_order contactname Zqxfail 20"), "OK 20");
    TKT_MultiFindForm *form = Open("disp_order");
    // Each "set fail" command makes one phase fail. The first makes the search fail; the second,
    // sent after "clear all" resets it, makes the page loading fail. Each failure is named in its
    // own box.
    ASSERT_TRUE(peer.Command("set fail 15 no search").startsWith("OK"));
    ASSERT_TRUE(Find(form, "Zqxfail", "contactname"));
    EXPECT_EQ(boxes.value(0), "Qel Search|Searching data failed|16");
    ASSERT_TRUE(peer.Command("clear all").startsWith("OK"));
    ASSERT_TRUE(peer.Command("set fail 10 no page").startsWith("OK"));
    ASSERT_TRUE(Find(form, "Zqxfail", "contactname"));
    EXPECT_EQ(boxes.value(1), "Qel Search|Loading page information failed|16");
    // The page failure comes after the search itself went through, so the 20 found ids are kept
    // and the button is back to "Find".
    EXPECT_EQ(form->GetFindItem()->GetCount(), 20);
    EXPECT_EQ(form->btSave->text(), "Find");
}

TEST_F(MultiFindFormTest, ClosingWhileSearchingAsksFirst)
{
    Online();
    // A 1500 ms delay keeps the search running while the window is being closed.
    ASSERT_TRUE(peer.Command("set delay_ms 1500").startsWith("OK"));
    TKT_MultiFindForm *form = Open("disp_cust");
    form->cbFindText->setEditText("Slow");
    form->btSave->click();
    ASSERT_TRUE(form->IsProcessing());
    // While a search runs, btSave reads "Stop".
    EXPECT_EQ(form->btSave->text(), "Stop");
    answer = [](const QString &, const QString &, unsigned) { return platform::IDNO; };
    form->close();
    // The question has an empty caption. Answering No keeps the window, whose pointer stays
    // non-null, and leaves the search running.
    EXPECT_EQ(boxes.value(0), "|Do you want to break process ?|36");
    EXPECT_FALSE(forms.back().isNull());
    EXPECT_TRUE(form->IsProcessing());
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    form->close();
    // Yes ends the search and the window deletes itself, which the guarded pointer shows by
    // turning null.
    EXPECT_TRUE(WaitFor([this] { return forms.back().isNull(); }));
}

TEST_F(MultiFindFormTest, AStoppedSearchsLateReplyStaysOutOfTheNextOne)
{
    Online();
    ASSERT_EQ(peer.Command("tag disp_order contactname Zqxstop 30"), "OK 30");
    TKT_MultiFindForm *form = Open("disp_order");
    form->cbFindText->setEditText("Zqxstop");
    form->btSave->click();
    ASSERT_TRUE(form->IsProcessing());
    form->btSave->click(); // Stop: the server answers the search all the same
    // Stop ends processing on the client at once, although the server's reply to the search is
    // still on its way.
    ASSERT_FALSE(form->IsProcessing());
    // A search without a match: its reply holds no record at all, and the
    // stopped search's records reach the client after it started.
    ASSERT_TRUE(Find(form, "Nothing-like-this"));
    // Had the late reply been taken into this search, its 30 tagged records would show here
    // instead of none.
    EXPECT_EQ(form->GetFindItem()->GetCount(), 0);
    EXPECT_EQ(form->lbTotal->text(), "Total : 0");
    EXPECT_EQ(form->edPage->text(), "Page : 0 of 0");
    EXPECT_EQ(form->FindGrid->model()->rowCount(), 0);
}

TEST_F(MultiFindFormTest, ReopeningKeepsTheResultOfTheSameText)
{
    Online();
    ASSERT_EQ(peer.Command("tag disp_cust company Zqxkeep 5"), "OK 5");
    TKT_MultiFindForm *form = Open("disp_cust");
    ASSERT_TRUE(Find(form, "Zqxkeep"));
    ASSERT_EQ(form->GetFindItem()->GetCount(), 5);
    form->close();
    ASSERT_TRUE(WaitFor([this] { return forms.back().isNull(); }));

    form = Open("disp_cust", "Zqxkeep");
    // Reopening with the same text brings back the 5 earlier records from FindModule; the wait
    // only lets any processing finish first.
    ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
    EXPECT_EQ(form->GetFindItem()->GetCount(), 5);
    EXPECT_EQ(form->FindGrid->model()->rowCount(), 5);
    form->close();
    ASSERT_TRUE(WaitFor([this] { return forms.back().isNull(); }));

    form = Open("disp_cust", "Other text");
    // A different text has no stored result, so the window opens empty with "Page : 0 of 0".
    EXPECT_EQ(form->GetFindItem()->GetCount(), 0);
    EXPECT_EQ(form->edPage->text(), "Page : 0 of 0");
}

TEST_F(MultiFindFormTest, SettingsOutliveTheSession)
{
    Online();
    TKT_MultiFindForm *form = Open("disp_cust");
    form->cbCaseSens->setChecked(true);
    form->edPageSize->setText("50");
    ASSERT_TRUE(Find(form, "Kept text", "company"));
    form->close();
    ASSERT_TRUE(WaitFor([this] { return forms.back().isNull(); }));

    // The session's searches go; the file keeps what the window showed.
    FindModule->Clear();
    // FindModule was just cleared, so everything checked below can only come back from the
    // settings file: case sensitivity, page size, text, field and history.
    form = Open("disp_cust");
    EXPECT_TRUE(form->cbCaseSens->isChecked());
    // "All words" was never ticked, and it must come back unticked too.
    EXPECT_FALSE(form->cbAllWords->isChecked());
    EXPECT_EQ(form->edPageSize->text(), "50");
    EXPECT_EQ(form->cbFindText->currentText(), "Kept text");
    EXPECT_EQ(form->cbFindField->currentData().toString(), "company");
    EXPECT_EQ(form->GetFindItem()->History, QStringList{"Kept text"});
    EXPECT_TRUE(QFile::exists(Path("nuq_findfrm6.dat")));
}

TEST_F(MultiFindFormTest, AppliesTheFoundCustomerToTheCallersOrders)
{
    TKT_MultiFindForm *form = nullptr;
    const QString number = PickCustomerForOrders(QStringLiteral("Zqxapply"), form);
    ASSERT_FALSE(number.isEmpty());
    // Yes answers the apply question; the customer's number should then reach both orders on the
    // server.
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    form->BtOk->click();
    EXPECT_EQ(boxes.value(0), "Apply information|Do you want to apply information\nabout this "
                              "'Customer' to 'Order/Appointment'\nthat has been selected in the "
                              "previous window ?|35");
    // The server stores the number some time after the click, so the test waits for order 5 and
    // then checks order 6 directly.
    ASSERT_TRUE(WaitFor([&] { return ServerRecord(5)["cust_no"].toString() == number; }));
    EXPECT_EQ(ServerRecord(6)["cust_no"].toString(), number);
    EXPECT_TRUE(WaitFor([this] { return forms.back().isNull(); }));
}

// Another dispatcher deletes one of the caller's orders while the window is
// open: the customer goes to the order left, and the save does not name the
// one that is gone (the server refuses a save whole for a record it no
// longer has).
TEST_F(MultiFindFormTest, AnOrderDeletedMeanwhileIsLeftOutOfTheApply)
{
    TKT_MultiFindForm *form = nullptr;
    const QString number = PickCustomerForOrders(QStringLiteral("Zqxgone"), form);
    ASSERT_FALSE(number.isEmpty());
    // Order 6 is deleted on the server, as by another client, before OK is pressed.
    ASSERT_TRUE(OrderDeletedElsewhere(6));
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    form->BtOk->click();
    // Only the apply question is shown; the missing order brings no box of its own.
    EXPECT_EQ(boxes.size(), 1);
    ASSERT_TRUE(WaitFor([&] { return ServerRecord(5)["cust_no"].toString() == number; }));
    // The server received one order save, and it names order 5 alone.
    EXPECT_EQ(OrderSaves(), (std::vector<std::vector<int>>{{5}}));
    EXPECT_TRUE(WaitFor([this] { return forms.back().isNull(); }));
}

TEST_F(MultiFindFormTest, DeletesTheSelectionWhenAnsweredYes)
{
    Online();
    ASSERT_EQ(peer.Command("tag disp_cust company Zqxdel 1"), "OK 1");
    TKT_MultiFindForm *form = Open("disp_cust");
    ASSERT_TRUE(Find(form, "Zqxdel"));
    ASSERT_EQ(form->GetFindItem()->GetCount(), 1);
    const std::int32_t id = form->GetFindItem()->Records[0];
    const QString record = QStringLiteral("record disp_cust %1").arg(id);
    ASSERT_TRUE(peer.Command(record).startsWith("OK "));
    form->FindGrid->selectRow(0);
    ASSERT_TRUE(WaitFor([form] { return form->btDelete->isEnabled(); }));
    answer = [](const QString &, const QString &, unsigned) { return platform::IDNO; };
    // Answering No gives one question, and the record is still on the server afterwards.
    form->btDelete->trigger();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(peer.Command(record).startsWith("OK ")) << "No keeps the record";
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    form->btDelete->trigger();
    // The selection's own handler deletes without asking a second time.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(QLatin1Char('#')).toStdString();
    EXPECT_EQ(boxes.value(1),
              "Deleting|Do you want to delete selected\n'Customer' from server ?|36");
    // After Yes the record leaves the server, whose record command then answers "ERR", and the
    // local cache, and the server has received the delete query with the id in quotes.
    EXPECT_TRUE(WaitFor([&] { return peer.Command(record).startsWith("ERR "); }));
    EXPECT_EQ(
        CacheValue("select count(*) from disp_cust where JUBNETRECORDID=" + QByteArray::number(id)),
        "0");
    const QString deletion =
        QStringLiteral("delete from disp_cust where JUBNETRECORDID='%1'").arg(id);
    EXPECT_TRUE(QueriesReceived().contains(deletion))
        << QueriesReceived().join(QLatin1Char('\n')).toStdString();
}

TEST_F(MultiFindFormTest, AreaAndMapLabelActOnTheSelection)
{
    // This test needs orders and a map window, so it goes online with orders instead of through
    // Online().
    StartPeer();
    OnlineWithOrders();
    boxes.clear();
    ASSERT_EQ(peer.Command("tag disp_order address Zqxarea 1"), "OK 1");
    TKT_MultiFindForm *form = Open("disp_order");
    ASSERT_TRUE(Find(form, "Zqxarea"));
    ASSERT_EQ(form->GetFindItem()->GetCount(), 1);
    const std::int32_t id = form->GetFindItem()->Records[0];
    form->FindGrid->selectRow(0);
    ASSERT_TRUE(WaitFor([form] { return form->btArea->isEnabled(); }));
    EXPECT_TRUE(form->btMapLabel->isEnabled());

    const QByteArray where = " from disp_order where JUBNETRECORDID=" + QByteArray::number(id);
    ASSERT_NE(window->GeoMaps, nullptr);
    // The label count is taken before the click, so the new label is the one at that index.
    const int labels = window->GeoMaps->Labels.Count();
    form->btMapLabel->trigger();
    ASSERT_EQ(window->GeoMaps->Labels.Count(), labels + 1)
        << boxes.join(QLatin1Char('#')).toStdString();
    const auto *label = window->GeoMaps->Labels.Item(labels);
    // The label's text is "Order/Appointment : " followed by the order's str_no, and its position
    // is the order's longitude and latitude, all as held in the cache.
    EXPECT_EQ(QString::fromStdString(label->Text),
              "Order/Appointment : " + CacheValue("select str_no" + where));
    EXPECT_DOUBLE_EQ(label->Longitude, CacheValue("select longitude" + where).toDouble());
    EXPECT_DOUBLE_EQ(label->Latitude, CacheValue("select latitude" + where).toDouble());

    form->btArea->trigger();
    // Exactly one message with code 101 reaches the server and the pending area searches empty
    // out; every such message must carry param 17.
    ASSERT_TRUE(WaitFor([this] { return CountReceived(101) == 1; }));
    ASSERT_TRUE(WaitFor([this] { return window->PendingAreaSearches.empty(); }));
    for (const QJsonObject &m : LogMessages()) {
        if (m.value("dir") == "in" && m.value("code").toInt() == 101) {
            EXPECT_EQ(m.value("param").toInt(), 17);
        }
    }
    const QJsonObject stored =
        QJsonDocument::fromJson(
            peer.Command(QStringLiteral("record disp_order %1").arg(id)).mid(3).toUtf8())
            .object();
    // After the area action, the area_id in the cache matches the one the server stored for the
    // order.
    EXPECT_EQ(CacheValue("select area_id" + where).toInt(), stored["area_id"].toInt());
}

} // namespace

namespace {

// Without a server: the window over the main window's cache.
class MultiFindFormOffline : public ::testing::Test, protected test_support::WindowHarness
{
protected:
    void SetUp() override
    {
        // There is no server here: Build makes the main window over its own cache, and FindModule
        // is cleared as in the online fixture.
        Build();
        if (FindModule)
            FindModule->Clear();
    }
    TKT_MultiFindForm *Make(const std::string &table)
    {
        auto *form = new TKT_MultiFindForm(window.get(), table);
        // Each window is shown at once, because the visibility checks in these tests only hold for
        // a shown window.
        form->show();
        made.emplace_back(form);
        return form;
    }
    void TearDown() override
    {
        for (QPointer<TKT_MultiFindForm> &form : made)
            delete form.data();
    }
    std::vector<QPointer<TKT_MultiFindForm>> made;
};

TEST_F(MultiFindFormOffline, ActionsAndCaptionFollowTheTable)
{
    struct Case
    {
        std::string table;
        QString caption;
        bool items, search;
    };
    // For each table: the caption, whether the items button shows, and whether the search and area
    // actions show; New shows for none of them.
    const Case cases[] = {
        {"disp_order", "Qel Scheduler - Find Order/Appointment", true, true},
        {"disp_item", "Qel Scheduler - Find Line item", false, false},
        {"disp_staff", "Qel Scheduler - Find Personnel", false, true},
    };
    for (const Case &c : cases) {
        TKT_MultiFindForm *form = Make(c.table);
        EXPECT_TRUE(form->windowTitle().startsWith(c.caption)) << form->windowTitle().toStdString();
        EXPECT_EQ(form->btItems->isVisible(), c.items) << c.table;
        EXPECT_EQ(form->btSearch->isVisible(), c.search) << c.table;
        EXPECT_EQ(form->btArea->isVisible(), c.search) << c.table;
        EXPECT_FALSE(form->btNew->isVisible()) << c.table;
        EXPECT_EQ(form->cbFindField->itemText(0), "All fields");
        // The entries after "All fields" carry field names as their data; contactstart and
        // contactstop are never offered.
        for (int i = 1; i < form->cbFindField->count(); ++i) {
            const QString field = form->cbFindField->itemData(i).toString();
            EXPECT_NE(field, "contactstart");
            EXPECT_NE(field, "contactstop");
        }
        EXPECT_EQ(form->edPage->text(), "Page : 0 of 0");
    }
}

TEST_F(MultiFindFormOffline, PageSizeBoxKeepsTenToTwoHundred)
{
    TKT_MultiFindForm *form = Make("disp_cust");
    const struct
    {
        const char *typed;
        const char *shown;
    } cases[] = {{"5", "10"}, {"999", "200"}, {"abc", "10"}, {"150", "150"}};
    for (const auto &c : cases) {
        form->edPageSize->setText(c.typed);
        // editingFinished is emitted by hand, because the box is never given the focus it would
        // otherwise lose.
        emit form->edPageSize->editingFinished();
        EXPECT_EQ(form->edPageSize->text(), c.shown) << c.typed;
        EXPECT_EQ(form->GetFindItem()->PageSize, QString(c.shown).toInt()) << c.typed;
    }
}

} // namespace

namespace {

TEST_F(MultiFindFormOffline, TypedTextKeepsItsLettersWhenTheBoxLosesTheFocus)
{
    // With "Case sensitive" ticked, "taylor" and "Taylor" are different
    // searches: leaving the box must not turn the typed text into a history
    // entry that differs only in its letter case.
    TKT_MultiFindForm *form = Make("disp_cust");
    form->cbFindText->addItem(QStringLiteral("Taylor"));
    form->cbFindText->setEditText(QStringLiteral("taylor"));
    // Leaving the box must not replace "taylor" with the history entry "Taylor", which differs
    // from it only in letter case.
    emit form->cbFindText->lineEdit()->editingFinished();
    EXPECT_EQ(form->cbFindText->currentText(), "taylor");

    form->cbFindText->setEditText(QStringLiteral("Taylor"));
    emit form->cbFindText->lineEdit()->editingFinished();
    EXPECT_EQ(form->cbFindText->currentText(), "Taylor");
}

TEST_F(MultiFindFormOffline, TypedBeginningOfAHistoryEntryIsSearchedAsTyped)
{
    // Typing the first letters of an earlier search must leave them as they
    // are: "Tay" finds every Taylor and Tayler, not only the stored "Taylor".
    TKT_MultiFindForm *form = Make("disp_cust");
    form->cbFindText->addItem(QStringLiteral("Taylor"));
    form->cbFindText->setEditText(QString());
    QLineEdit *edit = form->cbFindText->lineEdit();
    // The box offers its history only while it has the focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &focusIn);
    // The letters are sent one key at a time to the line edit, so any completion from the history
    // gets its chance. Each event carries the upper-case key code, as Qt's letter keys use, and
    // the typed letter as its text.
    for (const QChar letter : QStringLiteral("Tay")) {
        QKeyEvent press(QEvent::KeyPress, letter.toUpper().unicode(), Qt::NoModifier, letter);
        QCoreApplication::sendEvent(edit, &press);
    }
    // Completion must not have turned the three letters into "Taylor".
    EXPECT_EQ(form->cbFindText->currentText(), "Tay");
    emit form->cbFindText->lineEdit()->editingFinished();
    EXPECT_EQ(form->cbFindText->currentText(), "Tay");
}

} // namespace

namespace {

TEST_F(MultiFindFormOffline, RightClickOnTheTitlesOpensTheColumnMenu)
{
    TKT_MultiFindForm *form = Make("disp_order");
    QWidget *titles = form->FindGrid->horizontalHeader()->viewport();
    const QPoint at(10, 5);
    // A right-button release on the header's viewport is what opens the column menu; no press is
    // sent before it.
    QMouseEvent release(QEvent::MouseButtonRelease, at, titles->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(titles, &release);

    EXPECT_TRUE(form->pmGridFields->isVisible());
    const QList<QAction *> items = form->pmGridFields->actions();
    EXPECT_GT(items.size(), 1);
    // The "!" column, the edit mark, is never listed in the menu.
    for (const QAction *item : items)
        EXPECT_NE(item->text(), "!");
    form->pmGridFields->hide();
}

// The user may have moved the columns (in the main window, whose order the
// window takes over, or here): the menu lists them as the grid shows them,
// and a click hides the column of its caption.
TEST_F(MultiFindFormOffline, ColumnMenuFollowsTheOrderTheColumnsAreShownIn)
{
    TKT_MultiFindForm *form = Make("disp_order");
    QHeaderView *header = form->FindGrid->horizontalHeader();
    const QAbstractItemModel *model = form->FindGrid->model();
    ASSERT_NE(model, nullptr);
    // The third column shown goes first after the edit mark.
    const int moved = header->logicalIndex(2);
    const QString title = model->headerData(moved, Qt::Horizontal).toString();
    // The column at visual position 2 moves to position 1, just after the edit mark at position 0.
    header->moveSection(2, 1);

    QWidget *titles = header->viewport();
    const QPoint at(10, 5);
    QMouseEvent release(QEvent::MouseButtonRelease, at, titles->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(titles, &release);
    const QList<QAction *> items = form->pmGridFields->actions();
    form->pmGridFields->hide();

    QStringList shown;
    // The captions in visual order, without the edit mark, are exactly what the menu must list.
    for (int visual = 0; visual < header->count(); ++visual) {
        const QString caption =
            model->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
        if (caption != "!")
            shown << caption;
    }
    QStringList listed;
    for (const QAction *item : items)
        listed << item->text();
    EXPECT_EQ(listed, shown);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first()->text(), title);

    items.first()->trigger();
    // Triggering the first entry hides the moved column by its logical index, so the menu maps
    // entries to columns by logical index, not by their position in the header.
    EXPECT_TRUE(form->FindGrid->isColumnHidden(moved));
}

} // namespace
