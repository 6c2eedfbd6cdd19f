#pragma once
// The search window over one cached table. It keeps the caller's selection,
// to which a found record may later be applied, and its table's search in the
// global find module. The searching itself is not part of the window yet: it
// shows the search text and says so.

#include "tessaly/widgets/dialog_form.h"

#include <memory>
#include <string>

class QLineEdit;
class TABook;
class TKT_FindItem;

class TKT_MultiFindForm : public TNUQDialogForm
{
    Q_OBJECT

public:
    TKT_MultiFindForm(QWidget *owner, const std::string &tableName);
    ~TKT_MultiFindForm() override;

    // The table's search in the global find module, created there when
    // missing; null without a module.
    TKT_FindItem *GetFindItem() const;
    // Empties the window's own book (no table), then copies the book when
    // one is given.
    void SetSelection(const TABook *book);
    // Puts the text into the search box, selected and focused.
    void SetFindText(const QString &text);

    const std::string &GetTableName() const { return TableName; }
    const TABook &GetSelection() const { return *Selection; }

    QLineEdit *edFind = nullptr; // child of this window

private:
    std::string TableName;
    std::unique_ptr<TABook> Selection;
};
