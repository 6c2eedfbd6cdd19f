#include "tessaly/work/optimize_form.h"

#include "tessaly/cache/record_book.h"

#include <QPushButton>

TKT_OptimizeForm::TKT_OptimizeForm(QWidget *owner)
    : TNUQDialogForm(owner), Orders(std::make_unique<TABook>())
{
    setObjectName(QStringLiteral("KT_OptimizeForm"));
    setWindowTitle(QStringLiteral("Optimization"));
    btSave->setEnabled(false);
}

TKT_OptimizeForm::~TKT_OptimizeForm() = default;

void TKT_OptimizeForm::SetOrders(const TABook *book)
{
    Orders->Assign(nullptr);
    if (book)
        Orders->Assign(book);
    SetMessage(QString::number(Orders->Count()) +
               QStringLiteral(" orders to optimise. Optimising a schedule is not available yet."));
}
