/*
 * Gives a QDockWidget a drag handle on the edge that faces the main window's centre, and sizes the
 * dock through QMainWindow::resizeDocks. ToolWindowStrip passes its mouse to the Strip* methods,
 * which record the side, the start point and the start size, clamp the wanted size to the minimum
 * and maximum, and then do one of two things: resize the dock at once (rsUpdate), or move a
 * ToolWindowLine over the main window until release. Relayout runs after moves, resizes, shows,
 * parent and dock changes. It reserves a margin in the content widget and lays the strip over that
 * margin. While floating, the window's own rectangle is kept in NoDockRect, which the
 * topLevelChanged handler and event() keep current.
 */
#include "tessaly/widgets/tool_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// NoSide means there is no strip and no resize; the other values name the dock window's edge that
// carries the strip, with the numbers the header lists.
enum Side { NoSide = 0, LeftEdge = 1, RightEdge = 2, TopEdge = 3, BottomEdge = 4 };

// Left and right edges change the width when dragged; top, bottom and NoSide fall to the height or
// to nothing.
bool Horizontal(int side)
{
    return side == LeftEdge || side == RightEdge;
}

// The strip on the inner edge: it carries the split cursor and hands its
// mouse to the window.
class ToolWindowStrip : public QWidget
{
public:
    // Parented to the dock window, so it is deleted with it. Mouse tracking delivers moves without
    // a button held, so hovering keeps ResizeSide current.
    explicit ToolWindowStrip(TTAToolWindow *window) : QWidget(window), Window(window)
    {
        setObjectName(QStringLiteral("SplitterStrip"));
        setMouseTracking(true);
    }

protected:
    // The window ignores hover and leave while a drag runs, so the side of the press holds until
    // release.
    void enterEvent(QEnterEvent *) override { Window->StripHover(); }
    void leaveEvent(QEvent *) override { Window->StripLeave(); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            Window->StripPress(event->globalPosition().toPoint());
    }
    // Without the left button held, a move counts as a hover, so the side follows a dock change
    // under the pointer.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton)
            Window->StripMove(event->globalPosition().toPoint());
        else
            Window->StripHover();
    }
    // Only the left button ends a drag, the same button that started one in mousePressEvent.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            Window->StripRelease();
    }

private:
    TTAToolWindow *Window;
};

// The line that shows where the edge goes during a patterned resize.
class ToolWindowLine : public QWidget
{
public:
    // Parented to the main window, not the dock, so it can stand beyond the dock's present edge
    // while the size grows. Being transparent to the mouse, it leaves the drag with the strip.
    ToolWindowLine(QWidget *parent, bool pattern) : QWidget(parent), Pattern(pattern)
    {
        setObjectName(QStringLiteral("SplitterLine"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // rsPattern gets a dithered fill and rsLine a solid one, both in the palette's Shadow
        // colour.
        painter.fillRect(rect(), QBrush(palette().color(QPalette::Shadow),
                                        Pattern ? Qt::Dense4Pattern : Qt::SolidPattern));
    }

private:
    bool Pattern;
};

} // namespace

TTAToolWindow::TTAToolWindow(const QString &title, QWidget *parent) : QDockWidget(title, parent)
{
    // Floating sets FloatPending and defers the sizing; docking clears WasFloating so event()
    // stops recording the rectangle. Either way the strip is laid out again.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating) {
            // Qt places the floating window after this signal; the size
            // follows once it has. It is the floating rectangle of that
            // moment: a rectangle restored from the settings right after the
            // window was floated is not undone by the one it had before.
            FloatPending = true;
            // The zero-delay timer runs after Qt has placed the floating window, and it checks
            // isFloating again in case the window was docked in between.
            QTimer::singleShot(0, this, [this] {
                FloatPending = false;
                WasFloating = true;
                if (isFloating()) {
                    // Each dimension is at least its minimum: an empty NoDockRect on the first
                    // float gives 32x32 with the default minimums, and 20x200 gives 32x200.
                    resize(std::max(NoDockRect.width(), MinDockWidth),
                           std::max(NoDockRect.height(), MinDockHeight));
                    // The rectangle actually applied, including Qt's position, becomes the
                    // floating rectangle.
                    NoDockRect = geometry();
                }
            });
        } else {
            WasFloating = false;
        }
        Relayout();
    });
    // Moving to another dock area changes which edge carries the strip.
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { Relayout(); });
}

