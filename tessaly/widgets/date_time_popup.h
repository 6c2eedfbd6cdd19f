#pragma once
// The popup in which the property grid edits a date-and-time value in place:
// a borderless stay-on-top tool window at a screen position with a date
// editor (with a drop-down calendar), a time editor and OK and Cancel
// buttons. It closes as soon as the user confirms (OK, Enter), cancels
// (Cancel, Escape) or activates another window; opening its own calendar is
// not leaving it. It then calls its owner back once and frees itself.
//
// The callback is the one moment at which the owner may read GetSelected and
// GetModalResult; the owner must keep no pointer to the popup after it. A
// popup destroyed with its owner before it closed calls nobody.
//
// Main thread only.

#include <QDialog>

#include <functional>

class QDateEdit;
class QFrame;
class QKeyEvent;
class QPushButton;
class QTimeEdit;

class TNUQDateTimeDlg : public QDialog
{
    Q_OBJECT

public:
    using CloseEvent = std::function<void(TNUQDateTimeDlg *sender)>;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Shows itself with its top-left corner at (x, y) of the screen. Both
    // editors start at the current date and time; a time value other than 0
    // sets the time of day from its fraction, a date value other than 0 the
    // date from its whole days (days since 30 December 1899).
    TNUQDateTimeDlg(QWidget *owner, CloseEvent onCloseDialog, double timeValue, double dateValue,
                    int x, int y);
    ~TNUQDateTimeDlg() override;

    // With true the chosen day (whole days), with false the chosen time of
    // day (a fraction of a day); the owner adds them.
    double GetSelected(bool datePart) const;
    // mrOk after OK, mrCancel otherwise.
    int GetModalResult() const { return ModalResult; }

    // Escape: as the Cancel button.
    void reject() override;

    QFrame *Panel1 = nullptr;
    QDateEdit *SetDate = nullptr;
    QTimeEdit *SetTime = nullptr;
    QPushButton *BtOk = nullptr;
    QPushButton *BtCancel = nullptr;

    CloseEvent OnCloseDialog;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormDeactivate();
    void BtOkClick(int modalResult);
    void CloseDialog();
    // Alt+Down, Alt+Up or F4: the keys that drop the calendar down.
    static bool IsCalendarKey(const QKeyEvent &event);
    void DropDownCalendar();
    // Whether the active window or popup is one of this popup's own (its
    // calendar).
    bool OwnWindowActive() const;
    // Leaving counts only once this popup had been active.
    void CheckStillActive();

    int ModalResult = mrCancel;
    bool DeactivateAttached = true;
    bool WasActive = false;
    bool Closed = false;
};
