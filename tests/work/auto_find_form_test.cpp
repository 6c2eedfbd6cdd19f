// Fast find against the test server: the cache first, then the server; Apply,
// Advanced and New; hostile and blank values.
#include "tessaly/work/auto_find_form.h"

#include "shell/main_window/online_fixture.h"
#include "support/artefacts.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/work/multi_find_form.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Builds on OnlineTest, whose peer, window, boxes list and cache and query helpers the tests use.
class AutoFindFormTest : public OnlineTest
{
protected:
    void TearDown() override
    {
        // The dialogs are gathered as QPointers before any is deleted: one destroyed while
        // deleting another reads as null, and deleting a null pointer does nothing.
        std::vector<QPointer<QWidget>> dialogs;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TNUQDialogForm *>(w))
                dialogs.emplace_back(w);
        for (QPointer<QWidget> &dialog : dialogs)
            delete dialog.data();
        OnlineTest::TearDown();
    }

    // The customer's str_no as the server stores it.
    QString CustomerNumber(int id)
    {
        const QString line = peer.Command(QStringLiteral("record disp_cust %1").arg(id));
        // The first three characters of the reply are skipped and the rest is read as JSON; a
        // reply that does not parse gives an empty string.
        return QJsonDocument::fromJson(line.mid(3).toUtf8()).object()["str_no"].toString();
    }

    TKT_AutoFindForm *Open(const QString &value, TABook *book = nullptr)
    {
        // The cast gives null when the shown form is not a TKT_AutoFindForm.
        auto *form = qobject_cast<TKT_AutoFindForm *>(
            NUQ_ShowAutoFind(window.get(), book, value, "disp_cust"));
        // The form is kept in a QPointer, so tests can tell that it closed by last turning null.
        last = form;
        return form;
    }

    int FetchesSent() const
    {
        int n = 0;
        // Only incoming log messages with this code and param are counted, so a test can compare
        // the count before and after a find.
        for (const QJsonObject &m : LogMessages())
            if (m["dir"].toString() == "in" && m["code"].toInt() == 1 && m["param"].toInt() == 10)
                ++n;
        return n;
    }

    QPointer<TKT_AutoFindForm> last;
};

TEST_F(AutoFindFormTest, FindsInTheCacheWithoutAsking)
{
    StartPeer();
    Build();
    ASSERT_TRUE(ConnectAndLoad());
    boxes.clear(); // the main window's own start-up notes
    // Customers 7 and 12 are sent to the client, and the test waits until 12 is in the cache.
    ASSERT_TRUE(peer.Command("recordset all disp_cust 7 12").startsWith("OK"));
    ASSERT_TRUE(WaitFor([] {
        return !CacheValue("select str_no from disp_cust where JUBNETRECORDID=12").isEmpty();
    }));
    const QString number = CacheValue("select str_no from disp_cust where JUBNETRECORDID=12");
    ASSERT_FALSE(number.isEmpty());
    const int before = FetchesSent();
    // The value is given in lower case, and the form still finds the customer from the cache.
    TKT_AutoFindForm *form = Open(number.toLower());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
    EXPECT_EQ(form->btSave->text(), "Apply");
    EXPECT_TRUE(form->btSave->isEnabled());
    EXPECT_EQ(form->StatusText->text(), "READY");
    EXPECT_EQ(form->stMess->text(), "'Customer' ( " + number.toLower() +
                                        " ) is found successfully.\nDo you want to change order "
                                        "information?");
    // An unchanged count shows that no request went to the server.
    EXPECT_EQ(FetchesSent(), before);
}

TEST_F(AutoFindFormTest, NotFoundOffersAdvancedWithTheValue)
{
    StartPeer();
    Build();
    ASSERT_TRUE(ConnectAndLoad());
    boxes.clear(); // the main window's own start-up notes
    TKT_AutoFindForm *form = Open("NQC-99999");
    ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
    EXPECT_EQ(form->StatusText->text(), "Not found");
    EXPECT_EQ(form->btSave->text(), "Advanced");
    EXPECT_TRUE(form->btNew->isEnabled());
    EXPECT_EQ(form->stMess->text(),
              "'Customer' ( NQC-99999 ) is NOT found.\r\nDo you want to use advanced search or "
              "create a new Customer ?");
    const QStringList queries = QueriesReceived();
    // The query tries the value as typed, in lower case and in upper case.
    EXPECT_TRUE(queries.contains("select * from disp_cust where ( str_no='NQC-99999' or "
                                 "str_no='nqc-99999' or str_no='NQC-99999' )"));
    test_support::SaveArtefact(form, "fast_find_not_found", true);

    form->btSave->click();
    // Advanced closes the fast find and opens the multi find, which carries the value over.
    ASSERT_TRUE(WaitFor([this] { return last.isNull(); }));
    TKT_MultiFindForm *find = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TKT_MultiFindForm *>(w))
            find = f;
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->cbFindText->currentText(), "NQC-99999");
}

