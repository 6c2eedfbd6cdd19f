#include "tessaly/work/create_master_form.h"

#include "platform/widgets/message_box.h"
#include "support/artefacts.h"
#include "support/local_cache_fixture.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/widgets/dialog_form.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class CreateMasterTest : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [] { return false; };
        SavedUser = CurrentUserId;
        CurrentUserId = 7;
        SettingsExisted = QFile::exists(SettingsPath());
    }
    void TearDown() override
    {
        delete Form;
        // A watch keeps the form's delete event, which points into this test.
        NUQ_ForgetAbandonedRequests();
        // Without a main window the form keeps its settings beside the test
        // program, where other test programs look too.
        if (!SettingsExisted)
            QFile::remove(SettingsPath());
        CurrentUserId = SavedUser;
        NUQ_GuardIsOnline = SavedGuard;
        LocalCacheFixture::TearDown();
    }

    static QString SettingsPath() { return NUQ_ProgramDir() + QStringLiteral("nuq_editors6.dat"); }

    TKT_CreateMasterFrm *Open(const std::string &table, bool checkArea = false)
    {
        Form = new TKT_CreateMasterFrm(nullptr);
        Form->Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30, 12)); };
        Form->NextRequestNumber = [this] { return ++Counter; };
        Form->SendQuery = [this](const std::string &text, std::int32_t kind) {
            Queries << QString::fromStdString(text);
            Kinds.push_back(kind);
            return QueryKey;
        };
        Form->RecordBook.OnPost = [this](TABook &book, int code) {
            QStringList fields;
            for (int u = 0; u < book.Last()->GetUpdates().Count(); ++u) {
                const TAUpdateItem *update = book.Last()->GetUpdates()[u];
                fields << QString::fromStdString(update->FieldName) + "=" +
                              QString::fromUtf8(update->GetBuffer().Data);
            }
            Posts << QString::number(code) + ":" + fields.join(",");
            return PostKey;
        };
        Form->RecordBook.OnDelete = [this](TABook &book, int) {
            Deleted.push_back(static_cast<int>(book.Last()->GetValue(0)));
            return 1;
        };
        Form->RequestAreaSearch = [this](TABook &) { return AreaKey; };
        Form->SetTableName(table);
        Form->show(); // showing starts the creation
        Form->cbCheckArea->setChecked(checkArea);
        // Whatever an earlier dialog stored, the chain starts from the defaults.
        Form->cbCreateNew->setChecked(false);
        Form->cbTimeMap->setChecked(false);
        return Form;
    }

    // The server's answer to the INSERTNEXT: the record in the cache, then
    // request-done.
    void ServerCreates(int key)
    {
        const QByteArray strId =
            QByteArray::fromStdString(Form->GetTableName() == "disp_order" ? "NQO" : "NQC") +
            "::26:12:13:09:30::7::" + QByteArray::number(Counter);
        if (Form->GetTableName() == "disp_order")
            Database->ExecSql("insert into disp_order (JUBNETRECORDID, order_id, str_id, status, "
                              "block_user, area_id, longitude) values (?, ?, ?, 'Ordered', 7, "
                              "?, ?)",
                              {key, key, strId, Area, Longitude});
        else
            Database->ExecSql("insert into disp_cust (JUBNETRECORDID, cust_id, str_id, name, "
                              "block_user, area_id, homelon) values (?, ?, ?, 'New Customer', 7, "
                              "?, ?)",
                              {key, key, strId, Area, Longitude});
        Form->RequestDone(QueryKey);
    }

    std::function<bool()> SavedGuard;
    std::int32_t SavedUser = 0;
    bool SettingsExisted = false;
    TKT_CreateMasterFrm *Form = nullptr;
    std::int32_t Counter = 414;
    std::int32_t QueryKey = 55;
    std::int32_t PostKey = 66;
    std::int32_t AreaKey = 0;
    int Area = 0;
    double Longitude = 0;
    QStringList Queries, Posts, Boxes;
    std::vector<int> Kinds, Deleted;
    QList<int> Answers;
    platform::ScopedMessageBoxHook Hook{
        [this](const QString &text, const QString &caption, unsigned flags) {
            Boxes << caption + "|" + text + "|" + QString::number(flags);
            return Answers.isEmpty() ? platform::IDOK : Answers.takeFirst();
        }};
};

} // namespace

