#pragma once
// Small helpers about forms and drawing shared by the grids, the maps and the
// dialogs. Main thread only.

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QTableView;
class QWidget;

// The window that holds the control: the walk goes up from its parent; a dock
// window (also a floating one) leads to the window that owns it. Null when
// the control has no parent or a dock window has no owner.
QWidget *NUQ_GetParentForm(const QWidget *control);

// Draws the outline of the rectangle (left, top, right, bottom, all
// included) with the painter's pen.
void NUQ_DrawFrame(QPainter &painter, const QRect &rect);

// The first control named `name` (exact comparison) among the parent's
// children, depth first: a child's own children are searched before its next
// sibling. Null when none matches.
QWidget *NUQ_FindControlByName(QWidget *parent, const QString &name);

// Flashes the control's background 2 × min(times, 10) times between the
// colour and its own, 100 ms each, repainting at once; ends with its own
// colour. Nothing for no control, a hidden one or fewer than 1 time.
void NUQ_FlashControl(QWidget *control, const QColor &colour, int times);

// An 8 × 8 brush pattern: the background with dots at (i, i) and (7 − i, i)
// for i = 0, 2, 4, 6. A null pixmap when it cannot be made.
QPixmap NUQ_MakeHatchBitmap(const QColor &background, const QColor &dot);

// Gives the grid's last column the room its other columns leave in the
// viewport, but at least `minWidth` pixels.
void NUQ_FitLastColumn(QTableView *grid, int minWidth);

// A hint that a tooltip shows as the text stands: a tooltip reads a text as
// markup when it looks like markup ("Valve <B>", "<i>A"), so such a text is
// escaped; any other text is kept as it is.
QString NUQ_PlainHint(const QString &text);