TTAToolWindow::~TTAToolWindow()
{
    // Line is a child of the main window, so without this delete it would outlive the dock window.
    DeleteSplitter();
}

QMainWindow *TTAToolWindow::MainWindow() const
{
    // Null when the parent is not a QMainWindow; every caller then treats the window as undocked.
    return qobject_cast<QMainWindow *>(parentWidget());
}

// The strip's edge faces the centre: a top dock gets its bottom edge, a left dock its right edge,
// and so on.
int TTAToolWindow::DockSide() const
{
    const QMainWindow *window = MainWindow();
    // rsNone counts as no side, so a docked window with it has no strip and cannot be resized
    // here.
    if (!window || isFloating() || ResizeStyle == rsNone)
        return NoSide;
    // const_cast because dockWidgetArea takes a non-const pointer.
    switch (window->dockWidgetArea(const_cast<TTAToolWindow *>(this))) {
    case Qt::TopDockWidgetArea:
        return BottomEdge;
    case Qt::BottomDockWidgetArea:
        return TopEdge;
    case Qt::LeftDockWidgetArea:
        return RightEdge;
    case Qt::RightDockWidgetArea:
        return LeftEdge;
    default:
        return NoSide;
    }
}

void TTAToolWindow::SetResizeStyle(TResizeStyle style)
{
    ResizeStyle = style;
    Relayout();
}

void TTAToolWindow::FSetSplitterSize(int size)
{
    // A size of 0 makes Relayout hide the strip and drop the margin.
    SplitterSize = std::clamp(size, 0, 50);
    Relayout();
}

void TTAToolWindow::FSetResizeStep(int step)
{
    // Kept at least 1 so StripMove's step test lets through any change of a full step.
    ResizeStep = std::clamp(step, 1, 100);
}

void TTAToolWindow::FSetMinWidth(int width)
{
    // A docked window now below the minimum is enlarged by RecheckSize.
    MinDockWidth = std::max(width, 0);
    RecheckSize();
}

void TTAToolWindow::FSetMinHeight(int height)
{
    MinDockHeight = std::max(height, 0);
    RecheckSize();
}

void TTAToolWindow::FSetMaxWidth(int width)
{
    // A positive maximum below the minimum is raised to it (minimum 32 and 20 give 32); zero or a
    // negative value means no limit.
    MaxDockWidth = width > 0 ? std::max(width, MinDockWidth) : 0;
    RecheckSize();
}

void TTAToolWindow::FSetMaxHeight(int height)
{
    MaxDockHeight = height > 0 ? std::max(height, MinDockHeight) : 0;
    RecheckSize();
}

// While docked the rectangle is only stored; the topLevelChanged handler uses it on the next
// float.
void TTAToolWindow::FSetNoDockRect(const QRect &rect)
{
    NoDockRect = rect;
    if (isFloating())
        setGeometry(rect);
}

// Only the docked dimension changes: in a left dock a width of 10 with minimum 32 becomes 32 and
// the height stays as given. Floating or without a side, both are untouched, and the answer is
// true in every case.
bool TTAToolWindow::CanResize(int &width, int &height) const
{
    const int side = MainWindow() && !isFloating() ? DockSide() : NoSide;
    if (side == LeftEdge || side == RightEdge)
        width = std::min(std::max(width, MinDockWidth), MaxDockWidth ? MaxDockWidth : NoLimit);
    else if (side == TopEdge || side == BottomEdge)
        height = std::min(std::max(height, MinDockHeight), MaxDockHeight ? MaxDockHeight : NoLimit);
    return true;
}

