#pragma once
// Draws a data grid's grid lines through its cell delegate instead of
// QTableView's own lines, with the same pixels. The view draws its grid as
// one 1-pixel line per row and column and dirty rect, which the raster
// engine strokes pixel by pixel, a good part of a grid's repaint; filling
// the same pixels beside each cell costs a small part of that.
//
// The view keeps showing its grid (showGrid), so cells, hit tests, visual
// rects and editors stay where they were; only its pen goes: the grid style
// is NoPen while the delegate draws the lines. Before each paint the view's
// grid colour is read from the style as the view reads it. Where the
// delegate could not give the same pixels, the view draws its own solid
// grid again: a translucent grid colour, and a style that draws the left
// and top lines of a view with a hidden header. A grid style set on the
// view by anyone else leaves the grid to the view for good. Views with
// spanned cells are not supported.
//
// The view is not owned and may go first; the delegate, the view's item
// delegate (one that fills the lines, see TGridLineFill), must outlive this. Main thread only.

#include <QObject>
#include <QPointer>

class QTableView;
class TGridLineFill;

class TGridLines : public QObject
{
public:
    TGridLines(QTableView *view, TGridLineFill &delegate);
    // Gives the view its own solid grid back.
    ~TGridLines() override;

    TGridLines(const TGridLines &) = delete;
    TGridLines &operator=(const TGridLines &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BeforePaint(QTableView &view);

    QPointer<QTableView> View;
    TGridLineFill &Delegate;
    // The grid style last set here; any other one on the view was set by
    // someone else.
    Qt::PenStyle OwnStyle = Qt::NoPen;
    bool Managed = false;
};
