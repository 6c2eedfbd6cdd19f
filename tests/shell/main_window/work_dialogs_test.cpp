// The work dialogs against the test server: a new customer made, checked for
// its area and published, a saved new order made the orders grid's current
// row, an untouched one discarded, a failed insert, an order's items package
// edited and saved, and selected orders optimised.

#include "online_fixture.h"

#include "support/items_blob.h"
#include "support/locale_guard.h"

#include "platform/local_table.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/file_helpers.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/items_package.h"
#include "tessaly/views/time_table_form.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/editor_field.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/property_grid.h"
#include "tessaly/widgets/record_editor.h"
#include "tessaly/work/auto_find_form.h"
#include "tessaly/work/create_master_form.h"
#include "tessaly/work/items_form.h"
#include "tessaly/work/optimize_form.h"
#include "tessaly/work/optimize_orders_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace {

// Fixture helpers for the work dialogs: new-record dialogs, order books filled from the cache,
// item packages placed on the server, and server records read back.
class WorkDialogsTest : public OnlineTest
{
protected:
    // The new-record dialog of `table` once it has made its new record; the
    // test checks the record (RecordId 0 when none came in time).
    QPointer<TKT_CreateMasterFrm> NewRecordDialog(const char *table)
    {
        // The dialog starts making its record at once; the wait ends when the form is gone, or
        // when it has an id and is no longer processing. If the wait times out, the form comes
        // back with RecordId 0.
        QPointer<TKT_CreateMasterFrm> form = NUQ_ShowCreateMaster(window.get(), nullptr, table);
        if (form)
            WaitFor([&] { return !form || (form->RecordId != 0 && !form->IsProcessing()); });
        return form;
    }

    // Saves the dialog's record (marked changed) with the server refusing
    // every save from now on; false when the server would not be told so.
    bool SaveWithTheServerRefusing(TKT_CreateMasterFrm &form)
    {
        // From here the peer refuses every save with parameter 101; when the peer does not answer
        // OK, nothing is saved and false is returned.
        if (!peer.Command(QStringLiteral("set fail 101 Record is locked")).startsWith("OK"))
            return false;
        // Marked changed first, so the save button really saves rather than finding nothing to do.
        form.EditorChanged();
        form.btSaveItemClick();
        return true;
    }

    // Order `id` from the cache as the grids hand it on.
    void OrderBook(TABook &book, int id)
    {
        // The same table name and handlers as the grids use, so the item looks like one they hand
        // on.
        book.SetTableName("disp_order");
        NUQ_InitBookHandlers(&book);
        std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
        ASSERT_TRUE(
            NUQ_OpenQuery(query.get(), "select * from disp_order where JUBNETRECORDID=?", {id}));
        // The order must be in the cache; an empty result stops the helper here.
        ASSERT_FALSE(query->Eof());
        auto *item = new TABookItem;
        NUQ_FillBookItem(query.get(), item, "disp_order");
        book.Add(item);
        // The query is handed back to be freed once its row has been copied into the item.
        NUQ_FreeDataSet(std::move(query));
    }

    // Puts raw bytes into order `id`'s package on the server and waits until
    // the change reached the cache.
    void ServerBlob(int id, const QByteArray &bytes)
    {
        // The peer takes the bytes as hex and stores them in the order's ord_items field.
        ASSERT_TRUE(peer.Command(QStringLiteral("blob disp_order %1 ord_items %2")
                                     .arg(id)
                                     .arg(QString::fromLatin1(bytes.toHex())))
                        .startsWith("OK"));
        const QByteArray sql =
            "select hex(ord_items) from disp_order where JUBNETRECORDID=" + QByteArray::number(id);
        ASSERT_TRUE(WaitFor([&] {
            // SQLite's hex() gives upper case while toHex gives lower, so both sides are
            // upper-cased before they are compared.
            return CacheValue(sql).toUpper() == QString::fromLatin1(bytes.toHex()).toUpper();
        }));
    }

    // The items editor of order `id`, whose package on the server is
    // `package` first.
    void OpenItems(TABook &book, int id, const QByteArray &package, QPointer<TKT_ItemsForm> &form)
    {
        // The server blob is set and seen in the cache before the book is read, so the editor
        // opens on the new package.
        ServerBlob(id, package);
        OrderBook(book, id);
        form = NUQ_ShowItemsEditor(window.get(), &book, 12);
        ASSERT_TRUE(form);
    }