TEST_F(CreateMasterTest, CreatesFindsAndPublishesACustomer)
{
    Open("disp_cust");
    EXPECT_TRUE(Form->windowTitle().startsWith("Create a new Customer [ dialog : "));
    ASSERT_EQ(Queries.size(), 1);
    EXPECT_EQ(Queries[0], "INSERTNEXT cust_id INTO disp_cust SET ( str_id='NQC::26:12:13:09:30::"
                          "7::415', name='New Customer', country='USA',block_user='7')  RETURN "
                          "(cust_id,str_id,name,country,block_user )");
    EXPECT_EQ(Kinds[0], 10);
    EXPECT_EQ(Form->StatusText->text(), "Creation...");
    EXPECT_EQ(Form->ProcessPanel->text(), ">>Please wait...");
    ServerCreates(88);
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(Form->RecordId, 88);
    EXPECT_EQ(Form->NumberPrefix, "NQC-88");
    EXPECT_EQ(Form->StatusText->text(), "Empty");
    EXPECT_EQ(Form->RecordBook.Count(), 1);
    EXPECT_FALSE(Form->btItems->isVisible());
    EXPECT_TRUE(Form->btNew->isVisible());
    EXPECT_TRUE(Deleted.empty());

    Form->EditorChanged();
    EXPECT_EQ(Form->StatusText->text(), "Modified");
    EXPECT_TRUE(Form->btSaveItem->isEnabled());
    Form->btSaveItemClick();
    ASSERT_EQ(Posts.size(), 1);
    EXPECT_EQ(Posts[0], "101:block_user=0,str_no=NQC-88");
    EXPECT_EQ(Form->StatusText->text(), "Saved");
    EXPECT_TRUE(Boxes.isEmpty());
    Form->resize(440, 480);
    test_support::SaveArtefact(Form, "create_master", true);
}

TEST_F(CreateMasterTest, DiscardingDeletesTheNewRecord)
{
    Open("disp_cust");
    ServerCreates(88);
    Form->DiscardRecord();
    EXPECT_EQ(Deleted, std::vector<int>{88});
    EXPECT_EQ(Form->RecordId, 0);
}

// Stopped while the server still makes the record, the dialog forgets it:
// the record is deleted once made, and only then; a creation that fails or
// that the dialog still waits for is nobody else's.
TEST_F(CreateMasterTest, ARecordStoppedWhileBeingMadeIsDeletedOnceMade)
{
    Open("disp_cust");
    EXPECT_FALSE(NUQ_SettleAbandonedRequest(QueryKey, true)); // still awaited
    Form->btStop->trigger();
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_TRUE(Deleted.empty());
    ServerCreates(88);
    EXPECT_EQ(Form->RecordId, 0); // its answer no longer reaches the dialog
    EXPECT_TRUE(NUQ_SettleAbandonedRequest(QueryKey, true));
    EXPECT_EQ(Deleted, std::vector<int>{88});
    EXPECT_FALSE(NUQ_SettleAbandonedRequest(QueryKey, true)); // settled once

    Form->NewRecord();
    Form->btStop->trigger();
    EXPECT_TRUE(NUQ_SettleAbandonedRequest(QueryKey, false)); // nothing was made
    EXPECT_EQ(Deleted, std::vector<int>{88});
}

TEST_F(CreateMasterTest, NotesTypedIntoTheNewRecordCountAsAChange)
{
    // Only notes are typed: the record is changed, can be saved, and is no
    // longer the untouched record that closing deletes.
    Open("disp_cust");
    ServerCreates(88);
    QPlainTextEdit *memo = Form->Editor->NotesMemo;
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(memo, &in);
    memo->setPlainText("Gate code 1234");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(memo, &out);
    ASSERT_EQ(Posts.size(), 1);
    EXPECT_EQ(Posts[0], "101:dsc=Gate code 1234");
    EXPECT_EQ(Form->State, TKT_CreateMasterFrm::StateModified);
    EXPECT_EQ(Form->StatusText->text(), "Modified");
    EXPECT_TRUE(Form->btSaveItem->isEnabled());
    Form->btSaveItemClick();
    EXPECT_EQ(Posts.last(), "101:block_user=0,str_no=NQC-88");
    EXPECT_EQ(Form->StatusText->text(), "Saved");
}

