#pragma once
// The "Please wait..." window: a message, a busy bar and a Cancel button over
// a piece of work that the owner drives through two closures. OnTick is called
// about every 50 ms while the window runs; once the window is cancelled (its
// button, or Cancel from the owner), the next poll stops the bar, hides the
// window and calls OnCancel, which normally closes it. Closing always frees it.
//
// The window's state is its modal result: mrOk while it runs, mrCancel once it
// is to end. Main thread only.

#include "tessaly/widgets/status_image.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

class TNUQProgressForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // `owner` must not be null (std::invalid_argument "Owner can not be NULL
    // for progress form"); it owns the window. An empty caption or cancel
    // caption keeps "Please wait..." or "Cancel".
    TNUQProgressForm(QWidget *owner, const QString &caption, const QString &message,
                     const QString &cancelCaption);
    ~TNUQProgressForm() override;

    // Shows the window and runs it. Timer mode (`pump` false) returns at once
    // and the bar's timer polls; pump mode serves the event loop itself until
    // the window ends. A window already shown is left alone.
    void Execute(bool pump);
    // Ends the window at its next poll.
    void Cancel();
    // False once the window has ended (and OnCancel has been called).
    bool Poll();
    // Sets the message and lays the window out around it.
    void SetMessage(const QString &text);
    void btCancelClick();

    int GetModalResult() const { return ModalResult; }
    // The owner's own value, kept for its closures.
    int Tag = 0;

    // Both empty at construction. They may close the window (it is then freed
    // after they return), but must not delete it directly.
    std::function<void(TNUQProgressForm *)> OnTick;
    std::function<void(TNUQProgressForm *)> OnCancel;

    QLabel *stMess = nullptr;        // child of this window
    QPushButton *btCancel = nullptr; // child of this window
    std::unique_ptr<TAutoStatusImage> BusyIndicator;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void IndicatorTick();
    void centreOnOwner();

    int ModalResult = mrOk;
};
