#include "tessaly/work/items_form.h"

#include "platform/ini_file.h"
#include "platform/widgets/message_box.h"
#include "support/artefacts.h"
#include "support/caption_ink.h"
#include "support/cell_ink.h"
#include "support/items_blob.h"
#include "support/local_cache_fixture.h"
#include "support/locale_guard.h"
#include "support/tab_key.h"
#include "support/wait_for.h"
#include "support/x_server.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/model/items_normalize.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/editor_field.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/number_display.h"
#include "tessaly/widgets/property_grid.h"
#include "tessaly/widgets/tool_window.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QWindow>

namespace {

using Fields = test_support::ItemFields;

QByteArray Blob(const std::vector<Fields> &items)
{
    return test_support::ItemsBlob(items);
}

class ItemsFormTest : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [] { return false; };
        // The window keeps its layout beside the program: each test starts
        // without one and leaves none behind.
        QFile::remove(SettingsFile());
        AccessRights->Clear();
        AccessRights->SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
        AccessRights->SetAccess(0, "disp_order", nullptr, 15);
    }
    void TearDown() override
    {
        AccessRights->Clear();
        NUQ_GuardIsOnline = SavedGuard;
        QFile::remove(SettingsFile());
        LocalCacheFixture::TearDown();
    }

    static QString SettingsFile() { return NUQ_ProgramDir() + QStringLiteral("nuq_itemfrm6.dat"); }

    // Order 5 in the cache with the package; the form opened on it, posting
    // into Posted.
    TKT_ItemsForm *Open(const QByteArray &blob, const char *number = "NQO-5")
    {
        Database->ExecSql("insert into disp_order (JUBNETRECORDID, order_id, str_no, status, "
                          "xtype, ord_items) values (5, 5, 'NQO-5', 'Scheduled', 'Sales', ?)",
                          {blob});
        TABook book;
        book.SetTableName("disp_order");
        auto *order = new TABookItem;
        order->SetValue(0, 5);
        order->SetValue(1, 5);
        order->SetText(0, number);
        order->SetText(1, "Scheduled");
        order->SetText(2, "Sales");
        book.Add(order);
        book.OnPost = [this](TABook &posted, int code) {
            Posts.push_back({});
            for (int i = 0; i < posted.Count(); ++i)
                for (int u = 0; u < posted[i]->GetUpdates().Count(); ++u) {
                    const TAUpdateItem *update = posted[i]->GetUpdates()[u];
                    const auto buffer = update->GetBuffer();
                    Posts.back().emplace_back(update->FieldName,
                                              QByteArray(buffer.Data, buffer.Length));
                }
            Codes.push_back(code);
            return PostResult;
        };
        Form = new TKT_ItemsForm(nullptr);
        Form->SetOrder(&book);
        return Form;
    }

    int Answer(const QString &text, const QString &caption, unsigned flags)
    {
        Boxes << caption + "|" + text + "|" + QString::number(flags);
        if (BeforeAnswer)
            BeforeAnswer();
        return Answers.isEmpty() ? platform::IDOK : Answers.takeFirst();
    }

    std::function<bool()> SavedGuard;
    TKT_ItemsForm *Form = nullptr;
    std::vector<std::vector<std::pair<std::string, QByteArray>>> Posts;
    std::vector<int> Codes;
    int PostResult = 77;
    QStringList Boxes;
    QList<int> Answers;
    // Runs while a question is up, as the box would.
    std::function<void()> BeforeAnswer;
    platform::ScopedMessageBoxHook Hook{
        [this](const QString &text, const QString &caption, unsigned flags) {
            return Answer(text, caption, flags);
        }};
};

} // namespace

