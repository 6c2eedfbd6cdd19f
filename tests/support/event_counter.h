#pragma once
// Counts the events of one type that a watched object receives, from its
// construction on (a paint, a palette change: whether a widget was redrawn or
// flashed).

#include <QEvent>
#include <QObject>

namespace test_support {

class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type) : Type(type)
    {
        watched->installEventFilter(this);
    }

    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == Type)
            ++count;
        return false;
    }

private:
    QEvent::Type Type;
};

} // namespace test_support
