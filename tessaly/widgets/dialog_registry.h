#pragma once
// The dialog stack and modal mode: work dialogs are shown modelessly (the main
// event loop keeps serving the server) yet behave modally. A registered dialog
// is on top of `ModalForms`, receives the results of its requests, and keeps
// its owner, the owner's other windows and floating tool windows disabled
// until it leaves the stack. Stay-on-top windows (the message lists) stay
// usable; a dialog opened while one shows stays on top as well until it
// closes, so that the list does not hide it. Main thread only.

class QWidget;

// Implemented by the process dialogs: called when the dialog opened from this
// one has closed and this one is the top of the stack again.
class NUQ_DialogStackListener
{
public:
    virtual ~NUQ_DialogStackListener() = default;
    virtual void ChildDialogClosed() = 0;
    // Called after ChildDialogClosed while this dialog is still the top: what
    // waited for it while it was covered may reach it now.
    virtual void DialogOnTopAgain() {}
};

// Puts the form on top of the stack (moving it there when it is listed), adds
// " [ dialog : <entries> ]" to its caption, shows it and enters modal mode.
void NUQ_RegisterDialog(QWidget *owner, QWidget *form);

// Takes the form off the stack when it is there, leaves modal mode around it
// and tells the new top dialog (when it listens) that its child closed and
// that it is on top again.
void NUQ_UnregisterDialog(QWidget *owner, QWidget *form);

// Disables (modal) or enables the owner and its other windows around the
// dialog; entering raises the dialog, leaving hides it. Nothing for a missing
// owner or dialog. Failures are reported, never thrown.
void NUQ_SetModalMode(QWidget *owner, QWidget *dialog, bool modal);

// Closes every visible window but the main window and the two given ones
// (either may be none); each runs its own close handling. The main window's
// own floating tool windows and toolbars stay (see NUQ_IsWindowPart). Never
// throws.
void NUQ_CloseOtherForms(QWidget *keep1, QWidget *keep2);

// True for a floating tool window or toolbar of `window`: part of that window,
// not a form of its own. Closing one would hide it until the user shows it
// again.
bool NUQ_IsWindowPart(const QWidget *widget, const QWidget *window);
