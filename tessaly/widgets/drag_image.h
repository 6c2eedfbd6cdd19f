#pragma once
// The picture shown while records are dragged. Main thread only.

#include <QPixmap>
#include <QString>

// Draws the drag picture into `dragImage`: the background picture `kind` of
// the drag images (0 one record, 1 several orders) stretched over the whole,
// the icon at (2, 2) and the text at (icon width + 6, 1) in the window-text
// colour. Width max(text width + icon width + 16, background width), height
// max(text height + 2, icon height + 2 × kind + 4, background height), the
// text measured in the default font. False only for no target.
bool NUQ_MakeDragImage(QPixmap *dragImage, const QPixmap &icon, const QString &text, int kind);
