// The record editor over a real cache: which fields may be edited, the
// notes, how a record is shown, the editors and pick lists, and what an
// accepted edit posts (recorded by the book's post handler; boxes answered
// through the hook).

#include "tessaly/widgets/record_editor.h"

#include "platform/local_query.h"
#include "platform/unique_handle.h"
#include "platform/widgets/message_box.h"
#include "support/local_cache_fixture.h"
#include "tessaly/cache/dictionaries.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <sqlite3.h>

#include <functional>
#include <vector>

namespace {

using Updates = std::vector<std::pair<std::string, std::string>>;

// Writes <program>/KTTables/US_City.db and US_State.db.
void WriteShippedTables(const QString &programDir)
{
    ASSERT_TRUE(QDir(programDir).mkpath(QStringLiteral("KTTables")));
    const auto write = [&](const char *file, const char *sql) {
        const QByteArray path =
            QFile::encodeName(programDir + QStringLiteral("/KTTables/") + QLatin1String(file));
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.constData(), &raw), SQLITE_OK);
        platform::UniqueSqlite db(raw);
        ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    write("US_City.db", "CREATE TABLE US_City (city CHARACTER(40), state CHARACTER(2));"
                        "INSERT INTO US_City VALUES ('Austin','TX'),('AUSTIN','TX'),"
                        "('Dallas','TX'),('Mobile','AL'),('O''Brien','TX');");
    write("US_State.db", "CREATE TABLE US_State (state CHARACTER(2), country CHARACTER(3));"
                         "INSERT INTO US_State VALUES ('TX','USA'),('AL','USA'),('ON','CAN');");
}

class RecordEditorTest : public LocalCacheFixture
{
protected:
    QString AliasDirectory() override { return SubdirectoryBesideKTTables(); }

    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        WriteShippedTables(Dir.path());
        SavedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [] { return false; };
        NUQ_InitStatusColors();
        LoadRights({{"disp_order", nullptr, 15},
                    {"disp_order", "status", 1},
                    {"disp_cust", nullptr, 15},
                    {"disp_staff", nullptr, 15}});
        Exec("insert into disp_order (JUBNETRECORDID, order_id, status, timetowork, area_id, "
             "longitude, cust_id, staff_id, xtype, ord_notes, state) values "
             "(1, 1, 'Hold', 90, 0, 0, 0, 0, 'Delivery', ?, 'TX')",
             {QByteArray("first\r\nsecond\0hidden", 21)});
        Exec("insert into disp_area (JUBNETRECORDID, area_id, name, state, frlon, frlat, tolon, "
             "tolat) values (1, 12, 'North', 'TX', -100, 30, -98, 32)");
        Book.SetTableName("disp_order");
        Book.OnPost = [this](TABook &book, int code) {
            Posts.push_back(code);
            std::vector<std::intptr_t> ids;
            for (int i = 0; i < book.Count(); ++i)
                ids.push_back(book.Item(i)->GetValue(0));
            PostedIds.push_back(ids);
            Updates updates;
            for (int i = 0; i < book.Count(); ++i)
                for (int u = 0; u < book.Item(i)->GetUpdates().Count(); ++u) {
                    const TAUpdateItem *update = book.Item(i)->GetUpdates()[u];
                    updates.emplace_back(update->FieldName, std::string(update->Data.get()));
                }
            Posted.push_back(updates);
            return PostResult;
        };
        AddRecords(1);
        Editor.resize(300, 400);
        Editor.SetAccess(AccessRights);
        Editor.SetBook(&Book);
        Editor.SetActive(true);
        Editor.OnChange = [this](TKT_MultiEditor *, TNUQEditorField *field) {
            Changes.push_back(field->Name);
        };
    }

    void TearDown() override
    {
        Editor.SetActive(false);
        Query.Close();
        AccessRights->Clear();
        StatusNames->Clear();
        AreaNames->Clear();
        StaffNames->Clear();
        NUQ_GuardIsOnline = SavedGuard;
        QLocale::setDefault(SavedLocale);
        LocalCacheFixture::TearDown();
    }

    // Person 1, "Ann", cached and alone in `staff`, posted as the orders are.
    void FillOnePerson(TABook &staff)
    {
        Exec("insert into disp_staff (JUBNETRECORDID, staff_id, name) values (1, 1, 'Ann')");
        staff.SetTableName("disp_staff");
        auto *person = new TABookItem;
        person->SetValue(0, 1);
        staff.Add(person);
        staff.OnPost = Book.OnPost;
    }

    struct Right
    {
        const char *table;
        const char *field;
        std::int32_t mask;
    };
    // The rights as they arrive: a blob loaded into the global object.
    void LoadRights(const std::vector<Right> &rights)
    {
        NUQ_Access_impl source;
        source.SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
        for (const Right &r : rights)
            source.SetAccess(0, r.table, r.field, r.mask);
        std::vector<char> blob(static_cast<size_t>(source.GetBufferSize()));
        ASSERT_EQ(source.SaveToBuffer(blob.data(), static_cast<std::int64_t>(blob.size())), S_OK);
        ASSERT_EQ(AccessRights->LoadFromBuffer(blob.data(), static_cast<std::int64_t>(blob.size())),
                  S_OK);
    }

    void AddRecords(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *item = new TABookItem;
            item->SetValue(0, Book.Count() + 1);
            Book.Add(item);
        }
    }

    // Shows order 1 as read from the cache.
    void ShowOrder()
    {
        Query.SetDatabaseName(Alias);
        Query.Open("select * from disp_order where order_id=1");
        Editor.LoadFromDataSet(&Query);
    }

    // Whether no record of the book holds an update still: a save clears
    // the ones it sent, a dropped edit the ones it made.
    bool NoUpdatesLeft() const
    {
        for (int i = 0; i < Book.Count(); ++i)
            if (Book.Item(i)->GetUpdates().Count() != 0)
                return false;
        return true;
    }

    // Order 2 shown instead of order 1, as a change from the server shows
    // the next order: the book's record replaced by another, or renumbered.
    void ShowNextOrder(bool replaced)
    {
        if (replaced) {
            Book.Clear();
            auto *item = new TABookItem;
            item->SetValue(0, 2);
            Book.Add(item);
        } else {
            Book.Item(0)->SetValue(0, 2);
        }
        Query.Open("select * from disp_order where order_id=2");
        Editor.LoadFromDataSet(&Query);
    }

    TNUQEditorField *Field(const char *name)
    {
        TNUQEditorField *field = Editor.PropertyGrid->Fields.FindByName(QLatin1String(name));
        if (!field) {
            const int i = Editor.PropertyGrid->Fields.Add(QLatin1String(name), QString());
            field = Editor.PropertyGrid->Fields[i];
        }
        return field;
    }

    // Starts typing `text` into the notes or into the contact name's editor,
    // as the dispatcher does; returns that editor (none for the notes).
    QLineEdit *StartTyping(bool notes, const QString &text)
    {
        TNUQDBEditor &grid = *Editor.PropertyGrid;
        if (notes) {
            Editor.NotesMemo->setFocus();
            QApplication::processEvents();
            Editor.NotesMemo->setPlainText(text);
            return nullptr;
        }
        TNUQEditorField *field = Field("contactname");
        grid.setFocus();
        grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
        if (!grid.StartEdit())
            return nullptr;
        auto *edit = qobject_cast<QLineEdit *>(grid.GetEditorControl());
        if (edit)
            edit->setText(text);
        return edit;
    }

    // Ends what StartTyping began: the notes lose the focus, the editor
    // commits.
    void FinishTyping(bool notes, QLineEdit *edit)
    {
        if (notes) {
            Editor.PropertyGrid->setFocus();
            QApplication::processEvents();
        } else {
            Editor.PropertyGrid->CommitEdit(edit);
        }
    }

    // Offers an edit as the grid does; returns accept.
    bool Accept(const char *name, const QString &text, std::int32_t id = 0)
    {
        TNUQEditorField *field = Field(name);
        field->EditText = text;
        field->EditValueId = id;
        bool accept = true;
        Editor.AcceptValue(Editor.PropertyGrid, field, accept);
        if (accept) { // the grid shows what was taken
            field->SetValue(field->EditText);
            field->ValueId = field->EditValueId;
        }
        return accept;
    }

    bool Style(const char *name)
    {
        bool allowed = true;
        Editor.GetEditStyle(Editor.PropertyGrid, Field(name), allowed);
        return allowed;
    }

    std::vector<std::string> PickTexts() const
    {
        std::vector<std::string> texts;
        for (const ANameItem &item : Editor.PropertyGrid->PickList.Items)
            texts.push_back(item.Text);
        return texts;
    }

    TABook Book;
    TKT_MultiEditor Editor;
    platform::LocalQuery Query;
    int PostResult = 7;
    std::vector<int> Posts;
    std::vector<Updates> Posted;
    std::vector<std::vector<std::intptr_t>> PostedIds; // the records of each post
    std::vector<QString> Changes;
    QStringList Boxes;
    int Answer = platform::IDYES;
    std::function<void()> WhileAsked; // runs while a box is open
    std::function<bool()> SavedGuard;
    QLocale SavedLocale;
    platform::ScopedMessageBoxHook Hook{
        [this](const QString &text, const QString &caption, unsigned flags) {
            Boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags);
            if (WhileAsked)
                WhileAsked();
            return Answer;
        }};
};