TEST_F(ItemsFormTest, LoadsNormalisesAndShowsThePackage)
{
    Open(Blob({{{"item_no", "NQI-3"},
                {"item_price", "12.5"},
                {"item_disc", "10"},
                {"items_qord", "3"}}}));
    ASSERT_EQ(Form->Package.Count(), 1);
    EXPECT_EQ(Form->grItems->model()->rowCount(), 1);
    const QString ext = Form->grItems->model()->index(0, 8).data().toString();
    EXPECT_EQ(ext, ShownNumber(QStringLiteral("33.75")));
    EXPECT_TRUE(Form->stMess->text().contains("NQO-5"));
    // A chosen item: its number is fixed, the rest editable but cost and
    // extension.
    EXPECT_FALSE(Form->Editor->Fields.FindByName("item_no")->Editable);
    EXPECT_TRUE(Form->Editor->Fields.FindByName("item_price")->Editable);
    EXPECT_FALSE(Form->Editor->Fields.FindByName("item_cost")->Editable);

    Form->btAddClick();
    EXPECT_EQ(Form->grItems->model()->rowCount(), 2);
    EXPECT_EQ(Form->grItems->model()->index(1, 0).data().toString(), "Empty");
    EXPECT_EQ(Form->grItems->model()->index(1, 1).data().toString(), "New item");
    EXPECT_TRUE(Form->Editor->Fields.FindByName("item_no")->Editable);
    EXPECT_FALSE(Form->Editor->Fields.FindByName("item_name")->Editable);
    EXPECT_FALSE(Form->btSave->isEnabled()); // adding an empty item is no change
    Form->resize(900, 420);
    Form->show();
    test_support::SaveArtefact(Form, "items_editor", true);
    Form->close();
}

TEST_F(ItemsFormTest, TheOrdersMessageKeepsEachValueOnItsCaptionsLine)
{
    // The window widens for the screen font: the order number wrapped onto
    // a line of its own.
    Open(Blob({}), "NQO-1234567");
    Form->show();
    QApplication::processEvents();
    EXPECT_EQ(Form->stMess->heightForWidth(Form->stMess->width()),
              Form->stMess->heightForWidth(QWIDGETSIZE_MAX))
        << Form->stMess->text().toStdString();
    EXPECT_GE(Form->width(), 640);
    Form->close();
}

// A package that cannot be read is told, cannot be edited, and a save never
// writes an empty one over it; an order without a package is simply empty.
TEST_F(ItemsFormTest, UnreadableBlobIsToldAndNeverSavedOver)
{
    Open(QByteArray::fromHex("ffffff7f01000000"));
    EXPECT_EQ(Form->Package.Count(), 0);
    EXPECT_EQ(Form->grItems->model()->rowCount(), 1);
    EXPECT_FALSE(Form->btDelete->isEnabled());
    EXPECT_TRUE(Form->stMess->text().contains("could not be read"))
        << Form->stMess->text().toStdString();
    EXPECT_EQ(Form->StatusText->text(), QStringLiteral("Items package could not be read"));
    EXPECT_FALSE(Form->btAdd->isEnabled());
    EXPECT_FALSE(Form->mmFinditem->isEnabled());
    Form->SavePackage();
    EXPECT_TRUE(Posts.empty()) << "nothing is written over it";
    delete Form;

    Database->ExecSql("delete from disp_order");
    Open(QByteArray());
    EXPECT_FALSE(Form->stMess->text().contains("could not be read"));
    EXPECT_TRUE(Form->btAdd->isEnabled());
    delete Form;
}

