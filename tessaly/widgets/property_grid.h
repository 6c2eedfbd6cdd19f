#pragma once
// The property grid as forms create it; all its behaviour is the custom
// grid's.

#include "tessaly/widgets/custom_db_editor.h"

class TNUQDBEditor : public TNUQCustomDBEditor
{
    Q_OBJECT

public:
    explicit TNUQDBEditor(QWidget *owner = nullptr) : TNUQCustomDBEditor(owner) {}
    ~TNUQDBEditor() override = default;
};
