#include "tessaly/work/items_form.h"

#include "tessaly/cache/record_book.h"

#include <QPushButton>

TKT_ItemsForm::TKT_ItemsForm(QWidget *owner)
    : TNUQDialogForm(owner), Order(std::make_unique<TABook>())
{
    setObjectName(QStringLiteral("KT_ItemsForm"));
    setWindowTitle(QStringLiteral("Items editor"));
    btSave->setEnabled(false);
    SetMessage(QStringLiteral("Editing the items of an order is not available yet."));
}

TKT_ItemsForm::~TKT_ItemsForm() = default;

void TKT_ItemsForm::SetOrder(const TABook *book)
{
    Order->Assign(nullptr);
    if (book)
        Order->Assign(book);
}
