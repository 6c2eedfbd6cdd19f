// Date and time texts: any text reads as 0 or as a date-time of the years 1
// to 9999 whose own text reads back the same; times stay inside their day;
// minute stamps have their "m:ss" form for any count; the shortcut for
// well-formed date-times reads them bit for bit as the general reading does.
#include "fuzz_check.h"

#include "tessaly/common/date_text.h"
#include "tessaly/common/date_time.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Before 1899-12-30 the time of day counts away from zero (-1.25 is
// 29 December 1899, 06:00), so the date part says which day a value is.
bool InYears(double value)
{
    const QDate date = ADoubleToDate(value);
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    const double dateTime = AStringToDateTime(text);
    const double general = AGeneralStringToDateTime(text);
    FUZZ_CHECK(std::memcmp(&dateTime, &general, sizeof dateTime) == 0,
               "a date-time reads bit for bit as the general reading reads it");
    double wellFormed = 0.0;
    if (AWellFormedStringToDateTime(text, wellFormed))
        FUZZ_CHECK(std::memcmp(&wellFormed, &general, sizeof wellFormed) == 0,
                   "the well-formed shortcut reads as the general reading");
    FUZZ_CHECK(std::isfinite(dateTime), "a read date-time is finite");
    if (dateTime != 0.0) {
        FUZZ_CHECK(InYears(dateTime), "a read date-time lies in the years 1 to 9999");
        // Date and time apart: a local date-time may fall into a clock change.
        const QString day = ADoubleToDate(dateTime).toString(QStringLiteral("yyyy-MM-dd"));
        const QString clock = ADoubleToTime(dateTime).toString(QStringLiteral("HH:mm:ss"));
        const std::string again = (day + QLatin1Char(' ') + clock).toStdString();
        FUZZ_CHECK(std::fabs(AStringToDateTime(again) - dateTime) < 1e-6,
                   "a date-time's own text reads back the same");
    }

    const double date = AStringToDate(text);
    FUZZ_CHECK(std::isfinite(date), "a read date is finite");
    if (date != 0.0) {
        FUZZ_CHECK(InYears(date) && date == std::trunc(date),
                   "a read date is a whole day of the years 1 to 9999");
        FUZZ_CHECK(AStringToDate(ADoubleToDateText(date)) == date,
                   "a date's own text reads back the same");
    }

    const double time = AStringToTime(text);
    FUZZ_CHECK(time >= 0.0 && time < 1.0, "a read time lies inside its day");

    if (size >= 4) {
        int seconds = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        const std::string stamp = AIntToTimeStamp(seconds);
        const std::size_t colon = stamp.find(':');
        FUZZ_CHECK(colon != std::string::npos && colon > 0 && stamp.size() == colon + 3,
                   "a minute stamp is minutes, a colon and two digits of seconds");
        FUZZ_CHECK(std::stoi(stamp.substr(colon + 1)) < 60, "a stamp's seconds are below 60");
    }
    return 0;
}
