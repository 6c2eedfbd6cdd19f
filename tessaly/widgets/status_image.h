#pragma once
// The busy bar: a bar that moves back and forth inside a rectangle, leaving a
// trail that fades from a dark grey to the button face colour. It repaints only
// the columns of its trail at each step.
//
// The canvas may be any paint device. A QImage or QPixmap is painted directly.
// A widget cannot be painted outside its own paint event, so for a widget the
// bar keeps a picture of its rectangle in a small transparent child placed
// over the rectangle; the host widget needs no paint code of its own.
//
// Main thread only.

#include <QPointer>
#include <QRgb>

#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;
class QTimer;
class QWidget;

// A rectangle given by its edges, right and bottom exclusive.
struct StatusImageBounds
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const StatusImageBounds &) const = default;
};

class StatusImageOverlay;

// Draws one step of the bar at a time; somebody must call Step to move it.
class TStatusImage
{
public:
    // `canvas` is not owned and must outlive the bar unless it is a widget
    // (a destroyed widget canvas is simply no longer drawn on). The face and
    // shadow colours are read from the application palette now.
    TStatusImage(QPaintDevice *canvas, int left, int top, int right, int bottom);
    virtual ~TStatusImage();

    TStatusImage(const TStatusImage &) = delete;
    TStatusImage &operator=(const TStatusImage &) = delete;

    // Advances the head one column and repaints the trail; turns at an edge
    // once no column of the trail is left inside the rectangle.
    void Step();
    // Forward from the left edge, rectangle filled with the face colour.
    void Reset();
    // Replaces the rectangle; nothing is drawn.
    void SetBounds(int left, int top, int right, int bottom);

    int GetPosition() const { return Position; }
    bool IsForward() const { return Forward; }
    StatusImageBounds GetBounds() const { return Bounds; }
    QRgb GetFaceColor() const { return FaceColor; }
    unsigned char GetStartLevel() const { return StartLevel; }

private:
    // Paints with `paint` on the canvas in the canvas's coordinates; does
    // nothing when there is nothing to draw on.
    void drawOnCanvas(const std::function<void(QPainter &)> &paint);

    QRgb FaceColor = 0;
    QRgb ShadowColor = 0;
    unsigned char FaceRed = 0;
    unsigned char FaceGreen = 0;
    unsigned char FaceBlue = 0;
    unsigned char StartLevel = 0;
    int Position = 0;
    bool Forward = true;
    QPaintDevice *Canvas = nullptr;       // when the canvas is not a widget
    QPointer<StatusImageOverlay> Overlay; // when the canvas is a widget
    StatusImageBounds Bounds;
};

// The bar with its own 50 ms timer: it moves by itself while active.
class TAutoStatusImage : public TStatusImage
{
public:
    TAutoStatusImage(QPaintDevice *canvas, int left, int top, int right, int bottom);
    ~TAutoStatusImage() override;

    // Switches the timer and resets the bar when `on` differs from the
    // current state; otherwise does nothing.
    void SetActive(bool on);
    bool IsActive() const;

    // Called after each timed step; empty at construction. It may destroy the
    // indicator's owner only through deleteLater.
    std::function<void(TAutoStatusImage *)> OnTick;

private:
    void timerTick();

    std::unique_ptr<QTimer> Timer;
};
