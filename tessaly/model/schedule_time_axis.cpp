#include "tessaly/model/schedule_time_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t MsPerDay = 24LL * 60 * 60 * 1000;

// Minutes since midnight of the time of day of |t|, to the millisecond so that
// 20:59 written as a double is not read as 20:58. Not finite counts as 0.
int MinuteOfDay(double t)
{
    if (!std::isfinite(t))
        return 0;
    const double fraction = std::abs(t) - std::floor(std::abs(t));
    const std::int64_t ms = std::llround(fraction * static_cast<double>(MsPerDay)) % MsPerDay;
    return static_cast<int>(ms / 60000);
}

} // namespace

bool ScheduleTimeAxis::SetStartTime(double t)
{
    if (t == StartTimeValue)
        return false;
    StartHourValue = MinuteOfDay(t) / 60;
    StartTimeValue = StartHourValue / 24.0;
    SetEndTime(EndTimeValue);
    return true;
}

void ScheduleTimeAxis::SetEndTime(double t)
{
    ApplyEndHour(MinuteOfDay(t) / 60);
}

void ScheduleTimeAxis::ApplyEndHour(int hour)
{
    // At least one hour after the start; a start at 23:00 ends at 24:00.
    EndHourValue = std::max(hour, StartHourValue + 1);
    EndTimeValue = EndHourValue / 24.0;
}

int ScheduleTimeAxis::SnapTimeStep(int minutes)
{
    if (minutes <= 9)
        return 5;
    if (minutes <= 14)
        return 10;
    if (minutes >= 30)
        return 30;
    return 15;
}

bool ScheduleTimeAxis::SetTimeStep(int minutes)
{
    if (minutes == TimeStepValue)
        return false;
    TimeStepValue = SnapTimeStep(minutes);
    return true;
}

int ScheduleTimeAxis::ColCount() const
{
    return (EndHourValue - StartHourValue) * 60 / TimeStepValue + 1;
}

double ScheduleTimeAxis::ColToTime(int col) const
{
    if (col < 1 || col >= ColCount())
        return 0;
    const int m = (col - 1) * TimeStepValue;
    return (StartHourValue * 60 + m) / (24.0 * 60);
}

int ScheduleTimeAxis::TimeToCol(double t) const
{
    const int minute = MinuteOfDay(t);
    const int h = minute / 60;
    if (h < StartHourValue || h > EndHourValue)
        return -1;
    return ((h - StartHourValue) * 60 + minute % 60) / TimeStepValue + 1;
}

int ScheduleTimeAxis::ColFromTime(double t) const
{
    return MinuteOfDay(t - StartTimeValue) / TimeStepValue + 1;
}

int ScheduleTimeAxis::HourLabelCol(int hour) const
{
    if (hour < StartHourValue || hour > EndHourValue)
        return -1;
    const int col = (hour - StartHourValue) * 60 / TimeStepValue + 1;
    return col < ColCount() ? col : -1;
}

int ScheduleTimeAxis::ClampTreeWidth(int width, int clientWidth)
{
    return std::max(std::min(width, clientWidth - TreeMargin), TreeMargin);
}

ScheduleTimeAxis::Frame ScheduleTimeAxis::LayoutColumns(int clientWidth, int treeWidth,
                                                        int rowHeight, int lineWidth) const
{
    Frame frame;
    frame.TreeWidth = ClampTreeWidth(treeWidth, clientWidth);
    const int w = frame.TreeWidth;
    const int colCount = ColCount();
    const int timeCols = std::max(colCount - 1, 0);
    const int cw = (clientWidth - w - lineWidth * colCount) / std::max(colCount - 1, 1);
    // Half an hour narrower than a third of a row cannot be read: fixed
    // narrow columns and a horizontal scroll bar instead.
    if (colCount < 2 || cw * 30 / TimeStepValue < rowHeight / 3) {
        const int fixed = std::max(1, (rowHeight / 3) * TimeStepValue / 30) + 1;
        frame.TimeColWidths.assign(static_cast<std::size_t>(timeCols), fixed);
        frame.HorizontalScroll = true;
        return frame;
    }
    frame.TimeColWidths.assign(static_cast<std::size_t>(timeCols), cw - 1);
    int r = clientWidth - (lineWidth * colCount + w + (colCount - 1) * (cw - 1)) - 1;
    const int delta = r > 0 ? 1 : -1;
    r = std::abs(r);
    // The odd pixels go alternately to the front and the back, each side
    // starting over at its end when it runs out.
    int front = 0;
    int back = timeCols - 1;
    for (int i = 0; i < r; ++i) {
        if (i % 2 == 0) {
            frame.TimeColWidths[static_cast<std::size_t>(front)] += delta;
            front = (front + 1) % timeCols;
        } else {
            frame.TimeColWidths[static_cast<std::size_t>(back)] += delta;
            back = back > 0 ? back - 1 : timeCols - 1;
        }
    }
    return frame;
}
