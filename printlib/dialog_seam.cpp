/*
 * Sends every message box through ExecDialog, which gives the dialog to the hook kept in a
 * function-local static when one is set and otherwise runs it with exec. SetDialogHook swaps that
 * hook and returns the previous one, so a test can put it back afterwards.
 */
#include "printlib/dialog_seam.h"

#include <QDialog>

namespace vokprint {

namespace {

DialogHook &Hook()
{
    static DialogHook hook;
    return hook;
}

} // namespace

int ExecDialog(QDialog &dialog)
{
    // The hook is copied, so a hook that calls SetDialogHook while it runs is not destroyed
    // mid-call.
    if (const DialogHook hook = Hook())
        return hook(dialog);
    return dialog.exec();
}

bool AskYesNo(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    return ExecDialog(box) == QMessageBox::Yes;
}

void Warn(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    ExecDialog(box);
}

DialogHook SetDialogHook(DialogHook hook)
{
    DialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

} // namespace vokprint

void vokprint::Inform(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    ExecDialog(box);
}

int vokprint::AskYesNoCancel(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    return ExecDialog(box);
}