TEST_F(CreateMasterTest, NotesStillBeingTypedAreSavedWithTheRecord)
{
    // The notes have the focus when Save (or New) is pressed: they go to
    // the record before it is published, and the next record is created
    // undisturbed.
    Open("disp_cust");
    Form->cbCreateNew->setChecked(true);
    ServerCreates(88);
    Form->EditorChanged();
    Form->activateWindow();
    QPlainTextEdit *memo = Form->Editor->NotesMemo;
    memo->setFocus();
    QApplication::processEvents();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(memo, &in);
    memo->setPlainText("Gate code 1234");
    Form->btSaveItemClick();
    ASSERT_GE(Posts.size(), 2);
    EXPECT_EQ(Posts[Posts.size() - 2], "101:dsc=Gate code 1234");
    EXPECT_EQ(Posts.last(), "101:block_user=0,str_no=NQC-88");
    ASSERT_EQ(Queries.size(), 2);
    EXPECT_TRUE(Queries[1].startsWith("INSERTNEXT cust_id INTO disp_cust"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(memo, &out);
    ServerCreates(89);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    EXPECT_EQ(Form->RecordId, 89);
    EXPECT_EQ(Form->StatusText->text(), "Empty");

    // Typed into the new record, then New: the notes make it a changed
    // record, and the question comes first.
    QApplication::sendEvent(memo, &in);
    memo->setPlainText("Back door");
    Answers = {platform::IDCANCEL};
    Form->btNewClick();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(" Editor|Current information is not saved."));
    EXPECT_EQ(Posts.last(), "101:dsc=Back door");
    EXPECT_EQ(Form->RecordId, 89);
}

TEST_F(CreateMasterTest, AnUnpublishedSaveIsNeverSaved)
{
    PostKey = 0;
    Open("disp_cust");
    ServerCreates(88);
    Form->EditorChanged();
    Form->btSaveItemClick();
    EXPECT_EQ(Form->StatusText->text(), "Modified");
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith("Error|The record is not saved"));

    // New, and Yes to saving first, with a save that fails again: the
    // record stays in the dialog, and no next one takes its place.
    Boxes.clear();
    Queries.clear();
    Answers = {platform::IDYES};
    Form->btNewClick();
    ASSERT_EQ(Boxes.size(), 2);
    EXPECT_TRUE(Boxes[0].startsWith(" Editor|Current information is not saved."));
    EXPECT_TRUE(Boxes[1].startsWith("Error|The record is not saved"));
    EXPECT_TRUE(Queries.isEmpty());
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(Form->RecordId, 88);
    EXPECT_EQ(Form->StatusText->text(), "Modified");
}

TEST_F(CreateMasterTest, AreaCheckReportsAndNeverHangs)
{
    const struct
    {
        const char *name;
        int area;
        double longitude;
        std::int32_t areaKey;
        bool pointNotFound;
        bool viaButton; // the Area command, outside an after-save chain
        const char *box;
    } cases[] = {
        {"no search sent", 0, 0, 0, false, false,
         "Area checking|Geographical point for address is not found.|64"},
        {"point not served", 0, -96.8, 0, false, false,
         "Area checking|Geographical point is found successfully,\nbut this addres are not "
         "served.|64"},
        {"point not found notice ends the wait", 0, 0, 31, true, false,
         "Area checking|Geographical point for address is not found.|64"},
        {"found without a name", 7, -96.8, 0, false, true,
         "Area checking|Served area is found successfully\nbut area name is not accessible for "
         "you.|64"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Database->ExecSql("delete from disp_cust");
        Boxes.clear();
        Area = c.area;
        Longitude = c.longitude;
        AreaKey = c.areaKey;
        Open("disp_cust", !c.viaButton);
        ServerCreates(90);
        Form->EditorChanged();
        Form->btSaveItemClick();
        if (c.viaButton)
            Form->StartAreaCheck();
        if (c.pointNotFound) {
            EXPECT_TRUE(Form->IsProcessing());
            Form->AreaPointNotFound(c.areaKey + 1); // another search's notice
            EXPECT_TRUE(Form->IsProcessing());
            Form->AreaPointNotFound(c.areaKey);
        }
        EXPECT_FALSE(Form->IsProcessing());
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0], c.box);
        EXPECT_EQ(Form->StatusText->text(), "Saved");
        delete Form;
        Form = nullptr;
    }
}

