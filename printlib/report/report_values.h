#pragma once
// The texts of report values: the view formats of data fields and computed
// objects, the number text of counts and aggregates, and the report's clock.

#include <QString>

#include <optional>

class QTime;

namespace vokprint {

// The text under a view format: "INT_TO_STRTIME" (minutes as hh:nn, "Not
// Found" below 0), "METER_TO_KILOMETER" and "METER_TO_MILE" ("0.##"); any
// other format leaves the text as it is. "KNOWN_INT_TO_STRTIME" and
// "KNOWN_METER_TO_KILOMETER" are the same for values of 0 and above and read
// "Unknown" below 0 (a leg without a route).
QString ApplyViewFormat(const QString &format, const QString &text);

// Whether an aggregate under `format` counts `value`: the "KNOWN_..." formats
// leave out the values below 0 they print as "Unknown", so an unknown leg
// never lowers a sum.
bool ViewFormatCounts(const QString &format, double value);

// A number in the locale's general format, without group separators, so
// that a view format reads the text of a sum of 1000 and more back.
QString ReportNumberText(double value);

// A time in the locale's long time format without its time zone.
QString ReportTimeText(const QTime &time);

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
