#include "tessaly/work/multi_find_form.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/model/find_module.h"
#include "tessaly/widgets/image_lists.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TKT_MultiFindForm::TKT_MultiFindForm(QWidget *owner, const std::string &tableName)
    : TNUQDialogForm(owner), TableName(tableName), Selection(std::make_unique<TABook>())
{
    setObjectName(QStringLiteral("KT_MultiFindForm"));
    const QString table = QString::fromStdString(tableName);
    setWindowTitle(QStringLiteral("Search: ") + NUQ_GetTableCaption(table));
    SetInfoImage(NUQ_GetTableBitmap(table, 1));
    btSave->setEnabled(false);
    auto *layout = new QVBoxLayout(pnClient);
    edFind = new QLineEdit(pnClient);
    edFind->setObjectName(QStringLiteral("edFind"));
    layout->addWidget(edFind);
    layout->addStretch(1);
    SetMessage(QStringLiteral("Searching on the server is not available yet."));
}

TKT_MultiFindForm::~TKT_MultiFindForm() = default;

TKT_FindItem *TKT_MultiFindForm::GetFindItem() const
{
    return FindModule ? FindModule->ItemByTable(TableName, true) : nullptr;
}

void TKT_MultiFindForm::SetSelection(const TABook *book)
{
    Selection->Assign(nullptr);
    Selection->TableName.clear();
    if (book)
        Selection->Assign(book);
}

void TKT_MultiFindForm::SetFindText(const QString &text)
{
    edFind->setText(text);
    edFind->selectAll();
    edFind->setFocus();
}