TEST_F(AutoFindFormTest, HostileTextFindsNothing)
{
    StartPeer();
    Build();
    ASSERT_TRUE(ConnectAndLoad());
    boxes.clear(); // the main window's own start-up notes
    TKT_AutoFindForm *form = Open("x' or '1'='1");
    ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
    EXPECT_EQ(form->StatusText->text(), "Not found");
    // Each quote in the value is doubled, so the whole text stays inside one string literal in all
    // three variants.
    EXPECT_TRUE(QueriesReceived().contains(
        "select * from disp_cust where ( str_no='x'' or ''1''=''1' or str_no='x'' or ''1''=''1' "
        "or str_no='X'' OR ''1''=''1' )"));
}

TEST_F(AutoFindFormTest, ARecordOnlyTheServerKnowsIsFetchedAndApplied)
{
    StartPeer();
    OnlineWithOrders();
    boxes.clear();
    const QString number = CustomerNumber(7);
    ASSERT_FALSE(number.isEmpty());
    // Customer 7 must not be in the cache yet, so finding it means asking the server.
    ASSERT_TRUE(CacheValue("select str_no from disp_cust where JUBNETRECORDID=7").isEmpty());
    TABook orders;
    orders.SetTableName("disp_order");
    NUQ_InitBookHandlers(&orders);
    auto *order = new TABookItem;
    order->SetValue(0, 5);
    orders.Add(order);

    TKT_AutoFindForm *form = Open(number, &orders);
    ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
    EXPECT_EQ(form->btSave->text(), "Apply");
    // The record fetched from the server is also written into the cache.
    EXPECT_EQ(CacheValue("select str_no from disp_cust where JUBNETRECORDID=7"), number);
    // Apply copies the customer into the order without asking.
    form->btSave->click();
    ASSERT_TRUE(WaitFor([this] { return last.isNull(); }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    ASSERT_TRUE(WaitFor([&] { return ServerRecord(5)["cust_no"].toString() == number; }));
}

// Another dispatcher deletes one of the orders while the dialog is open: the
// customer goes to the order left, and the save does not name the one that
// is gone (the server refuses a save whole for a record it no longer has).
// With none left, nothing is saved.
TEST_F(AutoFindFormTest, OrdersDeletedMeanwhileAreLeftOutOfTheApply)
{
    StartPeer();
    OnlineWithOrders();
    ASSERT_TRUE(peer.Command("recordset all disp_cust 7 12").startsWith("OK"));
    ASSERT_TRUE(WaitFor([] {
        return !CacheValue("select str_no from disp_cust where JUBNETRECORDID=12").isEmpty();
    }));
    const QString number = CustomerNumber(12);
    boxes.clear();
    // Only the second round's book has OnPost set, so posts counts saves made for the deleted
    // order alone.
    int posts = 0; // by the book of the second round
    const auto apply = [&](const std::vector<int> &ids, bool counted) {
        const std::unique_ptr<TABook> orders = OrderIdsBook(ids);
        NUQ_InitBookHandlers(orders.get());
        if (counted)
            orders->OnPost = [&posts](TABook &, int) { return ++posts; };
        TKT_AutoFindForm *form = Open(number, orders.get());
        ASSERT_TRUE(WaitFor([form] { return !form->IsProcessing(); }));
        ASSERT_EQ(form->btSave->text(), "Apply");
        // Order 6 is deleted after the customer is found and before Apply is clicked.
        ASSERT_TRUE(OrderDeletedElsewhere(6));
        form->btSave->click();
        ASSERT_TRUE(WaitFor([this] { return last.isNull(); }));
    };
    ASSERT_NO_FATAL_FAILURE(apply({5, 6}, false));
    ASSERT_TRUE(WaitFor([&] { return ServerRecord(5)["cust_no"].toString() == number; }));
    // Of orders 5 and 6, only 5 was saved.
    EXPECT_EQ(OrderSaves(), (std::vector<std::vector<int>>{{5}}));

    ASSERT_NO_FATAL_FAILURE(apply({6}, true));
    EXPECT_EQ(posts, 0) << "nothing is saved for the deleted order alone";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(AutoFindFormTest, BlankValuesCloseSilently)
{
    StartPeer();
    Build();
    ASSERT_TRUE(ConnectAndLoad());
    boxes.clear(); // the main window's own start-up notes
    // A value of blanks only closes the form without a message box.
    Open("   ");
    ASSERT_TRUE(WaitFor([this] { return last.isNull(); }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

} // namespace
