/*
 * Implements a small frameless, always-on-top popup for picking a date and a time, placed wholly
 * on the screen near a given point. It starts from the current date and time unless nonzero values
 * are passed in. It closes once, through CloseDialog, when OK, Cancel or Escape is pressed, or
 * when activation moves to a window outside the popup after it had been active. It then calls
 * OnCloseDialog with itself and closes, which deletes it, unless the callback has already
 * destroyed it.
 */
#include "tessaly/widgets/date_time_popup.h"

#include "tessaly/common/date_time.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>

namespace {

// The fixed popup size, also used to keep it on screen.
constexpr int FormWidth = 158;
constexpr int FormHeight = 108;

// The popup's place at `at`, moved as little as needed to lie wholly on the
// screen there: a cell by the screen's edge would leave part of it, and its
// buttons, out of reach.
QPoint OnScreen(QPoint at)
{
    const QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    const QRect area = screen->availableGeometry();
    // On a screen whose area runs from 0 to 1919, x 1850 gives min(1850, 1762) = 1762, and x -20
    // is raised to 0.
    const int x = std::max(std::min(at.x(), area.right() + 1 - FormWidth), area.left());
    const int y = std::max(std::min(at.y(), area.bottom() + 1 - FormHeight), area.top());
    return QPoint(x, y);
}

} // namespace

TNUQDateTimeDlg::TNUQDateTimeDlg(QWidget *owner, CloseEvent onCloseDialog, double timeValue,
                                 double dateValue, int x, int y)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      OnCloseDialog(std::move(onCloseDialog))
{
    setObjectName(QStringLiteral("TNUQDateTimeDlg"));
    // close() deletes the popup, so no plain pointer to it should be kept after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(FormWidth, FormHeight);
    move(OnScreen(QPoint(x, y)));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(0, 0, FormWidth, FormHeight);

    SetDate = new QDateEdit(Panel1);
    SetDate->setObjectName(QStringLiteral("SetDate"));
    SetDate->setCalendarPopup(true);
    SetDate->setGeometry(5, 4, 148, 21);

    SetTime = new QTimeEdit(Panel1);
    SetTime->setObjectName(QStringLiteral("SetTime"));
    SetTime->setGeometry(5, 34, 148, 21);

    // The buttons show their pictures only.
    BtOk = new QPushButton(Panel1);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtOk->setGeometry(16, 69, 54, 31);
    BtOk->setDefault(true);
    BtCancel = new QPushButton(Panel1);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BtCancel->setGeometry(89, 69, 54, 31);
    BtCancel->setAutoDefault(false);
    setTabOrder(SetDate, SetTime);
    setTabOrder(SetTime, BtOk);
    setTabOrder(BtOk, BtCancel);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(mrOk); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtOkClick(mrCancel); });

    const QDateTime now = QDateTime::currentDateTime();
    SetDate->setDate(now.date());
    SetTime->setTime(now.time());
    // Zero means no value was given; a value that converts to an invalid time also leaves the
    // current time.
    if (timeValue != 0) {
        const QTime time = ADoubleToTime(timeValue);
        if (time.isValid())
            SetTime->setTime(time);
    }
    if (dateValue != 0) {
        const QDate date = ADoubleToDate(dateValue);
        if (date.isValid())
            SetDate->setDate(date);
    }

    // Closing the calendar may leave another window active without this one
    // ever getting the activation back.
    if (QCalendarWidget *calendar = SetDate->calendarWidget())
        calendar->window()->installEventFilter(this);
    // Alt+Down, Alt+Up and F4 open the calendar.
    SetDate->installEventFilter(this);

    show();
}

TNUQDateTimeDlg::~TNUQDateTimeDlg()
{
    // Destroyed with its owner before it closed: nobody is called.
    Closed = true;
    // Clearing these makes CloseDialog and CheckStillActive do nothing during destruction.
    DeactivateAttached = false;
}

double TNUQDateTimeDlg::GetSelected(bool datePart) const
{
    return datePart ? ADateToDouble(SetDate->date()) : ATimeToDouble(SetTime->time());
}

void TNUQDateTimeDlg::reject()
{
    // Escape goes through the same path as Cancel, so the close callback still runs.
    BtOkClick(mrCancel);
}

void TNUQDateTimeDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TNUQDateTimeDlg::FormShow()
{
    activateWindow();
    SetDate->setFocus(Qt::OtherFocusReason);
}

void TNUQDateTimeDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Losing activation before the popup was ever active does not close it.
    if (isActiveWindow())
        WasActive = true;
    else
        CheckStillActive();
}

bool TNUQDateTimeDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SetDate) {
        if (event->type() == QEvent::KeyPress && IsCalendarKey(*static_cast<QKeyEvent *>(event))) {
            DropDownCalendar();
            return true; // the date editor would step the day instead
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Hide) // the calendar closed
        QTimer::singleShot(0, this, [this] { CheckStillActive(); });
    return QDialog::eventFilter(watched, event);
}

bool TNUQDateTimeDlg::IsCalendarKey(const QKeyEvent &event)
{
    // F4 counts only without Alt and Ctrl; Up and Down need Alt.
    if (event.key() == Qt::Key_F4)
        return !(event.modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    return (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up) &&
           event.modifiers().testFlag(Qt::AltModifier);
}

void TNUQDateTimeDlg::DropDownCalendar()
{
    // The date editor opens its calendar only for a press on its arrow.
    QStyleOptionComboBox option;
    option.initFrom(SetDate);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = SetDate->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxArrow, SetDate);
    // With a style that reports no arrow, the keys do nothing.
    if (!arrow.isValid())
        return;
    const QPointF at = QRectF(arrow).center();
    // A synthetic left press at the arrow's centre, in the editor's own coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, at, SetDate->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(SetDate, &press);
}

bool TNUQDateTimeDlg::OwnWindowActive() const
{
    QWidget *active = QApplication::activePopupWidget();
    if (!active)
        active = QApplication::activeWindow();
    // A popup or window whose parent chain reaches this dialog counts as its own, so an open
    // calendar keeps the popup alive.
    for (QWidget *w = active; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void TNUQDateTimeDlg::CheckStillActive()
{
    if (DeactivateAttached && WasActive && !isActiveWindow() && !OwnWindowActive())
        FormDeactivate();
}

void TNUQDateTimeDlg::FormDeactivate()
{
    CloseDialog(); // the modal result stays mrCancel
}

void TNUQDateTimeDlg::BtOkClick(int modalResult)
{
    if (Closed)
        return;
    // Set before closing so the callback can read the result.
    ModalResult = modalResult;
    CloseDialog();
}

void TNUQDateTimeDlg::CloseDialog()
{
    if (Closed)
        return;
    // Set before hide() and the callback so that any reentrant close returns at once.
    Closed = true;
    DeactivateAttached = false; // hiding deactivates; that is no second close
    hide();
    QPointer<TNUQDateTimeDlg> self(this);
    if (OnCloseDialog) {
        // A copy, so the function survives even if the callback replaces OnCloseDialog or deletes
        // the popup.
        const CloseEvent callback = OnCloseDialog;
        callback(this);
    }
    // The QPointer is null when the callback has already deleted the popup.
    if (self)
        close(); // frees the popup (delete on close)
}
