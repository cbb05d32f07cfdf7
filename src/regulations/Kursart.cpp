/*
 * Converts course types between enum and text through one table: reading scans both spelling
 * columns, writing finds the row by enum value. A new course type needs a row here to work in both
 * directions; Keine and Andere have none and are handled outside the table.
 */
#include "regulations/Kursart.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace wevo {

namespace {

struct Schreibweisen {
    Kursart art;
    std::string_view gespeichert;
    std::string_view kuerzel;
};

constexpr std::array<Schreibweisen, 6> kSchreibweisen{{
    {Kursart::GKS, "S", "GKS"},
    {Kursart::GKM, "M", "GKM"},
    {Kursart::LK, "LK", "LK"},
    {Kursart::ZK, "ZK", "ZK"},
    {Kursart::VTF, "V", "VTF"},
    {Kursart::AT, "AT", "AT"},
}};

const Schreibweisen* Finde(Kursart k) {
    const auto it = std::find_if(kSchreibweisen.begin(), kSchreibweisen.end(),
                                 [k](const Schreibweisen& s) { return s.art == k; });
    return it == kSchreibweisen.end() ? nullptr : &*it;
}

}  // namespace

Kursart KursartAusSchluessel(std::string_view gespeichert) {
    if (gespeichert.empty()) return Kursart::Keine;
    std::string gross(gespeichert);
    std::transform(gross.begin(), gross.end(), gross.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const auto& s : kSchreibweisen) {
        // "v" becomes "V" and matches the VTF row; "LK " keeps its blank, matches nothing and ends
        // as Andere.
        if (gross == s.gespeichert || gross == s.kuerzel) return s.art;
    }
    return Kursart::Andere;
}

std::string_view Schluessel(Kursart k) {
    const auto* s = Finde(k);
    // Andere has no row, so writing it back loses the text it was read from.
    return s ? s->gespeichert : std::string_view();
}

std::string_view Kuerzel(Kursart k) {
    const auto* s = Finde(k);
    return s ? s->kuerzel : std::string_view();
}

}  // namespace wevo
