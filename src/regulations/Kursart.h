#pragma once
// The course type of one half-year cell as one type. The planning database stores "S", "M",
// "LK", "ZK", "V" and "AT" (NULL for an empty cell); the checker reads them as written basic
// course, oral basic course, advanced, additional, deepening course and exempted half-year.
// Both spellings are converted here and nowhere else.

#include <cstdint>
#include <string_view>

#include "regulations/Halbjahr.h"

namespace wevo {

enum class Kursart : std::uint8_t {
    Keine,  // not taken (NULL or empty)
    GKS,    // basic course, written
    GKM,    // basic course, oral
    LK,     // advanced course
    ZK,     // additional course in history or social sciences
    VTF,    // deepening course
    AT,     // exempted: occupied, but neither a course nor hours
    Andere  // a value that is none of the above; counts as taken and oral
};

// The course types of one plan row, EF.1 … Q2.2.
using Kursarten = ProHalbjahr<Kursart>;

// Reads a stored course type without regard to case, in its stored ("S") or its checker
// spelling ("GKS"); the empty text is Keine, any other text Andere.
Kursart KursartAusSchluessel(std::string_view gespeichert);
// The stored code: "S", "M", "LK", "ZK", "V", "AT"; empty for Keine and Andere.
std::string_view Schluessel(Kursart k);
// The checker's code: "GKS", "GKM", "LK", "ZK", "VTF", "AT"; empty for Keine and Andere.
std::string_view Kuerzel(Kursart k);

// A Q-phase cell stored as "VTF" (the checker's code instead of the stored "V") makes the whole
// row a deepening subject.
constexpr std::string_view VertiefungsfachKennung = "VTF";

constexpr bool IstBelegt(Kursart k) {
    return k != Kursart::Keine;
}
// Written: advanced course or written basic course.
constexpr bool IstSchriftlich(Kursart k) {
    return k == Kursart::LK || k == Kursart::GKS;
}
constexpr bool IstMuendlich(Kursart k) {
    return IstBelegt(k) && !IstSchriftlich(k);
}
// Written and oral basic courses and additional courses count as basic courses.
constexpr bool IstGrundkurs(Kursart k) {
    return k == Kursart::GKS || k == Kursart::GKM || k == Kursart::ZK;
}

}  // namespace wevo
