#pragma once
// The confirmation window of a move on the schedule map ("Schedule map"):
// the planned change as text, and one line per kind of change with a count;
// each kind but the served area can be switched off. The map creates it once
// and reuses it, so the ticks stay from one move to the next.
//
// Main thread only.

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TSMEndMoveForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSMEndMoveForm(QWidget *owner);
    ~TSMEndMoveForm() override;

    void SetInfoImage(const QPixmap &picture);
    void SetMessage(const QString &text);
    // Shows the window modally: 1 OK, 2 Cancel. With ShowHook set, the hook
    // answers instead (tests), as it answers message boxes.
    int ShowModal();

    // Answers ShowModal in place of the user; none: the window is shown.
    static std::function<int(TSMEndMoveForm &form)> ShowHook;

    QLabel *imInfo = nullptr;
    QWidget *pnInfo = nullptr;
    QLabel *stMess = nullptr;
    QGroupBox *gbInfo = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;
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
    // Played when the window shows: 32 the question sound.
    int BeepType = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Pixels of the form's 120-dpi design at the screen's resolution.
    int Px(int designPixels) const;
    void Arrange();
};
