#pragma once
// A scroll bar that repaints on a change of its value only when what it shows
// changes: the slider's place, or the value reaching or leaving an end. In a
// list of many rows a scroll by one row seldom moves the slider by a pixel,
// and the bar and the window behind it were painted again at every row.

#include <QRect>
#include <QScrollBar>

class QAbstractItemView;

namespace platform {

class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Puts a steady bar in the place of the view's vertical bar, wired to the
    // view as its own bar was.
    static SteadyScrollBar *InstallVertical(QAbstractItemView *view);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QRect Slider;
        bool AtMinimum = false;
        bool AtMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look LookNow() const;

    Look Painted;
    bool HasPainted = false;
};

} // namespace platform
