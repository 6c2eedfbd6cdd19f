// The Reports menu: the reports dialog in its two modes, created on first use
// and kept until the window goes, and its next step after each report
// request ends.
#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/work/reports_form.h"

#include <QAction>

namespace {

// The reply kind of the report's route request.
constexpr std::int32_t ReportRoutesKind = 13;

} // namespace

void TOrvCMainForm::BuildReportCommands()
{
    QAction *generate = Command("mmGenreport");
    QAction *templates = Command("mmTmplmaster");
    for (QAction *item : {generate, templates})
        if (item)
            item->setProperty("built", true);
    if (generate)
        connect(generate, &QAction::triggered, this, [this] { ShowReports(0); });
    if (templates)
        connect(templates, &QAction::triggered, this, [this] { ShowReports(1); });
}

void TOrvCMainForm::ShowReports(std::uint8_t mode)
{
    if (!ReportsForm) {
        ReportsForm = new TOrvCReportsFrm(this);
        ReportsForm->ProgramDir = AppDir();
        ReportsForm->Trips = ScheduleMap ? &ScheduleMap->Trips : nullptr;
        // The routes of the trip reports come back as kind 13, whose
        // request-done moves the report on.
        ReportsForm->SendRoundsRequest = [this](NUQ_RoundsList &trips) {
            return SendRoundsRequest(&trips, ReportRoutesKind) != 0;
        };
    }
    const QImage picture = NUQ_GetDialogImages().Image(mode == 0 ? 2 : 3);
    ReportsForm->ShowMode(mode, &picture);
}

void TOrvCMainForm::ContinueReports(bool geoFailure)
{
    if (!ReportsForm)
        return;
    // Only a report under way goes on: an answer that comes after its report
    // was given up finds the dialog idle, maybe opened again, and must not
    // start a report nobody asked for.
    if (ReportsForm->GetProcessingStep() == 0)
        return;
    if (geoFailure && ReportsForm->GetProcessingStep() <= 3)
        return;
    ReportsForm->NextProcessingStep();
}

void TOrvCMainForm::FreeReports()
{
    delete ReportsForm;
    ReportsForm = nullptr;
}
