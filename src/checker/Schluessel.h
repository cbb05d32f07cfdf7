#pragma once
// Small text tests on keys that the checker and its rule groups share.

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace wevo::schluessel {

inline bool IstEinerVon(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

inline bool Enthaelt(const std::vector<std::string>& liste, std::string_view wert) {
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

inline std::string GrossGeschrieben(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return r;
}

// True when text begins with anfang, compared without regard to case; false for an empty anfang.
inline bool BeginntMitOhneGrossKlein(std::string_view text, std::string_view anfang) {
    if (anfang.empty() || text.size() < anfang.size()) return false;
    for (std::size_t i = 0; i < anfang.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(anfang[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace wevo::schluessel
