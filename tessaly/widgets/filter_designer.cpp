/*
 * Creates filter controls on a parent widget and lets the user arrange them. A control is a combo
 * box or line edit, either alone or framed in a panel with a grip and a caption label. Each
 * control is kept as a _VokObjectItem owned by Objects; deleting the item or calling Clear deletes
 * its outer widget. While wired (on creation, or after SetDesignMode(true)), the event filter
 * routes mouse input. Dragging a grip moves its panel in snapped steps, and dragging a panel's
 * right edge widens it. Afterwards the siblings are pushed apart so they do not overlap. Changes
 * reach the owner as posted window messages that carry the outer widget.
 */
#include "tessaly/widgets/filter_designer.h"

#include "platform/window_messages.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/line_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

namespace {

// The first value of each notice posted to the owner: created or moved, pushed past the parent's
// edge, and resized.
constexpr int NoticeCreatedOrMoved = 4;
constexpr int NoticeOverflow = 2;
constexpr int NoticeResized = 0;
// The longest text a created line edit takes.
constexpr int EditMaxLength = 128;
// Grid of grip moves in pixels, across and down.
constexpr int SnapX = 4;
constexpr int SnapY = 8;
// Width in pixels of the zone at a panel's right edge where the cursor becomes a resize cursor.
constexpr int ResizeEdge = 3;
// A pass that still pushes after this many rounds gives up rather than hang.
constexpr int MaxOverlapPasses = 1000;
// Dynamic properties. Wired marks grips and panels that take design mouse input. Panel marks
// frames made by CreatePanel, so the filter can tell them from grips.
const char *const WiredProperty = "vokWired";
const char *const PanelProperty = "vokPanel";

QString Numbered(const QWidget *widget)
{
    // Builds a name from the widget's address, so no two live widgets share it.
    return QStringLiteral("pymVokObj") + QString::number(reinterpret_cast<quintptr>(widget));
}

bool Wired(const QWidget *widget)
{
    return widget && widget->property(WiredProperty).toBool();
}

// The parent's controls in the parent's order, hidden ones left out.
QList<QWidget *> Siblings(QWidget *parent)
{
    QList<QWidget *> controls;
    if (!parent)
        return controls;
    // Only direct children are listed. Hidden ones and top-level windows are skipped, so they
    // neither push nor get pushed.
    for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden() && !child->isWindow())
            controls.append(child);
    return controls;
}

} // namespace

QWidget *_VokObjectItem::Editor() const
{
    // An item holds either a combo or an edit. The combo is checked first.
    if (combo)
        return combo.data();
    return edit.data();
}

VokToolObject::VokToolObject(QObject *owner, int message) : Owner(owner), MessageId(message)
{
    // By default the real mouse pointer is moved. Replacing this keeps the pointer still, for
    // example in tests.
    MovePointer = [](const QPoint &point) { QCursor::setPos(point); };
}

VokToolObject::~VokToolObject()
{
    Clear();
}

bool VokToolObject::IsKnownKind(int kind)
{
    return kind == _VokObjectItem::ComboBox || kind == _VokObjectItem::Edit ||
           kind == _VokObjectItem::LabelledComboBox || kind == _VokObjectItem::LabelledEdit;
}

void VokToolObject::Notify(int wParam, QWidget *outer)
{
    // Posted, not sent, so the owner handles the notice later. Without an owner nothing is sent.
    if (Owner)
        platform::PostWindowMessage(Owner, MessageId, wParam,
                                    reinterpret_cast<std::intptr_t>(outer));
}

