#pragma once
// The program's focus and wheel rules, for every control of every window,
// through one application event filter:
//  - controls in FocusFrameControls draw a 2-px frame, sunken while they
//    hold the focus and plain otherwise; the frame is always 2 px wide, so
//    the content never moves;
//  - grids (data grids and drawn grids) report entering and leaving on every
//    focus change; other controls not when their window is (de)activated or
//    a popup takes the focus;
//  - the wheel moves the focused grid one record per 120 units through its
//    Down and Up keys (remainders add up) and never scrolls an unfocused grid;
//    a combo or spin box without the focus and a tab row take no wheel turn
//    (it goes on to their container), so passing over one never changes its
//    value or page.
// Main thread only.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class TFocusFrames : public QObject
{
    Q_OBJECT

public:
    // The one filter, installed on the application the first time.
    static TFocusFrames &Instance();

    // Gives a listed control its constant 2-px frame room.
    static void Prepare(QWidget *control);
    // True for the grids the rules treat as grids.
    static bool IsGrid(const QObject *control);

    // Enter and exit of controls under the rules above; empty by default.
    std::function<void(QWidget *control)> OnEnter;
    std::function<void(QWidget *control)> OnExit;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFocusFrames();
    bool Wheel(QObject *watched, QEvent *event);
    void PaintFrame(QWidget *control);
};