TEST_F(RecordEditorTest, EditableFieldsFollowTheRightsAndTheFixedList)
{
    ASSERT_TRUE(Editor.GetActive());
    EXPECT_TRUE(Field("contactname")->Editable);
    EXPECT_FALSE(Field("status")->Editable); // read only for this user
    for (const char *fixed : {"str_no", "add_date", "country"})
        EXPECT_FALSE(Field(fixed)->Editable) << fixed;
    EXPECT_FALSE(Editor.NotesMemo->isReadOnly());

    // Another book while active: the fields of its table; the same one again
    // changes nothing.
    TABook staff;
    staff.SetTableName("disp_staff");
    Editor.SetBook(&staff);
    EXPECT_NE(Editor.PropertyGrid->Fields.FindByName(QStringLiteral("name")), nullptr);
    EXPECT_EQ(Editor.PropertyGrid->Fields.FindByName(QStringLiteral("contactname")), nullptr);
    EXPECT_NE(Editor.PropertyGrid->Fields.FindByName(QStringLiteral("city")), nullptr);
    Editor.SetBook(&Book);

    // Rights lost: nothing editable, notes read-only.
    LoadRights({{"disp_order", nullptr, 1}});
    Editor.SetAccess(AccessRights);
    EXPECT_FALSE(Field("contactname")->Editable);
    EXPECT_TRUE(Editor.NotesMemo->isReadOnly());

    // Settings need a table.
    TKT_MultiEditor bare;
    EXPECT_FALSE(bare.SaveSettings(Dir.filePath(QStringLiteral("e.dat")), QStringLiteral("MAIN_")));
    EXPECT_FALSE(bare.LoadSettings(Dir.filePath(QStringLiteral("e.dat")), QStringLiteral("MAIN_")));
    EXPECT_TRUE(
        Editor.SaveSettings(Dir.filePath(QStringLiteral("e.dat")), QStringLiteral("MAIN_")));
    QFile saved(Dir.filePath(QStringLiteral("e.dat")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("[MAIN_DISP_ORDER]"));
}

TEST_F(RecordEditorTest, NotesArePostedOnceWhenChangedAndRetriedAfterAFailedSave)
{
    ShowOrder();
    EXPECT_EQ(Editor.NotesMemo->toPlainText(), QStringLiteral("first\nsecond"));
    Editor.SetNotesText(QStringLiteral("a\r\n\r\nb"));
    EXPECT_EQ(Editor.NotesMemo->toPlainText(), QStringLiteral("a\n\nb"));
    Editor.SetNotesText(QStringLiteral("x\n"));
    EXPECT_EQ(Editor.NotesMemo->toPlainText(), QStringLiteral("x"));

    Exec("insert into disp_order (JUBNETRECORDID, order_id, status) values (2, 2, 'Hold')");
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    const auto enterAndLeave = [&](const QString &text) {
        Editor.NotesMemo->setFocus();
        QApplication::processEvents();
        if (!text.isNull())
            Editor.NotesMemo->setPlainText(text);
        Editor.PropertyGrid->setFocus();
        QApplication::processEvents();
    };
    AddRecords(1);
    enterAndLeave(QString());
    EXPECT_TRUE(Posts.empty()); // unchanged

    PostResult = 0;
    enterAndLeave(QStringLiteral("new"));
    ASSERT_EQ(Posts.size(), 1u);
    EXPECT_EQ(Posted[0], (Updates{{"ord_notes", "new"}, {"ord_notes", "new"}}));
    PostResult = 7;
    enterAndLeave(QString()); // the failed text is saved again
    EXPECT_EQ(Posts.size(), 2u);
    enterAndLeave(QString());
    EXPECT_EQ(Posts.size(), 2u);
    EXPECT_EQ(Editor.NotesText, QStringLiteral("new"));
    EXPECT_EQ(Book.Item(0)->GetUpdates().Count(), 0);
}

// Moving to a record with the same notes leaves the memo as it stands; one
// scrolled, with the cursor moved or with an undo step is shown afresh.
TEST_F(RecordEditorTest, TabInTheNotesMovesOnAndTypesNothing)
{
    ShowOrder();
    ASSERT_TRUE(Editor.NotesMemo->isEnabled());
    Editor.NotesMemo->setFocus();
    Editor.NotesMemo->moveCursor(QTextCursor::End);
    for (const int key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(Editor.NotesMemo, &press);
        EXPECT_EQ(Editor.NotesMemo->toPlainText(), QStringLiteral("first\nsecond")) << key;
    }
}

TEST_F(RecordEditorTest, TheSameNotesShownAgainAreSetOnlyOverATouchedMemo)
{
    struct Case
    {
        const char *label;
        std::function<void(QPlainTextEdit &)> touch;
        bool setAgain;
    };
    const QString notes = QStringLiteral("line\n").repeated(40);
    const Case cases[] = {
        {"untouched", [](QPlainTextEdit &) {}, false},
        {"cursor moved", [](QPlainTextEdit &m) { m.moveCursor(QTextCursor::NextWord); }, true},
        {"scrolled", [](QPlainTextEdit &m) { m.verticalScrollBar()->setValue(3); }, true},
        {"undone",
         [](QPlainTextEdit &m) {
             m.textCursor().insertText(QStringLiteral("x"));
             m.undo();
         },
         true},
    };
    Editor.resize(300, 300);
    Editor.show();
    for (const Case &c : cases) {
        Editor.SetNotesText(QStringLiteral("other"));
        Editor.SetNotesText(notes);
        c.touch(*Editor.NotesMemo);
        int changes = 0;
        const QMetaObject::Connection counting = QObject::connect(
            Editor.NotesMemo, &QPlainTextEdit::textChanged, [&changes] { ++changes; });
        Editor.SetNotesText(QString(notes).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        QObject::disconnect(counting);
        EXPECT_EQ(changes, c.setAgain ? 1 : 0) << c.label;
        EXPECT_EQ(Editor.NotesMemo->toPlainText(), notes.chopped(1)) << c.label;
        EXPECT_EQ(Editor.NotesMemo->textCursor().position(), 0) << c.label;
        EXPECT_EQ(Editor.NotesMemo->verticalScrollBar()->value(), 0) << c.label;
        EXPECT_FALSE(Editor.NotesMemo->document()->isRedoAvailable()) << c.label;
    }
}

TEST_F(RecordEditorTest, NotesBeingTypedSurviveTheRecordShownAnew)
{
    struct Case
    {
        const char *typed;  // none: the dispatcher only looks
        const char *stored; // what another client saved meanwhile; none: nothing
        int answer;
        const char *posted; // none: nothing is posted
        int boxes;
        const char *shown; // the memo once it is left
    };
    const Case cases[] = {
        {"mine", nullptr, platform::IDYES, "mine", 0, "mine"},
        {nullptr, "theirs", platform::IDYES, nullptr, 0, "theirs"},
        {"mine", "theirs", platform::IDNO, nullptr, 1, "theirs"},
        {"mine", "theirs", platform::IDYES, "mine", 1, "mine"},
        {"same", "same", platform::IDYES, nullptr, 0, "same"},
    };
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    for (const Case &c : cases) {
        const std::string label =
            std::string(c.typed ? c.typed : "-") + " / " + (c.stored ? c.stored : "-");
        Exec("update disp_order set ord_notes='first' where order_id=1");
        ShowOrder();
        Posted.clear();
        Boxes.clear();
        Answer = c.answer;
        Editor.NotesMemo->setFocus();
        QApplication::processEvents();
        if (c.typed)
            Editor.NotesMemo->setPlainText(QLatin1String(c.typed));
        if (c.stored)
            Exec("update disp_order set ord_notes=? where order_id=1", {QByteArray(c.stored)});
        ShowOrder(); // the refresh after another client's save
        EXPECT_EQ(Editor.NotesMemo->toPlainText(), QLatin1String(c.typed ? c.typed : "first"))
            << label;
        EXPECT_TRUE(Posted.empty()) << label;

        Editor.PropertyGrid->setFocus();
        QApplication::processEvents();
        const std::vector<Updates> posted =
            c.posted ? std::vector<Updates>{{{"ord_notes", c.posted}}} : std::vector<Updates>{};
        EXPECT_EQ(Posted, posted) << label;
        EXPECT_EQ(Boxes.size(), static_cast<qsizetype>(c.boxes)) << label;
        EXPECT_EQ(Editor.NotesMemo->toPlainText(), QLatin1String(c.shown)) << label;
    }
}

TEST_F(RecordEditorTest, NotesTypedForOneRecordGoToItWhenAnotherOrNoneIsShownMeanwhile)
{
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status, ord_notes) values "
         "(2, 2, 'Hold', 'second order')");
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    const struct
    {
        const char *how;
        bool another; // order 2 is shown; else the selection is emptied
        const char *shown;
    } cases[] = {{"another order", true, "second order"}, {"no order", false, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        Book.Clear();
        AddRecords(1);
        ShowOrder();
        Posted.clear();
        PostedIds.clear();
        Editor.NotesMemo->setFocus();
        QApplication::processEvents();
        Editor.NotesMemo->setPlainText(QStringLiteral("for the first"));
        // The selection moves while the memo keeps the focus.
        if (c.another) {
            Book.Item(0)->SetValue(0, 2);
            Query.Open("select * from disp_order where order_id=2");
            Editor.LoadFromDataSet(&Query);
        } else {
            Book.Clear();
            Editor.LoadFromDataSet(nullptr);
        }
        EXPECT_EQ(Editor.NotesMemo->toPlainText(), QStringLiteral("for the first"));

        Editor.PropertyGrid->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(Posted.size(), 1u);
        EXPECT_EQ(Posted[0], (Updates{{"ord_notes", "for the first"}}));
        EXPECT_EQ(PostedIds[0], std::vector<std::intptr_t>{1}) << "the record it was typed for";
        EXPECT_EQ(Editor.NotesMemo->toPlainText(), QLatin1String(c.shown));
        EXPECT_TRUE(Boxes.isEmpty());
        EXPECT_TRUE(NoUpdatesLeft()) << "a save leaves no update behind";
    }
}

TEST_F(RecordEditorTest, AValueTypedForOneRecordGoesToItWhenAnotherIsShownMeanwhile)
{
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status, contactname) values "
         "(2, 2, 'Hold', 'Ann')");
    Exec("update disp_order set contactname='Ann' where order_id=1");
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    TNUQDBEditor &grid = *Editor.PropertyGrid;
    const struct
    {
        const char *how;
        int selected; // orders selected when the editor opens
        bool another; // order 2 is shown meanwhile; else order 1 alone stays
        std::vector<std::intptr_t> postedTo;
        const char *shown;
    } cases[] = {{"the same order", 1, false, {1}, "Zed"},
                 {"another order", 1, true, {1}, "Ann"},
                 {"one of two orders left", 2, false, {1}, "Zed"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        Book.Clear();
        AddRecords(c.selected);
        ShowOrder();
        Posted.clear();
        PostedIds.clear();
        TNUQEditorField *field = Field("contactname");
        ASSERT_TRUE(field->Editable);
        grid.setFocus();
        grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
        ASSERT_TRUE(grid.StartEdit());
        auto *edit = qobject_cast<QLineEdit *>(grid.GetEditorControl());
        ASSERT_TRUE(edit);
        edit->setText(QStringLiteral("Zed"));
        // The selection moves while the editor keeps the focus; both orders
        // have the same contact, so nothing on the screen tells them apart.
        if (c.another) {
            Book.Item(0)->SetValue(0, 2);
            Query.Open("select * from disp_order where order_id=2");
            Editor.LoadFromDataSet(&Query);
        } else {
            while (Book.Count() > 1) // order 2 was deleted elsewhere
                Book.Delete(Book.Count() - 1);
        }
        grid.CommitEdit(edit);
        ASSERT_EQ(Posted.size(), 1u);
        EXPECT_EQ(Posted[0], (Updates{{"contactname", "Zed"}}));
        EXPECT_EQ(PostedIds[0], c.postedTo) << "the records it was typed for";
        EXPECT_EQ(field->Value, QLatin1String(c.shown));
        EXPECT_TRUE(NoUpdatesLeft()) << "a save leaves no update behind";
        QApplication::processEvents();
    }
}

