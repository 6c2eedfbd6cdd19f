#include "tessaly/widgets/grid_lines.h"

#include "tessaly/widgets/grid_line_fill.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// QTableView::paintEvent asks the style for the grid's colour with the
// view's own item option, which only the view may build.
struct ViewItemOption : QTableView
{
    static QStyleOptionViewItem Of(const QTableView &view)
    {
        QStyleOptionViewItem option;
        (view.*&ViewItemOption::initViewItemOption)(&option);
        return option;
    }
};

} // namespace

TGridLines::TGridLines(QTableView *view, TGridLineFill &delegate) : View(view), Delegate(delegate)
{
    // The data grids show the view's default grid, solid lines; a view set
    // up otherwise keeps its own.
    if (!view || view->gridStyle() != Qt::SolidLine)
        return;
    Managed = true;
    OwnStyle = Qt::NoPen;
    view->setGridStyle(OwnStyle);
    view->viewport()->installEventFilter(this);
}

TGridLines::~TGridLines()
{
    Delegate.SetGridLines({}, nullptr);
    QTableView *view = View;
    if (!view)
        return;
    view->viewport()->removeEventFilter(this);
    if (Managed && view->gridStyle() == OwnStyle)
        view->setGridStyle(Qt::SolidLine);
}

bool TGridLines::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *view = View;
    if (event->type() == QEvent::Paint && view && watched == view->viewport())
        BeforePaint(*view);
    return false;
}

void TGridLines::BeforePaint(QTableView &view)
{
    if (Managed && view.gridStyle() != OwnStyle)
        Managed = false;
    if (!Managed || !view.showGrid()) {
        Delegate.SetGridLines({}, nullptr);
        return;
    }
    const QStyleOptionViewItem option = ViewItemOption::Of(view);
    const QStyle *style = view.style();
    const bool headerHidden =
        view.horizontalHeader()->isHidden() || view.verticalHeader()->isHidden();
    QColor colour = QColor::fromRgba(
        static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, &view)));
    // The view draws a row's line once for each dirty rect the row reaches,
    // so a translucent colour blends as often as the paint's region is cut
    // there.
    const bool viewDraws =
        colour.alpha() != 255 ||
        (headerHidden &&
         style->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, &view));
    if (viewDraws)
        colour = QColor();
    // Set before the view paints, so this paint already draws so; the
    // repaint that setting the style queues finds nothing changed.
    const Qt::PenStyle wanted = viewDraws ? Qt::SolidLine : Qt::NoPen;
    if (wanted != OwnStyle) {
        OwnStyle = wanted;
        view.setGridStyle(wanted);
    }
    Delegate.SetGridLines(colour, view.viewport());
}