TEST_F(ItemsFormTest, EditingAFieldNormalisesAndMarksModified)
{
    Open(Blob({{{"item_no", "NQI-3"}, {"item_price", "10"}, {"items_qord", "2"}}}));
    TNUQEditorField *disc = Form->Editor->Fields.FindByName("item_disc");
    disc->EditText = "150";
    bool accepted = true;
    Form->EditorFieldChanged(Form->Editor, disc, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(disc->EditText, "100");
    EXPECT_EQ(Form->StatusText->text(), "Modified");
    EXPECT_TRUE(Form->btSave->isEnabled());
    // The item number is never typed in: nothing changes.
    TNUQEditorField *number = Form->Editor->Fields.FindByName("item_no");
    number->EditText = "NQI-9";
    Form->EditorFieldChanged(Form->Editor, number, accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Form->Package[0]->FindField("item_no")->value, "NQI-3");
    delete Form;
}

TEST_F(ItemsFormTest, ATypedTextThatIsNoNumberIsRefusedAndTheValueKept)
{
    Open(Blob({{{"item_no", "NQI-3"}, {"item_price", "204.53"}, {"items_qord", "2"}}}));
    for (const char *name : {"item_price", "items_qord"}) {
        for (const char *typed : {"12.5o", "abc", "1,000.5"}) {
            SCOPED_TRACE(std::string(name) + " " + typed);
            Boxes.clear();
            TNUQEditorField *field = Form->Editor->Fields.FindByName(QLatin1String(name));
            field->EditText = QLatin1String(typed);
            bool accepted = true;
            Form->EditorFieldChanged(Form->Editor, field, accepted);
            EXPECT_FALSE(accepted);
            ASSERT_EQ(Boxes.size(), 1);
            EXPECT_EQ(Boxes[0], QStringLiteral("Items editor|\"%1\" is not a number.\nThe "
                                               "previous value is kept.|48")
                                    .arg(QLatin1String(typed)));
        }
    }
    EXPECT_EQ(Form->Package[0]->FindField("item_price")->value, "204.53");
    EXPECT_EQ(Form->Package[0]->FindField("items_qord")->value, "2");
    EXPECT_FALSE(Form->btSave->isEnabled());
    delete Form;
}

TEST_F(ItemsFormTest, NumbersShowInTheLocaleAndAreStoredWithAPoint)
{
    const test_support::DefaultLocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    Open(Blob({{{"item_no", "NQI-3"}, {"item_price", "10"}, {"items_qord", "2"}}}));
    TNUQEditorField *price = Form->Editor->Fields.FindByName("item_price");
    EXPECT_EQ(price->Value, "10,00");
    EXPECT_EQ(Form->grItems->model()->index(0, 4).data().toString(), "10,00");
    for (const char *typed : {"12.50", "12,5"}) {
        SCOPED_TRACE(typed);
        price->SetValue("10,00");
        price->EditText = QLatin1String(typed);
        bool accepted = false;
        Form->EditorFieldChanged(Form->Editor, price, accepted);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(price->EditText, "12,50");
        EXPECT_EQ(Form->Package[0]->FindField("item_price")->value, "12.50");
        EXPECT_EQ(Form->Package[0]->FindField("items_ext")->value, "25.00");
        EXPECT_EQ(Form->grItems->model()->index(0, 8).data().toString(), "25,00");
    }
    ASSERT_EQ(Form->SavePackage(), TKT_ItemsForm::SaveClosed);
    ASSERT_EQ(Posts.size(), 1u);
    EXPECT_TRUE(Posts[0][0].second.contains("12.50")) << "the package goes out with a point";
    EXPECT_FALSE(Posts[0][0].second.contains("12,50"));
    delete Form;
}

TEST_F(ItemsFormTest, ApplyingAFoundItemFillsTheCurrentRow)
{
    Open(Blob({}));
    Form->btAddClick();
    TABook found;
    found.Assign(&Form->FoundItemBook);
    found.AddUpdateToAll("item_id", "3");
    found.AddUpdateToAll("item_no", "NQI-3");
    found.AddUpdateToAll("item_name", "Dishwasher");
    found.AddUpdateToAll("item_price", "99.5");
    EXPECT_EQ(found.DoPost(101), 0);
    EXPECT_EQ(Form->grItems->model()->index(0, 0).data().toString(), "NQI-3");
    EXPECT_EQ(Form->grItems->model()->index(0, 1).data().toString(), "Dishwasher");
    EXPECT_EQ(Form->Package[0]->FindField("item_id")->value, "3");
    EXPECT_TRUE(Form->btSave->isEnabled());
    delete Form;
}

// A value still open in the property editor is taken when the dispatcher
// clicks Add or closes the window by its frame, neither of which leaves
// the editor: it was dropped without a word.
TEST_F(ItemsFormTest, AValueStillBeingTypedIsKeptByAddAndByClosing)
{
    const QByteArray blob =
        Blob({{{"item_no", "NQI-3"}, {"item_price", "10"}, {"items_qord", "2"}}});
    const auto type = [this](const char *name, const char *text) {
        TNUQDBEditor &grid = *Form->Editor;
        TNUQEditorField *field = grid.Fields.FindByName(QLatin1String(name));
        ASSERT_TRUE(field);
        grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
        ASSERT_TRUE(grid.StartEdit());
        auto *edit = qobject_cast<QLineEdit *>(grid.GetEditorControl());
        ASSERT_TRUE(edit);
        edit->setText(QLatin1String(text));
    };

    Open(blob);
    Form->show();
    ASSERT_NO_FATAL_FAILURE(type("item_price", "12.5"));
    Form->btAddClick();
    ASSERT_EQ(Form->Package.Count(), 2);
    EXPECT_EQ(Form->Package[0]->FindField("item_price")->value, "12.50");
    EXPECT_EQ(Form->Package[0]->FindField("items_ext")->value, "25.00");
    EXPECT_EQ(Form->Package[1]->FindField("item_no")->value, "Empty");
    EXPECT_TRUE(Form->btSave->isEnabled());
    delete Form;

    Database->ExecSql("delete from disp_order");
    Open(blob);
    Form->show();
    ASSERT_NO_FATAL_FAILURE(type("items_qord", "4"));
    Answers = {platform::IDNO};
    Form->close();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Boxes.join('\n'),
              "WARNING|Items package is modified.\nDo you want to exit without saving?|52");
    EXPECT_EQ(Form->Package[0]->FindField("items_qord")->value, "4");
    Answers = {platform::IDYES};
    Form->close();
    EXPECT_FALSE(Form->isVisible());

    // A typed item number is a search: closing drops it. Left open, the
    // question took the focus from it, and the Fast find that opened then
    // and the question blocked each other.
    QApplication::processEvents(); // the closed window goes
    Database->ExecSql("delete from disp_order");
    Open(blob);
    Form->show();
    QApplication::setActiveWindow(Form);
    Form->btAddClick();
    Form->SetModified();
    ASSERT_NO_FATAL_FAILURE(type("item_no", "NQI-9"));
    ASSERT_EQ(QApplication::focusWidget(), Form->Editor->GetEditorControl());
    BeforeAnswer = [this] { Form->btClose->setFocus(Qt::ActiveWindowFocusReason); };
    Boxes.clear();
    Answers = {platform::IDNO};
    Form->close();
    BeforeAnswer = nullptr;
    EXPECT_EQ(Boxes.join('\n'),
              "WARNING|Items package is modified.\nDo you want to exit without saving?|52")
        << Boxes.join('\n').toStdString();
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "KT_AutoFindForm");
    EXPECT_EQ(Form->Package[1]->FindField("item_no")->value, "Empty");
    delete Form;
}