// A change from the server shows the next order, with a contact of its own,
// while the dispatcher types one for the first: nobody changed the value
// being edited, so Enter asks nothing and saves the text onto the first
// order. Only the same order shown with a newer value asks whether to save
// the text over it.
TEST_F(RecordEditorTest, AValueTypedWhileTheNextOrderIsShownIsSavedWithoutAQuestion)
{
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status, contactname) values "
         "(2, 2, 'Hold', 'Ann')");
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    enum Shown { NextReplaced, NextRenumbered, SameNewer };
    const struct
    {
        const char *how;
        Shown shown;
        int answer;
        bool asked;
        bool saved;
        const char *value; // the field's value afterwards
        const char *typed = "Zed";
    } cases[] = {
        {"next order, record replaced", NextReplaced, platform::IDNO, false, true, "Ann"},
        {"next order, record renumbered", NextRenumbered, platform::IDNO, false, true, "Ann"},
        // The text typed for the first order is the next one's value.
        {"next order holding the typed text", NextReplaced, platform::IDNO, false, true, "Ann",
         "Ann"},
        {"same order, newer value kept", SameNewer, platform::IDNO, true, false, "Cy"},
        {"same order, text kept", SameNewer, platform::IDYES, true, true, "Zed"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        Exec("update disp_order set contactname='Bea' where order_id=1");
        Book.Clear();
        AddRecords(1);
        ShowOrder();
        Posted.clear();
        PostedIds.clear();
        Boxes.clear();
        Answer = c.answer;
        TNUQEditorField *field = Field("contactname");
        QLineEdit *edit = StartTyping(false, QString::fromLatin1(c.typed));
        ASSERT_TRUE(edit);
        if (c.shown == SameNewer) {
            Exec("update disp_order set contactname='Cy' where order_id=1");
            ShowOrder();
        } else {
            ShowNextOrder(c.shown == NextReplaced);
        }
        ASSERT_EQ(edit->text(), QLatin1String(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_EQ(Boxes.filter(QStringLiteral("changed meanwhile")).size(), c.asked ? 1 : 0)
            << Boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Boxes.size(), c.asked ? 1 : 0);
        if (c.saved) {
            ASSERT_EQ(Posted.size(), 1u);
            EXPECT_EQ(Posted[0], (Updates{{"contactname", c.typed}}));
            EXPECT_EQ(PostedIds[0], (std::vector<std::intptr_t>{1})) << "the first order only";
        } else {
            EXPECT_TRUE(Posted.empty());
        }
        EXPECT_EQ(field->Value, QLatin1String(c.value));
        EXPECT_TRUE(NoUpdatesLeft()) << "a save leaves no update behind";
        QApplication::processEvents();
    }
}

// An editor opened on order 1 and left without a change while a change
// from the server took order 1 out of the grid and showed the next order,
// with the same value: nothing was typed, so nothing is saved (order 1 may
// hold another dispatcher's newer value by now), and nothing is asked.
TEST_F(RecordEditorTest, NothingTypedWhileTheNextOrderShowsTheSameValueSavesNothing)
{
    Exec("insert into disp_staff (JUBNETRECORDID, staff_id, name, xtype) values "
         "(1, 5, 'Bob', 'Delivery')");
    Exec("insert into disp_serv (JUBNETRECORDID, serv_id, area_id, staff_id) values "
         "(1, 1, 12, 5)");
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status, area_id, staff_id, xtype, "
         "contactname) values (2, 2, 'Hold', 12, 5, 'Delivery', 'Bea')");
    StaffNames->Add("Bob", 5);
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    TNUQDBEditor &grid = *Editor.PropertyGrid;
    for (const char *name : {"staff_id", "contactname"}) {
        SCOPED_TRACE(name);
        Exec("update disp_order set area_id=12, staff_id=5, contactname='Bea' where order_id=1");
        Book.Clear();
        AddRecords(1);
        ShowOrder();
        Posted.clear();
        Boxes.clear();
        TNUQEditorField *field = Field(name);
        grid.setFocus();
        grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
        ASSERT_TRUE(grid.StartEdit());
        QWidget *editor = grid.GetEditorControl();
        ASSERT_TRUE(editor);
        // Another dispatcher changes order 1; it leaves the filtered grid.
        Exec("update disp_order set staff_id=0, contactname='Cy' where order_id=1");
        ShowNextOrder(false);
        grid.CommitEdit(editor);
        EXPECT_TRUE(Posted.empty())
            << (Posted.empty() ? "" : Posted[0][0].first + "=" + Posted[0][0].second);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
        QApplication::processEvents();
    }
}