    // The orders of area 1 that may be optimised, and one Completed order of
    // the same area, into the cache and into `book` (the Completed one last).
    void AreaOrders(TABook &book, int count)
    {
        // Area 1's orders are asked of the server and registered as a loaded query.
        const std::string sql = "select * from disp_order where area_id=1";
        const std::int32_t n = NUQ_SendQuery(sql, 7);
        ASSERT_NE(n, 0);
        LoadedOrderQueries->Add(sql, n);
        // The load counts as done when the query is no longer listed or its Object has dropped to
        // 0.
        ASSERT_TRUE(WaitFor([&] {
            const int i = LoadedOrderQueries->IndexOf(sql);
            return i < 0 || LoadedOrderQueries->Items[static_cast<std::size_t>(i)].Object == 0;
        }));
        book.SetTableName("disp_order");
        NUQ_InitBookHandlers(&book);
        // The eligible orders are added first and one Completed order after them, so book.Last()
        // is the Completed one.
        for (const QByteArray &filter :
             {QByteArray("status in ('Ordered','Hold') limit ") + QByteArray::number(count),
              QByteArray("status='Completed' limit 1")}) {
            std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
            ASSERT_TRUE(NUQ_OpenQuery(query.get(),
                                      "select * from disp_order where area_id=1 and " + filter));
            for (; !query->Eof(); query->Next()) {
                auto *item = new TABookItem;
                NUQ_FillBookItem(query.get(), item, "disp_order");
                book.Add(item);
            }
            NUQ_FreeDataSet(std::move(query));
        }
        // If fewer than `count` eligible orders exist, or no Completed one, the helper stops the
        // test.
        ASSERT_EQ(book.Count(), count + 1);
    }

    QJsonObject Record(const char *table, int id)
    {
        const QString line = peer.Command(QStringLiteral("record %1 %2").arg(table).arg(id));
        // The reply's first three characters, the prefix before the JSON, are dropped; a refused
        // or malformed reply parses as an empty object.
        return QJsonDocument::fromJson(line.mid(3).toUtf8()).object();
    }
};

QByteArray Package(const std::vector<test_support::ItemFields> &items)
{
    return test_support::ItemsBlob(items);
}

} // namespace

TEST_F(WorkDialogsTest, ItemsOkSavesTheBytesAndCompletesAShippedOrder)
{
    StartPeer();
    OnlineWithOrders();
    TABook book;
    QPointer<TKT_ItemsForm> form;
    ASSERT_NO_FATAL_FAILURE(OpenItems(book, 5,
                                      Package({{{"item_no", "NQI-3"},
                                                {"item_name", "Dishwasher"},
                                                {"item_price", "12.5"},
                                                {"item_disc", "10"},
                                                {"items_qord", "3"},
                                                {"items_qship", "3"}}}),
                                      form));
    ASSERT_EQ(form->Package.Count(), 1);
    // Column 8 is the extension: 12.5 × 3 less 10 % is 37.5 × 0.9 = 33.75.
    EXPECT_EQ(form->grItems->model()->index(0, 8).data().toString(), "33.75");
    QByteArray expected;
    // The bytes the form would write from its own package, to be compared with what the server
    // stores.
    ASSERT_TRUE(WriteItemsPackage(&form->Package, &expected));
    answer = [](const QString &text, const QString &, unsigned) {
        // Yes to the question about all items being shipped, which leads to Completed; OK to any
        // other box.
        return text.startsWith("All ordered items are shipped") ? platform::IDYES : platform::IDOK;
    };
    // Marked modified so the save is not skipped.
    form->SetModified();
    form->btSaveClick();
    EXPECT_TRUE(WaitFor([&] { return form.isNull(); }));
    ASSERT_TRUE(WaitFor([&] {
        return Record("disp_order", 5)["status"].toString() == QLatin1String("Completed");
    }));
    // The package and the status went in one record set.
    EXPECT_EQ(Record("disp_order", 5)["ord_items"].toObject()["hex"].toString(),
              QString::fromLatin1(expected.toHex()));
    // Exactly one code 2 message reached the server, so the package and the status went together.
    int saves = 0;
    for (const QJsonObject &m : LogMessages())
        if (m["dir"] == QLatin1String("in") && m["code"].toInt() == 2)
            ++saves;
    EXPECT_EQ(saves, 1);
}

