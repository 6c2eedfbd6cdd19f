#include "tessaly/widgets/focus_frame.h"

#include "platform/widgets/draw_grid.h"
#include "tessaly/cache/global_vars.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QWheelEvent>

namespace {

constexpr int FrameWidth = 2;
constexpr int WheelNotch = 120;
const char *const WheelRestProperty = "NUQWheelRest";

bool IsListed(const QObject *control)
{
    return control && FocusFrameControls &&
           FocusFrameControls->contains(const_cast<QObject *>(control));
}

// The listed control that is `widget` or holds it; null for none.
QWidget *ListedOwner(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (IsListed(w))
            return w;
    return nullptr;
}

bool HoldsFocus(const QWidget *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

TFocusFrames::TFocusFrames()
{
    setObjectName(QStringLiteral("TFocusFrames"));
    qApp->installEventFilter(this);
}

TFocusFrames &TFocusFrames::Instance()
{
    // Parented to the application: it goes with it.
    static QPointer<TFocusFrames> instance;
    if (!instance) {
        instance = new TFocusFrames;
        instance->setParent(qApp);
    }
    return *instance;
}

bool TFocusFrames::IsGrid(const QObject *control)
{
    return qobject_cast<const QTableView *>(control) ||
           qobject_cast<const platform::DrawGrid *>(control);
}

void TFocusFrames::Prepare(QWidget *control)
{
    if (!control)
        return;
    if (auto *frame = qobject_cast<QFrame *>(control)) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setLineWidth(FrameWidth);
    } else {
        control->setContentsMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    }
    control->update();
}

void TFocusFrames::PaintFrame(QWidget *control)
{
    QPainter painter(control);
    const QRect r = control->rect();
    const QPalette &palette = control->palette();
    // The sunken edge: shadow and dark outside, highlight and light inside.
    const auto edge = [&](const QRect &rect, const QColor &topLeft, const QColor &bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    };
    edge(r, palette.color(QPalette::Mid), palette.color(QPalette::Light));
    edge(r.adjusted(1, 1, -1, -1), palette.color(QPalette::Shadow),
         palette.color(QPalette::Midlight));
    if (control != FocusFrameControl || !HoldsFocus(control)) {
        // The plain frame covers the outer pixel of the edge.
        painter.setPen(palette.color(QPalette::Button));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

namespace {

// The grid whose viewport or scroll bar `part` is; null for none. Wheel
// events reach those first; the scroll bars sit in a container of the grid.
QAbstractScrollArea *GridOfPart(QObject *part)
{
    QObject *up = part->parent();
    for (int level = 0; up && level < 2; ++level, up = up->parent()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        if (!area)
            continue;
        const bool ownPart = part == area->viewport() ||
                             part == static_cast<QObject *>(area->verticalScrollBar()) ||
                             part == static_cast<QObject *>(area->horizontalScrollBar());
        return ownPart && TFocusFrames::IsGrid(area) ? area : nullptr;
    }
    return nullptr;
}

// True for a control whose value a wheel turn steps: a combo or a spin box.
bool StepsByWheel(const QObject *control)
{
    return qobject_cast<const QComboBox *>(control) ||
           qobject_cast<const QAbstractSpinBox *>(control);
}

} // namespace

bool TFocusFrames::Wheel(QObject *watched, QEvent *event)
{
    QObject *grid = watched;
    if (!IsGrid(grid)) {
        grid = GridOfPart(watched);
        if (!grid) {
            // A combo or spin box the pointer merely passes over keeps its
            // value, and a tab row never turns its pages: the turn goes on
            // to what holds them, as for any control that takes no wheel.
            const bool passedOver =
                StepsByWheel(watched) && !HoldsFocus(static_cast<QWidget *>(watched));
            if (passedOver || qobject_cast<QTabBar *>(watched)) {
                event->ignore();
                return true;
            }
            return false;
        }
    }
    auto *widget = static_cast<QWidget *>(grid);
    if (!widget->hasFocus())
        return true;
    const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
    const int rest = widget->property(WheelRestProperty).toInt() + delta;
    const int notches = rest / WheelNotch; // toward zero; the rest waits
    widget->setProperty(WheelRestProperty, rest - notches * WheelNotch);
    const int key = notches < 0 ? Qt::Key_Down : Qt::Key_Up;
    for (int i = 0; i < std::abs(notches); ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
    }
    return true;
}

bool TFocusFrames::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        return Wheel(watched, event);
    case QEvent::Polish:
        // A wheel turn would first give such a control the focus, and then
        // step it: it takes the focus by click and tab only.
        if (StepsByWheel(watched)) {
            auto *control = static_cast<QWidget *>(watched);
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (!watched->isWidgetType())
            break;
        auto *control = static_cast<QWidget *>(watched);
        const bool in = event->type() == QEvent::FocusIn;
        if (QWidget *listed = ListedOwner(control)) {
            if (in && FocusFrameControl != listed) {
                QObject *old = FocusFrameControl;
                FocusFrameControl = listed;
                // Only a control still listed is known to live.
                if (IsListed(old) && old->isWidgetType())
                    static_cast<QWidget *>(old)->update();
            }
            listed->update();
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool quiet = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (IsGrid(control) || !quiet) {
            if (in && OnEnter)
                OnEnter(control);
            else if (!in && OnExit)
                OnExit(control);
        }
        break;
    }
    case QEvent::Paint:
        if (IsListed(watched)) {
            // The control paints itself first; the frame goes over its edge.
            auto *control = static_cast<QWidget *>(watched);
            static_cast<QObject *>(control)->event(event);
            PaintFrame(control);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
