#pragma once
// The new-record dialog of one table. It keeps the records selected in the
// calling window, to which the new record may later be applied. Creating the
// record on the server is not part of the dialog yet: it says so.

#include "tessaly/widgets/dialog_form.h"

#include <memory>
#include <string>

class TABook;

class TKT_CreateMasterFrm : public TNUQDialogForm
{
    Q_OBJECT

public:
    explicit TKT_CreateMasterFrm(QWidget *owner);
    ~TKT_CreateMasterFrm() override;

    // The table of the new record: its picture and the caption "Create a new "
    // with the table's caption.
    void SetTableName(const std::string &tableName);
    // Copies the records selected in the calling window (none: no records).
    void SetApplyTarget(const TABook *book);

    const std::string &GetTableName() const { return TableName; }
    const TABook &GetApplyTarget() const { return *ApplyTarget; }

private:
    std::string TableName;
    std::unique_ptr<TABook> ApplyTarget;
};
