#pragma once
// Small routines on texts and numbers the windows and the plan module share, and the program's
// version number.

#include <cstdint>
#include <string>
#include <string_view>

namespace wevo {

// The n-th field (from 1) of the text split at the separator; the last field runs to the end.
// Empty when the text has fewer than n fields.
std::string Field(std::string_view text, std::string_view separator, int n);

// The number of occurrences of the pattern (overlapping ones included) plus one, the number of
// searches a search-and-mark loop makes; 0 for an empty text.
int CountOccurrences(std::string_view text, std::string_view pattern);

// The text with the ASCII letters A to Z in lower case; every other byte as it is.
std::string LowerCaseAscii(std::string_view text);

inline bool InRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    return low <= value && value <= high;
}
inline bool InRangeFloat(double value, double low, double high) {
    return low <= value && value <= high;
}

// Cuts the value to `digits` decimals (a tiny allowance keeps 2.3 from becoming 2.29).
double TruncTo(int digits, double value);
// Rounds to `digits` decimals, a fraction of one half or more upwards.
double RoundHalfUpTo(int digits, double value);

// The program's version from the build ("1.0.0"), as "1.0.0.0" with four parts or "1.0.0".
std::string ProgramVersion(bool fourParts);

}  // namespace wevo