QWidget *VokToolObject::CreatePanel(QWidget *parent, const QRect &bounds, const QString &caption)
{
    auto *panel = new QFrame(parent);
    // Kept hidden while it is built. CreateObject shows it once the editor is placed.
    panel->hide();
    panel->setObjectName(Numbered(panel));
    panel->setProperty(PanelProperty, true);
    panel->setLineWidth(1);
    panel->setMinimumSize(PanelMinWidth, PanelHeight);
    panel->setMouseTracking(true);
    panel->setGeometry(bounds);

    auto *grip = new QFrame(panel);
    grip->setObjectName(Numbered(grip));
    // The grip covers the panel's left edge at full height. Its origin is (0, 0), which PushAway
    // relies on when it moves the pointer.
    grip->setGeometry(0, 0, GripWidth, PanelHeight);
    // CreateObject reads the grip from LastGrip. It resets LastGrip first, so unlabelled kinds get
    // no grip.
    LastGrip = grip;

    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("Label"));
    label->setTextFormat(Qt::PlainText);
    label->setText(caption + QStringLiteral(" : "));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int labelHeight = label->sizeHint().height();
    // Centred vertically: with a PanelHeight of 24 and a label height of 16, the top is 12 - 8 =
    // 4.
    label->setGeometry(LabelLeft, PanelHeight / 2 - labelHeight / 2, LabelWidth, labelHeight);

    panel->installEventFilter(this);
    grip->installEventFilter(this);
    return panel;
}

void VokToolObject::PlaceEditor(QWidget *panel)
{
    for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool combo = qobject_cast<QComboBox *>(child);
        if (!combo && !qobject_cast<QLineEdit *>(child))
            continue;
        // Combos keep 2 pixels clear at the right edge and line edits 1. The width is clamped at 0
        // when the panel is narrower than EditorLeft.
        const int right = panel->width() - (combo ? 2 : 1);
        child->setGeometry(EditorLeft, 2, std::max(right - EditorLeft, 0),
                           std::max(panel->height() - 4, 0));
    }
}

_VokObjectItem *VokToolObject::CreateObject(QWidget *parent, QRect &bounds, int kind,
                                            const QString &caption, const QString &fieldName)
{
    if (!parent)
        return nullptr;
    // Reset so that an unlabelled item records no grip from an earlier panel.
    LastGrip = nullptr;
    const bool labelled =
        kind == _VokObjectItem::LabelledComboBox || kind == _VokObjectItem::LabelledEdit;
    // Left and top at least 1, the far edges staying where they were asked.
    if (bounds.left() < 1)
        bounds.setLeft(1);
    if (bounds.top() < 1)
        bounds.setTop(1);
    if (labelled)
        bounds.setHeight(PanelHeight);
    // An unknown kind returns null after the caller's bounds were already adjusted.
    if (!IsKnownKind(kind))
        return nullptr;

    const bool combo = kind == _VokObjectItem::ComboBox || kind == _VokObjectItem::LabelledComboBox;
    QWidget *outer = labelled ? CreatePanel(parent, bounds, caption) : nullptr;
    QWidget *host = outer ? outer : parent;
    QWidget *editor = nullptr;
    if (combo) {
        auto *box = new TAComboBox(host);
        // Without a panel, the caption shows as the combo's placeholder or as the edit's initial
        // text. With a panel it shows in the label.
        if (!labelled)
            box->setPlaceholderText(caption);
        editor = box;
    } else {
        auto *line = new TAEdit(host);
        line->setMaxLength(EditMaxLength);
        if (!labelled)
            line->setText(caption);
        editor = line;
    }
    // An unlabelled editor is itself the outer control and takes the bounds directly.
    if (outer) {
        PlaceEditor(outer);
    } else {
        outer = editor;
        outer->setGeometry(bounds);
    }

    auto item = std::make_unique<_VokObjectItem>();
    item->kind = kind;
    item->bounds = bounds;
    item->caption = caption;
    item->fieldName = fieldName;
    item->parentName = parent->objectName();
    item->parent = parent;
    item->control = outer;
    item->grip = LastGrip;
    item->combo = qobject_cast<QComboBox *>(editor);
    item->edit = qobject_cast<QLineEdit *>(editor);
    Objects.push_back(std::move(item));
    _VokObjectItem *created = Objects.back().get();
    // Made wired for design; the creator switches the mode as it needs.
    Wire(*created, true);
    outer->show();
    // Only panels are pushed clear of their siblings and announced to the owner.
    if (labelled) {
        ResolveOverlaps(parent, outer);
        Notify(NoticeCreatedOrMoved, outer);
    }
    return created;
}

