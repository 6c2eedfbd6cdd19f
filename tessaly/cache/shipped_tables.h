#pragma once
// The reference tables shipped in KTTables/ beside the program: the city and
// state tables that the address finder, the filter panel, the record editor
// and the map read. They are checked once as the program starts, so that a
// damaged file is named instead of every look-up quietly finding nothing.

#include <QString>
#include <QStringList>

// One text per shipped file that is there but does not open as an SQLite
// database, fails SQLite's quick check, or lacks its table or a column the
// client reads (a missing file is left to the look-ups, which find nothing); each text begins with
// the file's path below the program folder ("KTTables/US_City.db"). Empty when all are sound. Never
// throws.
QStringList NUQ_CheckShippedTables(const QString &programDir);
