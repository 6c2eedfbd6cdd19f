#pragma once
// A dock window the user widens or heightens while it is docked by dragging a
// strip on its inner edge (the main window's own dock separators are 0 px
// wide: the strip is the only handle), within minimum and maximum sizes.
// While floating it keeps its own rectangle, NoDockRect. Main thread only.
//
// Which edge carries the strip follows the dock area:
//   top: bottom edge (side 4), bottom: top (3), left: right (2), right: left (1).

#include <QDockWidget>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMainWindow;

class TTAToolWindow : public QDockWidget
{
    Q_OBJECT

public:
    enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
    // No maximum: the largest size a dock may get.
    static constexpr int NoLimit = 268435455;

    explicit TTAToolWindow(const QString &title, QWidget *parent = nullptr);
    ~TTAToolWindow() override;

    TResizeStyle GetResizeStyle() const { return ResizeStyle; }
    void SetResizeStyle(TResizeStyle style);
    int GetSplitterSize() const { return SplitterSize; }
    void FSetSplitterSize(int size); // 0..50
    int GetResizeStep() const { return ResizeStep; }
    void FSetResizeStep(int step); // 1..100
    int GetMinDockWidth() const { return MinDockWidth; }
    void FSetMinWidth(int width);
    int GetMinDockHeight() const { return MinDockHeight; }
    void FSetMinHeight(int height);
    int GetMaxDockWidth() const { return MaxDockWidth; }
    void FSetMaxWidth(int width); // 0: no limit; else at least the minimum
    int GetMaxDockHeight() const { return MaxDockHeight; }
    void FSetMaxHeight(int height);

    // The floating rectangle; applied at once while floating.
    QRect GetNoDockRect() const { return NoDockRect; }
    void FSetNoDockRect(const QRect &rect);

    // Limits the docked dimension (width in a left or right dock, height in
    // a top or bottom one) to the minimum and maximum; always allowed.
    bool CanResize(int &width, int &height) const;

    // The dock side now (0 none while floating or with rsNone).
    int DockSide() const;
    // The side of the present or last resize (0 none).
    int GetResizeSide() const { return ResizeSide; }
    // The size the strip's line stands at during a resize.
    int GetSplitterPos() const { return SplitterPos; }
    // The strip, for tests and the look; null while it has no place.
    QWidget *Splitter() const { return Strip; }
    // The dotted line of an rsPattern or rsLine resize; null otherwise.
    QWidget *SplitterLine() const { return Line; }

    // The strip's mouse, in screen coordinates.
    void StripHover();
    void StripLeave();
    void StripPress(const QPoint &global);
    void StripMove(const QPoint &global);
    void StripRelease();

protected:
    bool event(QEvent *event) override;

private:
    QMainWindow *MainWindow() const;
    void Relayout();
    void RecheckSize();
    void SetDockedSize(int size);
    int DockedSize() const;
    void DrawSplitter();
    void DeleteSplitter();
    void CancelResize();

    TResizeStyle ResizeStyle = rsUpdate;
    int SplitterSize = 3;
    int ResizeStep = 4;
    int MinDockWidth = 32;
    int MinDockHeight = 32;
    int MaxDockWidth = 0;
    int MaxDockHeight = 0;
    QPoint ResizeStartPoint;
    QRect NoDockRect;
    int ResizeSide = 0;
    int ResizeStartSize = 0;
    int SplitterPos = 0;
    bool Resizing = false;
    bool WasFloating = false;  // floating with its own rectangle
    bool FloatPending = false; // left the dock; the floating size is not set yet
    QPointer<QWidget> Strip;
    QPointer<QWidget> Line;
};