_VokObjectItem *VokToolObject::FindObject(const QWidget *parent, const QWidget *editor,
                                          QString &fieldName, int *index) const
{
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        const _VokObjectItem &object = *Objects[i];
        // A null parent, a null editor or an empty name matches anything. The first match wins,
        // and its field name is written back. Example: (null, edit, "") finds that edit's item and
        // fills in its name.
        if (parent && object.parent.data() != parent)
            continue;
        if (editor && object.Editor() != editor)
            continue;
        if (!fieldName.isEmpty() && object.fieldName != fieldName)
            continue;
        fieldName = object.fieldName;
        if (index)
            *index = static_cast<int>(i);
        return Objects[i].get();
    }
    if (index)
        *index = -1;
    return nullptr;
}

bool VokToolObject::DeleteObject(QWidget *parent, QWidget *editor, const QString &fieldName)
{
    QString name = fieldName;
    int index = -1;
    if (!FindObject(parent, editor, name, &index))
        return false;
    // The item is taken out of Objects before its widget is deleted.
    std::unique_ptr<_VokObjectItem> object = std::move(Objects[static_cast<std::size_t>(index)]);
    Objects.erase(Objects.begin() + index);
    // Deleting the outer widget also deletes its children: the grip, the label and the editor. A
    // widget already gone leaves a null pointer, and deleting null does nothing.
    delete object->control.data();
    return true;
}

void VokToolObject::Clear()
{
    while (!Objects.empty()) {
        std::unique_ptr<_VokObjectItem> object = std::move(Objects.front());
        Objects.erase(Objects.begin());
        delete object->control.data();
    }
}

_VokObjectItem *VokToolObject::ItemOf(const QWidget *outer) const
{
    for (const auto &object : Objects)
        if (object->control.data() == outer)
            return object.get();
    return nullptr;
}

void VokToolObject::UpdateBounds(_VokObjectItem &item)
{
    if (item.control)
        item.bounds = item.control->geometry();
}

