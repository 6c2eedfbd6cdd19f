#pragma once
// The checks that guard every read and change of cached data against the
// user's rights, and the box for an unexpected failure. Main thread only.

#include "tessaly/link/access_rights.h" // the access modes NUQ_ACCESS_*

#include <QStringList>

#include <string>

// True when the user has every bit of `mode` on the table and, when fields
// are given, on each of them (the first refusal stops). A refusal with
// `show` set shows the "ACCESS DENIED" box.
bool NUQ_CheckAccess(const std::string &tableName, const QStringList *fields, int mode, bool show);
// The same with the fields as one comma-separated text.
bool NUQ_CheckFieldsAccess(const std::string &tableName, const std::string &fields, int mode,
                           bool show);

// The "APPLICATION ERROR" box.
void NUQ_ShowApplicationError();
