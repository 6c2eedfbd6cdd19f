/*
 * Clicks a window's focused push button on plain Enter, but only when that button is enabled and
 * shown.
 */
#include "tessaly/widgets/focused_button.h"

#include <QKeyEvent>
#include <QPushButton>

bool NUQ_PressFocusedButton(const QWidget &window, const QKeyEvent &event)
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // Keypad Enter carries the keypad flag; dropping that flag lets it count as unmodified.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    auto *button = qobject_cast<QPushButton *>(window.focusWidget());
    if (!enter || modifiers != Qt::NoModifier || !button || !button->isEnabled() ||
        !button->isVisible())
        return false;
    button->click();
    return true;
}
