// The property grid's menus, copy and paste, and its layout settings.
#include "tessaly/widgets/custom_db_editor.h"

#include "platform/ini_file.h"
#include "tessaly/widgets/clipboard.h"

#include <QAction>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <exception>

namespace {

// Fields menu items carry this plus the field's index.
constexpr int FieldItemBase = 10001;

// The button's glyph: a black downward triangle in the top four rows of an
// 8 x 8 picture (7, 5, 3 and 1 pixels wide around column 3); the rest is
// transparent.
QIcon DropDownGlyph()
{
    // ARGB32 gives the picture an alpha channel, so the transparent fill stays see-through around
    // the triangle.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int row = 0; row < 4; ++row)
        for (int x = row; x <= 6 - row; ++x)
            image.setPixelColor(x, row, Qt::black);
    return QIcon(QPixmap::fromImage(image));
}

// Doubles every ampersand so a caption shows as written instead of marking a shortcut letter:
// "Cost & Tax" becomes "Cost && Tax".
QString MenuText(const QString &caption)
{
    QString text = caption;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// MenuPopup and MenuItemClick index GridMenu->actions() by MenuEditField, MenuFields, MenuCopy and
// MenuPaste, so the order of the adds below must match those constants; the separator is an action
// too and takes a place in that list.
void TNUQCustomDBEditor::BuildMenus()
{
    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    FieldsMenu = new QMenu(tr("Fields"), this);
    FieldsMenu->setObjectName(QStringLiteral("FieldsMenu"));
    // MenuPopup reuses this first action for field 0 and rebuilds the rest each time the menu
    // opens; while there are no fields it keeps this text and has no data, so MenuItemClick
    // ignores it.
    FieldsMenu->addAction(QStringLiteral("Empty"));

    QAction *edit = GridMenu->addAction(QStringLiteral("Edit field"));
    // The "Fields" entry shows FieldsMenu itself, so both list the same items.
    GridMenu->addMenu(FieldsMenu)->setText(QStringLiteral("Fields"));
    GridMenu->addSeparator();
    QAction *copy = GridMenu->addAction(QStringLiteral("Copy"));
    QAction *paste = GridMenu->addAction(QStringLiteral("Paste"));
    for (QAction *item : {edit, copy, paste})
        connect(item, &QAction::triggered, this, [this, item] { MenuItemClick(item); });
    connect(GridMenu, &QMenu::aboutToShow, this, [this] { MenuPopup(GridMenu); });
    connect(FieldsMenu, &QMenu::aboutToShow, this, [this] { MenuPopup(FieldsMenu); });

    SelectFieldsButton = new QToolButton(viewport());
    SelectFieldsButton->setObjectName(QStringLiteral("SelectFieldsButton"));
    SelectFieldsButton->setText(QStringLiteral("Select fields"));
    SelectFieldsButton->setIcon(DropDownGlyph());
    SelectFieldsButton->setIconSize(QSize(8, 8));
    SelectFieldsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SelectFieldsButton->setAutoRaise(true);
    SelectFieldsButton->setFocusPolicy(Qt::NoFocus);
    // Key_Menu in keyPressEvent clicks the button only while it is enabled.
    SelectFieldsButton->setEnabled(false);
    // Through eventFilter, a pointer entering or moving over the button drops any armed sizing and
    // its split cursor.
    SelectFieldsButton->installEventFilter(this);
    connect(SelectFieldsButton, &QToolButton::clicked, this,
            [this] { MenuItemClick(SelectFieldsButton); });
}

void TNUQCustomDBEditor::MenuPopup(QMenu *menu)
{
    if (menu == GridMenu) {
        const QList<QAction *> items = GridMenu->actions();
        TNUQEditorField *current = GetCurrentField();
        const bool editorOpen = EditingField != nullptr;
        const bool textEditorOpen = editorOpen && EditingField->EditorHandle;
        // Edit field is offered only when the current field can be edited and no editor is open
        // yet.
        items[MenuEditField]->setEnabled(CanEdit() && !editorOpen);
        items[MenuFields]->setEnabled(Active);
        // Copy stays available with no editor open or with a text editor open (one with an
        // EditorHandle); it is disabled while a picker, list or popup is open.
        items[MenuCopy]->setEnabled(Active && current && !(editorOpen && !textEditorOpen));
        // Paste needs an open text editor, since PasteValue does nothing without an EditorHandle.
        items[MenuPaste]->setEnabled(Active && current && textEditorOpen);
    } else if (menu == FieldsMenu) {
        const QList<QAction *> items = FieldsMenu->actions();
        // Everything after the first action is deleted and rebuilt, so the list always follows the
        // current Fields.
        for (int i = 1; i < items.size(); ++i)
            delete items[i];
        for (int i = 0; i < Fields.Count(); ++i) {
            QAction *item = i == 0 ? items[0] : FieldsMenu->addAction(QString());
            // The reused first action still holds the connection from the last opening; without
            // this, a single click would call MenuItemClick twice and toggle the field twice,
            // leaving it as it was.
            if (i == 0)
                item->disconnect(this);
            item->setText(MenuText(Fields[i]->Caption));
            // Field 2 carries 10003; MenuItemClick subtracts FieldItemBase to get back 2.
            item->setData(FieldItemBase + i);
            item->setCheckable(true);
            item->setChecked(Fields[i]->Visible);
            connect(item, &QAction::triggered, this, [this, item] { MenuItemClick(item); });
        }
    }
}

void TNUQCustomDBEditor::MenuItemClick(QObject *sender)
{
    if (sender == SelectFieldsButton) {
        // The menu drops from the button's bottom-left corner, mapped to screen coordinates.
        FieldsMenu->popup(SelectFieldsButton->mapToGlobal(SelectFieldsButton->rect().bottomLeft()));
        return;
    }
    auto *item = qobject_cast<QAction *>(sender);
    if (!item)
        return;
    const QList<QAction *> gridItems = GridMenu->actions();
    if (item == gridItems[MenuEditField]) {
        StartEdit();
    } else if (item == gridItems[MenuCopy]) {
        CopyValue();
    } else if (item == gridItems[MenuPaste]) {
        PasteValue();
    } else if (FieldsMenu->actions().contains(item) && item->data().isValid()) {
        // The item knows its field by position, so fields with equal
        // captions each toggle their own row.
        const int index = item->data().toInt() - FieldItemBase;
        if (index >= 0 && index < Fields.Count()) {
            // Showing or hiding a field lays the rows out anew, which closes
            // an open editor: what is being typed there is given back first.
            TNUQEditorField *toggled = Fields[index];
            // The commit runs the owner's callbacks, so the field is looked up in Fields again
            // before it is toggled.
            CommitChangedEditor();
            if (Fields.IndexOf(toggled) >= 0)
                toggled->SetVisible(!toggled->Visible);
        }
    }
}

void TNUQCustomDBEditor::CopyValue()
{
    TNUQEditorField *field = GetCurrentField();
    if (!field || !Active)
        return;
    // With a text editor open, the copy goes through the editor and takes its selection; otherwise
    // the field's whole stored value is copied.
    if (field->EditorHandle)
        field->EditorHandle->copy();
    else
        NUQ_CopyTextToClipboard(field->Value);
}

void TNUQCustomDBEditor::PasteValue()
{
    TNUQEditorField *field = GetCurrentField();
    if (field && Active && field->EditorHandle)
        field->EditorHandle->paste();
}

void TNUQCustomDBEditor::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key drops the fields menu instead (keyPressEvent).
    if (event->reason() == QContextMenuEvent::Keyboard)
        return;
    GridMenu->popup(event->globalPos());
    event->accept();
}

// Each field is stored as its Name plus "_Visible" (a field named Price gives "Price_Visible"),
// along with WantedCaptionWidth; any std::exception while writing the file makes the result false.
bool TNUQCustomDBEditor::SaveSettings(const QString &fileName, const QString &section)
{
    try {
        platform::IniFile ini(fileName);
        for (int i = 0; i < Fields.Count(); ++i)
            ini.WriteBool(section, Fields[i]->Name + QStringLiteral("_Visible"),
                          Fields[i]->Visible);
        ini.WriteInteger(section, QStringLiteral("Caption_Width"), WantedCaptionWidth);
        ini.UpdateFile();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Keys missing from the section leave every field visible and keep the current WantedCaptionWidth;
// any std::exception while reading makes the result false.
bool TNUQCustomDBEditor::LoadSettings(const QString &fileName, const QString &section)
{
    try {
        const platform::IniFile ini(fileName);
        for (int i = 0; i < Fields.Count(); ++i)
            Fields[i]->SetVisible(
                ini.ReadBool(section, Fields[i]->Name + QStringLiteral("_Visible"), true));
        SetCaptionWidth(
            ini.ReadInteger(section, QStringLiteral("Caption_Width"), WantedCaptionWidth));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