TEST_F(ItemsFormTest, SavePackageAsksAndPostsTheExactBytes)
{
    const struct
    {
        const char *name;
        std::vector<Fields> items;
        QList<int> answers;
        int result;
        bool posted;
        bool completed;
        int boxes;
    } cases[] = {
        {"all shipped, yes",
         {{{"item_no", "A"}, {"items_qord", "2"}, {"items_qship", "2"}}},
         {platform::IDYES},
         TKT_ItemsForm::SaveClosed,
         true,
         true,
         1},
        {"all shipped, no",
         {{{"item_no", "A"}, {"items_qord", "3"}, {"items_qship", "5"}}},
         {platform::IDNO},
         TKT_ItemsForm::SaveClosed,
         true,
         false,
         1},
        {"all shipped, cancel",
         {{{"item_no", "A"}, {"items_qord", "1"}, {"items_qship", "1"}}},
         {platform::IDCANCEL},
         TKT_ItemsForm::SaveStayOpen,
         false,
         false,
         1},
        {"below cost, no",
         {{{"item_no", "A"}, {"items_qord", "1"}, {"item_cost", "9"}, {"item_price", "5"}}},
         {platform::IDNO},
         TKT_ItemsForm::SaveStayOpen,
         false,
         false,
         1},
        {"ordered 0",
         {{{"item_no", "A"}, {"items_qord", "0"}, {"item_cost", "9"}}},
         {},
         TKT_ItemsForm::SaveClosed,
         true,
         false,
         0},
        {"only Empty",
         {{{"item_no", "Empty"}}},
         {platform::IDNO},
         TKT_ItemsForm::SaveClosed,
         true,
         false,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Database->ExecSql("delete from disp_order");
        Posts.clear();
        Boxes.clear();
        Answers = c.answers;
        Open(Blob(c.items));
        EXPECT_EQ(Form->SavePackage(), c.result);
        EXPECT_EQ(Boxes.size(), c.boxes) << Boxes.join("\n").toStdString();
        ASSERT_EQ(Posts.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            QByteArray expected;
            ASSERT_TRUE(WriteItemsPackage(&Form->Package, &expected));
            EXPECT_EQ(Posts[0][0].first, "ord_items");
            EXPECT_EQ(Posts[0][0].second, expected);
            EXPECT_EQ(Posts[0].size(), c.completed ? 2u : 1u);
            if (c.completed) {
                EXPECT_EQ(Posts[0][1], (std::pair<std::string, QByteArray>{
                                           "status", QByteArray("Completed", 10)}));
            }
            EXPECT_EQ(Codes.back(), 101);
        }
        delete Form;
    }
}

TEST_F(ItemsFormTest, AnUnsentSaveKeepsTheWindowAndTheEdits)
{
    PostResult = 0;
    Open(Blob({{{"item_no", "A"}, {"items_qord", "2"}}}));
    Form->SetModified();
    Form->show();
    Form->btSaveClick();
    EXPECT_TRUE(Form->isVisible());
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith("Items editor|Items package is not saved"));
    EXPECT_EQ(Form->Package.Count(), 1);
    // Cancel of a modified package asks; No keeps it.
    Answers = {platform::IDNO};
    Form->close();
    EXPECT_TRUE(Form->isVisible());
    Answers = {platform::IDYES};
    Form->close();
    EXPECT_FALSE(Form->isVisible());
}

