#pragma once
// The texts of report values: the view formats of data fields and computed
// objects, and the number text of counts and aggregates.

#include <QString>

#include <optional>

namespace vokprint {

// The text under a view format: "INT_TO_STRTIME" (minutes as hh:nn, "Not
// Found" below 0), "METER_TO_KILOMETER" and "METER_TO_MILE" ("0.##"); any
// other format leaves the text as it is.
QString ApplyViewFormat(const QString &format, const QString &text);

// A number in the locale's general format.
QString ReportNumberText(double value);

// Sum, maximum or minimum of values, visited one by one. Maximum and minimum
// start from the first value (no value: 0).
class ReportAggregate
{
public:
    enum class Kind { Sum, Max, Min };
    explicit ReportAggregate(Kind kind) : What(kind) {}
    void Add(double value);
    double Result() const { return Value.value_or(0.0); }

private:
    Kind What;
    std::optional<double> Value;
};

} // namespace vokprint