// Asks CanResize for the clamped size and resizes only when it differs, so a limit the window
// already meets causes no resize.
void TTAToolWindow::RecheckSize()
{
    const int side = DockSide();
    if (side == NoSide)
        return;
    int w = width();
    int h = height();
    if (CanResize(w, h) && (w != width() || h != height()))
        SetDockedSize(Horizontal(side) ? w : h);
}

// Follows ResizeSide, recorded at hover or press, not the present DockSide.
int TTAToolWindow::DockedSize() const
{
    return Horizontal(ResizeSide) ? width() : height();
}

// Left and right docks get their width set and top and bottom docks their height; the main window
// may still adjust the result.
void TTAToolWindow::SetDockedSize(int size)
{
    QMainWindow *window = MainWindow();
    const int side = DockSide();
    if (!window || side == NoSide)
        return;
    window->resizeDocks({this}, {size}, Horizontal(side) ? Qt::Horizontal : Qt::Vertical);
}

void TTAToolWindow::Relayout()
{
    const int side = DockSide();
    // Floating or losing the main window in the middle of a drag cancels it and deletes its line.
    if (side == NoSide && ResizeSide != NoSide)
        CancelResize();
    QWidget *content = widget();
    if (content) {
        // The margin lies only on the strip's side, so no content stands under the strip: a right
        // dock with SplitterSize 3 gets a left margin of 3.
        const int s = side == NoSide ? 0 : SplitterSize;
        content->setContentsMargins(side == LeftEdge ? s : 0, side == TopEdge ? s : 0,
                                    side == RightEdge ? s : 0, side == BottomEdge ? s : 0);
    }
    // The strip is hidden rather than deleted, then created once and reused.
    if (side == NoSide || !content || SplitterSize == 0) {
        if (Strip)
            Strip->hide();
        return;
    }
    if (!Strip)
        Strip = new ToolWindowStrip(this);
    // The content's geometry is in this window's coordinates, the strip's parent, so the strip
    // covers the margin just reserved inside it.
    const QRect c = content->geometry();
    QRect r;
    switch (side) {
    case LeftEdge:
        r = QRect(c.left(), c.top(), SplitterSize, c.height());
        break;
    case RightEdge:
        // QRect::right is left + width - 1, hence the + 1: content at x 0 and 200 wide has right
        // 199, and a 3 px strip starts at 197.
        r = QRect(c.right() - SplitterSize + 1, c.top(), SplitterSize, c.height());
        break;
    case TopEdge:
        r = QRect(c.left(), c.top(), c.width(), SplitterSize);
        break;
    default:
        r = QRect(c.left(), c.bottom() - SplitterSize + 1, c.width(), SplitterSize);
        break;
    }
    Strip->setCursor(Horizontal(side) ? Qt::SplitHCursor : Qt::SplitVCursor);
    Strip->setGeometry(r);
    Strip->show();
    // Raised so the strip, not the content, gets the mouse over the margin.
    Strip->raise();
}

bool TTAToolWindow::event(QEvent *event)
{
    // The base class handles the event first, so the geometry recorded below is already the new
    // one.
    const bool result = QDockWidget::event(event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        // Docking it, the main window first moves the floating window onto
        // its place in the dock at the docked size: that is no floating
        // rectangle of the user's. The user drags it at its size, and resizes
        // it with a mouse button held.
        if (isFloating() && WasFloating && !FloatPending &&
            (size() == NoDockRect.size() || QGuiApplication::mouseButtons() != Qt::NoButton))
            NoDockRect = geometry();
        // The content moves with the window, so the strip must follow it.
        Relayout();
        break;
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest:
        Relayout();
        break;
    default:
        break;
    }
    return result;
}

void TTAToolWindow::StripHover()
{
    // During a drag the side and position of the press stay.
    if (!Resizing) {
        ResizeSide = DockSide();
        SplitterPos = Horizontal(ResizeSide) ? width() : height();
    }
}

void TTAToolWindow::StripLeave()
{
    if (!Resizing)
        ResizeSide = NoSide;
}