TEST_F(WorkDialogsTest, ACommaLocalePriceReachesTheServerWithAPoint)
{
    // A German default locale, in which the decimal separator is a comma.
    const test_support::DefaultLocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    StartPeer();
    OnlineWithOrders();
    TABook book;
    QPointer<TKT_ItemsForm> form;
    ASSERT_NO_FATAL_FAILURE(OpenItems(
        book, 5, Package({{{"item_no", "NQI-3"}, {"item_price", "10"}, {"items_qord", "2"}}}),
        form));
    ASSERT_EQ(form->Package.Count(), 1);
    form->SetCurrentRow(0);
    TNUQDBEditor &grid = *form->Editor;
    TNUQEditorField *price = grid.Fields.FindByName("item_price");
    ASSERT_TRUE(price);
    // The editor shows the price in the locale's form, with a comma and two decimals.
    EXPECT_EQ(price->Value, "10,00");
    // The grid works by rows, so the field's index among the visible fields is turned into its row
    // before editing.
    grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(price)));
    ASSERT_TRUE(grid.StartEdit());
    auto *edit = qobject_cast<QLineEdit *>(grid.GetEditorControl());
    ASSERT_TRUE(edit);
    edit->setText("12,50");
    // Committing puts the line edit's text into the field value.
    grid.CommitEdit(edit);
    EXPECT_EQ(price->Value, "12,50");
    // Quantity 2 × 12.50 gives an extension of 25.00, shown here with a comma.
    EXPECT_EQ(form->grItems->model()->index(0, 8).data().toString(), "25,00");

    form->btSaveClick();
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); })) << boxes.join('\n').toStdString();
    QByteArray stored;
    ASSERT_TRUE(WaitFor([&] {
        stored = QByteArray::fromHex(
            Record("disp_order", 5)["ord_items"].toObject()["hex"].toString().toLatin1());
        // The stored package must carry the price with a point, whatever the client's locale.
        return stored.contains("12.50");
    })) << stored.toStdString();
    EXPECT_FALSE(stored.contains("12,50"));
    EXPECT_TRUE(stored.contains("25.00")) << "the extension too";
}

TEST_F(WorkDialogsTest, WorkDialogsKeepTheirSettingsInTheProgramFolder)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    // The program folder; settings files left there by an earlier run are removed so their absence
    // afterwards means something.
    const QString beside = QString::fromStdString(AGetAppDir());
    for (const char *file : {"nuq_itemfrm6.dat", "nuq_editors6.dat"})
        QFile::remove(beside + QLatin1String(file)); // left by an earlier run
    TABook book;
    book.SetTableName("disp_order");
    // One empty item is enough for the items editor to open.
    book.Add(new TABookItem);
    QPointer<TKT_ItemsForm> items = NUQ_ShowItemsEditor(window.get(), &book, 12);
    ASSERT_TRUE(items);
    items->close();
    QPointer<TKT_CreateMasterFrm> create = NUQ_ShowCreateMaster(window.get(), nullptr, "disp_cust");
    ASSERT_TRUE(create);
    create->close();
    // Lets the close handling of both dialogs run before the files are checked.
    QApplication::processEvents();
    for (const char *file : {"nuq_itemfrm6.dat", "nuq_editors6.dat"}) {
        // The settings must be in the test folder and must not be beside the program.
        EXPECT_TRUE(QFile::exists(Path(file))) << file;
        EXPECT_FALSE(QFile::exists(beside + QLatin1String(file))) << file;
    }
    // A QPointer reads null once its form is destroyed, and deleting null does nothing.
    delete items.data();
    delete create.data();
}

TEST_F(WorkDialogsTest, AnItemIdPickedThroughFastFindFillsTheRow)
{
    StartPeer();
    OnlineWithOrders();
    TABook book;
    QPointer<TKT_ItemsForm> form;
    ASSERT_NO_FATAL_FAILURE(OpenItems(
        book, 5, Package({{{"item_no", "NQI-1"}, {"item_price", "1"}, {"items_qord", "2"}}}),
        form));
    ASSERT_EQ(form->Package.Count(), 1);
    form->SetCurrentRow(0);
    TNUQEditorField *number = form->Editor->Fields.FindByName("item_no");
    ASSERT_TRUE(number);
    // Typing another item number into the row's field.
    number->EditText = "NQI-3";
    bool accepted = true;
    form->EditorFieldChanged(form->Editor, number, accepted);
    // The change is not taken; a fast-find window is opened instead, found below among the
    // top-level widgets.
    EXPECT_FALSE(accepted); // the row changes only when an item is applied

    QPointer<TKT_AutoFindForm> find;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TKT_AutoFindForm *>(w))
            find = f;
    ASSERT_TRUE(find);
    // The fast-find window must finish its look-up before Apply is pressed.
    ASSERT_TRUE(WaitFor([&] { return !find->IsProcessing(); }));
    ASSERT_EQ(find->btSave->text(), "Apply");
    find->btSave->click();
    ASSERT_TRUE(WaitFor([&] { return find.isNull(); }));

    // The server's item 3 is the source of the name and id that the row must now carry.
    const QJsonObject item = Record("disp_item", 3);
    const TNUQ_Item *row = form->Package[0];
    ASSERT_TRUE(row->FindField("item_no") && row->FindField("item_name") &&
                row->FindField("item_id"));
    EXPECT_EQ(row->FindField("item_no")->value, "NQI-3");
    EXPECT_EQ(QString::fromStdString(row->FindField("item_name")->value),
              item["item_name"].toString());
    EXPECT_EQ(row->FindField("item_id")->value, "3");
    EXPECT_EQ(form->grItems->model()->index(0, 0).data().toString(), "NQI-3");
    // Applying the item counts as a change to the package.
    EXPECT_EQ(form->StatusText->text(), "Modified");
    delete form.data();
}