// Saving the new person takes the order out of a grid filtered by its old
// person, and the grid shows the next order while the save is still running:
// the field then shows that order's person, not the one picked for the first.
TEST_F(RecordEditorTest, APickSavedWhileTheNextOrderIsShownLeavesThatOrdersValue)
{
    Exec("insert into disp_staff (JUBNETRECORDID, staff_id, name, xtype) values "
         "(1, 5, 'Bob', 'Delivery')");
    Exec("insert into disp_serv (JUBNETRECORDID, serv_id, area_id, staff_id) values "
         "(1, 1, 12, 5)");
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status, area_id, staff_id, xtype) "
         "values (2, 2, 'Hold', 12, 5, 'Delivery')");
    Exec("update disp_order set area_id=12, staff_id=5 where order_id=1");
    StaffNames->Add("Bob", 5);
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    TNUQDBEditor &grid = *Editor.PropertyGrid;
    ShowOrder();
    TNUQEditorField *field = Field("staff_id");
    ASSERT_EQ(field->Value, QLatin1String("Bob"));
    const auto post = Book.OnPost;
    Book.OnPost = [&](TABook &book, int code) {
        const int result = post(book, code);
        Book.Item(0)->SetValue(0, 2);
        Query.Open("select * from disp_order where order_id=2");
        Editor.LoadFromDataSet(&Query);
        return result;
    };
    grid.setFocus();
    grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
    ASSERT_TRUE(grid.StartEdit());
    auto *combo = qobject_cast<QComboBox *>(grid.GetEditorControl());
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->currentText(), QLatin1String("Bob"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Empty")));
    grid.CommitEdit(combo);
    ASSERT_EQ(Posted.size(), 1u);
    EXPECT_EQ(Posted[0], (Updates{{"staff_id", "0"}}));
    EXPECT_EQ(PostedIds[0], (std::vector<std::intptr_t>{1}));
    EXPECT_EQ(Changes, (std::vector<QString>{QStringLiteral("staff_id")}));
    EXPECT_EQ(field->Value, QLatin1String("Bob")) << "order 2's person";
    EXPECT_EQ(field->ValueId, 5);
}

// The grid moved on to the next order while the dispatcher answered the
// question that follows a new customer or served area (a change from the
// server took the order out of a filtered list): the answer is for the
// order the value was given for, and the next order keeps its own values.
TEST_F(RecordEditorTest, AQuestionAnsweredWhileTheNextOrderIsShownSavesTheFirstOrder)
{
    Exec("insert into disp_cust (JUBNETRECORDID, cust_id, name, company, area_id, homelon, "
         "homelat, city, state, zipcode, country) values "
         "(1, 5, 'Eve', 'Acme', 12, -99.5, 31.25, 'Austin', 'TX', '73301', 'USA')");
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status, cust_id, area_id) values "
         "(2, 2, 'Hold', 0, 0)");
    const struct
    {
        const char *field;
        const char *text;
        std::int32_t id;
        std::size_t updates; // posted for order 1: the value and what it brings
        bool replaced;       // the book's record is replaced; else renumbered
    } cases[] = {{"cust_id", "Acme", 5, 22, true},
                 {"cust_id", "Acme", 5, 22, false},
                 {"area_id", "North", 12, 3, true},
                 {"area_id", "North", 12, 3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.replaced ? ", replaced" : ", renumbered"));
        Book.Clear();
        AddRecords(1);
        ShowOrder();
        Posted.clear();
        PostedIds.clear();
        const bool replaced = c.replaced;
        WhileAsked = [&, replaced] {
            WhileAsked = nullptr;
            ShowNextOrder(replaced);
        };
        EXPECT_FALSE(Accept(c.field, QLatin1String(c.text), c.id));
        ASSERT_EQ(PostedIds.size(), 1u);
        EXPECT_EQ(PostedIds[0], (std::vector<std::intptr_t>{1}));
        ASSERT_EQ(Posted[0].size(), c.updates);
        EXPECT_EQ(Posted[0][0],
                  (std::pair<std::string, std::string>{c.field, std::to_string(c.id)}));
        EXPECT_EQ(Field(c.field)->ValueId, 0) << "order 2's value";
    }
}

