#pragma once
// The time table window: the free-time dialog of one order over a day range,
// in which the dispatcher picks a free appointment. While open it is a
// registered work dialog; the free-time reply fills its table while it is
// the top dialog, and its request's end takes it out of waiting.
//
// Placeholder: it holds the order, the day range and the received table and
// shows what it received; the grid of free slots and the booking come with
// the schedule views. Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/link/free_time_table.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

class TKTTimeTableForm : public QWidget, public NUQ_TimeTableReceiver
{
    Q_OBJECT

public:
    // A window of `owner` for the one order of `book` (copied) from the
    // first to the last day (days since 1899-12-30); the icon is copied.
    // The caller registers and shows it. It starts waiting for the server.
    TKTTimeTableForm(QWidget *owner, const TABook *book, const QPixmap &icon, double firstDay,
                     double lastDay);
    ~TKTTimeTableForm() override;

    // Switches the waiting-for-server state: the cursor and the status text.
    // Invokable: the routing of request results calls it by name.
    Q_INVOKABLE void SetWaiting(bool waiting);
    bool Waiting() const { return IsWaiting; }

    OrvDTimeTable &TimeTableTarget() override { return TimeTable; }

    OrvDTimeTable TimeTable; // owned arrays, freed with the window
    TABook Book;             // the order
    QPixmap Icon;
    double FirstDay = 0.0;
    double LastDay = 0.0;

private:
    void UpdateStatus();

    bool IsWaiting = true;
    QLabel *Status = nullptr;
};
