#pragma once
// The fast-find dialog: one record of a table by its number, applied to the
// caller's selection once found. The finding itself is not part of the
// dialog yet: it shows what it was asked for and says so.

#include "tessaly/widgets/dialog_form.h"

#include <memory>
#include <string>

class TABook;

class TKT_AutoFindForm : public TNUQDialogForm
{
    Q_OBJECT

public:
    explicit TKT_AutoFindForm(QWidget *owner);
    ~TKT_AutoFindForm() override;

    // Copies the caller's selection (none: an empty book).
    void SetSelection(const TABook *book);
    const TABook &GetSelection() const { return *Selection; }

    // Set by the launcher before the dialog is shown.
    std::string TableName;
    QString FindText;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TABook> Selection;
};