void VokToolObject::Wire(_VokObjectItem &item, bool on)
{
    // Only panels have a grip. A wired grip shows a raised frame and the size-all cursor.
    if (auto *grip = qobject_cast<QFrame *>(item.grip.data())) {
        grip->setProperty(WiredProperty, on);
        grip->setFrameStyle(on ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
        if (on)
            grip->setCursor(Qt::SizeAllCursor);
        else
            grip->unsetCursor();
    }
    if (item.kind == _VokObjectItem::LabelledComboBox ||
        item.kind == _VokObjectItem::LabelledEdit) {
        if (auto *panel = qobject_cast<QFrame *>(item.control.data())) {
            panel->setProperty(WiredProperty, on);
            panel->setFrameStyle(on ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
            // The panel's cursor is cleared here. PanelMouseMove sets it again near the right
            // edge.
            panel->unsetCursor();
        }
    }
}

void VokToolObject::SetDesignMode(bool on)
{
    DesignMode = on;
    for (const auto &object : Objects)
        Wire(*object, on);
}

void VokToolObject::GripMouseDown(QWidget *, int x, int y)
{
    // The grab point is in grip coordinates. PushAway resets it when it moves the pointer.
    GrabX = x;
    GrabY = y;
}

void VokToolObject::GripMouseMove(QWidget *grip, int x, int y)
{
    // Nothing happens until the pointer leaves the grab point.
    if (x == GrabX && y == GrabY)
        return;
    QWidget *panel = grip ? grip->parentWidget() : nullptr;
    QWidget *parent = panel ? panel->parentWidget() : nullptr;
    if (!parent)
        return;
    // Steps of 4 across and 8 down, truncated toward zero.
    int left = std::max((x - GrabX) / SnapX * SnapX + panel->x(), 2);
    int top = std::max((y - GrabY) / SnapY * SnapY + panel->y(), 1);
    const int right = left + panel->width();
    const int bottom = top + panel->height();
    // The overflow notice is posted when the new bottom or right passes the parent's last pixel.
    // The panel still moves.
    if (Owner) {
        if (parent->height() - 1 < bottom)
            Notify(NoticeOverflow, panel);
        else if (parent->width() - 1 < right)
            Notify(NoticeOverflow, panel);
    }
    AdjustDragPosition(parent, panel, left, top);
    // A coordinate of 0 or less keeps the panel's current one.
    panel->move(left > 0 ? left : panel->x(), top > 0 ? top : panel->y());
    ResolveOverlaps(parent, panel);
}

void VokToolObject::GripMouseUp(QWidget *grip)
{
    QWidget *panel = grip ? grip->parentWidget() : nullptr;
    // Bounds are stored and a moved notice is posted only for a panel this object created.
    if (_VokObjectItem *item = ItemOf(panel)) {
        UpdateBounds(*item);
        Notify(NoticeCreatedOrMoved, panel);
    }
}

void VokToolObject::AdjustDragPosition(QWidget *parent, const QWidget *moved, int &left, int &top)
{
    for (QWidget *c : Siblings(parent)) {
        if (c == moved)
            continue;
        const QRect r = c->geometry();
        // The second round recomputes the distances from the position the first round may have
        // changed.
        for (int round = 0; round < 2; ++round) {
            const int dx = r.left() - left;
            const int dy = r.top() - top;
            // Skips a sibling whose origin is at least a full width or height away from the new
            // position.
            if (std::abs(dx) >= r.width() || std::abs(dy) >= r.height())
                continue;
            // Example: a sibling with top 100 and height 24, and a new top of 110: dy is -10, and
            // 24 / 4 = 6 < 10, so the panel goes down to 124.
            const bool down = dy < 0 && r.height() / 4 < std::abs(dy);
            const bool across = dx < 0 && r.width() / 4 < std::abs(dx);
            // The first round tries down first, the second across first.
            if (round == 0 ? down : !across && down)
                top = r.top() + r.height();
            else if (across)
                left = r.left() + r.width();
        }
    }
}

void VokToolObject::ResolveOverlaps(QWidget *parent, QWidget *moved)
{
    const QList<QWidget *> controls = Siblings(parent);
    // Pairs are tried in repeated passes until one pass pushes nothing. The passes are capped so
    // that endless pushing stops.
    for (int pass = 0; pass < MaxOverlapPasses; ++pass) {
        bool pushed = false;
        for (QWidget *a : controls)
            for (QWidget *b : controls)
                if (b != moved && PushAway(a, b, a == moved))
                    pushed = true;
        if (!pushed)
            return;
    }
}

bool VokToolObject::PushAway(QWidget *a, QWidget *b, bool aIsMoved)
{
    if (a == b)
        return false;
    // A positive dy means a is lower, and h is the height of the upper control. The same applies
    // to dx and w across.
    int dy = a->y() - b->y();
    if (dy == 0)
        dy = 1; // equal tops: the first lies lower
    const int h = dy > 0 ? b->height() : a->height();
    int dx = a->x() - b->x();
    if (dx == 0)
        dx = 1;
    const int w = dx > 0 ? b->width() : a->width();
    if (std::abs(dy) >= h || std::abs(dx) >= w)
        return false;
    // Integer ratios pick the axis. Example: h 24 with dy 20 gives 1, and w 100 with dx 10 gives
    // 10. Since 1 < 10, b is pushed down.
    if (h / std::abs(dy) < w / std::abs(dx)) {
        if (aIsMoved && dy > 0) {
            // The moved one takes the other's place; the pointer follows.
            a->move(a->x(), b->y());
            // The pointer is placed 2 pixels below b's top, inside the grip at the panel's origin.
            // The grab offset is set to match, so the next move starts from there.
            GrabY = 2;
            if (MovePointer)
                MovePointer(QPoint(QCursor::pos().x(), b->mapToGlobal(QPoint(0, 0)).y() + 2));
        }
        // b is placed one pixel below a's last row, leaving a gap of one pixel.
        b->move(b->x(), a->y() + a->height() + 1);
    } else {
        if (aIsMoved && dx > 0) {
            a->move(b->x(), a->y());
            GrabX = 2;
            if (MovePointer)
                MovePointer(QPoint(b->mapToGlobal(QPoint(0, 0)).x(), QCursor::pos().y()));
        }
        b->move(a->x() + a->width() + 1, b->y());
    }
    return true;
}

void VokToolObject::PanelMouseMove(QWidget *panel, int x, bool leftHeld)
{
    if (!panel)
        return;
    // A resize is only under way if a SizeHorCursor was set on the panel while no button was held.
    const bool sizing =
        panel->testAttribute(Qt::WA_SetCursor) && panel->cursor().shape() == Qt::SizeHorCursor;
    if (!leftHeld) {
        // Example: with width 200 and ResizeEdge 3, x 198 or 199 shows the resize cursor.
        if (x > panel->width() - ResizeEdge)
            panel->setCursor(Qt::SizeHorCursor);
        else
            panel->unsetCursor();
        return;
    }
    if (!sizing)
        return;
    // The new width is the pointer's x, but never less than the panel's minimum width.
    const int width = std::max(x, panel->minimumWidth());
    if (width == panel->width())
        return;
    panel->resize(width, panel->height());
    PlaceEditor(panel);
    ResolveOverlaps(panel->parentWidget(), panel);
    // The resized notice is posted on each change of width, and again on release.
    Notify(NoticeResized, panel);
}

void VokToolObject::PanelMouseUp(QWidget *panel)
{
    // A release only counts when it ends a resize.
    if (!panel || !panel->testAttribute(Qt::WA_SetCursor) ||
        panel->cursor().shape() != Qt::SizeHorCursor)
        return;
    if (_VokObjectItem *item = ItemOf(panel))
        UpdateBounds(*item);
    Notify(NoticeResized, panel);
}

bool VokToolObject::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // Panel resizes re-place the editor whether or not the panel is wired, and the event is not
    // consumed.
    if (event->type() == QEvent::Resize && widget->property(PanelProperty).toBool()) {
        PlaceEditor(widget);
        return false;
    }
    if (!Wired(widget))
        return false;
    const bool isPanel = widget->property(PanelProperty).toBool();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press is taken only on a grip. A press on a panel passes on.
        if (!isPanel && mouse->button() == Qt::LeftButton) {
            const QPoint at = mouse->position().toPoint();
            GripMouseDown(widget, at.x(), at.y());
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const bool held = mouse->buttons() & Qt::LeftButton;
        if (isPanel)
            PanelMouseMove(widget, at.x(), held);
        else if (held)
            GripMouseMove(widget, at.x(), at.y());
        // A move is consumed only while the left button is held.
        return held;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        if (isPanel)
            PanelMouseUp(widget);
        else
            GripMouseUp(widget);
        // A left release on a wired grip or panel is consumed.
        return true;
    default:
        break;
    }
    return false;
}

void VokSetObjectEnabled(_VokObjectItem &object, bool enabled)
{
    QWidget *editor = object.Editor();
    if (!editor)
        return;
    editor->setEnabled(enabled);
    // The window colour while enabled, the button face while not.
    QPalette palette = editor->palette();
    const QPalette standard = QApplication::palette(editor);
    // The Base colour comes from the application palette: Base while enabled, Button while
    // disabled.
    palette.setColor(QPalette::Base, standard.color(enabled ? QPalette::Base : QPalette::Button));
    editor->setPalette(palette);
}

void VokClearObjectValue(_VokObjectItem &object)
{
    // Both are cleared, though an item holds only one of them.
    if (object.combo)
        object.combo->clear();
    if (object.edit)
        object.edit->clear();
}
