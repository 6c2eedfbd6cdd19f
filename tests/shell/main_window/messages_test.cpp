// The record editor bound to the orders grid against the test server: an
// edit made in the editor reaches the server as one entry and is marked as
// edited here; a field the user may not change cannot be opened; notes being
// typed survive another client's save and go out when the memo is left.

#include "online_fixture.h"

#include "platform/local_query.h"
#include "platform/local_table.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/record_editor.h"

#include <QApplication>
#include <QDockWidget>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

class RecordEditorOnline : public OnlineTest
{
protected:
    // Online with orders 5 and 6 cached and order 5 current in the grid.
    void Online(const std::string &login, const std::string &password)
    {
        OnlineWithOrders(login, password);
        if (HasFatalFailure())
            return;
        ASDMBridge &orders = *DataModule->BridgeByTable("disp_order", true);
        ASSERT_TRUE(orders.GridTable->Locate("JUBNETRECORDID", {5}));
        editor = window->PropertyEditor;
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->GetBook(), &orders.Selection);
        ASSERT_TRUE(WaitFor([&] { return Field("status") && Field("status")->Value == oldStatus; }))
            << oldStatus.toStdString();
    }

    // No box said the save was refused or failed.
    void ExpectNoRefusal()
    {
        EXPECT_TRUE(boxes
                        .filter(QRegularExpression(QStringLiteral("^(ACCESS DENIED|APPLICATION "
                                                                  "ERROR|Editor)\\|")))
                        .isEmpty())
            << boxes.join('\n').toStdString();
    }

    TNUQEditorField *Field(const char *name)
    {
        return editor->PropertyGrid->Fields.FindByName(QLatin1String(name));
    }

    // Opens the field's in-place editor; null when it cannot be edited.
    QWidget *Open(const char *name)
    {
        TNUQDBEditor &grid = *editor->PropertyGrid;
        grid.SetRow(TNUQCustomDBEditor::FieldIndexToRow(grid.VisibleFields.IndexOf(Field(name))));
        return grid.StartEdit() ? grid.GetEditorControl() : nullptr;
    }

    int SaveEntries()
    {
        int entries = 0;
        for (const QJsonObject &m : LogMessages())
            if (m.value("dir") == "in" && m.value("code").toInt() == 2)
                entries += m.value("blocks").toArray().at(0).toObject().value("entries").toInt();
        return entries;
    }

    QPointer<TKT_MultiEditor> editor;
};

TEST_F(RecordEditorOnline, AStatusChangedInTheEditorReachesTheServer)
{
    StartPeer();
    Online("dispatcher", "dispatch");
    EXPECT_EQ(window->TBEditor->windowTitle(),
              QStringLiteral(" Order/Appointment properties editor"));
    EXPECT_TRUE(editor->GetActive());
    const QString newStatus = oldStatus == QLatin1String("Hold") ? "Ordered" : "Hold";

    auto *list = qobject_cast<TAComboBox *>(Open("status"));
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(list->findText(newStatus));
    editor->PropertyGrid->CommitEdit(list);

    EXPECT_EQ(Field("status")->Value, newStatus);
    EXPECT_EQ(CacheValue("select status from disp_order where JUBNETRECORDID=5"), newStatus);
    ASSERT_TRUE(WaitFor(
        [&] { return ServerRecord(5).value(QStringLiteral("status")).toString() == newStatus; }));
    EXPECT_EQ(SaveEntries(), 1);
    // The edited mark of the grid's "!" column.
    EXPECT_EQ(CacheValue("select grid_flag from disp_order where JUBNETRECORDID=5"), "1");
    ExpectNoRefusal();
    QApplication::processEvents();
}

TEST_F(RecordEditorOnline, APlannerCannotOpenTheStatusButSavesAnotherField)
{
    StartPeer();
    Online("planner", "orders");
    EXPECT_FALSE(Field("status")->Editable);
    EXPECT_EQ(Open("status"), nullptr);

    auto *text = qobject_cast<QLineEdit *>(Open("contactname"));
    ASSERT_NE(text, nullptr);
    text->setText(QStringLiteral("Ann Planner"));
    editor->PropertyGrid->CommitEdit(text);
    EXPECT_TRUE(WaitFor([&] {
        return ServerRecord(5).value(QStringLiteral("contactname")).toString() ==
               QLatin1String("Ann Planner");
    }));
    EXPECT_EQ(ServerRecord(5).value(QStringLiteral("status")).toString(), oldStatus);
    EXPECT_EQ(SaveEntries(), 1);
    ExpectNoRefusal();
    QApplication::processEvents();
}

TEST_F(RecordEditorOnline, TypedNotesSurviveAnotherClientsSaveAndGoOutWhenLeft)
{
    StartPeer();
    showWindow = true;
    Online("dispatcher", "dispatch");
    editor->NotesMemo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->NotesMemo->hasFocus());
    const QString typed = QStringLiteral("Ring twice\nDog in the yard");
    editor->NotesMemo->setPlainText(typed);

    // Another client saves order 6; the orders table is refreshed.
    ASSERT_TRUE(peer.Command(QStringLiteral("blob disp_order 6 ord_notes 6869")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([] {
        return CacheValue("select hex(ord_notes) from disp_order where JUBNETRECORDID=6") ==
               QLatin1String("6869");
    }));
    DataModule->ProcessRefreshQueue();
    QApplication::processEvents();
    EXPECT_EQ(editor->NotesMemo->toPlainText(), typed);
    EXPECT_EQ(SaveEntries(), 0) << "nothing goes out while the memo is being edited";

    editor->PropertyGrid->setFocus();
    QApplication::processEvents();
    // A text update goes out with its terminating zero.
    const QString sent = QString::fromLatin1(typed.toUtf8().toHex() + "00");
    EXPECT_TRUE(WaitFor([&] {
        return ServerRecord(5).value("ord_notes").toObject().value("hex").toString().toLower() ==
               sent;
    })) << ServerRecord(5).value("ord_notes").toObject().value("hex").toString().toStdString();
    EXPECT_EQ(editor->NotesMemo->toPlainText(), typed);
    ExpectNoRefusal();
    QApplication::processEvents();
}

} // namespace
