#pragma once
// A small question window in the client's own look, for questions that need
// more than a text: a picture, a message that sizes itself, an optional group
// box into which a derived window puts its own controls, OK and Cancel, and a
// chosen system sound each time it is shown. Its users fill it and run it
// with exec(); the result is mrOk for OK, mrCancel for Cancel and 0 for Esc
// or a close. Main thread only.

#include <QDialog>
#include <QPixmap>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

// Plays the system sound of a message-box type (0 the default sound, 32 the
// question, 48 the warning, 64 the information, 16 the error). The program's
// hook rings the desktop bell; tests replace it and put it back.
extern std::function<void(int beepType)> NUQ_MessageBeep;

class TNUQMessageBox : public QDialog
{
    Q_OBJECT

public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TNUQMessageBox(QWidget *owner);
    ~TNUQMessageBox() override;

    // Shows a copy of the picture; the caller keeps its own.
    void SetInfoImage(const QPixmap &picture);
    // The message (plain text, wrapped); laid out when the window is shown.
    void SetMessage(const QString &text);
    // Fits the message, the panel, the buttons and the window; done on every
    // showing.
    void AdjustLayout();

    // The sound played each time the window is shown; 0 after construction.
    int BeepType = 0;

    // Children of this window.
    QWidget *pnInfo = nullptr;
    QLabel *imInfo = nullptr;
    QLabel *stMess = nullptr;
    QGroupBox *gbInfo = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
