#pragma once
// The thin dark lines along both long edges of each dock area of a main
// window (toolbar rows and dock widget areas), drawn over the window by a
// mouse-transparent layer so that a line never makes a dock bigger.

#include <QLine>
#include <QList>
#include <QWidget>

class QMainWindow;

class TDockLines : public QWidget
{
    Q_OBJECT

public:
    // A child of `window`; it follows the window's size and layout.
    explicit TDockLines(QMainWindow *window);

    // The lines of the window's present layout, in its coordinates.
    QList<QLine> Lines() const;

    // The layer of a window, null when it has none.
    static TDockLines *Of(const QMainWindow *window);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *Window = nullptr;
};
