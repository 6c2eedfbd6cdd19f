#pragma once
// The transparent layer over the geographic map picture. It draws only in its
// paint event, through the owner's paint handler, and hands the mouse to the
// owner; the picture itself is the widget below it.

#include <QWidget>

#include <functional>

class QPainter;

class TGeoPaintBox : public QWidget
{
public:
    explicit TGeoPaintBox(QWidget *parent = nullptr);

    // Draws the whole overlay: the picture below is composed first at every
    // paint, so nothing of an earlier paint stays.
    std::function<void(QPainter &painter)> OnPaint;
    std::function<void(QMouseEvent *event)> OnMouseDown;
    std::function<void(QMouseEvent *event)> OnMouseMove;
    std::function<void(QMouseEvent *event)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