// A user who may not change what the save writes is refused by the save
// itself ("ACCESS DENIED"); the window stays with the edits and does not go
// on to blame the server.
TEST_F(ItemsFormTest, ASaveRefusedForRightsIsNotBlamedOnTheServer)
{
    const QString question = "Order is completed|All ordered items are shipped.\nDo you want to "
                             "set order as 'Completed' ?|35";
    const QString denied = "ACCESS DENIED|Performing operation is impossible because you not "
                           "have\npermissions for access to necessary data.\n\nPlease call to "
                           "system administrator|64";
    struct Case
    {
        const char *name;
        int orderRights;
        int statusRights;
        const char *shipped;
        QList<int> answers;
        QStringList boxes;
    };
    const Case cases[] = {
        {"a planner completing the order", 3, 1, "2", {platform::IDYES}, {question, denied}},
        {"a viewer", 1, 1, "0", {}, {denied}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Database->ExecSql("delete from disp_order");
        Boxes.clear();
        AccessRights->SetAccess(0, "disp_order", nullptr, c.orderRights);
        AccessRights->SetAccess(0, "disp_order", "status", c.statusRights);
        Answers = c.answers;
        Open(Blob({{{"item_no", "A"}, {"items_qord", "2"}, {"items_qship", c.shipped}}}));
        // The save checks the rights of the fields it writes, as the main
        // window's does.
        Form->OrderBook.OnPost = [](TABook &book, int) {
            QStringList names;
            for (int u = 0; u < book.Last()->GetUpdates().Count(); ++u)
                names << QString::fromStdString(book.Last()->GetUpdates()[u]->FieldName);
            return NUQ_CheckAccess(book.TableName, &names, NUQ_ACCESS_CHANGE, true) ? 77 : 0;
        };
        Form->SetModified();
        Form->show();
        Form->btSaveClick();
        EXPECT_EQ(Boxes.join('\n').toStdString(), c.boxes.join('\n').toStdString());
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Form->Package.Count(), 1);
        Answers = {platform::IDYES};
        Form->close();
    }
}

