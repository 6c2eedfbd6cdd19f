#pragma once
// Where a window sits and how a data grid's columns are arranged, kept in a
// settings file of the program directory under keys every window and grid of
// the client shares. The caller chooses the file and the section.
//
// Window placement, in the caller's section: "Form_State" (0 normal,
// 1 minimised, 2 maximised) and, written only while the window is in the
// normal state, its outer rectangle as "Form_Left", "Form_Top", "Form_Right",
// "Form_Bottom" (right and bottom just past the last pixel). When read back
// the rectangle is fitted to the primary screen.
//
// Grid columns, in the section "<prefix><grid's objectName>", per column:
// "<FieldName>_Visible" (1 / 0), "<FieldName>_Width" (pixels) and
// "<FieldName>_Pos" (0 = leftmost when saved). A data grid is a QTableView
// over a model; see GridColumnFieldName for a column's field name.
//
// Every function opens and closes its own file, answers false when there is
// nothing to act on or the file could not be written, and never throws. A
// missing file or key leaves the window or grid as it is. Main thread only.

class QString;
class QTableView;
class QWidget;

bool NUQ_SaveFormPlacement(QWidget *form, const QString &fileName, const QString &section);
bool NUQ_LoadFormPlacement(QWidget *form, const QString &fileName, const QString &section);

// Every data grid anywhere below `parent` (not `parent` itself, nor grids in
// separate windows such as dialogs it owns); true when all succeeded, also
// when there is none. Views Qt builds inside its own widgets (object names
// beginning "qt_") and unnamed views are not data grids.
bool NUQ_SaveGridsLayout(QWidget *parent, const QString &fileName, const QString &prefix);
bool NUQ_LoadGridsLayout(QWidget *parent, const QString &fileName, const QString &prefix);

bool NUQ_SaveGridLayout(QTableView *grid, const QString &fileName, const QString &prefix);
bool NUQ_LoadGridLayout(QTableView *grid, const QString &fileName, const QString &prefix);

// The field name of a grid column (logical index): the model's horizontal
// header data for Qt::UserRole when it is a non-empty text, otherwise the
// header's display text. Empty without a model.
QString GridColumnFieldName(const QTableView &grid, int logicalColumn);