TEST_F(CreateMasterTest, AfterSaveChainChecksOpensTheTimeMapAndEnds)
{
    const QString noArea = "Area checking|Geographical point for address is not found.|64";
    const QString noMap = "After save|Creation of 'Time map' is  impossible\nbecause served area "
                          "is not found or not served.|48";
    // Save: the Save item; otherwise Apply with this answer.
    const int save = 0, yes = platform::IDYES, no = platform::IDNO, cancel = platform::IDCANCEL;
    const struct
    {
        const char *name;
        const char *table;
        QString ticks; // of "check", "map", "new"
        int apply;
        int area;
        // What the chain did, in order: "search", "map", "apply", "new"
        // (the next INSERTNEXT), then how it ended: "Saved" or "closed".
        const char *steps;
        QStringList boxes;
    } cases[] = {
        {"nothing ticked", "disp_order", "", save, 0, "Saved", {}},
        {"check, no area", "disp_order", "check", save, 0, "search,Saved", {noArea}},
        // While the chain runs a found area is not reported.
        {"check, area 7", "disp_order", "check", save, 7, "search,Saved", {}},
        {"check and map, area 0", "disp_order", "check map", save, 0, "search,Saved", {noMap}},
        {"check and map, area 7", "disp_order", "check map", save, 7, "search,map,Saved", {}},
        {"map alone, area 7", "disp_order", "map", save, 7, "map,Saved", {}},
        {"map, area 0, create new", "disp_order", "map new", save, 0, "new", {noMap}},
        {"check, create new", "disp_order", "check new", save, 7, "search,new", {}},
        {"map, apply, cancel", "disp_order", "check map", cancel, 7, "search,map,apply,Saved", {}},
        {"apply, yes closes", "disp_order", "check", yes, 7, "search,apply,closed", {}},
        {"apply, no closes too", "disp_order", "check", no, 7, "search,apply,closed", {}},
        // Apply ends the chain: no next record even when ticked.
        {"apply, create new", "disp_order", "new", cancel, 0, "apply,Saved", {}},
        // A hidden box does not act whatever its tick.
        {"a customer has no time map", "disp_cust", "map", save, 7, "Saved", {}},
    };
    TABook target;
    target.SetTableName("disp_cust");
    target.Add(new TABookItem);
    QWidget timeTable;
    AreaKey = 31;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Database->ExecSql("delete from disp_order");
        Database->ExecSql("delete from disp_cust");
        Area = c.area;
        Open(c.table, c.ticks.contains("check"));
        Form->cbTimeMap->setChecked(c.ticks.contains("map"));
        Form->cbCreateNew->setChecked(c.ticks.contains("new"));
        Form->SetApplyTarget(&target);
        QStringList steps;
        Form->RequestAreaSearch = [&](TABook &book) {
            EXPECT_EQ(book.Count(), 1);
            steps << "search";
            return AreaKey;
        };
        Form->ShowTimeTable = [&](QWidget *owner, TABook &book) -> QWidget * {
            EXPECT_EQ(owner, Form);
            EXPECT_EQ(book.Last()->GetValue(3), 7);
            steps << "map";
            return &timeTable;
        };
        Form->ApplyInformation = [&](TABook *, TABook *, unsigned) {
            steps << "apply";
            return c.apply;
        };
        ServerCreates(90);
        Form->EditorChanged();
        Queries.clear();
        Boxes.clear();
        if (c.apply != save)
            Form->btSaveClick();
        else
            Form->btSaveItemClick();
        ASSERT_EQ(Posts.size(), 1);
        Posts.clear();
        // A waiting step holds the rest of the chain until it ends.
        if (steps.endsWith("search")) {
            EXPECT_TRUE(Form->IsProcessing());
            EXPECT_TRUE(Queries.isEmpty());
            Form->RequestDone(AreaKey);
        }
        if (steps.endsWith("map")) {
            EXPECT_FALSE(Form->IsProcessing());
            EXPECT_EQ(Form->StatusText->text(), "Modified");
            EXPECT_TRUE(Queries.isEmpty());
            Form->ChildDialogClosed();
        }
        if (!Queries.isEmpty())
            steps << "new";
        if (Form->isHidden())
            steps << "closed";
        else if (Form->StatusText->text() == "Saved")
            steps << "Saved";
        EXPECT_EQ(steps.join(","), c.steps);
        EXPECT_EQ(Boxes, c.boxes);
        EXPECT_EQ(Form->AfterSaveStep, 0);
        EXPECT_FALSE(Form->CreateNextPending);
        delete Form;
        Form = nullptr;
    }
}