// With more items than the grid shows, the row that Add makes current, and
// the one that stays current after a delete, are scrolled into sight: the
// dispatcher fills the new item through the editor beside a row that was
// otherwise below the grid's bottom edge.
TEST_F(ItemsFormTest, TheCurrentRowIsOnScreenAfterAddAndDelete)
{
    Open(Blob({{{"item_no", "NQI-3"}, {"items_qord", "1"}}}));
    Form->resize(640, 480);
    Form->show();
    QApplication::processEvents();
    QTableView &grid = *Form->grItems;
    const auto expectCurrentOnScreen = [&](int row) {
        ASSERT_EQ(grid.currentIndex().row(), row);
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        EXPECT_TRUE(grid.viewport()->rect().contains(cell))
            << "row " << row << " at " << cell.top() << ".." << cell.bottom() << " of "
            << grid.viewport()->height();
    };
    constexpr int Added = 40;
    for (int i = 1; i <= Added; ++i) {
        Form->btAddClick();
        QApplication::processEvents();
    }
    ASSERT_EQ(Form->Package.Count(), Added + 1);
    expectCurrentOnScreen(Added);

    // Back at the top, the last row made current and deleted: the new last
    // row is the current one and in sight.
    grid.scrollToTop();
    grid.setCurrentIndex(grid.model()->index(Added, 0));
    grid.scrollToTop();
    Form->btDeleteClick();
    QApplication::processEvents();
    expectCurrentOnScreen(Added - 1);

    Answers = {platform::IDYES};
    Form->close();
}

// Another client deleted the order while its package was being edited:
// nothing is sent for it, the dispatcher is told, and the window stays.
TEST_F(ItemsFormTest, APackageOfAnOrderDeletedMeanwhileIsNotSaved)
{
    Open(Blob({{{"item_no", "A"}, {"items_qord", "2"}}}));
    Form->SetModified();
    Form->show();
    Database->ExecSql("delete from disp_order where JUBNETRECORDID=5");
    Form->btSaveClick();
    EXPECT_TRUE(Posts.empty()) << "nothing is saved for a deleted order";
    EXPECT_EQ(Boxes.join('\n'), "Items editor|The order was deleted meanwhile by another "
                                "user.\nItems package is not saved.|48");
    EXPECT_TRUE(Form->isVisible());
    Answers = {platform::IDYES};
    Form->close();
}

// A text wider than its cell stays on one line, cut at the cell's right edge
// with an ellipsis: wrapped at its spaces, the cell showed only its first
// word.
TEST_F(ItemsFormTest, ATextWiderThanItsCellShowsOnOneLineToTheCellsEdge)
{
    Open(Blob({{{"item_no", "NQI-3"},
                {"item_name", "Filter cartridge for the water softener"},
                {"item_price", "12.5"},
                {"items_qord", "1"}}}));
    Form->resize(900, 420);
    Form->show();
    const QModelIndex cell = Form->grItems->model()->index(0, 1);
    ASSERT_EQ(cell.data().toString(), "Filter cartridge for the water softener");
    const QRect rect = Form->grItems->visualRect(cell);
    EXPECT_GT(test_support::CellInkRight(*Form->grItems, cell), rect.left() + rect.width() * 3 / 4);
    Form->close();
}

