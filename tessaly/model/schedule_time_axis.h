#pragma once
// The time axis of the schedule grid as a value: which hours a day of the grid
// shows, how many minutes each time column covers, the conversions between
// columns and times of day, and how the columns share the grid's width. The
// grid widget holds one and only paints; everything here is tested without a
// window.
//
// Column 0 is the tree (row-header) column; time column c >= 1 covers the
// TimeStep minutes that begin at StartHour:00 + (c - 1) * TimeStep. Times are
// date-time doubles (days since 30 December 1899, the time of day as the
// fraction); only their time of day counts here.

#include <vector>

class ScheduleTimeAxis
{
public:
    static constexpr int DefaultStartHour = 6;
    static constexpr int DefaultEndHour = 21;
    static constexpr int DefaultTimeStep = 15;
    // The tree column keeps this much room from either edge of the grid.
    static constexpr int TreeMargin = 20;

    double StartTime() const { return StartTimeValue; }
    double EndTime() const { return EndTimeValue; }
    int StartHour() const { return StartHourValue; }
    int EndHour() const { return EndHourValue; }
    int TimeStep() const { return TimeStepValue; }

    // Takes the whole hour of |t| and re-applies the end time; false (and no
    // change) when `t` equals StartTime already.
    bool SetStartTime(double t);
    // Takes the whole hour of |t|, at least one hour after StartTime. Always
    // applies.
    void SetEndTime(double t);
    // Snaps `minutes` to 5, 10, 15 or 30; false (and no change) when it equals
    // TimeStep already. A snapped value equal to the old one still counts as
    // applied, so the grid announces it.
    bool SetTimeStep(int minutes);
    static int SnapTimeStep(int minutes);

    // The tree column and one column per time step.
    int ColCount() const;
    // The time of day at which a time column begins; 0 outside 1..ColCount-1.
    double ColToTime(int col) const;
    // The time column holding the time of day of `t`; -1 before StartHour or
    // after EndHour. Not clamped: a time inside the end hour gives a column at
    // or past ColCount.
    int TimeToCol(double t) const;
    // The column of the offset `t` - StartTime, without range checks.
    int ColFromTime(double t) const;
    // The time column over whose middle the ruler writes `hour`; -1 when the
    // hour has no column (the end hour never has one).
    int HourLabelCol(int hour) const;

    // Column widths for a grid whose client area is `clientWidth` wide.
    struct Frame
    {
        int TreeWidth = 0;
        std::vector<int> TimeColWidths; // columns 1..ColCount-1
        // The columns cannot share the width and scroll sideways.
        bool HorizontalScroll = false;
    };
    // Lays the time columns out beside a tree column of `treeWidth` (clamped
    // by ClampTreeWidth). Columns that would make half an hour narrower than a
    // third of a row get a fixed small width and the grid scrolls sideways;
    // otherwise they fill the client width exactly, the odd pixels spread
    // alternately from both ends.
    Frame LayoutColumns(int clientWidth, int treeWidth, int rowHeight, int lineWidth) const;
    // `width` kept TreeMargin from both edges; the left margin wins on a
    // narrow grid.
    static int ClampTreeWidth(int width, int clientWidth);

private:
    void ApplyEndHour(int hour);

    double StartTimeValue = DefaultStartHour / 24.0;
    double EndTimeValue = DefaultEndHour / 24.0;
    int StartHourValue = DefaultStartHour;
    int EndHourValue = DefaultEndHour;
    int TimeStepValue = DefaultTimeStep;
};
