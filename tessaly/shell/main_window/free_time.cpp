// Free-time requests (code 108) and the time table window they feed.

#include "tessaly/shell/main_window.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/time_table_request.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/views/time_table_form.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/dialog_registry.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"

namespace {

constexpr std::int32_t FreeTimeCode = 108;
// The reply kind of work dialogs.
constexpr int DialogKind = 10;
constexpr int AreaSlot = 3;
// The "Time map" command's picture.
constexpr int TimeMapImage = 7;
const char *const PlanningFields = "appointment,staff_id,status";

} // namespace

// Sends the time-table blocks built from book and query as one request and returns the request
// number from SendRequest. It returns 0 when the book is null or empty, the change right on
// PlanningFields is missing, or NUQ_TimeTableBlocks builds nothing.
int TOrvCMainForm::SendTimeTableRequest(TABook *book, const NUQ_TimeTableQuery &query, int kind)
{
    if (!book || book->Count() == 0)
        return 0;
    if (!NUQ_CheckFieldsAccess("disp_order", PlanningFields, NUQ_ACCESS_CHANGE, false))
        return 0;
    // The blocks live only for this call; SendRequest is handed a borrowed pointer, and the list
    // is released on return.
    const std::unique_ptr<NetBufferList> blocks = NUQ_TimeTableBlocks(*book, query);
    return blocks ? SendRequest(FreeTimeCode, kind, blocks.get()) : 0;
}

// Sends a free-time request for the single record of book over the schedule's days and opens a
// time table window that waits for the reply. On any refusal or failure it returns null.
TKTTimeTableForm *TOrvCMainForm::OpenTimeMap(QWidget *owner, TABook *book)
{
    // Zero records or several records open nothing.
    if (!book || book->Count() != 1)
        return nullptr;
    try {
        if (!NUQ_CheckFieldsAccess("disp_order", PlanningFields, NUQ_ACCESS_CHANGE, true))
            return nullptr;
        const auto areaId = static_cast<std::int32_t>(book->Item(0)->GetValue(AreaSlot));
        // A record without a positive area id cannot be planned, so the user is told and nothing
        // is sent.
        if (areaId <= 0) {
            NUQ_MessageBox(
                nullptr,
                QStringLiteral(
                    "Served area is not found.\nPlease use button 'Area' or set it manually."),
                QStringLiteral("Reservation error"), platform::MB_ICONERROR);
            return nullptr;
        }
        NUQ_TimeTableQuery query;
        query.StaffId = 0;
        query.AreaId = areaId;
        query.FromDate = WorkingDate;
        // ToDate is inclusive. A schedule map showing 7 days from day D gives D to D+6; without a
        // map the range is the single day D.
        query.ToDate = WorkingDate + (ScheduleMap ? ScheduleMap->GetDays() : 1) - 1;
        query.StaffCount = -1;
        query.Options = TimeTableModeMask;
        query.HomePoints = 1;
        const int request = SendTimeTableRequest(book, query, DialogKind);
        // 0 means the request was refused or not sent, so no window is opened for it.
        if (request == 0)
            return nullptr;
        auto *form = new TKTTimeTableForm(owner, book, NUQ_GetBigImages().Pixmap(TimeMapImage),
                                          query.FromDate, query.ToDate);
        // The window waits for this request only.
        form->RequestKey = request;
        NUQ_RegisterDialog(owner, form);
        return form;
    } catch (...) {
        AReportCaught("TOrvCMainForm::OpenTimeMap");
        return nullptr;
    }
}
