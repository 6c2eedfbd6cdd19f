#pragma once

// A dialog on top of the modal forms for as long as it lives, taking the
// free-time tables that arrive into `table`.

#include "tessaly/cache/global_vars.h"
#include "tessaly/link/free_time_table.h"
#include "tessaly/link/modal_forms.h"

#include <QObject>

namespace test_support {

class TopTimeTableReceiver : public QObject, public NUQ_TimeTableReceiver
{
public:
    TopTimeTableReceiver() { ModalForms->Push(this); }
    ~TopTimeTableReceiver() override { ModalForms->Remove(this); }
    TopTimeTableReceiver(const TopTimeTableReceiver &) = delete;
    TopTimeTableReceiver &operator=(const TopTimeTableReceiver &) = delete;

    OrvDTimeTable &TimeTableTarget() override { return table; }

    OrvDTimeTable table;
};

} // namespace test_support
