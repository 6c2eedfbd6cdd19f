/*
 * Asks through the guarded message box whether typed text should overwrite a value that changed
 * meanwhile. Yes gives true, and any exception from the box gives false.
 */
#include "tessaly/widgets/edit_conflict.h"

#include "platform/widgets/message_box.h"
#include "tessaly/widgets/guarded_message_box.h"

bool AskKeepTypedText(QWidget *owner)
{
    try {
        return NUQ_MessageBox(owner,
                              QStringLiteral("This value was changed meanwhile by another "
                                             "user.\nDo you want to save your text over it ?"),
                              QStringLiteral("Editor"),
                              platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    } catch (...) {
        return false; // offline now: the text cannot be saved anyway
    }
}