// The order being edited was deleted by another client, and the grid moved on
// to the next one or (a dialog's own record) kept showing it: what was typed
// is neither saved onto the deleted order nor onto the one shown now, and the
// dispatcher is told why.
TEST_F(RecordEditorTest, AValueTypedForAnOrderDeletedMeanwhileIsNotSavedAndSaysSo)
{
    Exec("insert into disp_order (JUBNETRECORDID, order_id, status, contactname, ord_notes) "
         "values (2, 2, 'Hold', 'Ann', 'second order')");
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    const QString told = QStringLiteral(
        "Editor|This item was deleted meanwhile by another user.\nYour text is not saved.|48");
    const struct
    {
        const char *how;
        bool notes;   // typed into the notes; else into the contact name
        bool movesOn; // order 2 is shown then; else order 1 stays shown
        const char *shown;
    } cases[] = {{"contact name, next order shown", false, true, "Ann"},
                 {"notes, next order shown", true, true, "Ann"},
                 {"contact name, order still shown", false, false, "Bea"},
                 {"notes, order still shown", true, false, "Bea"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        const bool notes = c.notes;
        Exec("delete from disp_order where order_id=1");
        Exec("insert into disp_order (JUBNETRECORDID, order_id, status, contactname) values "
             "(1, 1, 'Hold', 'Bea')");
        Book.Clear();
        AddRecords(1);
        ShowOrder();
        Posted.clear();
        Boxes.clear();
        TNUQEditorField *field = Field("contactname");
        QLineEdit *edit =
            StartTyping(notes, notes ? QStringLiteral("for the first") : QStringLiteral("Zed"));
        ASSERT_TRUE(notes || edit);
        // Another client deletes order 1.
        Exec("delete from disp_order where order_id=1");
        if (c.movesOn) {
            Book.Item(0)->SetValue(0, 2);
            Query.Open("select * from disp_order where order_id=2");
            Editor.LoadFromDataSet(&Query);
        }
        FinishTyping(notes, edit);
        EXPECT_TRUE(Posted.empty()) << "nothing is saved for a deleted order";
        EXPECT_EQ(Boxes.join(QLatin1Char('\n')), told) << "only what happened is told";
        EXPECT_EQ(field->Value, QLatin1String(c.shown));
        if (notes && c.movesOn) {
            EXPECT_EQ(Editor.NotesMemo->toPlainText(), QLatin1String("second order"));
        }
        QApplication::processEvents();
    }
}

// Two orders are selected and another client deletes one of them before the
// grid's next refresh: what is typed is saved onto the order that is left.
// A save that named the deleted order too would be refused whole by the
// server, and the typed value lost for both.
TEST_F(RecordEditorTest, AValueTypedForSeveralOrdersGoesToThoseLeftWhenOneIsDeletedMeanwhile)
{
    Exec("update disp_order set contactname='Bea' where order_id=1");
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    const struct
    {
        const char *how;
        bool notes; // typed into the notes; else into the contact name
        Updates posted;
    } cases[] = {{"contact name", false, {{"contactname", "Zed"}}},
                 {"notes", true, {{"ord_notes", "for both"}}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        Exec("delete from disp_order where order_id=2");
        Exec("insert into disp_order (JUBNETRECORDID, order_id, status, contactname) values "
             "(2, 2, 'Hold', 'Bea')");
        Book.Clear();
        AddRecords(2);
        ShowOrder();
        Posted.clear();
        PostedIds.clear();
        Boxes.clear();
        TNUQEditorField *field = Field("contactname");
        QLineEdit *edit =
            StartTyping(c.notes, c.notes ? QStringLiteral("for both") : QStringLiteral("Zed"));
        ASSERT_TRUE(c.notes || edit);
        // Another client deletes order 2; the selection still holds it.
        Exec("delete from disp_order where order_id=2");
        FinishTyping(c.notes, edit);
        ASSERT_EQ(Posted.size(), 1u);
        EXPECT_EQ(Posted[0], c.posted);
        EXPECT_EQ(PostedIds[0], std::vector<std::intptr_t>{1}) << "only the order left";
        EXPECT_TRUE(Boxes.isEmpty());
        if (!c.notes) {
            EXPECT_EQ(field->Value, QLatin1String("Zed")) << "the saved value shows";
        }
        EXPECT_TRUE(NoUpdatesLeft()) << "a save leaves no update behind";
        QApplication::processEvents();
    }
}

// A text longer than the cache keeps of the field is not taken by the edit,
// so nothing typed is cut unseen when it is stored.
TEST_F(RecordEditorTest, TextEditorsTakeNoMoreThanTheFieldKeeps)
{
    AddRecords(1);
    ShowOrder();
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    TNUQDBEditor &grid = *Editor.PropertyGrid;
    const QString typed = QString(200, QChar(0x00e9)); // "é", two bytes each
    const struct
    {
        const char *field;
        int kept; // CHARACTER(n) of the cache table
    } cases[] = {{"contactname", 128}, {"zip", 32}, {"city", 128}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        TNUQEditorField *field = Field(c.field);
        ASSERT_TRUE(field->Editable);
        grid.setFocus();
        grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
        ASSERT_TRUE(grid.StartEdit());
        QLineEdit *edit = qobject_cast<QLineEdit *>(grid.GetEditorControl());
        if (auto *combo = qobject_cast<QComboBox *>(grid.GetEditorControl()))
            edit = combo->lineEdit();
        ASSERT_TRUE(edit);
        edit->clear();
        edit->insert(typed);
        EXPECT_EQ(edit->text().size(), c.kept);
        grid.CancelEdit();
    }

    // A value already longer is shown whole and can be edited.
    TNUQEditorField *field = Field("contactname");
    field->SetValue(QString(150, QLatin1Char('x')));
    grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
    ASSERT_TRUE(grid.StartEdit());
    auto *edit = qobject_cast<QLineEdit *>(grid.GetEditorControl());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text().size(), 150);
    grid.CancelEdit();
}

// Personnel notes are a text field of 250 characters: the memo takes no more,
// so nothing typed or pasted is cut off unseen when it is saved. Orders' notes
// are a memo without a limit.
TEST_F(RecordEditorTest, NotesTakeNoMoreThanTheirFieldKeeps)
{
    TABook staff;
    FillOnePerson(staff);
    Editor.SetBook(&staff);
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    QPlainTextEdit &memo = *Editor.NotesMemo;
    memo.setFocus();
    QApplication::processEvents();
    const auto paste = [&memo](const QString &text) {
        QApplication::clipboard()->setText(text);
        memo.paste();
    };
    const auto type = [&memo](const QString &text) {
        for (const QChar c : text) {
            const int key = c == QLatin1Char('\n') ? Qt::Key_Return : Qt::Key_unknown;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                            key == Qt::Key_Return ? QStringLiteral("\r") : QString(c));
            QApplication::sendEvent(&memo, &press);
        }
    };

    const QString start(240, QLatin1Char('a'));
    paste(start);
    paste(QStringLiteral("0123456789abcdef")); // running past the end
    const QString full = start + QStringLiteral("0123456789");
    EXPECT_EQ(memo.toPlainText(), full);
    memo.undo(); // the paste goes back whole
    EXPECT_EQ(memo.toPlainText(), start);
    memo.redo();
    EXPECT_EQ(memo.toPlainText(), full);
    memo.undo();
    paste(QString(9, QLatin1Char('b')) + QChar(0xd83d) + QChar(0xde00));
    const QString kept = start + QString(9, QLatin1Char('b')); // no half character
    EXPECT_EQ(memo.toPlainText(), kept);
    memo.moveCursor(QTextCursor::Start);
    type(QStringLiteral("x\ny"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("x") + kept);
    memo.moveCursor(QTextCursor::End);
    memo.moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
    type(QStringLiteral("z")); // in place of the selection
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("x") + kept.chopped(1) + QStringLiteral("z"));

    Editor.PropertyGrid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(Posted.size(), 1u);
    EXPECT_EQ(Posted[0], (Updates{{"dsc", memo.toPlainText().toStdString()}}));

    // Notes shown whole even when longer; nothing more goes in.
    const QString longer(300, QLatin1Char('n'));
    Editor.SetNotesText(longer);
    memo.moveCursor(QTextCursor::End);
    type(QStringLiteral("m"));
    paste(QStringLiteral("more"));
    EXPECT_EQ(memo.toPlainText(), longer);
    memo.moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
    paste(QStringLiteral("ab")); // in place of one character: nothing fits
    EXPECT_EQ(memo.toPlainText(), longer);

    Editor.SetBook(&Book);
    memo.setFocus();
    QApplication::processEvents();
    paste(QString(400, QLatin1Char('o')));
    type(QStringLiteral("p"));
    EXPECT_EQ(memo.toPlainText(), QString(400, QLatin1Char('o')) + QStringLiteral("p"));
    QApplication::clipboard()->clear();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
}

