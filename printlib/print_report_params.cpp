/*
 * Keeps the report's name and directory as owned strings; a null argument leaves the old value.
 */
#include "printlib/print_report_params.h"

APrintReportParams::APrintReportParams() = default;

APrintReportParams::~APrintReportParams() = default;

void APrintReportParams::SetName(const char *name)
{
    if (name)
        Name = name;
}

void APrintReportParams::SetPath(const char *path)
{
    if (path)
        Path = path;
}
