#include "database/Zellzustaende.h"

namespace wevo {

namespace {
constexpr std::string_view ZellenSchluessel[Zellzustaende::AnzahlZellen] = {"E1", "E2", "Q1", "Q2",
                                                                            "Q3", "Q4", "AF"};
constexpr RgbFarbe Aufgabenfeldfarben[] = {
    {253, 233, 217}, {253, 221, 195}, {252, 204, 165}, {250, 186, 133},
    {234, 241, 222}, {215, 228, 188}, {197, 217, 241}, {141, 180, 227},
    {255, 255, 255}, {216, 216, 216}, {191, 191, 191},
};
constexpr int AnzahlFarben = static_cast<int>(std::size(Aufgabenfeldfarben));
}  // namespace

std::optional<int> Zellzustaende::ZellenNr(std::string_view halbjahrKrz) {
    for (int i = 0; i < AnzahlZellen; ++i)
        if (ZellenSchluessel[i] == halbjahrKrz) return i + 1;
    return std::nullopt;
}

std::optional<int> Zellzustaende::ZellenNrDerSpalte(std::string_view spaltenname) {
    const auto unterstrich = spaltenname.find('_');
    if (unterstrich == std::string_view::npos) return std::nullopt;
    return ZellenNr(spaltenname.substr(unterstrich + 1));
}

RgbFarbe Zellzustaende::Zeilenfarbe(int aufgabenfeld) {
    if (aufgabenfeld < 1 || aufgabenfeld > AnzahlFarben) return {};
    return Aufgabenfeldfarben[aufgabenfeld - 1];
}

void Zellzustaende::Leeren() {
    zeilen_.clear();
    aktuell_ = -1;
}

void Zellzustaende::ZeileHinzufuegen(std::string_view fachKrz, bool istSprache, int aufgabenfeld,
                                     bool beginnGesperrt, bool sprachenfolgeGesperrt) {
    Zellzeile zeile;
    zeile.FachKrz = std::string(fachKrz);
    zeile.IstSprache = istSprache;
    zeile.BeginnGesperrt = !istSprache || beginnGesperrt;
    zeile.SprachenfolgeGesperrt = !istSprache || sprachenfolgeGesperrt;
    zeile.Zeilenfarbe = Zeilenfarbe(aufgabenfeld);
    zeilen_.push_back(std::move(zeile));
    aktuell_ = static_cast<int>(zeilen_.size()) - 1;
}

int Zellzustaende::SucheZeile(std::string_view fachKrz) {
    for (int i = static_cast<int>(zeilen_.size()) - 1; i >= 0; --i) {
        if (zeilen_[i].FachKrz == fachKrz) {
            aktuell_ = i;
            return i;
        }
    }
    return -1;
}

void Zellzustaende::SetzeZelle(std::string_view fachKrz, std::string_view halbjahrKrz,
                               bool punkteGesperrt, bool hatPunkte, bool imProfil, bool konflikt,
                               bool gesperrt) {
    const auto nr = ZellenNr(halbjahrKrz);
    if (!nr) return;
    const int zeile = SucheZeile(fachKrz);
    if (zeile < 0) return;
    auto& zelle = zeilen_[zeile].Zellen[*nr - 1];
    zelle.Gesperrt = gesperrt;
    zelle.ImProfil = imProfil;
    zelle.HatPunkte = hatPunkte;
    zelle.PunkteGesperrt = punkteGesperrt;
    if (konflikt) zelle.Konflikt = true;
}

}  // namespace wevo
