// The Reports menu: the reports dialog in its two modes, created on first use
// and kept until the window goes, and its next step after each report
// request ends.
#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/work/reports_form.h"

#include <QAction>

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
    }
    const QImage picture = NUQ_GetDialogImages().Image(mode == 0 ? 2 : 3);
    ReportsForm->ShowMode(mode, &picture);
}

void TOrvCMainForm::ContinueReports(bool geoFailure)
{
    if (!ReportsForm)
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
