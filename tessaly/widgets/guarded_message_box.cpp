/*
 * Shows a message box and then checks whether the action that opened it may carry on.
 * NUQ_MessageBox reads the online state before the box opens and asks for the connection guard
 * only if it was online then, so a box opened offline never throws. Every online test goes through
 * IsOnlineNow.
 */
#include "tessaly/widgets/guarded_message_box.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/modal_forms.h"

#include <QWidget>

std::function<bool()> NUQ_GuardIsOnline = [] { return NUQ_IsOnline(); };

namespace {

bool IsOnlineNow()
{
    // An emptied NUQ_GuardIsOnline falls back to NUQ_IsOnline instead of throwing
    // std::bad_function_call.
    return NUQ_GuardIsOnline ? NUQ_GuardIsOnline() : NUQ_IsOnline();
}

} // namespace

int NUQ_MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    const int mode = IsOnlineNow() ? NUQ_GUARD_CONNECTION : NUQ_GUARD_NONE;
    const int button = platform::ShowMessageBox(owner, text, caption, flags);
    return NUQ_CheckCanProceed(button, mode);
}

int NUQ_CheckCanProceed(int value, int mode)
{
    if (mode == NUQ_GUARD_CONNECTION && !IsOnlineNow())
        throw NUQ_ConnectionClosed();
    if (mode == NUQ_GUARD_DIALOG && ModalForms && ModalForms->Count() >= NUQ_MAX_DIALOGS_COUNT) {
        NUQ_MessageBox(nullptr,
                       QStringLiteral("Window can not be started.\n\nThe maximal allowed dialogs "
                                      "count is opened.\nProbably, you've done the same action "
                                      "several times.\n\nPlease close some dialogs."),
                       QStringLiteral("WARNING"), platform::MB_ICONWARNING);
        // 0 replaces `value`. The warning box is an ordinary NUQ_MessageBox, so it can itself
        // throw NUQ_ConnectionClosed if it was opened online.
        return 0;
    }
    return value;
}
