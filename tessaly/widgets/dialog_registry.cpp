#include "tessaly/widgets/dialog_registry.h"

#include "platform/widgets/stale_hover.h"
#include "platform/widgets/stay_on_top.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/widgets/event_pump.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <utility>
#include <vector>

namespace {

void PumpFocusAndPaint()
{
    NUQ_PumpMessages(nullptr, NUQ_WM_SETFOCUS, NUQ_WM_PAINT, 0);
}

// Set on a dialog that was put on top of the others only while it is open.
constexpr const char *KeptAboveProperty = "NUQ_KeptAboveStayOnTop";

// A window of its own style on top of the others (the message lists); not a
// dialog put there while it is open.
bool IsStayOnTop(const QWidget *w)
{
    return (w->windowFlags() & Qt::WindowStaysOnTopHint) != 0 &&
           !w->property(KeptAboveProperty).toBool();
}

// A list that stays on top of the other windows would cover the dialog that
// has just switched its owner off: the dispatcher would see only the list over
// a window that takes no input. While such a window shows, the dialog stays on
// top as well until it closes. It is shown already, so it keeps its place.
void KeepAboveLists(QWidget *dialog, bool modal)
{
    if (modal) {
        if (!dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
            platform::StayOnTopWindowShows(dialog)) {
            dialog->setProperty(KeptAboveProperty, true);
            platform::SetStaysOnTopInPlace(dialog, true);
        }
    } else if (dialog->property(KeptAboveProperty).toBool()) {
        dialog->setProperty(KeptAboveProperty, QVariant());
        platform::SetStaysOnTopInPlace(dialog, false);
    }
}

// Windows a close may take down: ordinary windows, dialogs and tool windows;
// not menus, tooltips or the desktop.
bool IsForm(const QWidget *w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// A window manager activates the window a click lands on, even one that a
// dialog disabled: the activation is handed on to the dialog, so that the
// keyboard stays with it. A dialog that is itself disabled hands it on to the
// dialog above it in turn.
class TActivationForwarder : public QObject
{
public:
    explicit TActivationForwarder(QWidget *dialog) : QObject(dialog), Dialog(dialog)
    {
        setObjectName(QString::fromLatin1(Name));
    }

    static constexpr const char *Name = "NUQ_ActivationForwarder";

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            !static_cast<QWidget *>(watched)->isEnabled()) {
            // Not from inside the activation itself.
            QMetaObject::invokeMethod(
                Dialog,
                [dialog = Dialog] {
                    if (dialog->isVisible()) {
                        dialog->raise();
                        dialog->activateWindow();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *Dialog;
};

void ForwardActivation(QWidget *dialog, const std::vector<QWidget *> &disabled, bool modal)
{
    delete dialog->findChild<TActivationForwarder *>(
        QString::fromLatin1(TActivationForwarder::Name), Qt::FindDirectChildrenOnly);
    if (!modal)
        return;
    auto *forwarder = new TActivationForwarder(dialog);
    for (QWidget *w : disabled)
        w->installEventFilter(forwarder);
}

// Switching a window off takes the keyboard away from its field for good;
// the field the owner had is kept on the dialog while the dialog holds the
// owner, and given the keyboard back when it lets go, as a window that was
// only switched off would.
class TFocusKeeper : public QObject
{
public:
    TFocusKeeper(QWidget *dialog, QWidget *focus) : QObject(dialog), Focus(focus)
    {
        setObjectName(QString::fromLatin1(Name));
    }

    static constexpr const char *Name = "NUQ_FocusKeeper";

    static TFocusKeeper *Of(QWidget *dialog)
    {
        return dialog->findChild<TFocusKeeper *>(QString::fromLatin1(Name),
                                                 Qt::FindDirectChildrenOnly);
    }

    QPointer<QWidget> Focus;
};

void KeepFocus(QWidget *owner, QWidget *dialog)
{
    // Registered again: the owner is off already and the field is kept.
    if (!TFocusKeeper::Of(dialog))
        new TFocusKeeper(dialog, owner->focusWidget());
}

void GiveFocusBack(QWidget *owner, QWidget *dialog)
{
    TFocusKeeper *keeper = TFocusKeeper::Of(dialog);
    if (!keeper)
        return;
    const QPointer<QWidget> focus = keeper->Focus;
    delete keeper;
    if (focus && focus->window() == owner->window() && focus->isEnabled() && focus->isVisible() &&
        !owner->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
}

// The state a command was given. A hidden command reads as disabled whatever
// it was given, and keeps what it was given for when it is shown again: that
// is read with it shown for a moment.
bool GivenEnabled(QAction *command)
{
    if (command->isVisible())
        return command->isEnabled();
    const QSignalBlocker quiet(command);
    command->setVisible(true);
    const bool enabled = command->isEnabled();
    command->setVisible(false);
    return enabled;
}

} // namespace

void NUQ_RegisterDialog(QWidget *owner, QWidget *form)
{
    if (!ModalForms)
        return;
    ModalForms->Remove(form);
    if (!form)
        return;
    ModalForms->Push(form);
    form->setWindowTitle(form->windowTitle() + QStringLiteral(" [ dialog : ") +
                         QString::number(ModalForms->Count()) + QStringLiteral(" ]"));
    if (!form->isVisible())
        form->show();
    NUQ_SetModalMode(owner, form, true);
}

void NUQ_UnregisterDialog(QWidget *owner, QWidget *form)
{
    if (ModalForms)
        ModalForms->Remove(form);
    NUQ_SetModalMode(owner, form, false);
    if (ModalForms) {
        QObject *top = ModalForms->Top();
        if (auto *listener = dynamic_cast<NUQ_DialogStackListener *>(top)) {
            const QPointer<QObject> alive(top);
            listener->ChildDialogClosed();
            if (alive && ModalForms && ModalForms->Top() == top)
                listener->DialogOnTopAgain();
        }
    }
}

void NUQ_SetModalMode(QWidget *owner, QWidget *dialog, bool modal)
{
    if (!owner || !dialog)
        return;
    try {
        if (!modal)
            PumpFocusAndPaint();
        // The owner's menus are child windows too, and switching a menu
        // switches its command, which the menu bar and toolbars show: each
        // command keeps the state it had.
        std::vector<std::pair<QPointer<QAction>, bool>> menuCommands;
        for (const QMenu *menu : owner->findChildren<QMenu *>())
            menuCommands.emplace_back(menu->menuAction(), GivenEnabled(menu->menuAction()));
        // Disabling a widget disables its child windows too (dialogs and
        // floating tool windows are children of their owner here), so each
        // child window is then set as it should be.
        // Switching the owner off switches the dialog off for a moment too,
        // which takes the keyboard from the field the dialog gave it.
        QPointer<QWidget> dialogFocus;
        if (modal) {
            KeepFocus(owner, dialog);
            dialogFocus = dialog->focusWidget();
        }
        owner->setEnabled(!modal);
        std::vector<QWidget *> disabled{owner};
        const auto children = owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *w : children) {
            if (!w->isWindow() || w == dialog || w == owner)
                continue;
            w->setEnabled(IsStayOnTop(w) ? true : !modal);
            if (!IsStayOnTop(w) && IsForm(w))
                disabled.push_back(w);
        }
        for (const auto &[command, enabled] : menuCommands)
            if (command)
                command->setEnabled(enabled);
        ForwardActivation(dialog, disabled, modal);
        if (modal) {
            dialog->setEnabled(true);
            if (dialogFocus && dialogFocus->isEnabled() && !dialog->focusWidget())
                dialogFocus->setFocus(Qt::OtherFocusReason);
            KeepAboveLists(dialog, true);
            dialog->raise();
        } else {
            GiveFocusBack(owner, dialog);
            dialog->hide();
            KeepAboveLists(dialog, false);
            // The mouse may have left a widget while the owner was off.
            platform::ForgetHoverAwayFromPointer(owner);
        }
    } catch (...) {
        AReportCaught("NUQ_SetModalMode");
    }
    PumpFocusAndPaint();
}

bool NUQ_IsWindowPart(const QWidget *widget, const QWidget *window)
{
    return widget && window && widget->parentWidget() == window &&
           (qobject_cast<const QDockWidget *>(widget) || qobject_cast<const QToolBar *>(widget));
}

void NUQ_CloseOtherForms(QWidget *keep1, QWidget *keep2)
{
    try {
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        const QWidget *mainWindow = NUQ_MainWindowWidget();
        std::vector<QPointer<QWidget>> forms;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w && w->isVisible() && IsForm(w) && w != mainWindow && w != keep1 && w != keep2 &&
                !NUQ_IsWindowPart(w, mainWindow))
                forms.emplace_back(w);
        }
        // A close may free other windows; each is closed only while it lives.
        for (const QPointer<QWidget> &form : forms) {
            if (!form)
                continue;
            NUQ_FlushWindowMessages(form.data(), 0, 0);
            if (form)
                form->close();
        }
    } catch (...) {
    }
}
