#include "tessaly/work/create_master_form.h"

#include "platform/widgets/message_box.h"
#include "support/artefacts.h"
#include "support/local_cache_fixture.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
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
    }
    void TearDown() override
    {
        delete Form;
        CurrentUserId = SavedUser;
        NUQ_GuardIsOnline = SavedGuard;
        LocalCacheFixture::TearDown();
    }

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
        return Form;
    }

    // The server's answer to the INSERTNEXT: the record in the cache, then
    // request-done.
    void ServerCreates(int key)
    {
        const QByteArray strId = "NQC::26:12:13:09:30::7::" + QByteArray::number(Counter);
        Database->ExecSql("insert into disp_cust (JUBNETRECORDID, cust_id, str_id, name, "
                          "block_user, area_id, homelon) values (?, ?, ?, 'New Customer', 7, "
                          "?, ?)",
                          {key, key, strId, Area, Longitude});
        Form->RequestDone(QueryKey);
    }

    std::function<bool()> SavedGuard;
    std::int32_t SavedUser = 0;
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