// A paste with nothing on the clipboard (nothing copied yet, or the program
// that copied has ended) leaves the notes as they are, with a limit or without.
TEST_F(RecordEditorTest, PastingFromAnEmptyClipboardLeavesTheNotes)
{
    TABook staff;
    FillOnePerson(staff);
    Editor.show();
    QPlainTextEdit &memo = *Editor.NotesMemo;
    for (TABook *book : {&Book, &staff}) {
        Editor.SetBook(book);
        Editor.SetNotesText(QStringLiteral("kept"));
        memo.setFocus();
        // What the desktop's clipboard offers when it holds nothing.
        QApplication::clipboard()->setMimeData(new QMimeData);
        memo.moveCursor(QTextCursor::End);
        memo.paste();
        EXPECT_EQ(memo.toPlainText(), QStringLiteral("kept")) << book->TableName;
    }
    QApplication::clipboard()->clear();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecordEditorTest, SwitchingOffWhileNotesAreTypedPostsNothing)
{
    ShowOrder();
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    Editor.NotesMemo->setFocus();
    QApplication::processEvents();
    Editor.NotesMemo->setPlainText(QStringLiteral("typed"));
    Editor.SetActive(false);
    QApplication::processEvents();
    EXPECT_TRUE(Posts.empty());
    EXPECT_TRUE(Editor.NotesMemo->toPlainText().isEmpty());
}

TEST_F(RecordEditorTest, ARecordIsShownWithNamesDurationsAndFixedWords)
{
    AreaNames->Add("North (TX)", 12);
    struct Case
    {
        const char *set;
        const char *field;
        const char *text;
        std::int32_t id;
    };
    const Case cases[] = {
        {"timetowork=14", "timetowork", "01:00", 60},
        {"timetowork=15", "timetowork", "00:15", 15},
        {"timetowork=44", "timetowork", "00:30", 30},
        {"timetowork=300", "timetowork", "05:00", 300},
        {"timetowork=301", "timetowork", "01:00", 60},
        {"area_id=0, longitude=0", "area_id", "Empty", 0},
        {"area_id=0, longitude=-97.5", "area_id", "Not served", 0},
        {"area_id=12", "area_id", "North (TX)", 12},
        {"area_id=-98", "area_id", "Unknown", -98},
        {"area_id=-99", "area_id", "Search process...", -99},
        {"area_id=-150", "area_id", "Search process...", -150},
        {"status=''", "status", "Unknown", 0},
        {"status='Hodl'", "status", "Unknown", 0},
        {"status='hold'", "status", "hold", 0},
        {"staff_id=77", "staff_id", "Unknown", 77},
        {"staff_id=0", "staff_id", "Empty", 0},
        {"contactname='Ann'", "contactname", "Ann", 0},
    };
    for (const Case &c : cases) {
        Exec(QByteArray("update disp_order set ") + c.set + " where order_id=1");
        ShowOrder();
        EXPECT_EQ(Field(c.field)->Value, QLatin1String(c.text)) << c.set;
        EXPECT_EQ(Field(c.field)->ValueId, c.id) << c.set;
    }
    Editor.LoadFromDataSet(nullptr);
    EXPECT_TRUE(Field("contactname")->Value.isEmpty());
    EXPECT_TRUE(Editor.NotesMemo->toPlainText().isEmpty());
}

TEST_F(RecordEditorTest, EditorsAndPickListsByFieldName)
{
    ShowOrder();
    EXPECT_TRUE(Style("status"));
    EXPECT_EQ(Field("status")->EditStyle, esPickList);
    EXPECT_EQ(PickTexts(),
              (std::vector<std::string>{"Ordered", "Hold", "Scheduled", "Completed", "Deleted"}));
    EXPECT_EQ(Editor.PropertyGrid->PickList.IndexOfObject(1), -1);
    Style("timetowork");
    EXPECT_EQ(PickTexts().size(), 8u);
    EXPECT_EQ(Editor.PropertyGrid->PickList.Objects(3), 60);
    Style("xtype");
    EXPECT_EQ(PickTexts(), (std::vector<std::string>{"Sales", "Delivery"}));
    Style("area_id");
    EXPECT_EQ(PickTexts(), (std::vector<std::string>{"Empty", "North (TX)"}));
    Style("state");
    EXPECT_EQ(PickTexts(), (std::vector<std::string>{"AL", "TX"}));
    Style("appointment");
    EXPECT_EQ(Field("appointment")->EditStyle, esDateTime);
    Style("deadline");
    EXPECT_EQ(Field("deadline")->EditStyle, esDate);
    Style("contactstart");
    EXPECT_EQ(Field("contactstart")->EditStyle, esTime);
    Style("address");
    EXPECT_EQ(Field("address")->EditStyle, esText);

    // Cities of the shown state, one per name whatever its case.
    Style("city");
    EXPECT_EQ(Field("city")->EditStyle, esPickEdit);
    EXPECT_EQ(PickTexts(), (std::vector<std::string>{"AUSTIN", "Dallas", "O'Brien"}));
    Field("contactstate")->SetValue(QString());
    Style("contactcity");
    EXPECT_TRUE(PickTexts().empty());
    Field("state")->SetValue(QStringLiteral("TX' or '1'='1"));
    Style("city");
    EXPECT_TRUE(PickTexts().empty());

    // Without records nothing opens.
    Book.Clear();
    EXPECT_FALSE(Style("status"));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Editor|Item is not selected.|64")});
    EXPECT_FALSE(Accept("contactname", QStringLiteral("x")));
    EXPECT_EQ(Boxes.size(), 2);
}

TEST_F(RecordEditorTest, PersonnelListFollowsTypeAndServedArea)
{
    Exec("insert into disp_staff (JUBNETRECORDID, staff_id, name, xtype) values "
         "(1, 1, 'Bob', 'Delivery'), (2, 2, 'Cid', 'Sales'), (3, 3, 'Dan', 'Delivery')");
    Exec("insert into disp_serv (JUBNETRECORDID, serv_id, area_id, staff_id) values "
         "(1, 1, 12, 1), (2, 2, 12, 2)");
    ShowOrder();
    Field("area_id")->ValueId = 12;
    QVariantList values;
    EXPECT_EQ(Editor.StaffListQuery(&values),
              "select staff_id,name,xtype from disp_staff where name<>'' and xtype=? AND EXISTS "
              "( select staff_id from disp_serv where staff_id=disp_staff.staff_id and "
              "area_id=?)  order by xtype,name");
    EXPECT_EQ(values, (QVariantList{QByteArray("Delivery"), qint64(12)}));
    Style("staff_id");
    EXPECT_EQ(PickTexts(), (std::vector<std::string>{"Empty", "Bob"}));

    Field("area_id")->ValueId = 0; // "Empty": area 0, normally nobody
    Style("staff_id");
    EXPECT_EQ(PickTexts(), (std::vector<std::string>{"Empty"}));
    Field("area_id")->ValueId = -1; // no area filter
    Field("xtype")->SetValue(QString());
    values.clear();
    EXPECT_EQ(Editor.StaffListQuery(&values),
              "select staff_id,name,xtype from disp_staff where name<>''  order by xtype,name");
    Style("staff_id");
    EXPECT_EQ(PickTexts(), (std::vector<std::string>{"Empty", "Bob", "Dan", "Cid"}));
}