TEST_F(CreateMasterTest, ApplyWithCancelStaysAndNewDuringAChainWaits)
{
    Open("disp_cust");
    TABook target;
    target.SetTableName("disp_order");
    target.Add(new TABookItem);
    Form->SetApplyTarget(&target);
    int applied = 0;
    Form->ApplyInformation = [&](TABook *to, TABook *from, unsigned flags) {
        ++applied;
        EXPECT_EQ(to->TableName, "disp_order");
        EXPECT_EQ(from->TableName, "disp_cust");
        EXPECT_EQ(flags, 35u);
        return platform::IDCANCEL;
    };
    ServerCreates(88);
    Form->EditorChanged();
    EXPECT_TRUE(Form->btSave->isEnabled());
    Queries.clear();
    Form->btSaveClick();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->StatusText->text(), "Saved");
    EXPECT_TRUE(Queries.isEmpty());
    // New on a saved record creates the next at once.
    Form->btNewClick();
    EXPECT_EQ(Queries.size(), 1);
    delete Form;
    Form = nullptr;

    // New on a changed record asks first; a Yes saves, and a chain that
    // waits creates the next record only when it ends.
    const struct
    {
        const char *name;
        bool check, timeMap;
        int answer;
        // The steps the chain waits on before the next record: "search"
        // (the area check), "map" (the time table window).
        QStringList waits;
        int posts;
        std::vector<int> deleted;
        int created; // INSERTNEXT commands sent in the end
    } cases[] = {
        {"yes, nothing waits", false, false, platform::IDYES, {}, 1, {}, 1},
        {"yes, waits for the area check", true, false, platform::IDYES, {"search"}, 1, {}, 1},
        {"yes, waits for the time map", false, true, platform::IDYES, {"map"}, 1, {}, 1},
        {"yes, waits for both", true, true, platform::IDYES, {"search", "map"}, 1, {}, 1},
        {"no discards and creates", true, true, platform::IDNO, {}, 0, {90}, 1},
        {"cancel keeps the record", true, true, platform::IDCANCEL, {}, 0, {}, 0},
    };
    AreaKey = 31;
    Area = 7;
    QWidget timeTable;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Database->ExecSql("delete from disp_order");
        Posts.clear();
        Deleted.clear();
        Open("disp_order", c.check);
        Form->cbTimeMap->setChecked(c.timeMap);
        QStringList waited;
        Form->RequestAreaSearch = [&](TABook &) {
            waited << "search";
            return AreaKey;
        };
        Form->ShowTimeTable = [&](QWidget *, TABook &) -> QWidget * {
            waited << "map";
            return &timeTable;
        };
        ServerCreates(90);
        Form->EditorChanged();
        Queries.clear();
        Boxes.clear();
        Answers = {c.answer};
        Form->btNewClick();
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes[0].startsWith(" Editor|Current information is not saved."));
        EXPECT_EQ(Posts.size(), c.posts);
        EXPECT_EQ(Deleted, c.deleted);
        EXPECT_EQ(Form->CreateNextPending, !c.waits.isEmpty());
        // Each waiting step in turn; nothing is created before the last ends.
        for (const QString &step : c.waits) {
            EXPECT_TRUE(Queries.isEmpty()) << step.toStdString();
            if (step == "search")
                Form->RequestDone(AreaKey);
            else
                Form->ChildDialogClosed();
        }
        EXPECT_EQ(waited, c.waits);
        EXPECT_EQ(Queries.size(), c.created);
        EXPECT_FALSE(Form->CreateNextPending);
        // The next record is being created, or the changed one stays.
        EXPECT_EQ(Form->IsProcessing(), c.created > 0);
        if (!c.created) {
            EXPECT_EQ(Form->StatusText->text(), "Modified");
        }
        delete Form;
        Form = nullptr;
    }
}

