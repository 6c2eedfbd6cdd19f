/*
 * Keeps dialogs in an owning list. Each push connects the dialog's destroyed signal to the private
 * Watcher, so a dialog deleted elsewhere is erased from the list. Remove and Clear disconnect a
 * dialog only once no entry of it remains.
 */
#include "tessaly/link/modal_forms.h"

TKT_ModalForms::TKT_ModalForms() : Watcher(std::make_unique<QObject>()) {}

TKT_ModalForms::~TKT_ModalForms()
{
    TKT_ModalForms::Clear();
}

int TKT_ModalForms::Push(QObject *form)
{
    if (!form)
        return -1;
    const int index = Add(form);
    // The pointer is only compared once the object is gone.
    QObject::connect(form, &QObject::destroyed, Watcher.get(), [this, form]() {
        const int at = IndexOf(form);
        if (at >= 0)
            List().erase(List().begin() + at);
    });
    return index;
}

bool TKT_ModalForms::Remove(QObject *form)
{
    const int at = IndexOf(form);
    if (at < 0)
        return false;
    List().erase(List().begin() + at);
    // A dialog pushed twice keeps its watch while any entry of it remains.
    if (IndexOf(form) < 0)
        QObject::disconnect(form, nullptr, Watcher.get(), nullptr);
    return true;
}

void TKT_ModalForms::Clear()
{
    while (!IsEmpty()) {
        QObject *form = Last();
        List().pop_back();
        if (form && IndexOf(form) < 0)
            QObject::disconnect(form, nullptr, Watcher.get(), nullptr);
        if (OwnsItems)
            delete form;
    }
}
