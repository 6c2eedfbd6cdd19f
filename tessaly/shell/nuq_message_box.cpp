/*
 * Shows message boxes and pumps pending events, guarding against the connection closing or too
 * many dialogs being open. NUQ_MessageBox records whether the program is online before the box
 * opens, then passes the pressed button to NUQ_CheckCanProceed, which throws NUQ_ConnectionClosed
 * if the connection went away in the meantime. NUQ_PumpMessages and NUQ_FlushWindowMessages map a
 * window-message range onto Qt's posted events. A range inside the focus-to-paint messages only
 * delivers repaints, a given window receives all its posted events, and with no window the
 * application queue is processed for a bounded number of passes.
 */
#include "tessaly/shell/nuq_message_box.h"

#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "tessaly/link/global_vars.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/net_message.h"

#include <QCoreApplication>
#include <QWidget>

// Can be replaced, for example by tests, to decide what counts as online; IsOnlineNow falls back
// to NUQ_IsOnline when this is left empty.
std::function<bool()> NUQ_GuardIsOnline = [] { return NUQ_IsOnline(); };

namespace {

// Upper bound of "until nothing is pending": a queue that refills itself
// (a timer at 0 ms) must not hold the caller forever.
constexpr int MaxPumpPasses = 1000;

bool IsOnlineNow()
{
    return NUQ_GuardIsOnline ? NUQ_GuardIsOnline() : NUQ_IsOnline();
}

bool IsPaintGroup(unsigned first, unsigned last)
{
    // The range 0..0 means every message, so it never counts as a paint group even though it could
    // pass the bounds check.
    return !(first == 0 && last == 0) && first >= NUQ_WM_SETFOCUS && last <= NUQ_WM_PAINT;
}

// Delivers the repaints posted to the window and to its top-level window
// (where Qt queues a widget's repaints), or to every window for none.
void DeliverRepaints(QObject *window)
{
    const auto deliver = [](QObject *receiver) {
        QCoreApplication::sendPostedEvents(receiver, QEvent::UpdateLater);
        QCoreApplication::sendPostedEvents(receiver, QEvent::UpdateRequest);
    };
    // The window itself first, then its top-level window only when that is a different widget, so
    // no receiver is flushed twice.
    deliver(window);
    auto *widget = qobject_cast<QWidget *>(window);
    if (widget && widget->window() != widget)
        deliver(widget->window());
}

} // namespace

int NUQ_MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    // Taken before the box opens, so only a connection lost while the box was shown throws; a
    // caller already offline just gets the button back.
    const int mode = IsOnlineNow() ? NUQ_GUARD_CONNECTION : NUQ_GUARD_NONE;
    const int button = platform::ShowMessageBox(owner, text, caption, flags);
    return NUQ_CheckCanProceed(button, mode);
}

int NUQ_CheckCanProceed(int value, int mode)
{
    if (mode == NUQ_GUARD_CONNECTION && !IsOnlineNow())
        throw NUQ_ConnectionClosed();
    // A dialog guard with the limit reached shows the warning and returns 0 instead of the value,
    // so the caller's action does not go ahead.
    if (mode == NUQ_GUARD_DIALOG && ModalForms && ModalForms->Count() >= NUQ_MAX_DIALOGS_COUNT) {
        NUQ_MessageBox(nullptr,
                       QStringLiteral("Window can not be started.\n\nThe maximal allowed dialogs "
                                      "count is opened.\nProbably, you've done the same action "
                                      "several times.\n\nPlease close some dialogs."),
                       QStringLiteral("WARNING"), 48);
        return 0;
    }
    return value;
}

int NUQ_PumpMessages(QObject *window, unsigned first, unsigned last, int count)
{
    try {
        if (IsPaintGroup(first, last)) {
            DeliverRepaints(window);
            return 1;
        }
        if (window) {
            // Event type 0 sends every kind of event posted to this window, not only repaints.
            QCoreApplication::sendPostedEvents(window, 0);
            return 1;
        }
        // A count of zero or below means "until nothing is pending", capped at MaxPumpPasses.
        return platform::ProcessPendingEvents(count > 0 ? count : MaxPumpPasses,
                                              QEventLoop::AllEvents);
    } catch (...) {
        // Any exception thrown while events are delivered is swallowed and reported as 0.
        return 0;
    }
}

void NUQ_FlushWindowMessages(QObject *window, unsigned, unsigned)
{
    if (!window)
        return;
    try {
        // Repaints are delivered before the rest of the window's posted events are discarded, so
        // the screen is still brought up to date; the message range is ignored.
        DeliverRepaints(window);
        QCoreApplication::removePostedEvents(window, 0);
    } catch (...) {
    }
}
