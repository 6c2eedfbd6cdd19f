#pragma once
// Numbers and texts as the server and the cache write them, whatever the
// locale.

#include <string>

// A number as the server and the cache write it, "." as the decimal separator
// whatever the locale. Blanks around it are ignored, and the first character
// that is not a digit, sign or blank is taken for the separator, so "12,5" is
// 12.5 (and "1e5" is 1.5). 0 for anything else.
double AStrToDouble(const std::string &text);
// Whether AStrToDouble reads `text` as a number rather than failing with 0.
bool AIsNumber(const std::string &text);

// At most six decimals, rounded, "." as separator whatever the locale, no
// thousands separators: 2.5 gives "2.5", 1.0 gives "1". "0.0" for an infinite
// or not-a-number value.
std::string ADoubleToStr(double value);

// Length of a zero-terminated text, 0 for none; counts at most 2,097,153
// characters and reads nothing beyond them.
int GetTextLength(const char *text);

// The text without the blanks and control characters at both ends.
std::string ATrimmed(const std::string &text);
