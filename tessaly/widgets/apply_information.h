#pragma once
// Copying the fields of one cached record into every record of a book by a
// fixed mapping per pair of tables, then posting the book. Main thread only.

class TABook;

// Applies the source book's last record to every record of the destination
// book: asks first when `flags` (message-box flags) is not 0, reads the
// source record from the cache, adds the fields of the first fitting table
// pair as pending text updates to every destination record, posts the
// destination with code 101 and clears its updates.
//
// Returns 5 when nothing could be tried (offline, a book missing or empty),
// 0 when the source table has no cached bridge, otherwise the button pressed
// (1 when nothing was asked). Any failure after the question clears the
// destination's updates. A source record whose served area is still being
// looked up (area_id -99 or less) gives neither its area nor its
// coordinates. Throws NUQ_ConnectionClosed when the session ends while the
// question is open.
int NUQ_ApplyInformation(TABook *destination, TABook *source, unsigned flags);
