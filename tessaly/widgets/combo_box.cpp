#include "tessaly/widgets/combo_box.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

// Hands each list item to the combo's owner-draw hook and, when nobody draws
// it there, to the delegate the combo came with.
class TAComboBox::ItemDelegate : public QAbstractItemDelegate
{
public:
    ItemDelegate(TAComboBox *combo, QAbstractItemDelegate *standard)
        : QAbstractItemDelegate(combo), Combo(combo), Standard(standard)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!Combo->FDrItem(painter, index.row(), option.rect, option.state) && Standard)
            Standard->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return Standard ? Standard->sizeHint(option, index) : QSize();
    }

private:
    TAComboBox *Combo;
    QPointer<QAbstractItemDelegate> Standard;
};

TAComboBox::TAComboBox(QWidget *owner) : QComboBox(owner)
{
    ChangeTimer = new QTimer(this);
    ChangeTimer->setSingleShot(true);
    ChangeTimer->setInterval(ChangeDelayMs);
    connect(ChangeTimer, &QTimer::timeout, this, &TAComboBox::FireChange);
    // A user's pick by mouse, key or wheel; programmatic changes of the index
    // (filling, clearing, setCurrentIndex) are not changes of their own.
    connect(this, &QComboBox::activated, this, [this] { Change(); });
    // The list drops down below the combo with its limited rows. The style's
    // own popup for a list without an edit ignores the row limit and opens
    // around the selected item: up to the whole height of the screen, over
    // the combo and what lies above it.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // The view keeps the standard delegate (QComboBox::setItemDelegate would
    // delete it); ours wraps it.
    view()->setItemDelegate(new ItemDelegate(this, view()->itemDelegate()));
    setMaxVisibleItems(MaxDropDownCount);
}

TAComboBox::~TAComboBox()
{
    // Tearing the window down moves the focus; the owner hears nothing of it.
    OnChange = nullptr;
    OnDrawItem = nullptr;
    OnExit = nullptr;
    OnEnter = nullptr;
}

void TAComboBox::FSetItemIndex(int i)
{
    if (i < 0 || i >= count())
        return;
    setCurrentIndex(i);
    if (count() > 0 && currentIndex() != LastIndex)
        Change();
}

void TAComboBox::FSetText(const QString &text)
{
    QLineEdit *edit = EditControl();
    if (!isEditable() || !edit)
        return;
    if (edit->text() != text)
        edit->setText(text);
}

bool TAComboBox::IsChangePending() const
{
    return ChangeTimer->isActive();
}

void TAComboBox::Change()
{
    const int index = currentIndex();
    if (index == LastIndex)
        return;
    if (count() > 0 && index >= 0)
        FSetText(itemText(index));
    LastIndex = index;
    UpdateDropDownCount();
    if (ImmediateChange) {
        // This report covers a change still waiting: one report, not two.
        ChangeTimer->stop();
        FireChange();
    } else {
        ChangeTimer->start(); // restarts a running wait
    }
}

void TAComboBox::FireChange()
{
    ChangeTimer->stop();
    if (OnChange) {
        const Event handler = OnChange; // the handler may replace the event
        handler(this);
    }
}

bool TAComboBox::FDrItem(QPainter *canvas, int index, const QRect &rect, QStyle::State state)
{
    if (!OnDrawItem)
        return false;
    OnDrawItem(this, canvas, index, rect, state);
    return true;
}

void TAComboBox::UpdateDropDownCount()
{
    setMaxVisibleItems(std::clamp(count(), 1, MaxDropDownCount));
}

bool TAComboBox::IsDropDownKey(const QKeyEvent *event) const
{
    return (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
           event->modifiers().testFlag(Qt::AltModifier);
}

void TAComboBox::internal_DropDown()
{
    showPopup();
}

void TAComboBox::showPopup()
{
    UpdateDropDownCount();
    QComboBox::showPopup();
    if (count() > 0 && currentIndex() >= 0)
        FSetText(itemText(currentIndex()));
}

void TAComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!FocusInDropDown)
        return;
    // Normally the focus comes back from the list at once; when it went on
    // elsewhere instead, that was the exit.
    QTimer::singleShot(0, this, [this] {
        if (FocusInDropDown && !hasFocus()) {
            FocusInDropDown = false;
            if (OnExit)
                OnExit(this);
        }
    });
}

bool TAComboBox::event(QEvent *event)
{
    // An inner edit (made by setEditable or setLineEdit) is polished before
    // it is shown or gets any key: its keys come through eventFilter.
    if (event->type() == QEvent::ChildPolished) {
        auto *child = static_cast<QChildEvent *>(event)->child();
        if (child && child == lineEdit())
            child->installEventFilter(this);
    }
    return QComboBox::event(event);
}

bool TAComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::KeyPress && EditKeyDown(static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::KeyRelease)
            EditKeyUp(static_cast<QKeyEvent *>(event));
    }
    return QComboBox::eventFilter(watched, event);
}

bool TAComboBox::EditKeyDown(QKeyEvent *event)
{
    NoteKeyDown(event);
    if (!IsDropDownKey(event))
        return false; // the edit has it, and hands on what it does not use
    event->accept();
    return true;
}

void TAComboBox::EditKeyUp(QKeyEvent *event)
{
    KeyUp(event); // the edit then handles the key itself
}

void TAComboBox::keyPressEvent(QKeyEvent *event)
{
    NoteKeyDown(event);
    if (IsDropDownKey(event)) {
        event->accept(); // the list opens when the key is let go
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TAComboBox::keyReleaseEvent(QKeyEvent *event)
{
    KeyUp(event);
    QComboBox::keyReleaseEvent(event);
}

void TAComboBox::NoteKeyDown(const QKeyEvent *event)
{
    AltArrowDown = IsDropDownKey(event) ? event->key() : 0;
}

void TAComboBox::KeyUp(QKeyEvent *event)
{
    const bool altArrow =
        IsDropDownKey(event) || (AltArrowDown != 0 && event->key() == AltArrowDown);
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        AltArrowDown = 0;
    if (altArrow)
        internal_DropDown();
    else if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
             currentIndex() != LastIndex)
        Change();
}

void TAComboBox::mousePressEvent(QMouseEvent *event)
{
    UpdateDropDownCount();
    QComboBox::mousePressEvent(event);
}

void TAComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    UpdateDropDownCount();
    const bool backFromDropDown = FocusInDropDown && event->reason() == Qt::PopupFocusReason;
    FocusInDropDown = false;
    if (!backFromDropDown && OnEnter)
        OnEnter(this);
}

void TAComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    UpdateDropDownCount();
    // While the combo's own list is open the focus moves into it (first with
    // the popup reason, then to the list view itself): no exit.
    QWidget *popup = QApplication::activePopupWidget();
    FocusInDropDown = popup && popup == view()->window();
    if (!FocusInDropDown && OnExit)
        OnExit(this);
}