TEST_F(WorkDialogsTest, AHostileBlobOpensAnEmptyPackage)
{
    StartPeer();
    OnlineWithOrders();
    TABook book;
    QPointer<TKT_ItemsForm> form;
    // A blob that the package reader does not take opens as an empty package, so there is nothing
    // to delete.
    ASSERT_NO_FATAL_FAILURE(OpenItems(book, 6, QByteArray::fromHex("ffffff7f01000000"), form));
    EXPECT_EQ(form->Package.Count(), 0);
    EXPECT_FALSE(form->btDelete->isEnabled());
    form->close();
}

TEST_F(WorkDialogsTest, NewCustomerIsCreatedAndPublished)
{
    StartPeer();
    // A second client on the peer's port; waiting for "CLIENT " makes sure it is connected before
    // the record is published.
    PeerWatcher watcher(peer.port);
    ASSERT_TRUE(watcher.Said("CLIENT ")) << watcher.Errors().toStdString();
    ASSERT_TRUE(ConnectAndLoad());
    QPointer<TKT_CreateMasterFrm> form = NUQ_ShowCreateMaster(window.get(), nullptr, "disp_cust");
    ASSERT_TRUE(form);
    ASSERT_TRUE(WaitFor([&] { return form->RecordId != 0; }));
    const int id = form->RecordId;
    const QStringList queries = QueriesReceived();
    ASSERT_FALSE(queries.isEmpty());
    // The insert asks the server for the next cust_id with a generated str_id and returns the
    // listed fields.
    EXPECT_TRUE(queries.last().startsWith("INSERTNEXT cust_id INTO disp_cust SET ( str_id='NQC::"));
    EXPECT_TRUE(queries.last().endsWith("')  RETURN (cust_id,str_id,name,country,block_user )"));
    // Until it is published, the new record is blocked for the user who made it.
    EXPECT_EQ(Record("disp_cust", id)["block_user"].toInt(), CurrentUserId);
    // The number prefix is built from the id: id 42 gives "NQC-42".
    EXPECT_EQ(form->NumberPrefix, "NQC-" + std::to_string(id));

    // Saved: published with block_user 0 and its number; the area check of
    // a record without an address ends with its message.
    form->EditorChanged();
    form->btSaveItemClick();
    // The save ends when processing stops; publishing is then checked on the server.
    ASSERT_TRUE(WaitFor([&] { return !form->IsProcessing(); }));
    EXPECT_TRUE(WaitFor([&] {
        const QJsonObject record = Record("disp_cust", id);
        return record["block_user"].toInt() == 0 &&
               record["str_no"].toString() == QStringLiteral("NQC-%1").arg(id);
    }));
    EXPECT_EQ(form->StatusText->text(), "Saved");
    // The area check of a record with no address shows exactly one message.
    EXPECT_TRUE(boxes.filter("Area checking|").size() == 1) << boxes.join("\n").toStdString();
    // The other client hears of the published record; the save was one
    // record set of the two fields.
    const QByteArray notice =
        "\"disp_cust\", \"JUBSET\", \"0\", \"" + QByteArray::number(id) + "\"]";
    EXPECT_TRUE(watcher.Said(notice.constData())) << watcher.Seen().toStdString();
    std::vector<int> entries;
    // Collects the entry counts of the code 2, parameter 101 record sets received; one set of two
    // entries is expected.
    for (const QJsonObject &m : LogMessages())
        if (m["dir"] == QLatin1String("in") && m["code"].toInt() == 2 && m["param"].toInt() == 101)
            entries.push_back(m["blocks"].toArray()[0].toObject()["entries"].toInt());
    EXPECT_EQ(entries, std::vector<int>{2});
    form->close();
}