// Another dispatcher deletes one of the orders the new customer is for while
// the dialog is open: the customer is applied to the order left. A save that
// named the deleted order too would be refused whole by the server.
TEST_F(CreateMasterTest, AnOrderDeletedMeanwhileIsLeftOutOfTheApply)
{
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status) values (1, 1, 'Hold'), "
         "(2, 2, 'Hold')");
    TABook target;
    target.SetTableName("disp_order");
    for (const int id : {1, 2}) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        target.Add(item);
    }
    Open("disp_cust");
    Form->SetApplyTarget(&target);
    std::vector<std::intptr_t> applied;
    Form->ApplyInformation = [&](TABook *to, TABook *, unsigned) {
        for (int i = 0; i < to->Count(); ++i)
            applied.push_back(to->Item(i)->GetValue(0));
        return platform::IDYES;
    };
    ServerCreates(88);
    Form->EditorChanged();
    Exec("delete from disp_order where JUBNETRECORDID=2");
    Form->btSaveClick();
    ASSERT_EQ(Posts.size(), 1);
    EXPECT_EQ(applied, std::vector<std::intptr_t>{1});
}

TEST_F(CreateMasterTest, OnlyAnOrderOffersItemsAndTimeMapAnItemNoAreaCheck)
{
    Open("disp_order");
    EXPECT_TRUE(Queries[0].startsWith("INSERTNEXT order_id INTO disp_order"));
    EXPECT_TRUE(Queries[0].contains("') RETURN"));
    EXPECT_FALSE(Form->btItems->isVisible() && Form->btNew->isVisible());
    EXPECT_TRUE(Form->btItems->isVisible());
    EXPECT_FALSE(Form->btNew->isVisible());
    delete Form;
    Queries.clear();
    Open("disp_item");
    EXPECT_TRUE(Form->cbCheckArea->isHidden());
    EXPECT_FALSE(Form->BtArea->isVisible());
    EXPECT_FALSE(Form->btItems->isVisible());
    EXPECT_TRUE(Queries[0].contains("item_name='New Item', block_user='7')  RETURN"));
}

TEST_F(CreateMasterTest, CheckBoxesStayClearOfTheButtons)
{
    // At the window's opening and smallest widths and a wide one, with the
    // processing bar beside the panel: no box covers a button, and each shows
    // its whole caption.
    Open("disp_order");
    for (const int width : {440, Form->minimumWidth(), 900}) {
        Form->resize(width, 480);
        QApplication::processEvents();
        for (QCheckBox *box : {Form->cbCreateNew, Form->cbCheckArea, Form->cbTimeMap}) {
            for (const QPushButton *button : {Form->btSave, Form->btClose})
                EXPECT_FALSE(box->geometry().intersects(button->geometry()))
                    << width << " " << box->text().toStdString() << " over "
                    << button->text().toStdString();
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            EXPECT_GE(box->x(), Form->imInfo->x() + Form->imInfo->width())
                << "not over the picture";
        }
    }
}

TEST_F(CreateMasterTest, EnterAfterASaveStaysInTheEditor)
{
    // Saved from the editor with an area check that waits for the server:
    // the window, active again after the area message, gives Enter to the
    // editor, not to Apply, which would offer the customer to the orders.
    AreaKey = 31;
    Open("disp_cust", true);
    TABook target;
    target.SetTableName("disp_order");
    target.Add(new TABookItem);
    Form->SetApplyTarget(&target);
    int applied = 0;
    Form->ApplyInformation = [&](TABook *, TABook *, unsigned) {
        ++applied;
        return platform::IDCANCEL;
    };
    QApplication::setActiveWindow(Form);
    ServerCreates(88);
    Form->Editor->PropertyGrid->setFocus();
    Form->EditorChanged();
    Form->btSaveItemClick();
    ASSERT_TRUE(Form->IsProcessing());
    Form->RequestDone(AreaKey);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Form->StatusText->text(), "Saved");
    QWidget box;
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(Form);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(Form->Editor->isAncestorOf(focus)) << focus->objectName().toStdString();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focus, &enter);
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(Posts.size(), 1);
}
