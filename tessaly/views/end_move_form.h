#pragma once
// The confirmation window of a move on the schedule map ("Schedule map"):
// the question window with the planned change as its message and, in its
// group box, one line per kind of change with a count; each kind but the
// served area can be switched off. The map creates it once and reuses it, so
// the ticks stay from one move to the next.
//
// Main thread only.

#include "tessaly/widgets/message_box_window.h"

#include <functional>

class QCheckBox;
class QLabel;
class QWidget;

class TSMEndMoveForm : public TNUQMessageBox
{
    Q_OBJECT

public:
    explicit TSMEndMoveForm(QWidget *owner);
    ~TSMEndMoveForm() override;

    // Shows the window modally: mrOk, or mrCancel for Cancel, Esc and a
    // close. With ShowHook set, the hook answers instead (tests), as it
    // answers message boxes.
    int ShowModal();

    // Answers ShowModal in place of the user; none: the window is shown.
    static std::function<int(TSMEndMoveForm &form)> ShowHook;

    QLabel *cbArea = nullptr;
    QLabel *lbArea = nullptr;
    QCheckBox *cbType = nullptr;
    QLabel *lbType = nullptr;
    QCheckBox *cbStatus = nullptr;
    QLabel *lbStatus = nullptr;
    QCheckBox *cbStaff = nullptr;
    QLabel *lbStaff = nullptr;
    QCheckBox *cbTime = nullptr;
    QLabel *lbTime = nullptr;
    QCheckBox *cbDate = nullptr;
    QLabel *lbDate = nullptr;

private:
    // Widen the window when a caption does not fit before its count, and
    // when a line of the message would wrap.
    void FitCaptions();
    void FitMessage();
    QList<QWidget *> Captions() const;
    void Widen(int extra);
};