TEST_F(WorkDialogsTest, ASavedNewOrderBecomesTheOrdersGridsCurrentRow)
{
    StartPeer();
    OnlineWithOrders();
    ASSERT_NO_FATAL_FAILURE(CacheSixOrders());
    QTableView *grid = window->OrdersGrid;
    const ASDMGridView *view = window->GridAdapterOf(grid);
    ASSERT_TRUE(view);
    // The bridge of the disp_order table, used to read and move the grid's current record.
    ASDMBridge &orders = *DataModule->BridgeByTable("disp_order", true);
    // Order 6 is a deleted one: the grid leaves it out.
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() == 5; }));
    // Order 5 becomes the current record, so a later change of current row can be seen.
    ASSERT_TRUE(orders.GridTable->Locate("JUBNETRECORDID", {5}));
    const auto currentId = [&] {
        return view->RowValue(grid->currentIndex().row(), "JUBNETRECORDID").toLongLong();
    };
    ASSERT_EQ(currentId(), 5);

    QPointer<TKT_CreateMasterFrm> form = NewRecordDialog("disp_order");
    ASSERT_TRUE(form && form->RecordId != 0);
    const int id = form->RecordId;
    // The area check of the save brings the order into the grid, which
    // leaves out orders without an area.
    form->cbCheckArea->setChecked(true);
    form->cbTimeMap->setChecked(false);
    form->cbCreateNew->setChecked(false);
    form->EditorChanged();
    form->btSaveItemClick();
    ASSERT_TRUE(WaitFor([&] { return form->StatusText->text() == "Saved"; }))
        << boxes.join('\n').toStdString();
    const auto shown = [&] {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (view->RowValue(row, "JUBNETRECORDID").toLongLong() == id)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(shown));
    // Both the bridge's current record and the grid's current row must be the new order.
    EXPECT_EQ(orders.GridTable->AsInteger(ASDMBridge::RecordIdField), id);
    EXPECT_EQ(currentId(), id);
    form->close();
}

TEST_F(WorkDialogsTest, ANewOrdersTimeMapOpensOnlyWithAServedArea)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    const struct
    {
        const char *name;
        // A null city means no address is posted for the order.
        const char *city; // none: no address
        bool opens;
    } cases[] = {
        {"a known city: the time table opens", "Houston", true},
        {"no address: the chain goes on", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TKT_CreateMasterFrm> form = NewRecordDialog("disp_order");
        ASSERT_TRUE(form && form->RecordId != 0);
        form->cbCheckArea->setChecked(true);
        form->cbTimeMap->setChecked(true);
        form->cbCreateNew->setChecked(false);
        const int id = form->RecordId;
        if (c.city) {
            // The address goes straight to the server through the record book with parameter 101,
            // and the book's updates are then cleared.
            TABookItem *record = form->RecordBook.Last();
            ASSERT_TRUE(record);
            record->AddUpdate("country", "USA");
            record->AddUpdate("state", "TX");
            record->AddUpdate("city", c.city);
            ASSERT_NE(form->RecordBook.DoPost(101), 0);
            form->RecordBook.ClearUpdates();
            // The address must be on the server before the save, whose area check reads it.
            ASSERT_TRUE(
                WaitFor([&] { return Record("disp_order", id)["city"].toString() == c.city; }));
        }
        boxes.clear();
        form->EditorChanged();
        form->btSaveItemClick();
        QPointer<TKTTimeTableForm> map;
        ASSERT_TRUE(WaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TKTTimeTableForm *>(w); f && f->isVisible())
                    map = f;
            // Ends when processing has stopped and either a visible time map has opened or the
            // after-save chain is back at step 0.
            return !form->IsProcessing() && (map || form->AfterSaveStep == 0);
        }));
        EXPECT_EQ(!map.isNull(), c.opens);
        // The order gets an area exactly in the case where the time map opens.
        EXPECT_EQ(Record("disp_order", id)["area_id"].toInt() > 0, c.opens);
        if (map) {
            // The chain waits for the window.
            EXPECT_EQ(form->StatusText->text(), "Modified");
            map->close();
        }
        // Closing the time map lets the chain finish with Saved.
        EXPECT_TRUE(WaitFor([&] { return form->StatusText->text() == "Saved"; }));
        EXPECT_EQ(form->AfterSaveStep, 0);
        const QStringList expected =
            c.opens ? QStringList()
                    : QStringList{"After save|Creation of 'Time map' is  impossible\nbecause "
                                  "served area is not found or not served.|48"};
        EXPECT_EQ(boxes, expected);
        // Closing stores the ticks: the defaults, for the next dialog.
        form->cbTimeMap->setChecked(false);
        form->close();
        // After close the form is destroyed, not just hidden.
        ASSERT_TRUE(WaitFor([&] { return form.isNull(); }));
    }
}