// Calls StripHover first so the side matches the present dock area even without an earlier enter
// event.
void TTAToolWindow::StripPress(const QPoint &global)
{
    StripHover();
    if (ResizeSide == NoSide)
        return;
    Resizing = true;
    ResizeStartPoint = global;
    ResizeStartSize = DockedSize();
    SplitterPos = ResizeStartSize;
    // rsLine and rsPattern draw a new line for each press, and StripRelease deletes it; rsUpdate
    // resizes live instead.
    if (ResizeStyle != rsUpdate && MainWindow()) {
        Line = new ToolWindowLine(MainWindow(), ResizeStyle == rsPattern);
        DrawSplitter();
        Line->show();
        Line->raise();
    }
}

void TTAToolWindow::StripMove(const QPoint &global)
{
    if (!Resizing || ResizeSide == NoSide)
        return;
    // Measured from the press point in screen coordinates, so the strip moving with the edge under
    // rsUpdate does not change the distance.
    const QPoint d = global - ResizeStartPoint;
    int wanted = ResizeStartSize;
    // A bottom edge grows as the pointer goes down, a top edge as it goes up, a right edge
    // rightwards; the default is LeftEdge, growing leftwards.
    switch (ResizeSide) {
    case BottomEdge:
        wanted += d.y();
        break;
    case TopEdge:
        wanted -= d.y();
        break;
    case RightEdge:
        wanted += d.x();
        break;
    default:
        wanted -= d.x();
        break;
    }
    const bool horizontal = Horizontal(ResizeSide);
    const int minimum = horizontal ? MinDockWidth : MinDockHeight;
    const int limit = horizontal ? MaxDockWidth : MaxDockHeight;
    const int maximum = limit ? limit : NoLimit;
    // Example: a start size of 200 dragged 150 px to the left on a LeftEdge wants 350, and a
    // maximum of 300 makes it 300.
    wanted = std::min(std::max(wanted, minimum), maximum);
    // Steps smaller than ResizeStep are dropped unless a limit is reached, so the edge can land on
    // it exactly: with step 4 and position 200, 202 is skipped and 204 goes through.
    if (wanted != minimum && wanted != maximum && std::abs(wanted - SplitterPos) < ResizeStep)
        return;
    SplitterPos = wanted;
    if (ResizeStyle == rsUpdate)
        SetDockedSize(wanted);
    else
        DrawSplitter();
}

// The line styles apply the last position once, on release; rsUpdate has already applied it. The
// line is deleted either way.
void TTAToolWindow::StripRelease()
{
    if (!Resizing)
        return;
    Resizing = false;
    if (ResizeSide != NoSide && ResizeStyle != rsUpdate)
        SetDockedSize(SplitterPos);
    DeleteSplitter();
}

// geometry() is in the main window's coordinates while docked. The line is SplitterSize thick and
// stands SplitterPos from the edge that stays put.
void TTAToolWindow::DrawSplitter()
{
    QMainWindow *window = MainWindow();
    if (!Line || !window || ResizeSide == NoSide)
        return;
    QRect r = geometry(); // in the main window
    switch (ResizeSide) {
    case RightEdge:
        // A left dock keeps its left edge: left 0, position 250 and size 3 put the line at 246.
        r.setLeft(r.left() + SplitterPos - SplitterSize - 1);
        r.setWidth(SplitterSize);
        break;
    case LeftEdge:
        // A right dock keeps its right edge: right 999 and position 350 put the line's left at
        // 650.
        r.setLeft(r.right() - SplitterPos + 1);
        r.setWidth(SplitterSize);
        break;
    case BottomEdge:
        r.setTop(r.top() + SplitterPos - SplitterSize - 1);
        r.setHeight(SplitterSize);
        break;
    default:
        // TopEdge, a bottom dock, keeps its bottom edge and the line moves up from it.
        r.setTop(r.bottom() - SplitterPos + 1);
        r.setHeight(SplitterSize);
        break;
    }
    Line->setGeometry(r);
}

void TTAToolWindow::DeleteSplitter()
{
    // Deleting a null pointer does nothing, and the QPointer becomes null after the delete.
    delete Line.data();
}

void TTAToolWindow::CancelResize()
{
    Resizing = false;
    ResizeSide = NoSide;
    DeleteSplitter();
}
