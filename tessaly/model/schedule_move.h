#pragma once
// Moving selected orders on the schedule map to another person, time or day:
// what would change (counts by kind, each needing its edit right), the text
// that asks for confirmation, and the pending field updates queued on the
// selection once the user confirmed. Nothing here shows a window or talks to
// the server. Main thread only.

#include <cstdint>
#include <string>

class TABook;

// The target cell's row and time.
struct ScheduleMoveTarget
{
    std::intptr_t Staff = 0; // the row's person
    std::intptr_t Area = 0;  // the row's served area; 0 none
    double Date = 0;         // the row's day
    std::string Type;        // the row's type
    double TimeOfDay = 0;    // the column's start, as a fraction of a day
    bool PersonnelLayout = false;
    double Appointment() const { return Date + TimeOfDay; }
    // A person, a day, and in the personnel layout an area.
    bool Valid() const { return Staff != 0 && Date != 0 && (!PersonnelLayout || Area != 0); }
};

// The user's edit rights on the fields a move writes (disp_order).
struct ScheduleMoveRights
{
    bool Type = false;        // xtype
    bool Status = false;      // status
    bool Appointment = false; // appointment
    bool Staff = false;       // staff_id
};

// Counts of the selected orders that a move changes. A kind without its
// right is not counted.
struct ScheduleMovePlan
{
    int Selected = 0;
    int Area = 0; // orders of another served area: never moved
    int Type = 0;
    int Status = 0;
    int Date = 0;
    int Time = 0; // equals Date
    int Staff = 0;
    // Some order of the selection belongs to the target's area.
    bool CanMove() const { return Area == 0 || Area < Selected; }
    bool Changes() const { return Type + Status + Date + Time + Staff > 0; }
};

ScheduleMovePlan NUQ_PlanScheduleMove(const TABook &selection, const ScheduleMoveTarget &target,
                                      const ScheduleMoveRights &rights);

// The confirmation text: caption, tab, value lines joined by "\r\n". Names
// come from the area and personnel dictionaries ("Unknown" when missing).
std::string NUQ_ScheduleMoveMessage(int selected, const ScheduleMoveTarget &target,
                                    const ScheduleMoveRights &rights);

// Queues the move's updates on the selection (its earlier updates cleared
// first): with an area count, orders of another served area leave the
// selection and the rest get area_id and a position (their own, or the area's
// centre when they have none). Appointments: the target's for both date and
// time; with only one of them the order keeps the other part of its own
// appointment, and an order without an appointment takes the target's.
void NUQ_QueueScheduleMove(TABook &selection, const ScheduleMovePlan &plan,
                           const ScheduleMoveTarget &target);
