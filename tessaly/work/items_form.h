#pragma once
// The items editor of one order. It keeps the caller's order; editing the
// order's items package is not part of the dialog yet: it says so.

#include "tessaly/widgets/dialog_form.h"

#include <memory>

class TABook;

class TKT_ItemsForm : public TNUQDialogForm
{
    Q_OBJECT

public:
    explicit TKT_ItemsForm(QWidget *owner);
    ~TKT_ItemsForm() override;

    // Copies the caller's order selection (none: no order).
    void SetOrder(const TABook *book);
    const TABook &GetOrder() const { return *Order; }

private:
    std::unique_ptr<TABook> Order;
};
