/*
 * Keeps the skin and the toolbar display mode, and pushes both into the running application.
 * SetSkin leads to ApplySkin, which sets the skin on the installed TNUQSkinStyle, repaints every
 * widget and walks the top-level windows; SetDisplayMode only walks the windows. For each window,
 * ApplyToControl sets toolbar button styles, menu icons and dock lines. The application-wide event
 * filter reads the hint property that ApplyToToolbar writes.
 */
#include "tessaly/widgets/skin_control.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/widgets/dock_lines.h"
#include "tessaly/widgets/skin_style.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int SkinOffice = 1;
constexpr int ModeImageOnly = 1;
constexpr int ModeTextOnly = 2;
// Written on each toolbar that is applied: true only in image-only mode. eventFilter drops
// tooltips where it is false.
const char *const ShowHintsProperty = "NUQShowHints";
const char *const FixedModeProperty = "NUQFixedDisplayMode";

TNUQSkinStyle *InstalledStyle()
{
    return qobject_cast<TNUQSkinStyle *>(QApplication::style());
}

} // namespace

TNUQSkinControl::TNUQSkinControl()
{
    setObjectName(QStringLiteral("SkinControl"));
    // Filtering the whole application lets eventFilter see the tooltip events of every tool
    // button.
    qApp->installEventFilter(this);
    // Skin starts at 1, so this call differs from it and applies skin 0 once.
    SetSkin(0);
}

TNUQSkinControl::~TNUQSkinControl() = default;

void TNUQSkinControl::SetSkin(int skin)
{
    if (skin == Skin)
        return;
    Skin = static_cast<std::uint8_t>(skin >= 0 && skin <= 2 ? skin : 0);
    ApplySkin();
}

void TNUQSkinControl::SetDisplayMode(int mode)
{
    if (mode == DisplayMode || mode < 0 || mode > 2)
        return;
    DisplayMode = static_cast<std::uint8_t>(mode);
    ApplyToAllForms();
}

void TNUQSkinControl::ApplySkin()
{
    ++Applied;
    TNUQSkinStyle *style = InstalledStyle();
    if (!style) {
        style = new TNUQSkinStyle;
        style->SetSkin(Skin);
        QApplication::setStyle(style); // the application owns it
    }
    style->SetSkin(Skin);
    // Each widget is scheduled a repaint so that it is drawn again with the new skin.
    for (QWidget *widget : QApplication::allWidgets())
        widget->update();
    ApplyToAllForms();
}

void TNUQSkinControl::ApplyToAllForms()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!qobject_cast<QMenu *>(window))
            ApplyToControl(window);
}

void TNUQSkinControl::ApplyToControl(QWidget *control)
{
    if (!control)
        return;
    for (QToolBar *bar : control->findChildren<QToolBar *>()) {
        const QVariant fixed = bar->property(FixedModeProperty);
        // A toolbar's fixed mode property wins over the current mode; a toolbar without that
        // property follows DisplayMode.
        ApplyToToolbar(bar, fixed.isValid() ? fixed.toInt() : DisplayMode);
    }
    for (QMenu *menu : control->findChildren<QMenu *>())
        SetItemsDisplayMode(menu, DisplayMode);
    QList<QMainWindow *> windows = control->findChildren<QMainWindow *>();
    // findChildren does not return the control itself, so a main window passed in is put first in
    // the list.
    if (auto *window = qobject_cast<QMainWindow *>(control))
        windows.prepend(window);
    for (QMainWindow *window : windows) {
        // Classic and Windows XP docks carry their lines; Office XP's none.
        TDockLines *lines = TDockLines::Of(window);
        // Lines are created only for skins other than Office XP. Under Office XP, lines that
        // already exist are hidden, not removed.
        if (Skin != SkinOffice && !lines)
            lines = new TDockLines(window);
        if (lines) {
            lines->setVisible(Skin != SkinOffice);
            lines->update();
        }
    }
}

void TNUQSkinControl::ApplyToToolbar(QToolBar *toolbar, int mode)
{
    if (!toolbar)
        return;
    toolbar->setProperty(ShowHintsProperty, mode == ModeImageOnly);
    toolbar->setToolButtonStyle(mode == ModeImageOnly  ? Qt::ToolButtonIconOnly
                                : mode == ModeTextOnly ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonTextUnderIcon);
    for (QAction *action : toolbar->actions())
        if (QMenu *menu = action->menu())
            SetItemsDisplayMode(menu, mode);
}

void TNUQSkinControl::SetItemsDisplayMode(QMenu *menu, int mode)
{
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        action->setIconVisibleInMenu(mode != ModeTextOnly);
        // An item whose submenu is the menu itself is skipped, since it would otherwise recurse
        // without end.
        if (QMenu *sub = action->menu(); sub && sub != menu)
            SetItemsDisplayMode(sub, mode);
    }
}

void TNUQSkinControl::SetItemsEnabled(QMenu *menu, bool enabled)
{
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        action->setEnabled(enabled);
        if (QMenu *sub = action->menu(); sub && sub != menu)
            SetItemsEnabled(sub, enabled);
    }
}

bool TNUQSkinControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        if (const auto *button = qobject_cast<QToolButton *>(watched)) {
            const QVariant hints = button->parentWidget()
                                       ? button->parentWidget()->property(ShowHintsProperty)
                                       : QVariant();
            // Only a parent whose hint property is set and false stops the tooltip, because
            // returning true ends its delivery. Buttons outside applied toolbars keep their
            // tooltips.
            if (hints.isValid() && !hints.toBool())
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TNUQSkinControl *NUQ_SkinControl()
{
    // The new instance goes to ASetSkinControl together with a deleter, and the global SkinControl
    // is read after that hand-over.
    if (!SkinControl)
        ASetSkinControl(new TNUQSkinControl, [](TNUQSkinControl *control) { delete control; });
    return SkinControl;
}

void NUQ_RefreshSkin()
{
    NUQ_SkinControl()->ApplySkin();
}

void NUQ_SetSkinOptions(int skin, int mode)
{
    TNUQSkinControl *control = NUQ_SkinControl();
    // The skin goes first. Its ApplySkin walks the windows with the old mode, and SetDisplayMode
    // walks them again only if the mode changes.
    control->SetSkin(skin);
    control->SetDisplayMode(mode);
}
