/*
 * Stateless helpers that split, count and lower-case text by bytes and cut or round doubles by
 * scaling with a power of ten, plus the build's version number, parsed once and then kept.
 */
#include "util/TextAndNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#ifndef WEVO_VERSION
#error "WEVO_VERSION must be set by the build"
#endif

namespace wevo {

std::string Field(std::string_view text, std::string_view separator, int n) {
    if (n < 1) return {};
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        // An empty separator never matches, so field 1 is the whole text and later fields are
        // empty.
        const auto pos = separator.empty() ? std::string_view::npos : text.find(separator, start);
        if (pos == std::string_view::npos) return {};
        start = pos + separator.size();
    }
    // start is at most text.size(), so substr cannot throw: field 3 of "a,b," is empty.
    const auto end = separator.empty() ? std::string_view::npos : text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
}

int CountOccurrences(std::string_view text, std::string_view pattern) {
    if (text.empty()) return 0;
    int searches = 1;
    if (pattern.empty()) return searches;
    // Moving on by one byte, not by the pattern's length, counts overlaps: "aa" in "aaa" gives 3.
    for (auto pos = text.find(pattern); pos != std::string_view::npos;
         pos = text.find(pattern, pos + 1)) {
        ++searches;
    }
    return searches;
}

double TruncTo(int digits, double value) {
    if (digits <= 0) return std::trunc(value);
    const double scale = std::pow(10.0, digits);
    // 2.3 * 100 is 229.99999999999997 in binary; adding 0.001 lifts it over 230 before the cut.
    return std::trunc(value * scale + std::pow(10.0, -(digits + 1))) / scale;
}

double RoundHalfUpTo(int digits, double value) {
    const double scale = digits > 0 ? std::pow(10.0, digits) : 1.0;
    const double d = value * scale;
    const double whole = std::trunc(d);
    // 2.25 to one digit: 22.5 leaves 0.5 over 22, so 23 / 10 = 2.3.
    return (d - whole >= 0.5 ? whole + 1 : whole) / scale;
}

std::string ProgramVersion(bool fourParts) {
    static const std::array<int, 4> parts = [] {
        // Zeroed first, so a part sscanf doesn't find stays 0.
        std::array<int, 4> p{};
        std::sscanf(WEVO_VERSION, "%d.%d.%d.%d", &p[0], &p[1], &p[2], &p[3]);
        return p;
    }();
    char text[64];
    if (fourParts) {
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    } else {
        std::snprintf(text, sizeof text, "%d.%d.%d", parts[0], parts[1], parts[2]);
    }
    return text;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        // Unlike std::tolower this ignores the locale, and the bytes of UTF-8 umlauts stay intact.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

}  // namespace wevo
