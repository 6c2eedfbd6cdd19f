#pragma once
// Edit > Copy of the client's windows. Main thread only; nothing throws.

#include <QString>

class QTableView;

// Puts the text on the clipboard as plain text, replacing what was there.
void NUQ_CopyTextToClipboard(const QString &text);

// The current record of a data grid (a view over a cache table's model) as
// text on the clipboard: per column from the second on (the first is the
// edit mark), in display order, "<title>  : <text>\r\n", then 37 dashes
// without a line end. Nothing for no grid, a grid over no open table, or no
// current record (its record id reads as 0).
void NUQ_CopyGridRecord(QTableView *grid);
