/*
 * Keeps the table of cell states that the planning grid shows: ZeileHinzufuegen adds a subject's
 * row, which is then completed cell by cell. Writers address a row by its subject key: SetzeZelle
 * and SetzeAbiturzelle go through zeileVon and SucheZeile, which also moves the current row
 * aktuell_. A subject's row must therefore be added before its cells are written.
 */
#include "database/Zellzustaende.h"

#include <iterator>

namespace wevo {

namespace {
constexpr RgbFarbe Aufgabenfeldfarben[] = {
    {253, 233, 217}, {253, 221, 195}, {252, 204, 165}, {250, 186, 133},
    {234, 241, 222}, {215, 228, 188}, {197, 217, 241}, {141, 180, 227},
    {255, 255, 255}, {216, 216, 216}, {191, 191, 191},
};
constexpr int AnzahlFarben = static_cast<int>(std::size(Aufgabenfeldfarben));
}  // namespace

RgbFarbe Zellzustaende::Zeilenfarbe(int aufgabenfeld) {
    // Field 3 reads index 2, the colour 252, 204, 165; 0 and 12 both give the default RgbFarbe.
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
    // Searching from the back lets the newest row win when a key was added twice.
    for (int i = static_cast<int>(zeilen_.size()) - 1; i >= 0; --i) {
        if (zeilen_[i].FachKrz == fachKrz) {
            aktuell_ = i;
            return i;
        }
    }
    return -1;
}

Zellzeile* Zellzustaende::zeileVon(std::string_view fachKrz) {
    const int zeile = SucheZeile(fachKrz);
    // The pointer goes into zeilen_, so adding a row or calling Leeren makes it invalid.
    return zeile < 0 ? nullptr : &zeilen_[zeile];
}

namespace {

// A conflict once set stays set.
void uebernimm(Zellzustand& zelle, const Zellzustand& zustand) {
    const bool konflikt = zelle.Konflikt || zustand.Konflikt;
    zelle = zustand;
    zelle.Konflikt = konflikt;
}

}  // namespace

void Zellzustaende::SetzeZelle(std::string_view fachKrz, Halbjahr h, const Zellzustand& zustand) {
    if (auto* zeile = zeileVon(fachKrz)) uebernimm(zeile->Halbjahre[h], zustand);
}

void Zellzustaende::SetzeAbiturzelle(std::string_view fachKrz, const Zellzustand& zustand) {
    if (auto* zeile = zeileVon(fachKrz)) uebernimm(zeile->Abitur, zustand);
}

}  // namespace wevo
