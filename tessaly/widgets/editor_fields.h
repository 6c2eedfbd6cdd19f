#pragma once
// The ordered field list of the property grid: owning or not, with the list
// template's add and delete events. Main thread only.

#include "tessaly/common/pointer_lists.h"
#include "tessaly/widgets/editor_field.h"

class TNUQEditorFields : public AClassesList<TNUQEditorField>
{
public:
    using AClassesList<TNUQEditorField>::Add;

    // Creates and appends a field (with the add events); returns its index.
    int Add(const QString &name, const QString &caption);
    // The first field whose name (caption) equals the text regardless of
    // case; null when none.
    TNUQEditorField *FindByName(const QString &name) const;
    TNUQEditorField *FindByCaption(const QString &caption) const;
    // Every value emptied (repainting shown ones) and every id 0.
    void ClearValues();
};
