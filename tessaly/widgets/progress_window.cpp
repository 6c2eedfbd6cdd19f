/*
 * Shows a "Please wait..." window over an owner and drives it in one of two ways. In timer mode
 * the busy indicator's tick calls Poll. In pump mode Execute runs its own event loop and polls
 * every tenth round. Poll is the single place where a cancel takes effect: it stops the bar, hides
 * the window and calls OnCancel. Otherwise it calls OnTick. The Cancel button, Enter and a desktop
 * close all only mark the window as cancelled.
 */
#include "tessaly/widgets/progress_window.h"

#include "platform/widgets/stay_on_top.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace {

QWidget *checkedOwner(QWidget *owner)
{
    // Runs in the base-class initialiser, so a null owner throws before any widget is built.
    if (!owner)
        throw std::invalid_argument("Owner can not be NULL for progress form");
    return owner;
}

constexpr int ButtonHeight = 25;

} // namespace

TNUQProgressForm::TNUQProgressForm(QWidget *owner, const QString &caption, const QString &message,
                                   const QString &cancelCaption)
    : QWidget(checkedOwner(owner), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("NUQProgressForm"));
    // A close via close() then deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Please wait..."));
    resize(316, 110);

    stMess = new QLabel(this);
    stMess->setObjectName(QStringLiteral("stMess"));
    stMess->setTextFormat(Qt::PlainText);
    stMess->setWordWrap(true);
    stMess->move(8, 12);

    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setDefault(true);
    btCancel->resize(75, ButtonHeight);
    connect(btCancel, &QPushButton::clicked, this, &TNUQProgressForm::btCancelClick);

    ModalResult = mrOk;
    BusyIndicator = std::make_unique<TAutoStatusImage>(this, 0, 0, 0, 0);
    // The indicator's own tick is what polls the window in timer mode.
    BusyIndicator->OnTick = [this](TAutoStatusImage *) { IndicatorTick(); };

    if (!caption.isEmpty())
        setWindowTitle(caption);
    if (!cancelCaption.isEmpty())
        btCancel->setText(cancelCaption);
    SetMessage(message);
}

TNUQProgressForm::~TNUQProgressForm() = default;

void TNUQProgressForm::SetMessage(const QString &text)
{
    // Example: the button keeps its 75 px unless its caption's advance plus 20 is wider.
    const int buttonWidth =
        std::max(btCancel->width(), fontMetrics().horizontalAdvance(btCancel->text()) + 20);
    btCancel->resize(buttonWidth, ButtonHeight);

    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Messages wrap 50 px short of the screen width.
    const int wrapWidth = std::max((screen ? screen->geometry().width() : 800) - 50, 1);
    stMess->setText(text);
    const QRect measured = stMess->fontMetrics().boundingRect(
        QRect(0, 0, wrapWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    const int messageWidth = measured.width();
    const int messageHeight = measured.height();

    // Example: a 200x32 message gives a form 240 px wide with the message at x 20. The button top
    // is then 12 + 32 + 3 + 20 + 3 = 70, and the fixed height is 70 + 25 + 10 = 105.
    const int formWidth = std::max(messageWidth + 40, buttonWidth + 40);
    stMess->setGeometry(formWidth / 2 - messageWidth / 2, 12, messageWidth, messageHeight);
    const int messageBottom = 12 + messageHeight;

    const int indicatorTop = messageBottom + 3;
    const int indicatorBottom = indicatorTop + 20;
    const int buttonTop = indicatorBottom + 3;
    btCancel->move(formWidth / 2 - buttonWidth / 2, buttonTop);
    setFixedSize(formWidth, buttonTop + ButtonHeight + 10);

    BusyIndicator->SetBounds(10, indicatorTop, formWidth - 10, indicatorBottom);
    BusyIndicator->Reset();
}

void TNUQProgressForm::Execute(bool pump)
{
    if (isVisible())
        return;
    // Re-arms a window that was cancelled before it was shown again.
    ModalResult = mrOk;
    btCancel->setEnabled(true);
    BusyIndicator->SetActive(false);
    BusyIndicator->Reset();

    centreOnOwner();
    // Its owner is disabled meanwhile: a list kept on top must not hide it.
    platform::KeepAboveStayOnTopWindows(this);
    show();
    raise();
    repaint();

    // Timer mode: the indicator's ticks call Poll from here on.
    if (!pump) {
        BusyIndicator->SetActive(true);
        return;
    }

    // The window may be closed, and so freed, by a closure or by its owner
    // while the loop serves events.
    const QPointer<TNUQProgressForm> self(this);
    int round = 0;
    while (self && isVisible()) {
        // Socket events are the tick closure's business.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        // Events served above may have freed the window; no member may be touched after that.
        if (!self)
            return;
        QThread::msleep(5);
        // Only every tenth round, at least 50 ms of sleep, steps the bar, repaints the owner and
        // polls.
        if (++round % 10 != 0)
            continue;
        BusyIndicator->Step();
        if (QWidget *owner = parentWidget())
            owner->repaint();
        if (!Poll())
            return;
    }
    // Once the window was hidden another way, one last Poll still delivers a pending cancel to
    // OnCancel.
    if (self)
        Poll();
}

void TNUQProgressForm::Cancel()
{
    ModalResult = mrCancel;
    // Disabling the button also stops Enter from cancelling again, since keyPressEvent checks it.
    btCancel->setEnabled(false);
}

bool TNUQProgressForm::Poll()
{
    if (ModalResult == mrCancel) {
        BusyIndicator->SetActive(false);
        hide();
        if (OnCancel)
            OnCancel(this);
        return false;
    }
    if (OnTick)
        OnTick(this);
    return true;
}

void TNUQProgressForm::btCancelClick()
{
    Cancel();
}

void TNUQProgressForm::IndicatorTick()
{
    Poll();
}

void TNUQProgressForm::closeEvent(QCloseEvent *event)
{
    // The window has no close box; a close from the desktop (Alt+F4) cancels
    // the work like the button, so the owner's OnCancel still runs.
    if (event->spontaneous()) {
        Cancel();
        event->ignore();
        return;
    }
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

void TNUQProgressForm::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        btCancel->isEnabled()) {
        btCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TNUQProgressForm::centreOnOwner()
{
    // Centres on the owner's top-level window's frame, not on the owner widget itself.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
}
