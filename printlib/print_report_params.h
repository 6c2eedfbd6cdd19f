#pragma once
// Which report file the host wants printed: its name and its directory.

#include "printlib/vokprint_export.h"

#include <string>

class VOKPRINT_EXPORT APrintReportParams
{
public:
    APrintReportParams();
    ~APrintReportParams();

    // Copy the text; null is ignored.
    void SetName(const char *name);
    void SetPath(const char *path);
    // Never null; "" when empty.
    const char *GetName() const { return Name.c_str(); }
    const char *GetPath() const { return Path.c_str(); }

private:
    std::string Name;
    std::string Path;
};