TEST_F(RecordEditorTest, DiscountsPricesAndCostsAreNormalised)
{
    const std::pair<const char *, const char *> cases[][2] = {
        {{"item_disc", "150"}, {"item_disc", "100"}},
        {{"item_disc", "-3"}, {"item_disc", "0"}},
        {{"item_disc", "3.456"}, {"item_disc", "3.46"}},
        {{"item_disc", "12.50"}, {"item_disc", "12.5"}},
        {{"item_price", "-1"}, {"item_price", "0.00"}},
        {{"item_cost", "7"}, {"item_cost", "7.00"}},
    };
    for (const auto &c : cases) {
        Posted.clear();
        ASSERT_TRUE(Accept(c[0].first, QLatin1String(c[0].second)));
        ASSERT_EQ(Posted.size(), 1u);
        EXPECT_EQ(Posted[0], (Updates{{c[1].first, c[1].second}})) << c[0].second;
        EXPECT_EQ(Field(c[0].first)->EditText, QLatin1String(c[1].second));
    }
}

TEST_F(RecordEditorTest, ATextThatIsNoNumberIsRefusedAndNothingPosted)
{
    Field("longitude"); // a number column of the table
    ShowOrder();
    for (const char *name : {"item_price", "item_disc", "longitude"}) {
        Field(name)->SetValue(QStringLiteral("204.53"));
        for (const char *typed : {"12.5o", "abc", "1,000.5"}) {
            SCOPED_TRACE(std::string(name) + " " + typed);
            Boxes.clear();
            EXPECT_FALSE(Accept(name, QLatin1String(typed)));
            ASSERT_EQ(Boxes.size(), 1);
            EXPECT_EQ(Boxes[0],
                      QStringLiteral("Editor|\"%1\" is not a number.\nThe previous value is "
                                     "kept.|48")
                          .arg(QLatin1String(typed)));
            EXPECT_EQ(Field(name)->Value, QStringLiteral("204.53"));
        }
    }
    EXPECT_TRUE(Posts.empty());
    // An emptied price is no typing slip: it is cleared to 0.00.
    ASSERT_TRUE(Accept("item_price", QString()));
    ASSERT_EQ(Posted.size(), 1u);
    EXPECT_EQ(Posted[0], (Updates{{"item_price", "0.00"}}));
}

TEST_F(RecordEditorTest, NumbersShowInTheLocaleAndArePostedWithAPoint)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // TearDown puts it back
    Exec("update disp_order set longitude=-97.5 where order_id=1");
    Field("longitude");
    ShowOrder();
    EXPECT_EQ(Field("longitude")->Value, QStringLiteral("-97,5"));
    const struct
    {
        const char *field, *typed, *posted, *shown;
    } cases[] = {
        {"item_price", "12.50", "12.50", "12,50"}, {"item_price", "12,5", "12.50", "12,50"},
        {"item_disc", "3,456", "3.46", "3,46"},    {"longitude", "-96,25", "-96.25", "-96,25"},
        {"contactname", "A,B", "A,B", "A,B"},
    };
    for (const auto &c : cases) {
        Posted.clear();
        Field(c.field)->SetValue(QString()); // a change each time
        ASSERT_TRUE(Accept(c.field, QLatin1String(c.typed))) << c.typed;
        ASSERT_EQ(Posted.size(), 1u);
        EXPECT_EQ(Posted[0], (Updates{{c.field, c.posted}})) << c.typed;
        EXPECT_EQ(Field(c.field)->Value, QLatin1String(c.shown)) << c.typed;
    }
}

TEST_F(RecordEditorTest, AnUnchangedValueIsPostedOnlyForSeveralRecords)
{
    ShowOrder();
    Field("contactname")->SetValue(QStringLiteral("Ann"));
    EXPECT_FALSE(Accept("contactname", QStringLiteral("Ann")));
    EXPECT_TRUE(Posts.empty());

    Exec("insert into disp_order (JUBNETRECORDID, order_id, status) values (2, 2, 'Hold'), "
         "(3, 3, 'Hold')");
    AddRecords(2);
    EXPECT_TRUE(Accept("contactname", QStringLiteral("Ann")));
    ASSERT_EQ(Posts, std::vector<int>{101});
    EXPECT_EQ(Posted[0].size(), 3u);
    EXPECT_EQ(Changes, std::vector<QString>{QStringLiteral("contactname")});
    EXPECT_EQ(Book.Item(0)->GetUpdates().Count(), 0);

    // Ids of pick lists are written as numbers, statuses as text.
    Posted.clear();
    EXPECT_TRUE(Accept("staff_id", QStringLiteral("Bob"), 4));
    EXPECT_TRUE(Accept("status", QStringLiteral("Hold")));
    EXPECT_EQ(Posted[0][0], (std::pair<std::string, std::string>{"staff_id", "4"}));
    EXPECT_EQ(Posted[1][0], (std::pair<std::string, std::string>{"status", "Hold"}));
}

TEST_F(RecordEditorTest, ANewCustomerMayBringItsContactAndPlace)
{
    Exec("insert into disp_cust (JUBNETRECORDID, cust_id, name, company, area_id, homelon, "
         "homelat, city, state, zipcode, country) values "
         "(1, 5, 'Eve', 'Acme', 12, -99.5, 31.25, 'Austin', 'TX', '73301', 'USA'),"
         "(2, 6, 'Fay', '', -120, -97, 30, 'Waco', 'TX', '', 'USA')");
    const QString question =
        QStringLiteral("Set customer information|Do you want to change order properties ( "
                       "Contact,\u0410ddress,Area...)\naccordingly with new customer ?|36");
    ShowOrder();
    ASSERT_TRUE(Accept("cust_id", QStringLiteral("Acme"), 5));
    EXPECT_EQ(Boxes, QStringList{question});
    const Updates &copy = Posted.at(0);
    ASSERT_EQ(copy.size(), 22u);
    EXPECT_EQ(copy[0], (std::pair<std::string, std::string>{"cust_id", "5"}));
    EXPECT_EQ(copy[1], (std::pair<std::string, std::string>{"area_id", "12"}));
    EXPECT_EQ(copy[2], (std::pair<std::string, std::string>{"longitude", "-99.5"}));
    EXPECT_EQ(copy[3], (std::pair<std::string, std::string>{"latitude", "31.25"}));
    EXPECT_EQ(copy[4], (std::pair<std::string, std::string>{"contactcomp", "Acme"}));
    EXPECT_EQ(copy[21], (std::pair<std::string, std::string>{"city", "Austin"}));

    // A customer whose area search is pending gives neither area nor position.
    ASSERT_TRUE(Accept("cust_id", QStringLiteral("Fay"), 6));
    EXPECT_EQ(Posted.at(1).size(), 19u);
    EXPECT_EQ(Posted.at(1)[1].first, "contactcomp");

    // No: only the id. "Empty": no question.
    Answer = platform::IDNO;
    ASSERT_TRUE(Accept("cust_id", QStringLiteral("Acme"), 5));
    EXPECT_EQ(Posted.at(2), (Updates{{"cust_id", "5"}}));
    ASSERT_TRUE(Accept("cust_id", QStringLiteral("Empty"), 0));
    EXPECT_EQ(Posted.at(3), (Updates{{"cust_id", "0"}}));
    EXPECT_EQ(Boxes.size(), 3);

    // Without the right on the served area the copy is not offered.
    LoadRights({{"disp_order", nullptr, 15}, {"disp_order", "area_id", 1}});
    Answer = platform::IDYES;
    ASSERT_TRUE(Accept("cust_id", QStringLiteral("Fay"), 6));
    EXPECT_EQ(Posted.at(4), (Updates{{"cust_id", "6"}}));
    EXPECT_EQ(Boxes.size(), 3);
}

