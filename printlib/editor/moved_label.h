#pragma once
// The control that shows one report object on the report editor's page: its
// text or stretched picture inside a frame, dragged to move and, at its
// right and bottom edges, to resize. A picture keeps its aspect while the
// label is resized. The editor decides what a label may do.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class AMovedLabel : public QWidget
{
    Q_OBJECT

public:
    using TLabelEvent = std::function<void(AMovedLabel *label)>;
    using TMouseEvent = std::function<void(AMovedLabel *label, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;

    explicit AMovedLabel(QWidget *parent);

    // Width of the resize zones along the right and bottom edges.
    static constexpr int ZoneWidth = 5;

    void SetFrameColor(const QColor &color);
    void SetFrameStyle(Qt::PenStyle style);
    void SetPicture(const QImage &picture);
    const QImage &GetBitmap() const { return Picture; }
    void ClearPicture();
    void SetText(const QString &text);
    QString Text() const { return LabelText; }
    void SetAlignment(int alignment)
    {
        Alignment = alignment;
        update();
    }
    void SetBackground(const QColor &color);

    // The mouse as the paint box receives it, in label coordinates.
    void MousePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y);
    void MouseRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    bool Dragging = false;
    QColor FrameColor = Qt::black;
    Qt::PenStyle FrameStyle = Qt::SolidLine;
    bool Movable = false;
    bool Resizable = false;
    TLabelEvent OnChange;
    TLabelEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    enum class Zone { None, Right, Bottom, Corner };
    Zone ZoneAt(int x, int y) const;

    int StartX = 0;
    int StartY = 0;
    Zone DragZone = Zone::None;
    bool PictureHidden = false;
    QImage Picture;
    QString LabelText;
    int Alignment = 0; // 0 left, 1 right, 2 centre
    QColor Background = Qt::white;
};
