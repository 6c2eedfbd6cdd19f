#pragma once
// Edit > Copy of the client's windows. Main thread only; nothing throws.

#include <QString>

// Puts the text on the clipboard as plain text, replacing what was there.
void NUQ_CopyTextToClipboard(const QString &text);
