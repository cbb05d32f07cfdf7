#pragma once
// The rule rows of ABP_NichtMoeglAbiFachKombi as the combination checker and the school
// profile read them: forbidden combinations (Typ "-") and profile couplings (Typ "+"), each
// row a pair of subjects, optionally restricted to course types and to the Q-phase.

#include <string>
#include <string_view>
#include <vector>

namespace wevo {

// One rule row. Texts are trimmed; NULL reads as empty.
struct KombiZeile {
    std::string Fach1_Krz, Fach2_Krz;
    std::string Kursart1, Kursart2;  // "LK", "GK"; empty = any course type
    std::string Phase;               // "E1Q4": all six half-years; anything else: Q1.1 … Q2.2
    bool IstFS1 = false, IstFS2 = false;  // the subject is a foreign language
};

// Rule type of forbidden combinations and of profile couplings.
constexpr std::string_view KombiTypVerboten = "-";
constexpr std::string_view KombiTypProfil = "+";
// The phase value of a rule covering all six half-years with any course type.
constexpr std::string_view PhaseAlleHalbjahre = "E1Q4";

}  // namespace wevo
