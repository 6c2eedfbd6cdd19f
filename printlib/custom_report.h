#pragma once
// A report template in memory, the print object of a report. For now it
// keeps which file to load; loading, drawing and editing templates come with
// the report model.

#include <string>

class APrintReportParams;

class TPrMCustomReport
{
public:
    // Takes the file name and directory of the host's parameters.
    void AssignParams(const APrintReportParams &params);
    // Loads the template file; false when it cannot be read.
    bool LoadReport();
    // Frees the loaded objects without saving; name and directory stay.
    void CloseReport();

    const std::string &GetFileName() const { return FileName; }
    const std::string &GetPath() const { return Path; }
    bool IsLoaded() const { return Loaded; }

private:
    std::string FileName;
    std::string Path;
    bool Loaded = false;
};
