#pragma once
// The schedule grid as the time table window uses it: the time-axis grid with
// nothing added.

#include "tessaly/views/custom_schedule_grid.h"

class TNUQScheduleGrid : public TNUQCustomScheduleGrid
{
    Q_OBJECT

public:
    explicit TNUQScheduleGrid(QWidget *parent = nullptr) : TNUQCustomScheduleGrid(parent) {}
};
