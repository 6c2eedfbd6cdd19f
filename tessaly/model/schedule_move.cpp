/*
 * Plans, describes and queues a move of the selected orders to a target cell. NUQ_PlanScheduleMove
 * counts, per kind, the orders whose field differs from the target, and counts a kind only with
 * its edit right. The message shows the target's values, or ACCESS DENIED where a right is
 * missing. NUQ_QueueScheduleMove then turns the plan's counts into pending updates on the
 * selection, so the plan should come from the same selection and target.
 */
#include "tessaly/model/schedule_move.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/number_text.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/schedule_rows.h"

#include <cmath>

namespace {

std::string NameOf(const AStringList *names, std::intptr_t id)
{
    // A missing dictionary and an id not in it both give "Unknown".
    const int at = names ? names->IndexOfObject(id) : -1;
    return at >= 0 ? names->Strings(at) : std::string("Unknown");
}

std::string Appointment(double value)
{
    return ADoubleToDateTimeText(value);
}

} // namespace

ScheduleMovePlan NUQ_PlanScheduleMove(const TABook &selection, const ScheduleMoveTarget &target,
                                      const ScheduleMoveRights &rights)
{
    using namespace ScheduleSlots;
    ScheduleMovePlan plan;
    plan.Selected = selection.Count();
    const double appointment = target.Appointment();
    for (int i = 0; i < selection.Count(); ++i) {
        const TABookItem &order = *selection.Item(i);
        // A target without an area checks no order's area.
        if (target.Area != 0 && order.GetValue(Area) != target.Area)
            ++plan.Area;
        if (rights.Type && order.GetText(Type) != target.Type)
            ++plan.Type;
        if (rights.Status && order.GetText(Status) != OrderStatusScheduled)
            ++plan.Status;
        // The full appointment, day and time together, is compared exactly.
        if (rights.Appointment && order.GetNumber(Date) != appointment)
            ++plan.Date;
        if (rights.Staff && order.GetValue(Staff) != target.Staff)
            ++plan.Staff;
    }
    // With Time copied from Date, the queue sees both counts above zero or neither.
    plan.Time = plan.Date;
    return plan;
}

std::string NUQ_ScheduleMoveMessage(int selected, const ScheduleMoveTarget &target,
                                    const ScheduleMoveRights &rights)
{
    const std::string denied = "ACCESS DENIED";
    std::string text = "Selected orders  \t " + std::to_string(selected) + "\r\n";
    if (target.Area != 0)
        text += "New served area  \t " + NameOf(AreaNames, target.Area) + "\r\n";
    text += "New personnel    \t " + (rights.Staff ? NameOf(StaffNames, target.Staff) : denied) +
            "\r\n";
    text += "New order type   \t " + (rights.Type ? target.Type : denied) + "\r\n";
    text += "New appointment  \t " +
            (rights.Appointment ? Appointment(target.Appointment()) : denied) + "\r\n";
    text += "New order status \t " + (rights.Status ? OrderStatusScheduled : denied);
    return text;
}

void NUQ_QueueScheduleMove(TABook &selection, const ScheduleMovePlan &plan,
                           const ScheduleMoveTarget &target)
{
    using namespace ScheduleSlots;
    // Earlier queued updates are cleared so they do not mix with this move's.
    selection.ClearUpdates();
    if (plan.Area != 0) {
        // Deleting from the end keeps the indices still to visit valid.
        for (int i = selection.Count() - 1; i >= 0; --i)
            if (selection.Item(i)->GetValue(Area) != target.Area)
                selection.Delete(i);
    }
    if (plan.Staff > 0)
        selection.AddUpdateToAll("staff_id", std::to_string(target.Staff));
    if (plan.Type > 0)
        selection.AddUpdateToAll("xtype", target.Type);
    if (plan.Status > 0)
        selection.AddUpdateToAll("status", OrderStatusScheduled);
    if (plan.Area > 0) {
        selection.AddUpdateToAll("area_id", std::to_string(target.Area));
        double centreLon = 0;
        double centreLat = 0;
        // Without a known centre the orders get area_id but no position.
        if (NUQ_GetAreaCenter(target.Area, &centreLon, &centreLat)) {
            for (int i = 0; i < selection.Count(); ++i) {
                TABookItem &order = *selection.Item(i);
                const double lon = order.GetNumber(Longitude);
                const double lat = order.GetNumber(Latitude);
                // A zero on either axis counts as no position: lon 0 with lat 40 takes both of the
                // centre's values.
                const bool own = lon != 0 && lat != 0;
                order.AddUpdate("longitude", ADoubleToStr(own ? lon : centreLon));
                order.AddUpdate("latitude", ADoubleToStr(own ? lat : centreLat));
            }
        }
    }
    const double appointment = target.Appointment();
    if (plan.Date > 0 && plan.Time > 0) {
        // Every remaining order gets the target's appointment as text.
        selection.AddUpdateToAll("appointment", Appointment(appointment));
    } else if (plan.Date > 0 || plan.Time > 0) {
        for (int i = 0; i < selection.Count(); ++i) {
            TABookItem &order = *selection.Item(i);
            const double own = order.GetNumber(Date);
            double value = appointment;
            // An order without an appointment has no day or time to keep.
            if (own != 0) {
                // An appointment of 45000.75 splits into day 45000 and time 0.75; a date move
                // gives target.Date + 0.75, a time move 45000 + target.TimeOfDay.
                const double day = std::trunc(std::fabs(own));
                const double time = std::fabs(own) - day;
                value = plan.Date > 0 ? target.Date + time : day + target.TimeOfDay;
            }
            order.AddUpdate("appointment", Appointment(value));
        }
    }
}
