// The property grid's menus and its layout settings in an INI file.
#include "property_grid_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Edit field, Fields, Copy, Paste enabled?
std::vector<bool> Enabled(TNUQCustomDBEditor &grid)
{
    // MenuPopup sets the actions' enabled states for the grid's current state, which are then read
    // by their index constants.
    grid.MenuPopup(grid.GridMenu);
    const QList<QAction *> items = grid.GridMenu->actions();
    return {items[TNUQCustomDBEditor::MenuEditField]->isEnabled(),
            items[TNUQCustomDBEditor::MenuFields]->isEnabled(),
            items[TNUQCustomDBEditor::MenuCopy]->isEnabled(),
            items[TNUQCustomDBEditor::MenuPaste]->isEnabled()};
}

} // namespace

TEST_F(PropertyGrid, GridMenuFollowsTheEditorState)
{
    using V = std::vector<bool>;
    // Paste is off while no editor is open.
    EXPECT_EQ(Enabled(grid), (V{true, true, true, false})) << "idle";
    grid.StartEdit();
    // While editing, Edit field is off and Paste on.
    EXPECT_EQ(Enabled(grid), (V{false, true, true, true})) << "text editor";
    grid.CancelEdit();
    grid.OnGetEditStyle = [](TNUQCustomDBEditor *g, TNUQEditorField *f, bool &) {
        f->EditStyle = esPickList;
        g->PickList.Clear();
        g->PickList.Add("one", 1);
    };
    grid.StartEdit();
    // A list editor turns Copy and Paste off.
    EXPECT_EQ(Enabled(grid), (V{false, true, false, false})) << "list editor";
    grid.CancelEdit();
    // Row 1 shows the now read-only field(0): Edit field goes off, Copy stays on.
    field(0)->SetEditable(false);
    EXPECT_EQ(Enabled(grid), (V{false, true, true, false})) << "not editable";
    // When inactive, every item is off.
    grid.SetActive(false);
    EXPECT_EQ(Enabled(grid), (V{false, false, false, false})) << "inactive";
}

TEST_F(PropertyGrid, FieldsMenuListsEveryFieldAndTogglesIt)
{
    // A hidden field is still listed, but unchecked.
    field(1)->SetVisible(false);
    // Two fields now share a caption, so toggling must go by the item's own field.
    field(2)->SetCaption(QStringLiteral("Name")); // same caption as field 0
    grid.MenuPopup(grid.FieldsMenu);
    const QList<QAction *> items = grid.FieldsMenu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->text(), QStringLiteral("City"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    items[1]->trigger();
    EXPECT_TRUE(field(1)->Visible);
    // The header plus three shown fields gives 4 rows.
    EXPECT_EQ(grid.RowCount(), 4);
    items[2]->trigger();
    EXPECT_FALSE(field(2)->Visible) << "its own field, not the first of that caption";
    EXPECT_TRUE(field(0)->Visible);

    // All but one field are deleted, and the menu is rebuilt at the next popup with a single
    // action.
    grid.BeginUpdate();
    while (grid.Fields.Count() > 1)
        grid.Fields.Delete(1);
    grid.EndUpdate();
    grid.MenuPopup(grid.FieldsMenu);
    EXPECT_EQ(grid.FieldsMenu->actions().size(), 1);
}

TEST_F(PropertyGrid, ShowingOrHidingAFieldKeepsWhatIsBeingTyped)
{
    std::vector<QString> accepted;
    grid.OnAcceptValue = [&accepted](TNUQCustomDBEditor *, TNUQEditorField *f, bool &accept) {
        accepted.push_back(f->EditText);
        accept = true;
    };
    // The first pass hides field 2 and the second hides field 1, the one being edited. Both commit
    // the typed text into field(1) and close the editor.
    for (const int hidden : {2, 1}) { // another field, then the one being edited
        grid.SetRow(2);
        ASSERT_TRUE(grid.StartEdit());
        auto *edit = qobject_cast<QLineEdit *>(grid.GetEditorControl());
        ASSERT_TRUE(edit);
        edit->setText(QStringLiteral("typed %1").arg(hidden));
        // The "Select fields" button takes no focus: the editor is still open.
        grid.MenuPopup(grid.FieldsMenu);
        grid.FieldsMenu->actions()[hidden]->trigger();
        EXPECT_FALSE(field(hidden)->Visible);
        EXPECT_EQ(field(1)->Value, QStringLiteral("typed %1").arg(hidden));
        EXPECT_EQ(grid.GetEditingField(), nullptr);
        // The field is shown again so the next pass starts with all three.
        field(hidden)->SetVisible(true);
    }
    // One commit per pass.
    EXPECT_EQ(accepted.size(), 2u);
}

TEST_F(PropertyGrid, SettingsRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nuq_editors6.dat"));
    field(1)->SetName(QStringLiteral("City"));
    field(1)->SetVisible(false);
    grid.SetCaptionWidth(90);
    ASSERT_TRUE(grid.SaveSettings(file, QStringLiteral("MAIN_DISP_ORDER")));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    // The key for the field named "City" is expected spelled "city_Visible", while another field's
    // key appears as "Name_Visible".
    EXPECT_TRUE(text.contains("city_Visible=0")) << text.constData();
    EXPECT_TRUE(text.contains("Name_Visible=1"));
    EXPECT_TRUE(text.contains("Caption_Width=90"));

    field(1)->SetVisible(true);
    grid.SetCaptionWidth(120);
    // The section is looked up regardless of case: saved as MAIN_DISP_ORDER, loaded as
    // main_disp_order.
    ASSERT_TRUE(grid.LoadSettings(file, QStringLiteral("main_disp_order")));
    EXPECT_FALSE(field(1)->Visible);
    EXPECT_EQ(grid.GetCaptionWidth(), 90);
}

TEST_F(PropertyGrid, SettingsInAnotherCaseMissingOrUnwritable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("editors.dat"));
    {
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        // A handwritten file with upper-case keys, CRLF line ends, a width of 5000 and a key for a
        // field named "Gone".
        raw.write("[SECT]\r\nSTATE_VISIBLE=0\r\ncaption_width=5000\r\nGone_Visible=0\r\n");
    }
    // STATE_VISIBLE=0 is expected to hide field(2) regardless of key case. The width is clamped to
    // 280, the same upper bound a drag reaches, and the "Gone" key is ignored.
    ASSERT_TRUE(grid.LoadSettings(file, QStringLiteral("Sect")));
    EXPECT_FALSE(field(2)->Visible);
    EXPECT_TRUE(field(0)->Visible) << "no key: shown";
    EXPECT_EQ(grid.GetCaptionWidth(), 280) << "clamped";

    field(2)->SetVisible(true);
    grid.SetCaptionWidth(100);
    // A missing file still reports success and leaves both visibility and width as they were.
    EXPECT_TRUE(grid.LoadSettings(dir.filePath(QStringLiteral("missing.dat")), "S"));
    EXPECT_TRUE(field(2)->Visible);
    EXPECT_EQ(grid.GetCaptionWidth(), 100);

    // An unwritable path fails, and no directory is created for it.
    EXPECT_FALSE(grid.SaveSettings(dir.filePath(QStringLiteral("no/such/dir.dat")), "S"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no"))));
}
