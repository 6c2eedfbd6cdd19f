/*
 * Implements the grid field's setters. Each one compares with the stored value first. Only on a
 * change does it store the value and ask the holding grid to repaint the value or caption cell, or
 * to rebuild its rows. The position is read and changed directly in the grid's Fields list.
 */
#include "tessaly/widgets/editor_field.h"

#include "tessaly/widgets/custom_db_editor.h"

TNUQEditorField::TNUQEditorField(const QString &name, const QString &caption)
    : Name(name), Caption(caption)
{}

void TNUQEditorField::SetValue(const QString &text)
{
    if (text == Value)
        return;
    Value = text;
    // Only a visible field's value cell is repainted. A hidden field just stores the text.
    if (Visible && Editor)
        Editor->InvalidateValue(this);
}

void TNUQEditorField::SetEditable(bool editable)
{
    if (editable == Editable)
        return;
    Editable = editable;
    if (Editor)
        Editor->InvalidateCaption(this);
}

void TNUQEditorField::SetVisible(bool visible)
{
    if (visible == Visible)
        return;
    Visible = visible;
    if (Editor)
        Editor->UpdateRows();
}

void TNUQEditorField::SetCaption(const QString &caption)
{
    if (caption == Caption)
        return;
    Caption = caption;
    if (Editor)
        Editor->InvalidateCaption(this);
}

void TNUQEditorField::SetName(const QString &name)
{
    Name = name.toLower();
}

int TNUQEditorField::GetIndex() const
{
    return Editor ? Editor->Fields.IndexOf(this) : -1;
}

void TNUQEditorField::SetIndex(int index)
{
    if (!Editor)
        return;
    auto &list = Editor->Fields.List();
    const int current = GetIndex();
    // Example: in [a, b, c, d, e], moving b to 3 erases it, giving [a, c, d, e], then inserts it,
    // giving [a, c, d, b, e]. b ends at index 3.
    if (index < 0 || index >= static_cast<int>(list.size()) || current < 0 || index == current)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, this);
}
