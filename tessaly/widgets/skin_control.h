#pragma once
// The program's look: the skin of bars, menus and docks (0 classic, 1 Office
// XP, 2 Windows XP) and the display mode of toolbar buttons (0 image and
// text, 1 image only, 2 text only), applied to every open window. One
// instance, the global SkinControl; main thread only.
//
// The skin is drawn by one QProxyStyle over Fusion installed as the
// application's style; no style sheet is used. A toolbar whose
// "NUQFixedDisplayMode" property holds a mode keeps that mode whatever the
// others get (the geographic toolbar keeps image only).

#include <QObject>
#include <QPointer>

#include <cstdint>

class QMenu;
class QToolBar;
class QWidget;

class TNUQSkinControl : public QObject
{
    Q_OBJECT

public:
    // Skin 0 applied once; display mode 0.
    TNUQSkinControl();
    ~TNUQSkinControl() override;

    // Stores the skin (outside 0..2: 0) and applies it; the present value
    // does nothing.
    void SetSkin(int skin);
    // Stores a mode of 0..2 that differs from the present one and applies it
    // to every window; anything else does nothing.
    void SetDisplayMode(int mode);
    int GetSkin() const { return Skin; }
    int GetDisplayMode() const { return DisplayMode; }

    // Installs the skin's style (once) and repaints, then ApplyToAllForms.
    void ApplySkin();
    // ApplyToControl for every top-level window.
    void ApplyToAllForms();
    // Both settings for a window's tree of toolbars, menus and docks.
    void ApplyToControl(QWidget *control);
    // A display mode for one toolbar and the items it shows.
    void ApplyToToolbar(QToolBar *toolbar, int mode);
    // Menu icons of every item below `menu` (hidden in mode 2), depth first.
    static void SetItemsDisplayMode(QMenu *menu, int mode);
    // Enables or disables every item below `menu` at every depth; the menu
    // itself stays as it is.
    static void SetItemsEnabled(QMenu *menu, bool enabled);

    // Counts the skin's appliances, for tests.
    int AppliedCount() const { return Applied; }

    // Hides the tooltips of toolbars that show no hints.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::uint8_t Skin = 1;
    std::uint8_t DisplayMode = 0;
    int Applied = 0;
};

// Re-applies the skin; the geographic toolbar keeps image only.
void NUQ_RefreshSkin();
// Skin first, display mode second.
void NUQ_SetSkinOptions(int skin, int mode);
// The global skin control, created and handed to the global objects when
// there is none yet.
TNUQSkinControl *NUQ_SkinControl();
