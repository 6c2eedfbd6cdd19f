#pragma once
// The free-time receiver named to Qt's meta-object system: a QObject class
// that also lists NUQ_TimeTableReceiver in Q_INTERFACES is found by
// qobject_cast, which reads the class's own meta-object, where dynamic_cast
// searches the whole C++ type tree of the object at every free-time reply.

#include "tessaly/link/free_time_table.h"

#include <QObject>

Q_DECLARE_INTERFACE(NUQ_TimeTableReceiver, "tessaly.NUQ_TimeTableReceiver")
