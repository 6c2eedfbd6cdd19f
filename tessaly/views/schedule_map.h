#pragma once
// The schedule map of the main window's Schedule page: decides which rows
// exist, fills every row header with a person, a day and an availability mask
// from the local cache, places the orders of the shown period into the rows,
// and moves the selected orders on a drop after the dispatcher confirmed the
// change in the move window.
//
// Two layouts, chosen by the staff filter: the personnel layout (no staff
// filter: one day, a group row per served area followed by the people who
// serve it, Sales before Delivery, by name) and the days layout (one person,
// Days rows from MainDate on).
//
// Main thread only.

#include "tessaly/model/schedule_rows.h"
#include "tessaly/views/custom_schedule_map.h"

#include <cstdint>
#include <memory>

class TSMEndMoveForm;

class TKT_ScheduleMap : public TNUQCustomScheduleMap
{
    Q_OBJECT

public:
    explicit TKT_ScheduleMap(QWidget *parent = nullptr);
    ~TKT_ScheduleMap() override;

    void SetActive(bool active) override;
    // Builds the rows and their header items.
    void FillTimeMasks();
    // Places the orders into the rows.
    void FillOrderMatrix();

    // The marker follows the pointer, coloured by how many dragged orders
    // belong to another served area.
    bool DragOver(const QPoint &at, DragPhase phase, const QObject *source) override;
    // The target stays marked until the queued move has run.
    void DragDrop(const QPoint &at) override;

    // 1 personnel layout, 0 days layout; written by every rows fill.
    std::uint8_t Layout = 0;
    // The move confirmation window: made by the first move, kept and reused
    // (its ticks stay from one move to the next).
    std::unique_ptr<TSMEndMoveForm> MoveForm;

protected:
    void FillData(int flags) override;
    void MoveSelectionsTo(int col, int row) override;
    bool SelectCell(int col, int row) override;

private:
    // The map's filters as the rows and orders fills read them.
    ScheduleFilters CurrentFilters() const;
};
