/*
 * Converts half-years to and from text through two constant tables, one of stored keys and one of
 * shown names; both follow the enum order, so Q11 reads slot 2 of each: "Q1" and "Q1.1".
 */
#include "regulations/Halbjahr.h"

namespace wevo {

namespace {

constexpr ProHalbjahr<std::string_view> kSchluessel{{"E1", "E2", "Q1", "Q2", "Q3", "Q4"}};
constexpr ProHalbjahr<std::string_view> kAnzeigename{
    {"EF.1", "EF.2", "Q1.1", "Q1.2", "Q2.1", "Q2.2"}};

// Compares whole strings, case included, and gives nullopt for empty or unknown text: "Q1" is
// found among the keys but not among the shown names.
std::optional<Halbjahr> Suche(const ProHalbjahr<std::string_view>& namen, std::string_view text) {
    for (Halbjahr h : AlleHalbjahre) {
        if (namen[h] == text) return h;
    }
    return std::nullopt;
}

}  // namespace

std::string_view Schluessel(Halbjahr h) {
    return kSchluessel[h];
}

std::string_view Anzeigename(Halbjahr h) {
    return kAnzeigename[h];
}

std::optional<Halbjahr> HalbjahrAusSchluessel(std::string_view schluessel) {
    return Suche(kSchluessel, schluessel);
}

std::optional<Halbjahr> HalbjahrAusAnzeigename(std::string_view name) {
    return Suche(kAnzeigename, name);
}

std::string Spaltenname(std::string_view praefix, Halbjahr h) {
    std::string spalte(praefix);
    spalte += Schluessel(h);
    return spalte;
}

}  // namespace wevo
