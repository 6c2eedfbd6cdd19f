#pragma once
// One named field of the property grid: its caption, its value text and id,
// whether it is shown and may be edited, which in-place editor it gets, and
// what that editor read back. A field belongs to the grid that holds it in its
// Fields list; setting its properties repaints or rebuilds that grid.
//
// Main thread only.

#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <cstdint>

class TNUQCustomDBEditor;

// Kind of in-place editor; any other value opens none.
enum TNUQEditStyle : std::uint8_t {
    esText = 0,     // single-line edit
    esDate = 1,     // date picker
    esTime = 2,     // time picker
    esDateTime = 3, // date and time popup window
    esPickEdit = 4, // combo box with editable text over the pick list
    esPickList = 5, // drop-down list of the pick list only
};

class TNUQEditorField
{
public:
    // Keeps both texts as given: visible, not editable, esText, no value.
    TNUQEditorField(const QString &name, const QString &caption);

    // Each setter does nothing when the value is unchanged; otherwise it
    // repaints the cell concerned, or rebuilds the rows for SetVisible.
    void SetValue(const QString &text);
    void SetEditable(bool editable);
    void SetVisible(bool visible);
    void SetCaption(const QString &caption);
    // Stores the name lower-cased (the constructor keeps it as given).
    void SetName(const QString &name);
    // Position in the grid's Fields; -1 without a grid.
    int GetIndex() const;
    // Moves the field within Fields; ignored without a grid or outside
    // 0..count-1. The rows change at the next rebuild.
    void SetIndex(int index);

    TNUQCustomDBEditor *Editor = nullptr; // the grid holding the field; not owned
    QString Name;
    QString Caption;
    bool Editable = false;
    bool Visible = true;
    TNUQEditStyle EditStyle = esText;
    QString Value;
    std::int32_t ValueId = 0;
    // The longest text the in-place text editor takes, so that nothing typed
    // is cut where it is kept; 0 for no limit. Set by the grid's owner.
    int MaxLength = 0;
    QString EditText;             // read back from the in-place editor
    std::int32_t EditValueId = 0; // id read back from a pick-list editor
    // The open editor's text field (target of copy and paste); null when none.
    QPointer<QLineEdit> EditorHandle;
};
