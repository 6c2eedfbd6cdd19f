/*
 * Adds lookups and a reset to the field list. Lookups scan from index 0 and return the first
 * case-insensitive match. ClearValues goes through SetValue, so shown values repaint.
 */
#include "tessaly/widgets/editor_fields.h"

int TNUQEditorFields::Add(const QString &name, const QString &caption)
{
    return Add(new TNUQEditorField(name, caption));
}

TNUQEditorField *TNUQEditorFields::FindByName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Name.compare(name, Qt::CaseInsensitive) == 0)
            return Item(i);
    return nullptr;
}

TNUQEditorField *TNUQEditorFields::FindByCaption(const QString &caption) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return Item(i);
    return nullptr;
}

void TNUQEditorFields::ClearValues()
{
    for (int i = 0; i < Count(); ++i) {
        Item(i)->SetValue(QString());
        // SetValue leaves the id alone, so the id is reset separately.
        Item(i)->ValueId = 0;
    }
}
