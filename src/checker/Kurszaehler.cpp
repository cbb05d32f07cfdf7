/*
 * Works out how many Q-phase courses count towards the total. Hinzufuegen takes one plan row at a
 * time and adds its half-years to the entry found by key; Anrechenbar then caps each entry through
 * GekappteAnzahl and combines the sums without changing any state. Leeren must run before the rows
 * of another plan, or the old counts carry over.
 */
#include "checker/Kurszaehler.h"

#include <algorithm>

namespace wevo {

namespace {

bool IstEinerVon(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool IstGezaehlt(Kursart k) {
    return IstBelegt(k) && k != Kursart::AT;
}

int AbiturStufe(int abiturfach) {
    if (abiturfach == 1 || abiturfach == 2) return 2;
    if (abiturfach == 3 || abiturfach == 4) return 1;
    return 0;
}

bool HatZweiFolgendeQHalbjahre(const ProHalbjahr<bool>& halbjahre) {
    // Stops at Q2.1 because each step also reads the following half-year, and Q2.2 has none in the
    // course.
    for (Halbjahr hj : VonBis(Halbjahr::Q11, Halbjahr::Q21)) {
        if (halbjahre[hj] && halbjahre[*Folgehalbjahr(hj)]) return true;
    }
    return false;
}

// The cap of a key's count: practical courses and literature 2, advanced subjects and sport 4,
// Abitur subjects 3 and 4 six, every other subject five.
int GekappteAnzahl(const Kurszaehler::Eintrag& e, bool bllProjekt) {
    if (IstEinerVon(e.Name, {"LI", "IV", "IN", "VO"})) return std::min(e.Anzahl, 2);
    if (e.Name == "PX") {
        if (bllProjekt) return 0;
        // All or nothing: Q1.2 with Q2.1 gives 2, while Q1.1 with Q2.1 gives 0.
        return HatZweiFolgendeQHalbjahre(e.Halbjahre) ? 2 : 0;
    }
    // Tested before rank 1, so sport as Abitur subject 4 stays capped at 4, not 6.
    if (e.Stufe == 2 || e.Name == "SP") return std::min(e.Anzahl, 4);
    if (e.Stufe == 1) return std::min(e.Anzahl, 6);
    return std::min(e.Anzahl, 5);
}

}  // namespace

void Kurszaehler::Leeren() {
    eintraege_.clear();
    ePhasenFaecher_ = 0;
}

void Kurszaehler::Hinzufuegen(std::string_view statKrz, int abiturfach,
                              const Kursarten& kursarten) {
    const bool leer = std::none_of(kursarten.begin(), kursarten.end(), IstBelegt);
    const auto vertiefung = [&](Halbjahr hj) { return kursarten[hj] == Kursart::VTF; };
    const VonBis efBisQ12(Halbjahr::EF1, Halbjahr::Q12);
    const bool vertiefungInEFOderQ1 = std::any_of(efBisQ12.begin(), efBisQ12.end(), vertiefung);
    // A skipped row also leaves the E-phase subject count untouched.
    if (leer || statKrz == "VX" || vertiefungInEFOderQ1) return;

    auto it = std::find_if(eintraege_.begin(), eintraege_.end(),
                           [&](const Eintrag& e) { return e.Name == statKrz; });
    if (it == eintraege_.end()) {
        eintraege_.push_back({std::string(statKrz.substr(0, 2))});
        it = eintraege_.end() - 1;
    }
    it->Stufe = std::max(it->Stufe, AbiturStufe(abiturfach));
    if (IstBelegt(kursarten[Halbjahr::EF1]) || IstBelegt(kursarten[Halbjahr::EF2]))
        ++ePhasenFaecher_;
    // The half-years are those of the latest row for the key, whereas Anzahl adds up over its
    // rows.
    it->Halbjahre = {};
    for (Halbjahr hj : QPhase) {
        if (!IstGezaehlt(kursarten[hj])) continue;
        ++it->Anzahl;
        it->Halbjahre[hj] = true;
    }
}

int Kurszaehler::Anrechenbar() const {
    int basis = 0, musik = 0, musikStufe = 0, praxis = 0, literatur = 0;
    for (const auto& e : eintraege_) {
        const int anzahl = GekappteAnzahl(e, bllProjekt_);
        if (e.Name == "MU") {
            musik += anzahl;
            musikStufe = e.Stufe;
        } else if (IstEinerVon(e.Name, {"IV", "IN", "VO"})) {
            praxis += anzahl;
        } else if (e.Name == "LI") {
            literatur += anzahl;
        } else {
            basis += anzahl;
        }
    }
    // Room left under the cap for music: with no Abitur rank and 4 music courses, rest is 1, so
    // without literature practical courses add just 1.
    const int rest = (musikStufe == 2 ? 4 : musikStufe == 1 ? 6 : 5) - musik;
    int ergaenzung = 0;
    if (literatur == 0) {
        if (rest > 1)
            ergaenzung = praxis;
        else if (rest == 1 && praxis > 0)
            ergaenzung = 1;
    } else if (literatur == 1) {
        // One literature course counts by itself; a practical course makes it 2 only if music
        // leaves room.
        ergaenzung = (praxis > 0 && rest > 0) ? 2 : 1;
    } else if (literatur == 2) {
        ergaenzung = 2;
    }
    return basis + musik + ergaenzung;
}

}  // namespace wevo
