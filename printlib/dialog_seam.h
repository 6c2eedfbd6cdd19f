#pragma once
// Every modal dialog and message box of the print window runs through here,
// so that tests can answer them: with a hook set, the hook gets the dialog
// instead of the user and its result stands for the dialog's.

#include <QMessageBox>

#include <functional>

class QDialog;

namespace vokprint {

using DialogHook = std::function<int(QDialog &dialog)>;

// Runs the dialog modally (or hands it to the hook); its result.
int ExecDialog(QDialog &dialog);
// Asks a question with Yes and No; true for Yes.
bool AskYesNo(QWidget *parent, const QString &caption, const QString &text);
// A warning with an OK button.
void Warn(QWidget *parent, const QString &caption, const QString &text);

// An information with an OK button.
void Inform(QWidget *parent, const QString &caption, const QString &text);
// Asks with Yes, No and Cancel; the button pressed (QMessageBox::Yes, ...).
int AskYesNoCancel(QWidget *parent, const QString &caption, const QString &text);

// Sets the hook (empty: dialogs run modally); gives the old one.
DialogHook SetDialogHook(DialogHook hook);

} // namespace vokprint