TEST_F(WorkDialogsTest, AKnownCityGivesTheNewCustomerItsArea)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    QPointer<TKT_CreateMasterFrm> form = NewRecordDialog("disp_cust");
    ASSERT_TRUE(form && form->RecordId != 0);
    const int id = form->RecordId;
    // The address as the editor stores it: saved at once, into the cache too.
    TABookItem *record = form->RecordBook.Last();
    ASSERT_TRUE(record);
    // These are the address updates that the editor would store for a Houston customer.
    record->AddUpdate("country", "USA");
    record->AddUpdate("state", "TX");
    record->AddUpdate("city", "Houston");
    ASSERT_NE(form->RecordBook.DoPost(101), 0);
    form->RecordBook.ClearUpdates();
    ASSERT_TRUE(WaitFor([&] { return Record("disp_cust", id)["city"].toString() == "Houston"; }));

    form->EditorChanged();
    form->btSaveItemClick();
    ASSERT_TRUE(WaitFor([&] { return !form->IsProcessing(); }));
    // The save's area check gives the customer an area on the server.
    EXPECT_GT(Record("disp_cust", id)["area_id"].toInt(), 0);
    EXPECT_TRUE(WaitFor([&] {
        // The cache catches up with the same area id.
        return CacheValue("select area_id from disp_cust where JUBNETRECORDID=" +
                          QByteArray::number(id)) ==
               QString::number(Record("disp_cust", id)["area_id"].toInt());
    }));
    EXPECT_EQ(form->StatusText->text(), "Saved");
    EXPECT_TRUE(boxes.filter("Area checking|").isEmpty()) << boxes.join("\n").toStdString();
    form->close();
}

TEST_F(WorkDialogsTest, AnUntouchedNewRecordIsDeletedOnClose)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    boxes.clear();
    QPointer<TKT_CreateMasterFrm> form = NewRecordDialog("disp_cust");
    ASSERT_TRUE(form && form->RecordId != 0);
    const int id = form->RecordId;
    // The record exists on the server before the dialog closes.
    ASSERT_TRUE(peer.Command(QStringLiteral("record disp_cust %1").arg(id)).startsWith("OK"));
    form->close();
    EXPECT_TRUE(WaitFor([&] {
        // Closing an untouched dialog deletes the record on the server.
        return !peer.Command(QStringLiteral("record disp_cust %1").arg(id)).startsWith("OK");
    }));
    // The record is also gone from the local cache.
    EXPECT_TRUE(
        CacheValue("select count(*) from disp_cust where JUBNETRECORDID=" + QByteArray::number(id))
            .startsWith("0"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString(); // nothing asked
}

// Closed before the server has made its record (the dispatcher breaks the
// processing), the dialog leaves nothing behind: the record is deleted as
// soon as it is made, on the server and in the cache.
TEST_F(WorkDialogsTest, ARecordClosedWhileBeingMadeIsDeletedOnceMade)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    boxes.clear();
    // Yes to the question about breaking the processing.
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    QPointer<TKT_CreateMasterFrm> form = NUQ_ShowCreateMaster(window.get(), nullptr, "disp_cust");
    // Still processing right after opening, because the server's answer has not been read.
    ASSERT_TRUE(form && form->IsProcessing());
    form->close(); // the server's answer has not been read yet
    EXPECT_EQ(boxes, QStringList{"WARNING|Do you want to break processing ?|52"});
    int id = 0;
    // The new id is taken from the first id of the first block of the sent code 2, parameter 10
    // messages; the loop keeps the last such message.
    ASSERT_TRUE(WaitFor([&] {
        for (const QJsonObject &m : LogMessages())
            if (m["dir"] == QLatin1String("out") && m["code"].toInt() == 2 &&
                m["param"].toInt() == 10)
                id = m["blocks"].toArray()[0].toObject()["ids"].toArray()[0].toInt();
        return id != 0;
    }));
    // Up to 5 s for the record to be made and then deleted on the server.
    EXPECT_TRUE(WaitFor(
        [&] {
            return !peer.Command(QStringLiteral("record disp_cust %1").arg(id)).startsWith("OK");
        },
        5000));
    EXPECT_TRUE(
        CacheValue("select count(*) from disp_cust where JUBNETRECORDID=" + QByteArray::number(id))
            .startsWith("0"));
}

