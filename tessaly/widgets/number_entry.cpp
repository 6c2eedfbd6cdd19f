/*
 * Refuses a typed editor value that is neither blank nor a number and tells the user, so the
 * caller keeps the previous value.
 */
#include "tessaly/widgets/number_entry.h"

#include "platform/widgets/message_box.h"
#include "tessaly/common/number_text.h"
#include "tessaly/widgets/guarded_message_box.h"

bool RefuseNonNumber(const QString &typed, const QString &caption)
{
    // Surrounding spaces are ignored, so an all-blank text counts as empty and passes.
    const QString text = typed.trimmed();
    if (text.isEmpty() || AIsNumber(text.toStdString()))
        return false;
    NUQ_MessageBox(nullptr,
                   QStringLiteral("\"%1\" is not a number.\nThe previous value is kept.").arg(text),
                   caption, platform::MB_ICONWARNING);
    return true;
}
