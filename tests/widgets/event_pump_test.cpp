// The message pumps: what is pending is delivered within the count, and a
// flush delivers the focus and paint group and drops the rest.

#include "tessaly/widgets/event_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the events it receives.
class Counter : public QWidget
{
public:
    int custom = 0;
    int paints = 0;
    int clicks = 0;

protected:
    // Only posted QEvent::User events are counted here; every event is still handed to
    // QWidget::event so the paint and mouse handlers below are reached.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            ++custom;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent *) override { ++paints; }
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
};

TEST(MessagePumps, PumpDeliversWhatIsPendingWithinTheCount)
{
    // A count of 0 still delivers all three pending events, the same as 10, so in these cases the
    // count does not cap what is already queued.
    for (int count : {10, 0}) {
        SCOPED_TRACE(count);
        Counter target;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        NUQ_PumpMessages(nullptr, 0, 0, count);
        EXPECT_EQ(target.custom, 3);
    }
}

TEST(MessagePumps, FlushDeliversThePaintAndDropsTheClick)
{
    Counter window;
    window.resize(50, 50);
    window.show();
    QCoreApplication::processEvents();
    // Showing the window paints it, so the tally is zeroed and only the paint asked for by
    // update() is counted.
    window.paints = 0;

    window.update();
    QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                         QPointF(5, 5), Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    NUQ_FlushWindowMessages(&window, 0, 0);
    EXPECT_GE(window.paints, 1);
    QCoreApplication::processEvents();
    // The click posted before the flush never arrives, even through this later processEvents, so
    // the flush has dropped it.
    EXPECT_EQ(window.clicks, 0);
}

} // namespace