TEST_F(WorkDialogsTest, TypingUnderwayStaysWithTheNewRecordWhenItCloses)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    // Only notes or one value typed, and the window closed while they still
    // have the focus (its close button in the frame): the record is not the
    // untouched one, and what was typed reaches it.
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes ? "notes" : "a field");
        boxes.clear();
        QPointer<TKT_CreateMasterFrm> form = NewRecordDialog("disp_cust");
        ASSERT_TRUE(form && form->RecordId != 0);
        const int id = form->RecordId;
        if (notes) {
            QPlainTextEdit *memo = form->Editor->NotesMemo;
            // A FocusIn is sent so the memo is as focused when the text is set, as with a real
            // click into it.
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(memo, &in);
            memo->setPlainText("Gate code 1234");
        } else {
            TNUQDBEditor *grid = form->Editor->PropertyGrid;
            TNUQEditorField *name = grid->Fields.FindByName("name");
            ASSERT_TRUE(name);
            // The grid is moved to the name field's row, and an editor is started there.
            grid->SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid->VisibleFields.IndexOf(name)));
            ASSERT_EQ(grid->GetCurrentField(), name);
            ASSERT_TRUE(grid->StartEdit());
            auto *edit = qobject_cast<QLineEdit *>(grid->GetEditorControl());
            ASSERT_TRUE(edit);
            // The text is only in the open editor, not committed, when the window closes.
            edit->setText("Gate code 1234");
        }
        form->close();
        // Exactly one question saying the customer is modified.
        EXPECT_EQ(boxes.filter("WARNING|'Customer' is modified.").size(), 1)
            << boxes.join("\n").toStdString();
        EXPECT_TRUE(WaitFor([&] {
            return Record("disp_cust", id)[notes ? "dsc" : "name"] == "Gate code 1234";
        })) << peer.Command(QStringLiteral("record disp_cust %1").arg(id)).toStdString();
        // No box about the record having changed meanwhile.
        EXPECT_TRUE(boxes.filter("changed meanwhile").isEmpty()) << boxes.join("\n").toStdString();
    }
}

TEST_F(WorkDialogsTest, AFailedInsertStopsWithTheWarning)
{
    // The peer is started refusing saves with parameter 10 with that text, so the insert fails.
    StartPeer({QStringLiteral("--fault"), QStringLiteral("fail=10 No more numbers")});
    ASSERT_TRUE(ConnectAndLoad());
    QPointer<TKT_CreateMasterFrm> form = NUQ_ShowCreateMaster(window.get(), nullptr, "disp_item");
    ASSERT_TRUE(form);
    ASSERT_TRUE(WaitFor([&] { return !form->IsProcessing(); }));
    // No record was made, and the status stays at its creating text.
    EXPECT_EQ(form->RecordId, 0);
    EXPECT_TRUE(boxes.contains("Editor window|Unkown warning or error while processing.|48"))
        << boxes.join("\n").toStdString();
    EXPECT_EQ(form->StatusText->text(), "Creation...");
    form->close();
}

// The server refuses the save that publishes a new customer: the dialog
// must not call it saved. Whether the refusal comes while the area check of
// the save still runs or after the chain has ended, the record stays
// changed, the dispatcher is told, and a second save publishes it.
TEST_F(WorkDialogsTest, ANewRecordWhosePublishingSaveIsRefusedIsNotSaved)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    // Refused once while the area check of the save runs and once after the chain has ended.
    for (const bool areaCheck : {true, false}) {
        SCOPED_TRACE(areaCheck ? "refused during the area check" : "refused after the chain");
        QPointer<TKT_CreateMasterFrm> form = NewRecordDialog("disp_cust");
        ASSERT_TRUE(form && form->RecordId != 0);
        const int id = form->RecordId;
        form->cbCheckArea->setChecked(areaCheck);
        form->cbCreateNew->setChecked(false);
        boxes.clear();

        ASSERT_TRUE(SaveWithTheServerRefusing(*form));
        ASSERT_TRUE(WaitFor([&] {
            // Waits for processing and pending saves to end and for an error box to appear.
            return !form->IsProcessing() && window->PendingSaves.empty() &&
                   !boxes.filter(QStringLiteral("Error|")).isEmpty();
        })) << boxes.join('\n').toStdString();
        // The refused save left the record blocked for its creator on the server.
        EXPECT_EQ(Record("disp_cust", id)["block_user"].toInt(), CurrentUserId);
        EXPECT_EQ(boxes.filter(QStringLiteral("Error|")),
                  QStringList{"Error|The record is not saved: the server refused it.|16"});
        EXPECT_EQ(form->StatusText->text(), "Modified");
        EXPECT_TRUE(form->btSaveItem->isEnabled());

        // With the refusal cleared, a second save must publish the record.
        ASSERT_TRUE(peer.Command(QStringLiteral("clear fail")).startsWith("OK"));
        form->btSaveItemClick();
        ASSERT_TRUE(WaitFor([&] { return !form->IsProcessing() && window->PendingSaves.empty(); }));
        EXPECT_TRUE(WaitFor([&] { return Record("disp_cust", id)["block_user"].toInt() == 0; }));
        EXPECT_EQ(form->StatusText->text(), "Saved");
        form->close();
        ASSERT_TRUE(WaitFor([&] { return form.isNull(); }));
    }
}

