#include "printlib/custom_report.h"

#include "printlib/print_report_params.h"

#include <QFileInfo>

void TPrMCustomReport::AssignParams(const APrintReportParams &params)
{
    FileName = params.GetName();
    Path = params.GetPath();
}

bool TPrMCustomReport::LoadReport()
{
    QString path = QString::fromStdString(Path);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    Loaded = QFileInfo(path + QString::fromStdString(FileName)).isReadable();
    return Loaded;
}

void TPrMCustomReport::CloseReport()
{
    Loaded = false;
}
