#pragma once
// The optimisation dialog of a set of orders. It keeps a copy of the orders;
// putting them in route order and optimising are not part of the dialog yet:
// it says so.

#include "tessaly/widgets/dialog_form.h"

#include <memory>

class TABook;

class TKT_OptimizeForm : public TNUQDialogForm
{
    Q_OBJECT

public:
    explicit TKT_OptimizeForm(QWidget *owner);
    ~TKT_OptimizeForm() override;

    // Copies the selected orders (none: no orders).
    void SetOrders(const TABook *book);
    const TABook &GetOrders() const { return *Orders; }

private:
    std::unique_ptr<TABook> Orders;
};