// A new customer is the creating user's alone until it is published; when
// the server refuses its publishing save, the cache must hold it as the
// server does, not as published (the customers grid would show a customer
// no one else sees).
TEST_F(WorkDialogsTest, ARefusedSaveLeavesAnUnpublishedCustomerUnpublishedInTheCache)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    QPointer<TKT_CreateMasterFrm> form = NewRecordDialog("disp_cust");
    ASSERT_TRUE(form && form->RecordId != 0);
    const QByteArray blockUser = "select block_user from disp_cust where JUBNETRECORDID=" +
                                 QByteArray::number(form->RecordId);
    form->cbCheckArea->setChecked(false);
    ASSERT_TRUE(SaveWithTheServerRefusing(*form));
    EXPECT_TRUE(WaitFor(
        [&] {
            // Pending saves and sync requests must be done, and the cache must still show the
            // record blocked for the current user.
            return window->PendingSaves.empty() && SyncRequests->Count() == 0 &&
                   CacheValue(blockUser) == QString::number(CurrentUserId);
        },
        5000))
        << CacheValue(blockUser).toStdString();
    form->close();
}

TEST_F(WorkDialogsTest, OptimiseReservesEachOrderOnceAndStopInterrupts)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    TABook book;
    AreaOrders(book, 5);
    QPointer<TKT_OptimizeForm> dialog = window->ShowOptimization(&book, 5);
    ASSERT_TRUE(dialog);
    // Value 1 of an item serves as the order id here, for the Completed order that was added last.
    const int completed = static_cast<int>(book.Last()->GetValue(1));
    ASSERT_TRUE(dialog->Start());
    // The schedule map's route requests wait while the run works.
    EXPECT_TRUE(window->TripsRefreshSuspended);
    // The run's end is shown by an Optimization box.
    ASSERT_TRUE(WaitFor([&] { return !boxes.filter("Optimization|").isEmpty(); }));
    EXPECT_EQ(dialog->Model->CountCode(RowDone), 5);
    EXPECT_FALSE(window->TripsRefreshSuspended);

    // One free-time request per order, listing it and the eligible orders
    // after it; never the Completed one.
    std::vector<QStringList> requests;
    int saves = 0;
    for (const QJsonObject &m : LogMessages()) {
        if (m["dir"] != QLatin1String("in"))
            continue;
        if (m["code"].toInt() == 108) {
            QStringList ids;
            const QJsonArray blocks = m["blocks"].toArray();
            // Blocks from index 9 on list the order ids of a code 108 request.
            for (int b = 9; b < blocks.size(); ++b)
                ids << blocks[b].toString();
            requests.push_back(ids);
        } else if (m["code"].toInt() == 2 && m["param"].toInt() == 10) {
            ++saves;
            const QJsonObject set = m["blocks"].toArray()[0].toObject();
            // Each save is a record set of four entries.
            EXPECT_EQ(set["entries"].toInt(), 4); // staff, status, area, appointment
        }
    }
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t r = 0; r < requests.size(); ++r) {
        // Each order's request lists it and the eligible orders after it: 5 ids in the first
        // request, down to 1 in the last.
        EXPECT_EQ(requests[r].size(), static_cast<int>(5 - r));
        EXPECT_FALSE(requests[r].contains(QString::number(completed)));
    }
    EXPECT_EQ(saves, 5);
    // No two orders at one person and time.
    QSet<QString> taken;
    for (int i = 0; i < dialog->GetOrders().Count(); ++i) {
        const int id = static_cast<int>(dialog->GetOrders()[i]->GetValue(1));
        if (id == completed)
            continue;
        const QJsonObject record = Record("disp_order", id);
        EXPECT_EQ(record["status"].toString(), "Scheduled");
        taken.insert(QString::number(record["staff_id"].toInt()) + "@" +
                     record["appointment"].toString());
    }
    // Five distinct staff-and-appointment pairs: no two orders at one person and time.
    EXPECT_EQ(taken.size(), 5);

    // A withheld answer: Stop (Yes to the question) interrupts.
    ASSERT_TRUE(peer.Command(QStringLiteral("set withhold 10")).startsWith("OK"));
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    // The grid is refreshed before the second run starts.
    dialog->RefreshGrid();
    ASSERT_TRUE(dialog->Start());
    ASSERT_TRUE(WaitFor([&] { return dialog->IsProcessing() && dialog->GetRequestKey() != 0; }));
    EXPECT_TRUE(window->TripsRefreshSuspended);
    // Pressed while the run is processing, the button stops it after the Yes answer.
    dialog->btSaveClick();
    EXPECT_FALSE(dialog->IsProcessing());
    EXPECT_EQ(dialog->StatusText->text(), "Interrupted");
    EXPECT_FALSE(window->TripsRefreshSuspended);
    dialog->close();
}
