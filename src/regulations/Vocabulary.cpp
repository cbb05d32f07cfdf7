/*
 * Holds the half-year table and the plain functions that translate or classify the text keys of
 * course types, school forms, regulations and subjects. Nothing here keeps state between calls.
 * Some functions expect the output of others: the KursartIst tests want a type from
 * NormalisiereKursart, and GehoertZuAufgabenfeld2 wants a form from PrueferSchulform.
 */
#include "regulations/Vocabulary.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace wevo {

namespace {

// Rows must stay in index order, because HalbjahrNr uses index - 1 as the position. Key and
// display name look alike but differ: key "Q2" is "Q1.2", while "Q2.1" has the key "Q3".
constexpr std::array<Halbjahr, AnzahlHalbjahre> kHalbjahre{{
    {1, "E1", "EF.1", Phase::E},
    {2, "E2", "EF.2", Phase::E},
    {3, "Q1", "Q1.1", Phase::Q},
    {4, "Q2", "Q1.2", Phase::Q},
    {5, "Q3", "Q2.1", Phase::Q},
    {6, "Q4", "Q2.2", Phase::Q},
}};

bool isIn(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

const std::array<Halbjahr, AnzahlHalbjahre>& Halbjahre() {
    return kHalbjahre;
}

const Halbjahr& HalbjahrNr(int index) {
    if (index < 1 || index > AnzahlHalbjahre) {
        throw std::out_of_range("half-year index " + std::to_string(index));
    }
    return kHalbjahre[static_cast<std::size_t>(index - 1)];
}

std::optional<int> HalbjahrIndexVonKey(std::string_view key) {
    for (const auto& h : kHalbjahre) {
        if (h.key == key) return h.index;
    }
    return std::nullopt;
}

std::optional<int> HalbjahrIndexVonName(std::string_view name) {
    for (const auto& h : kHalbjahre) {
        if (h.displayName == name) return h.index;
    }
    return std::nullopt;
}

std::string NormalisiereKursart(std::string_view stored) {
    std::string upper(stored);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // "s" gives "GKS", and "GKS" passes through unchanged, so normalizing twice does no harm.
    // Unknown text is kept in upper case.
    if (upper == kursart::S) return std::string(kursart::GKS);
    if (upper == kursart::M) return std::string(kursart::GKM);
    if (upper == kursart::V) return std::string(kursart::VTF);
    return upper;
}

bool KursartIstSchriftlich(std::string_view normalized) {
    return normalized == kursart::LK || normalized == kursart::GKS;
}
bool KursartIstBelegt(std::string_view normalized) {
    return !normalized.empty();
}
bool KursartIstMuendlich(std::string_view normalized) {
    // Defined as the remainder, so AT, ZK, VTF and any unknown non-empty type count as oral.
    return KursartIstBelegt(normalized) && !KursartIstSchriftlich(normalized);
}
bool KursartIstGrundkurs(std::string_view normalized) {
    return isIn(normalized, {kursart::GKS, kursart::GKM, kursart::ZK});
}

std::string PrueferSchulform(std::string_view schulformKrz) {
    if (schulformKrz == "SB") return std::string(schulform::BK);
    if (schulformKrz == "SG") return std::string(schulform::GY);
    return std::string(schulformKrz);
}

std::string PruefOrdnungVariante(std::string_view pruefOrdnung) {
    if (pruefOrdnung == pruefordnung::GOSt_G8) return "G8";
    if (pruefOrdnung == pruefordnung::GOSt_G9 || pruefOrdnung == pruefordnung::GOSt_GE) return "G9";
    if (pruefOrdnung == pruefordnung::WBK_KL) return "KL";
    if (pruefOrdnung == pruefordnung::WBK_AG) return "AG";
    return "?";
}

bool IstGleicheSprache(std::string_view a, std::string_view b) {
    // The emptiness tests come first because front() needs a character; an empty key therefore
    // equals nothing, not even another empty key.
    return !a.empty() && !b.empty() && a.front() == b.front();
}

bool IstReligionsStatistikKrz(std::string_view statKrz) {
    return isIn(statKrz, {"KR", "ER", "HR", "IR", "AR", "YR", "RE"});
}

int AufgabenfeldDerFachgruppe(std::string_view g) {
    if (isIn(g, {"D", "FS", "MS", "ME"})) return 1;
    if (g == "GS") return 2;
    if (isIn(g, {"M", "NW", "WN"})) return 3;
    return 0;
}

bool GehoertZuAufgabenfeld2(std::string_view statKrz, std::string_view fachgruppe,
                            std::string_view sf) {
    // Under WB the subject group alone is enough, whatever the statistics key. The other branches
    // ignore the group.
    if (sf == schulform::WB) return statKrz == "GW" || statKrz == "PL" || fachgruppe == "GS";
    if (sf == schulform::BK) return statKrz == "GL";
    // Every form except WB and BK ends here, so an unconverted "SB" would be tested against this
    // list instead of the BK rule.
    return isIn(statKrz, {"GE", "SW", "EK", "PA", "RK", "PS", "PL"});
}

std::string Trim(std::string_view s) {
    // The parameter is unsigned char because isspace and iscntrl are undefined for negative
    // values, which bytes above 127 can have as plain char. Text made only of such characters ends
    // up empty.
    auto isBlank = [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); };
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace wevo