TEST_F(RecordEditorTest, AnotherServedAreaAsksAndMovesTheRecordToItsCentre)
{
    const QString question = QStringLiteral(
        "Warning.|System will set the geographical points \nof selected item as the central "
        "point of served area.\nTo set  coordinates properly, please, edit \nthe address and "
        "press 'Area' button.\n\nDo you want to continue the manual setting ?|36");
    ShowOrder();
    Answer = platform::IDNO;
    EXPECT_FALSE(Accept("area_id", QStringLiteral("North (TX)"), 12));
    EXPECT_TRUE(Posts.empty());
    EXPECT_EQ(Boxes, QStringList{question});

    Answer = platform::IDYES;
    ASSERT_TRUE(Accept("area_id", QStringLiteral("North (TX)"), 12));
    EXPECT_EQ(Posted.at(0), (Updates{{"area_id", "12"}, {"longitude", "-99"}, {"latitude", "31"}}));
    ASSERT_TRUE(Accept("area_id", QStringLiteral("Empty"), 0));
    EXPECT_EQ(Posted.at(1), (Updates{{"area_id", "0"}}));
    EXPECT_EQ(Boxes.size(), 2);

    Exec("insert into disp_cust (JUBNETRECORDID, cust_id, name) values (1, 1, 'Cid')");
    TABook customers;
    customers.SetTableName("disp_cust");
    customers.OnPost = Book.OnPost;
    customers.Add(new TABookItem);
    customers.Item(0)->SetValue(0, 1);
    Editor.SetBook(&customers);
    ASSERT_TRUE(Accept("area_id", QStringLiteral("North (TX)"), 12));
    EXPECT_EQ(Posted.at(2), (Updates{{"area_id", "12"},
                                     {"homelon", "-99"},
                                     {"homelon2", "-99"},
                                     {"homelat", "31"},
                                     {"homelat2", "31"}}));
    Editor.SetBook(&Book);
}

TEST_F(RecordEditorTest, ACustomerNumberOpensTheFastFindAndAFailedPostShowsNothing)
{
    ShowOrder();
    EXPECT_FALSE(Accept("cust_no", QStringLiteral("C-17")));
    EXPECT_FALSE(Accept("cust_no", QString()));
    EXPECT_TRUE(Posts.empty());
    // Only the fast find's own word that offline it could not ask the server.
    EXPECT_EQ(Boxes, QStringList{"Auto search|Unknown error while finding process.|16"});
    // The number opened one fast-find dialog (an empty one none); it goes
    // before the next case.
    EXPECT_EQ(ModalForms->Count(), 1);
    while (ModalForms->Count() > 0)
        delete ModalForms->Top();

    PostResult = 0;
    EXPECT_FALSE(Accept("contactname", QStringLiteral("Zed")));
    EXPECT_EQ(Posts.size(), 1u);
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(Book.Item(0)->GetUpdates().Count(), 0);
}

// A list-only editor whose value matches no entry shows entry 0, but leaving
// it without a pick changes nothing.
TEST_F(RecordEditorTest, AnUnlistedValueIsNotReplacedByLeavingTheList)
{
    LoadRights({{"disp_order", nullptr, 15}});
    Editor.SetAccess(AccessRights);
    Editor.show();
    QApplication::setActiveWindow(&Editor);
    TNUQDBEditor &grid = *Editor.PropertyGrid;
    const std::pair<const char *, const char *> cases[] = {
        {"staff_id=77", "staff_id"},      // a person not in the list
        {"area_id=-1", "area_id"},        // an unknown area
        {"area_id=-99", "area_id"},       // a pending search
        {"status='Hodl'", "status"},      // "Unknown"
        {"timetowork=200", "timetowork"}, // 03:15, longer than the list
    };
    for (const auto &[set, name] : cases) {
        Exec(QByteArray("update disp_order set ") + set + " where order_id=1");
        ShowOrder();
        TNUQEditorField *field = Field(name);
        const QString shown = field->Value;
        ASSERT_TRUE(field->Editable) << name;
        grid.setFocus();
        grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(field)));
        ASSERT_TRUE(grid.StartEdit()) << set;
        grid.CommitEdit(grid.GetEditorControl());
        EXPECT_TRUE(Posts.empty()) << set;
        EXPECT_EQ(field->Value, shown) << set;
        QApplication::processEvents();
    }
}

TEST_F(RecordEditorTest, TheWaitMarkCoversTheCityCellOnlyWhileTheListIsRead)
{
    ShowOrder();
    Editor.show();
    TNUQDBEditor &grid = *Editor.PropertyGrid;
    TNUQEditorField *city = Field("city");
    grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(city)));
    Editor.DrawWaitText();
    QRect caption;
    QRect value;
    ASSERT_TRUE(grid.GetFieldRects(city, caption, value));
    QWidget *mark = nullptr;
    for (QWidget *child : grid.viewport()->findChildren<QWidget *>())
        if (child->isVisible() && child->geometry() == value)
            mark = child;
    ASSERT_NE(mark, nullptr);
    const QImage picture = mark->grab().toImage();
    bool blue = false;
    for (int x = 0; x < picture.width() && !blue; ++x)
        for (int y = 0; y < picture.height() && !blue; ++y)
            blue = picture.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);
    Editor.FillPickList(QStringLiteral("city"));
    EXPECT_FALSE(mark->isVisible());
}

TEST_F(RecordEditorTest, NotesOfAMissingFieldAreEmptyAndLogged)
{
    std::vector<std::string> reports;
    const auto saved = AOnGlobalError;
    AOnGlobalError = [&](const std::string &report) { reports.push_back(report); };
    Query.SetDatabaseName(Alias);
    Query.Open("select * from disp_order where order_id=1");
    EXPECT_EQ(TKT_MultiEditor::GetMemoStringValue(&Query, "contactname"), QString());
    EXPECT_TRUE(reports.empty()); // not a blob: empty, nothing wrong
    EXPECT_EQ(TKT_MultiEditor::GetMemoStringValue(&Query, "nope"), QString());
    AOnGlobalError = saved;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("nope"), std::string::npos);
    EXPECT_NE(reports[0].find("\nTKT_MultiEditor::GetMemoStringValue"), std::string::npos);
}

TEST(RecordEditorLayout, TheGridTakesWhatTheNotesBoxLeaves)
{
    // The new-record dialog's editor is small: the notes must not take the
    // larger part of it.
    TKT_MultiEditor editor;
    editor.resize(370, 350);
    editor.show();
    QApplication::processEvents();
    const int notes = editor.NotesBox->height();
    EXPECT_EQ(notes, 105);
    EXPECT_GE(editor.PropertyGrid->height(), 350 - notes - 4);
    // The box keeps its height while the panel grows; the grid gains.
    editor.resize(370, 550);
    QApplication::processEvents();
    EXPECT_EQ(editor.NotesBox->height(), notes);
    EXPECT_GE(editor.PropertyGrid->height(), 550 - notes - 4);
}

} // namespace
