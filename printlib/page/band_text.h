#pragma once
// The texts of the title, date and page-number bands.

#include <QDateTime>
#include <QString>

#include <optional>

namespace vokprint {

// The page-number format used when a format holds no "#".
inline constexpr const char *DefaultPageNumberFormat = "Page #";
// The date format used when a format cannot be applied.
inline constexpr const char *DefaultDateTimeFormat = "mm.dd.yyyy hh:nn";

// The first "#" of `format` becomes the page, every later one the page
// count. A format without "#" is replaced by "Page #" (the caller stores the
// new format).
QString PageNumberText(QString &format, int page, int pagesCount);

// A date and time in the classic format letters: yyyy, yy, m, mm, mmm, mmmm
// (month, or minutes right after an hour), d, dd, ddd, dddd, h, hh, n, nn,
// s, ss, z, zzz, "am/pm", quoted literals; every other character stands as
// it is. Nothing for a format it cannot apply (an unclosed quote).
std::optional<QString> FormatDateTime(const QString &format, const QDateTime &when);

// The date band's text; a format that cannot be applied is replaced by
// "mm.dd.yyyy hh:nn" in `format`.
QString DateText(QString &format, const QDateTime &when);

} // namespace vokprint
