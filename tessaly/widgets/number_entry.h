#pragma once
// A number typed into an editor cell: a text that is no number is refused
// with a message rather than stored as 0. Main thread only.

#include <QString>

// True, after telling the user under `caption`, when `typed` is neither
// empty nor a number; the caller then keeps the field's previous value.
bool RefuseNonNumber(const QString &typed, const QString &caption);
