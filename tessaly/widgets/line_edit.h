#pragma once
// The edit of every form: a plain line edit under the program's own class
// name, so that forms and the filter panel can tell it from other edits.

#include <QLineEdit>

class TAEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TAEdit(QWidget *owner = nullptr);
    ~TAEdit() override;
};