// The caption row: each caption on the light button face, in letters that
// start 2 px in from the cell's corner, so that one wider than its column
// keeps its start (centred, it lost both ends).
TEST_F(ItemsFormTest, CaptionsStartAtTheCellsCornerOnTheLightButtonFace)
{
    const test_support::ScopedButtonFaceLight face(0xFF204060u);
    Open(Blob({{{"item_no", "NQI-3"}, {"item_name", "Filter"}}}));
    Form->resize(1200, 420);
    Form->show();
    QHeaderView &header = *Form->grItems->horizontalHeader();
    for (int column = 0; column < ItemColumnCount; ++column) {
        SCOPED_TRACE(column);
        if (header.sectionViewportPosition(column) + header.sectionSize(column) > header.width())
            continue; // out of sight
        test_support::ExpectCaptionInTheCorner(header, column);
    }
    const int discount = 5;
    test_support::ExpectANarrowColumnShowsItsCaptionsStart(*Form->grItems, discount);
    Form->close();
}

// Once shown, the window settles: its layout is not asked for again and
// again. The property editor's frame and the tool window's strip each set
// the editor's margins back; the window was laid out without end and never
// painted.
TEST_F(ItemsFormTest, AShownWindowSettles)
{
    struct LayoutRequests : QObject
    {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            Count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } requests;
    Open(Blob({{{"item_no", "NQI-3"}, {"item_name", "Valve"}, {"items_qord", "1"}}}));
    Form->installEventFilter(&requests);
    Form->TBEditor->installEventFilter(&requests);
    Form->show();
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
    requests.Count = 0;
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
    EXPECT_EQ(requests.Count, 0);
    Form->removeEventFilter(&requests);
    Form->TBEditor->removeEventFilter(&requests);
    Form->close();
}

// The stored outer rectangle comes back as it was stored, frame included,
// not as the inner one, at the first opening of a run too, and closing the
// window stores it so again. The window may widen itself to fit the order's
// message.
using XServerItemsFormTest = ItemsFormTest;

TEST_F(XServerItemsFormTest, OpensAtItsStoredOuterRectangleAndStoresItSo)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    const QString section = QStringLiteral("ITEMS_FORM");
    {
        platform::IniFile ini(SettingsFile());
        ini.WriteInteger(section, QStringLiteral("Form_State"), 0);
        ini.WriteInteger(section, QStringLiteral("Form_Left"), 100);
        ini.WriteInteger(section, QStringLiteral("Form_Top"), 100);
        ini.WriteInteger(section, QStringLiteral("Form_Right"), 742);
        ini.WriteInteger(section, QStringLiteral("Form_Bottom"), 605);
        ini.UpdateFile();
    }
    const auto asStored = [](const QRect &outer) {
        return outer.topLeft() == QPoint(100, 100) && outer.height() == 505 && outer.width() >= 642;
    };
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        Open(Blob({}));
        Form->show();
        ASSERT_TRUE(test_support::WaitForFrame(
            *Form,
            [&](const QRect &outer) {
                return asStored(outer) && asStored(Form->windowHandle()->frameGeometry());
            }))
            << Form->windowHandle()->frameGeometry().x() << ","
            << Form->windowHandle()->frameGeometry().y() << " "
            << Form->windowHandle()->frameGeometry().width() << "x"
            << Form->windowHandle()->frameGeometry().height();
        Form->close();
        const platform::IniFile ini(SettingsFile());
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Form_Left"), 0), 100);
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Form_Top"), 0), 100);
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Form_Bottom"), 0), 605);
        Database->ExecSql("delete from disp_order");
    }
}

// The grid does not step through its cells with Tab: a dispatcher working
// with the keyboard goes on with Tab, and back with Shift+Tab, to the
// property editor and the buttons.
TEST_F(ItemsFormTest, TabLeavesTheGridBothWays)
{
    Open(Blob({{{"item_no", "NQI-3"}, {"items_qord", "1"}},
               {{"item_no", "NQI-4"}, {"items_qord", "2"}}}));
    Form->resize(640, 480);
    Form->show();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab})
        EXPECT_TRUE(test_support::TabLeavesGrid(*Form->grItems, key)) << "key " << key;
    Form->close();
}
