/*
 * Translates and classifies the text keys for school forms, regulations, languages and subjects by
 * exact comparison, without any state. PrueferSchulform supplies the form that
 * GehoertZuAufgabenfeld2 branches on, while IstZulaessigePruefOrdnung compares the form it is
 * given as it stands.
 */
#include "regulations/Vokabular.h"

#include <algorithm>
#include <cctype>

namespace wevo {

namespace {

bool isIn(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

std::string PrueferSchulform(std::string_view schulformKrz) {
    if (schulformKrz == "SB") return std::string(schulform::BK);
    if (schulformKrz == "SG") return std::string(schulform::GY);
    return std::string(schulformKrz);
}

std::string PruefOrdnungVariante(std::string_view pruefOrdnung) {
    if (pruefOrdnung == pruefordnung::GOSt_G8) return "G8";
    // Two regulations share the answer "G9", so the variant cannot be turned back into one
    // regulation.
    if (pruefOrdnung == pruefordnung::GOSt_G9 || pruefOrdnung == pruefordnung::GOSt_GE) return "G9";
    if (pruefOrdnung == pruefordnung::WBK_KL) return "KL";
    if (pruefOrdnung == pruefordnung::WBK_AG) return "AG";
    return "?";
}

bool IstZulaessigePruefOrdnung(std::string_view schulformKrz, std::string_view pruefOrdnung) {
    if (schulformKrz.empty() || schulformKrz == schulform::GY)
        return pruefOrdnung == pruefordnung::GOSt_G8 || pruefOrdnung == pruefordnung::GOSt_G9;
    // GE and GY differ in their second choice: "APO-GOSt(C)10" passes for GE but fails for GY,
    // although its variant is "G9" in both cases.
    if (schulformKrz == schulform::GE)
        return pruefOrdnung == pruefordnung::GOSt_G8 || pruefOrdnung == pruefordnung::GOSt_GE;
    return true;
}

bool IstGleicheSprache(std::string_view a, std::string_view b) {
    return !a.empty() && !b.empty() && a.front() == b.front();
}

bool IstReligionsStatistikKrz(std::string_view statKrz) {
    return isIn(statKrz, {"KR", "ER", "HR", "IR", "AR", "YR", "RE"});
}

int AufgabenfeldDerFachgruppe(std::string_view g) {
    // The groups are matched whole and case-sensitively: "M" gives 3, "MS" gives 1 and "m" gives
    // 0.
    if (isIn(g, {"D", "FS", "MS", "ME"})) return 1;
    if (g == "GS") return 2;
    if (isIn(g, {"M", "NW", "WN"})) return 3;
    return 0;
}

bool GehoertZuAufgabenfeld2(std::string_view statKrz, std::string_view fachgruppe,
                            std::string_view sf) {
    if (sf == schulform::WB) return statKrz == "GW" || statKrz == "PL" || fachgruppe == "GS";
    if (sf == schulform::BK) return statKrz == "GL";
    return isIn(statKrz, {"GE", "SW", "EK", "PA", "RK", "PS", "PL"});
}

// Only the ends are shortened: " a b " becomes "a b", with the inner blank kept.
std::string OhneRandzeichen(std::string_view s) {
    auto istRandzeichen = [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); };
    while (!s.empty() && istRandzeichen(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && istRandzeichen(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace wevo
