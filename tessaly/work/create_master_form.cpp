#include "tessaly/work/create_master_form.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/image_lists.h"

#include <QPushButton>

TKT_CreateMasterFrm::TKT_CreateMasterFrm(QWidget *owner)
    : TNUQDialogForm(owner), ApplyTarget(std::make_unique<TABook>())
{
    setObjectName(QStringLiteral("KT_CreateMasterFrm"));
    btSave->setEnabled(false);
    SetMessage(QStringLiteral("Creating records on the server is not available yet."));
}

TKT_CreateMasterFrm::~TKT_CreateMasterFrm() = default;

void TKT_CreateMasterFrm::SetTableName(const std::string &tableName)
{
    TableName = tableName;
    const QString table = QString::fromStdString(tableName);
    setWindowTitle(QStringLiteral("Create a new ") + NUQ_GetTableCaption(table));
    SetInfoImage(NUQ_GetTableBitmap(table, 2));
}

void TKT_CreateMasterFrm::SetApplyTarget(const TABook *book)
{
    ApplyTarget->Assign(nullptr);
    if (book)
        ApplyTarget->Assign(book);
}
