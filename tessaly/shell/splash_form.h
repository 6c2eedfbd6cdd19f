#pragma once
// The splash window: a borderless, stay-on-top picture centred on the desktop.
// The main window shows it while it builds itself (nothing closes it then but
// the program), and the About command shows it again, when a key or a click
// closes it. A closed splash frees itself.
//
// Main thread only.

#include <QDialog>

class QLabel;

class TOrvC30StartForm : public QDialog
{
    Q_OBJECT

public:
    // `Owner` owns the window; a splash still open when it is destroyed goes
    // with it.
    explicit TOrvC30StartForm(QWidget *Owner);
    ~TOrvC30StartForm() override;

    // Shows a start-up splash owned by `owner`, paints it at once and pauses
    // `pauseMs` so the picture is seen before the heavy work begins. The
    // window frees itself when it is closed.
    static TOrvC30StartForm *ShowStartSplash(QWidget *owner, int pauseMs = StartPauseMs);
    // How long the start-up splash is shown at least.
    static constexpr int StartPauseMs = 200;
    // Shows the splash as the About box: modal, closed by Esc, Enter, Space
    // or a click on the picture.
    static void ShowAbout(QWidget *owner);

    // How long ShowStartSplash waits for the window system to put the window
    // on screen before it paints anyway.
    static constexpr int ExposeWaitMs = 500;

    // True once the window system shows the window, so that painting reaches
    // the screen.
    bool IsOnScreen() const;

    // The picture the splash shows; its size is the window's client size.
    static QPixmap SplashPicture();

    // Esc, Enter and Space close the window when closing is allowed.
    void FormKeyDown(int key);
    // Releasing a mouse button over the picture closes the window when
    // closing is allowed.
    void Image1MouseUp();

    // Whether the user may close the window with a key or a click.
    bool ClosingAllowed = false;
    // Whether the picture has been painted since the window was made.
    bool PicturePainted = false;
    QLabel *Image1 = nullptr; // child of this window

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
