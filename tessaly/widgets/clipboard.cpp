#include "tessaly/widgets/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void NUQ_CopyTextToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
