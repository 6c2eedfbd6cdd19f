#pragma once
// The stack of open work dialogs; its top entry receives the results of the
// dialog request kinds. One global instance, `ModalForms`. Main thread only.
//
// The entries are the dialogs' window objects, kept as QObject so that this
// layer needs no widgets. The list owns them: a dialog still listed when the
// list is emptied is destroyed, so it must be emptied while the application
// object still lives (see AFreeGlobalVars). A dialog destroyed elsewhere while
// listed leaves the stack by itself, so the stack never holds a dead window.

#include "tessaly/common/pointer_lists.h"

#include <QObject>

#include <memory>

class TKT_ModalForms : public AClassesList<QObject>
{
public:
    TKT_ModalForms();
    ~TKT_ModalForms() override;

    // Appends a dialog (none is ignored) and watches it for destruction;
    // returns its index, or -1 for none.
    int Push(QObject *form);
    // Takes a dialog out without destroying it; false when it is not listed.
    bool Remove(QObject *form);
    // The top entry; none when the stack is empty.
    QObject *Top() const { return Last(); }
    bool Contains(const QObject *form) const { return IndexOf(form) >= 0; }

    // Destroys every listed dialog, the top first, each taken out of the
    // stack before it goes (its destructor may unregister itself).
    void Clear() override;

private:
    // Receiver of the watched dialogs' destroyed signals.
    std::unique_ptr<QObject> Watcher;
};
