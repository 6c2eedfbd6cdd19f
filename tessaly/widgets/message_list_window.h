#pragma once
// The message list window: a small stay-on-top window with a picture, a short
// message and a read-only list of text lines that can be saved to a text file.
// The client keeps two of them, the server-notifications window and the
// trip-description window, each created on demand by its user, which adds the
// lines. Every text is shown as plain text, whatever the server sent.
//
// Main thread only.

#include <QWidget>

#include <functional>

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

class TErrOrvCForm : public QWidget
{
    Q_OBJECT

public:
    // `owner` (may be null) owns the window. The window frees itself when it
    // is closed, except the trip-description window while online, which only
    // hides. Whichever of NotificationsWindow and TripInfoWindow points at the
    // window is cleared when it is freed.
    TErrOrvCForm(QWidget *owner, const QPixmap &picture, const QString &caption,
                 const QString &message);
    ~TErrOrvCForm() override;

    // Appends a text to the list; line ends ("\r\n", "\n" or "\r") start new
    // lines.
    void AddText(const QString &text);
    // The lines of the list.
    QStringList Lines() const;
    // Writes every line to `path`, one per line, replacing the file; the old
    // file stays as it was when the write fails, and `error` says why.
    bool SaveLines(const QString &path, QString *error = nullptr) const;

    // Places the buttons at the right edge of the top panel and lets the
    // message take the room before them.
    void FormShow();
    // Esc or Enter closes the window.
    bool ErrMemoKeyDown(int key);
    void btCloseClick();
    // Asks for a file name and saves the lines there; cancelling writes
    // nothing.
    void btSaveClick();

    // Asked when the trip-description window is closed: while it answers true
    // the window only hides. The client's online test; tests replace it.
    static std::function<bool()> IsOnline;

    QWidget *pnInfo = nullptr; // the children below are owned by this window
    QLabel *imInfo = nullptr;
    QLabel *stMess = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btClose = nullptr;
    QPlainTextEdit *ErrMemo = nullptr;
    QStatusBar *StatBar = nullptr;
    QFileDialog *dlSave = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centreOnOwner();

    bool Placed = false;
};
