#pragma once
// Small text helpers of the supplementary checks: fixed-size record fields and the first
// character of a key, counted in characters (UTF-8 code points), not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace wevo::ergaenzung {

// Number of characters of a UTF-8 text.
std::size_t AnzahlZeichen(std::string_view text);
// The first `zeichen` characters of a text (the whole text when it is shorter).
std::string Abgeschnitten(std::string_view text, std::size_t zeichen);
// The first character of a text; empty for an empty text.
std::string ErstesZeichen(std::string_view text);

// An occupation string of exactly six half-years: longer texts are cut, missing half-years
// count as not taken ("-").
std::string Belegungsfeld(std::string_view belegung);

// True when the occupation holds a character other than "-" at some half-year von … 6.
bool IstBelegtAb(std::string_view belegung, int von);

}  // namespace wevo::ergaenzung
