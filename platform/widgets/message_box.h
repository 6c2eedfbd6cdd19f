#pragma once
// Message boxes with the classic flags and results: the caller passes the
// button set, icon and default button as one number (16 error, 48 warning,
// 64 information, 36 yes/no question, 33 OK/Cancel, 35 yes/no/cancel, ...) and
// gets the pressed button back as 1 OK, 2 Cancel, 6 Yes, 7 No and so on.
//
// What the server or a record says is never read as markup: texts are shown
// as plain text, and lines whose parts are separated by tabs stand with their
// parts in columns, as the classic tab stops lined them up. Tests answer
// boxes through the hook instead of showing them. Main thread only.

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace platform {

// Button sets (the low four bits).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
inline constexpr unsigned MB_TYPEMASK = 0xF;

// Icons (the next four bits).
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONHAND = MB_ICONERROR;
inline constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_ICONMASK = 0xF0;

// Default button: the first to fourth button of the set, in the order listed
// above (MB_YESNOCANCEL: Yes, No, Cancel).
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFBUTTON4 = 0x300;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Modality and window flags; every box is modal to the whole application, and
// a topmost box stays above other windows.
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Results; 0 means no box could be shown (an unknown button set).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// Answers a box in place of the user: gets the text, caption and flags exactly
// as passed and returns one of the results above.
using MessageBoxHook =
    std::function<int(const QString &text, const QString &caption, unsigned flags)>;

// Installs the hook (empty: boxes are shown again); returns the one it
// replaced. While a hook is set no box is shown.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Installs a hook for its lifetime and puts the previous one back after.
class ScopedMessageBoxHook
{
public:
    explicit ScopedMessageBoxHook(MessageBoxHook hook);
    ~ScopedMessageBoxHook();
    ScopedMessageBoxHook(const ScopedMessageBoxHook &) = delete;
    ScopedMessageBoxHook &operator=(const ScopedMessageBoxHook &) = delete;

private:
    MessageBoxHook m_previous;
};

// Shows a modal box owned by `owner` (none: the application's box) and
// returns the pressed button; the hook answers instead when one is set. A box
// destroyed with its owner while open answers Cancel.
// Closing the box with Esc or the window's close button answers Cancel where
// the set has it, otherwise No (Abort for abort/retry/ignore), or OK.
int ShowMessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags);

// The box ShowMessageBox would show, built but not shown; null for an unknown
// button set. The caller owns it.
std::unique_ptr<QMessageBox> CreateMessageBox(QWidget *owner, const QString &text,
                                              const QString &caption, unsigned flags);

// The result for the button that closed a box made by CreateMessageBox (its
// clickedButton()); IDCANCEL when none did.
int MessageBoxResult(const QMessageBox &box);

} // namespace platform
