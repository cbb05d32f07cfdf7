// The rules of the Weiterbildungskolleg. Check phase 1 or 2 checks that one half-year of the
// introductory phase; a later phase checks the qualification phase. The Kolleg ("APO-WBK10-KL")
// and the Abendgymnasium ("APO-WBK10-AG") differ in several limits: a rule of one variant runs
// only when the student's regulation is exactly that variant's, so a plan under any other
// regulation gets the rules both variants share and none of either variant's own.
//
// The texts of all messages come from the WB catalogue, which every WB check has; the rules
// therefore pass no fallback wording of their own.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "checker/Belegpruefer.h"

namespace wevo {

namespace {

using enum Halbjahr;

int Abgeschnitten(double stunden) {
    return static_cast<int>(std::trunc(stunden));
}

bool EnthaeltFolge(const std::string& text, std::string_view teil) {
    return text.find(teil) != std::string::npos;
}

// Weekly hours of a row summed over the half-years a … b.
int Wochenstunden(const PlanZeile& f, Halbjahr a, Halbjahr b) {
    int summe = 0;
    for (Halbjahr hj : VonBis(a, b)) summe += f.Wochenstunden(hj);
    return summe;
}

}  // namespace

class WBRegeln {
  public:
    explicit WBRegeln(Belegpruefer& p)
        : p_(p),
          L_(p.listen_),
          sprachen_(Verbinde({L_.ListeFSFortgefuehrt, L_.ListeFSNeu})),
          kolleg_(p.PruefOrdnung() == pruefordnung::WBK_KL),
          abendgymnasium_(p.PruefOrdnung() == pruefordnung::WBK_AG) {}

    // ------------------------------------------------------------------ introductory phase

    void PruefeEPhase(Halbjahr hj) {
        hj_ = hj;
        Deutsch();
        const int schriftlicheSprachen = ErsteFremdsprache();
        NeueFremdspracheBisQ1();
        ZweiteFremdsprache(schriftlicheSprachen);
        GeschichteSozialwissenschaften();
        if (kolleg_) WeitereGesellschaftswissenschaft();
        Religion();
        Mathematik();
        if (abendgymnasium_) Naturwissenschaft();
        if (kolleg_) ZweiNaturwissenschaften();
        Vertiefungskurse();
        Kurszahl();
        p_.BerechneJahresstundensumme();
        Stundenzahl();
    }

    // ----------------------------------------------------------------- qualification phase

    void PruefeQPhase() {
        seiteneinsteiger_ = IstSeiteneinsteiger();
        DeutschQ();
        FremdspracheDurchgehend();
        FremdsprachenSchriftlich();
        ZweiteFremdspracheQ();
        AufgabenfeldI();
        GesellschaftswissenschaftenReligion();
        MathematikQ();
        NaturwissenschaftQ();
        AufgabenfeldIII();
        Leistungskurse();
        ZaehleGrundkurse();
        GrundkurseUndStunden();
        VertiefungskurseQ();
        Projektkurse();
        AnrechenbareKurse();
        p_.BerechneJahresstundensumme();
        if (kolleg_) StundenProAufgabenfeld();
        ErsterLeistungskurs();
        AbiturfaecherDeckenAufgabenfelder();
        AbiturfaecherDeutschMathematikSprache();
        ReligionUndSport();
        SportAlsAbiturfach();
        DrittesAbiturfachSchriftlich();
    }

  private:
    void Melde(std::string_view code) { p_.MeldungEintragen(code, {}); }

    // ---- introductory phase, half-year hj_

    bool Belegt(const PlanZeile& f) const { return p_.IstBelegt(f, hj_, hj_); }
    bool EinerBelegt(const FachListe& l) const { return p_.EinerBelegt(l, hj_, hj_); }
    bool EinerSchriftlich(const FachListe& l) const { return p_.EinerSchriftlich(l, hj_, hj_); }
    int AnzahlBelegt(const FachListe& l) const {
        int n = 0;
        for (const PlanZeile* f : l) n += Belegt(*f) ? 1 : 0;
        return n;
    }

    void Deutsch() {
        if (!EinerSchriftlich(L_.ListeDeutsch)) Melde("D_1");
    }

    // Every language taken in the half-year must be written, and one of the languages must be
    // offered to the end of the course. Returns how many languages are taken and written.
    int ErsteFremdsprache() {
        int belegt = 0;
        int schriftlich = 0;
        for (const PlanZeile* f : sprachen_) {
            if (!p_.IstDurchgehend(*f, hj_, hj_)) continue;
            ++belegt;
            if (p_.IstSchriftlich(*f, hj_, hj_)) ++schriftlich;
        }
        if (belegt > 0 && schriftlich == belegt) {
            const bool durchgehendAngeboten =
                std::any_of(sprachen_.begin(), sprachen_.end(),
                            [&](const PlanZeile* f) { return p_.IstDurchgehendeSprache(*f); });
            if (!durchgehendAngeboten) Melde("FS_2");
        } else {
            Melde("FS_1");
        }
        return schriftlich;
    }

    // A new language must still be offered in Q1.1.
    void NeueFremdspracheBisQ1() {
        const auto& neu = L_.ListeFSNeu;
        if (neu.empty()) return;
        const bool bisQ1 = std::any_of(neu.begin(), neu.end(),
                                       [&](const PlanZeile* f) { return p_.IstSpracheBisQ1(*f); });
        if (!bisQ1) Melde("FS_3");
    }

    void ZweiteFremdsprache(int schriftlicheSprachen) {
        if (!p_.Schueler().Feststellungspruefung && schriftlicheSprachen < 2) Melde("FS_4");
    }

    void GeschichteSozialwissenschaften() {
        if (!EinerBelegt(L_.ListeGeschichte)) Melde("GW_1");
    }

    void WeitereGesellschaftswissenschaft() {
        if (!EinerBelegt(L_.ListeSozialwiss) && !EinerBelegt(L_.ListeWeitereGW) &&
            !EinerBelegt(L_.ListePhilosophie)) {
            Melde("GW_2");
        }
    }

    void Religion() {
        if (!EinerBelegt(L_.ListeReligion) && !EinerBelegt(L_.ListePhilosophie)) Melde("RE_1");
    }

    void Mathematik() {
        if (!EinerSchriftlich(L_.ListeMathematik)) Melde("M_1");
    }

    void Naturwissenschaft() {
        if (!EinerBelegt(L_.ListeNW)) Melde("NW_1");
    }

    void ZweiNaturwissenschaften() {
        if (AnzahlBelegt(Verbinde({L_.ListeNW, L_.ListeWN})) < 2) Melde("NW_2");
    }

    void Vertiefungskurse() {
        if (AnzahlBelegt(L_.ListeVertiefung) > 2) Melde("VF_1");
    }

    void Kurszahl() {
        const int kurse = p_.Kurse(hj_);
        if (kolleg_ && kurse < 7) Melde("ANZ_1_KL");
        if (abendgymnasium_ && kurse < 5) Melde("ANZ_1_AG");
    }

    void Stundenzahl() {
        const int stunden = Abgeschnitten(p_.Stunden(hj_));
        if (kolleg_ && stunden < 30) Melde("ANZ_2_KL");
        if (abendgymnasium_ && stunden < 20) Melde("ANZ_2_AG");
    }

    // ---- qualification phase

    // Fewer than three plan rows taken in EF.1 or EF.2: the student entered late, and the
    // E-phase obligations of Abitur subjects do not apply.
    bool IstSeiteneinsteiger() const {
        int mitEPhase = 0;
        for (const auto& z : p_.Plan()) {
            if (IstBelegt(z.KursartIn(EF1)) || IstBelegt(z.KursartIn(EF2))) ++mitEPhase;
        }
        return mitEPhase < 3;
    }

    bool InEPhaseBelegt(const PlanZeile& f) const {
        return p_.IstBelegt(f, EF1, EF1) || p_.IstBelegt(f, EF2, EF2);
    }

    bool IstAbiturfach(const PlanZeile& f) const { return p_.HatAbiturfach(f, {1, 2, 3, 4}); }

    void MeldeOhneEPhase(const PlanZeile& f) {
        p_.MeldungMitTextEintragen("ABI_10", "Das Fach \"" + f.FachInternKrz +
                                                 "\" kann nicht Abiturfach sein, da es nicht in "
                                                 "der E-Phase belegt wurde.");
    }

    // An Abitur subject of the list that was not taken in the E-phase; late entrants aside.
    void AbiturfaecherOhneEPhase(const FachListe& l) {
        if (seiteneinsteiger_) return;
        for (const PlanZeile* f : l) {
            if (IstAbiturfach(*f) && !InEPhaseBelegt(*f)) MeldeOhneEPhase(*f);
        }
    }

    // The members taken in every Q-phase half-year, and of those the ones written from Q1.1
    // to Q2.1.
    struct Durchgehende {
        FachListe belegt;
        FachListe schriftlich;
    };
    Durchgehende DurchgehendBelegt(const FachListe& l) const {
        Durchgehende d;
        for (const PlanZeile* f : l) {
            if (!p_.IstDurchgehend(*f, Q11, Q22)) continue;
            d.belegt.push_back(f);
            if (p_.IstSchriftlich(*f, Q11, Q21)) d.schriftlich.push_back(f);
        }
        return d;
    }

    // The written courses a subject needs by its Abitur number: the third Abitur subject to
    // Q2.2, the fourth to Q2.1, any other (when asked) to Q1.2. The first and second Abitur
    // subjects, the advanced courses, are not tested.
    struct SchriftlichCodes {
        std::string_view drittes, viertes, sonst;
    };
    void PruefeSchriftlichNachAbiturfach(const PlanZeile& f, const SchriftlichCodes& codes,
                                         bool sonstPruefen) {
        if (p_.HatAbiturfach(f, {1, 2})) return;
        if (f.Abiturfach == 3) {
            if (!p_.IstSchriftlich(f, Q11, Q22)) Melde(codes.drittes);
        } else if (f.Abiturfach == 4) {
            if (!p_.IstSchriftlich(f, Q11, Q21)) Melde(codes.viertes);
        } else if (sonstPruefen && !p_.IstSchriftlich(f, Q11, Q12)) {
            Melde(codes.sonst);
        }
    }

    void DeutschQ() {
        if (!p_.EinerBelegt(L_.ListeDeutsch, Q11, Q22)) Melde("D_10");
        for (const PlanZeile* d : L_.ListeDeutsch) {
            PruefeSchriftlichNachAbiturfach(*d, {"D_11", "D_12", "D_13"}, true);
        }
    }

    // A language is taken through the Q-phase; a new language cannot be an advanced course.
    void FremdspracheDurchgehend() {
        if (!p_.EinerBelegt(sprachen_, Q11, Q22)) {
            Melde("FS_10");
            return;
        }
        for (const PlanZeile* f : L_.ListeFSNeu) {
            if (p_.IstLK(*f, Q11, Q22)) Melde("FS_11");
        }
    }

    void FremdsprachenSchriftlich() {
        for (const PlanZeile* f : sprachen_) {
            PruefeSchriftlichNachAbiturfach(*f, {"FS_12", "FS_13", "FS_14"},
                                            f->SprachenFolge == "1");
        }
    }

    // A second language is proven by more than 11 weekly hours over one of the accepted
    // stretches of half-years.
    bool ErfuelltZweiteFremdsprache(const PlanZeile& c) const {
        const auto belegtMitStunden = [&](Halbjahr a, Halbjahr b) {
            return p_.IstBelegt(c, a, b) && Wochenstunden(c, a, b) > 11;
        };
        if (p_.IstSchriftlich(c, EF1, EF2) && p_.IstBelegt(c, Q11, Q11) &&
            Wochenstunden(c, EF1, Q22) > 11)
            return true;
        return belegtMitStunden(Q11, Q22) || belegtMitStunden(EF1, Q11) ||
               belegtMitStunden(EF2, Q12) || belegtMitStunden(Q11, Q21) ||
               belegtMitStunden(Q12, Q22);
    }

    void ZweiteFremdspracheQ() {
        const auto& s = p_.Schueler();
        if (s.ZweiteFSBestaetigt) return;
        const auto mitPruefung = [](const PlanZeile* f) {
            return f->SprachenFolge == "N" || f->SprachenFolge == "P";
        };
        if (std::any_of(sprachen_.begin(), sprachen_.end(), mitPruefung)) return;
        const bool erfuellt = std::any_of(sprachen_.begin(), sprachen_.end(), [&](const auto* f) {
            return f->SprachenFolge != "1" && ErfuelltZweiteFremdsprache(*f);
        });
        if (!erfuellt && !s.Feststellungspruefung) Melde("FS_15");
    }

    void AufgabenfeldI() {
        const auto a = DurchgehendBelegt(
            Verbinde({L_.ListeDeutsch, L_.ListeFSFortgefuehrt, L_.ListeFSNeu, L_.ListeKunstMusik}));
        // Two subjects taken through the Q-phase, and one of them written to Q2.1.
        if (a.belegt.size() < 2) Melde("ANZ_AGF1_A");
        if (a.schriftlich.empty()) Melde("ANZ_AGF1_B");
        AbiturfaecherOhneEPhase(a.schriftlich);
    }

    bool HatFolgehalbjahre(const FachListe& l) const {
        return std::any_of(l.begin(), l.end(),
                           [&](const PlanZeile* f) { return p_.HatFolgehalbjahre(*f, Q11, Q22); });
    }

    bool BelegtUndSchriftlich(const FachListe& l) const {
        return p_.EinerBelegt(l, Q11, Q22) && p_.EinerSchriftlich(l, Q11, Q21);
    }

    // The E-phase subject a social science of the Q-phase continues: history/social sciences
    // for social sciences/politics and economics, pedagogy for psychology.
    std::string_view EPhasenGegenstueck(const PlanZeile& f) const {
        if (f.FachStatKrz == "SL" || f.FachStatKrz == "VW") return "GW";
        if (f.FachStatKrz == "PS") return "PA";
        return {};
    }

    bool GegenstueckInEPhaseBelegt(const PlanZeile& f) const {
        const auto krz = EPhasenGegenstueck(f);
        if (krz.empty()) return false;
        for (const auto& z : p_.Plan()) {
            if (z.FachStatKrz == krz && InEPhaseBelegt(z)) return true;
        }
        return false;
    }

    void GesellschaftswissenschaftenReligion() {
        const FachListe g = Verbinde(
            {L_.ListeGeschichte, L_.ListeSozialwiss, L_.ListeWeitereGW, L_.ListePhilosophie});
        const auto& religion = L_.ListeReligion;
        if (!p_.EinerBelegt(g, Q11, Q22) && !(HatFolgehalbjahre(g) && HatFolgehalbjahre(religion)))
            Melde("SW_RE_10");
        if (!BelegtUndSchriftlich(g) && !BelegtUndSchriftlich(religion)) Melde("SW_RE_11");
        const auto b = DurchgehendBelegt(Verbinde({g, religion}));
        if (b.belegt.empty() || b.schriftlich.empty()) Melde("SW_RE_12");
        if (seiteneinsteiger_) return;
        for (const PlanZeile* f : b.schriftlich) {
            if (IstAbiturfach(*f) && !InEPhaseBelegt(*f) && !GegenstueckInEPhaseBelegt(*f))
                MeldeOhneEPhase(*f);
        }
    }

    void MathematikQ() {
        if (!p_.EinerBelegt(L_.ListeMathematik, Q11, Q22)) Melde("M_10");
        for (const PlanZeile* m : L_.ListeMathematik) {
            PruefeSchriftlichNachAbiturfach(*m, {"M_11", "M_12", "M_13"}, true);
        }
    }

    void NaturwissenschaftQ() {
        if (!HatFolgehalbjahre(L_.ListeNW)) Melde("NW_10");
    }

    void AufgabenfeldIII() {
        const auto c = DurchgehendBelegt(L_.ListeAF3);
        if (c.belegt.empty() || c.schriftlich.empty()) Melde("M_NW_10");
        AbiturfaecherOhneEPhase(c.schriftlich);
    }

    void Leistungskurse() {
        const auto& lk = L_.ListeLK;
        if (lk.size() > 2) {
            Melde("LK_11");
            return;
        }
        const auto durchgehend = std::count_if(
            lk.begin(), lk.end(), [&](const PlanZeile* f) { return p_.IstLK(*f, Q11, Q22); });
        if (durchgehend != 2) Melde("LK_10");
    }

    void ZaehleGrundkurse() {
        for (const PlanZeile* m : L_.ListeGK) {
            for (Halbjahr hj : QPhase) {
                if (!p_.IstBelegt(*m, hj, hj)) continue;
                if (p_.IstGKS(*m, hj, hj)) ++p_.gksKurse_[hj];
                if (p_.IstGK(*m, hj, hj)) ++p_.gkKurse_[hj];
            }
        }
    }

    // Basic courses in every Q-phase half-year, and the average weekly hours of the Q-phase,
    // which a single half-year may undercut by two hours at most.
    void GrundkurseUndStunden() {
        if (!kolleg_ && !abendgymnasium_) return;
        const int mindestGK = kolleg_ ? 5 : 3;
        const int mindestSchnitt = kolleg_ ? 30 : 20;
        bool genugGK = true;
        bool jedesHalbjahrGenug = true;
        double summe = 0;
        for (Halbjahr hj : QPhase) {
            genugGK = genugGK && p_.GKKurse(hj) >= mindestGK;
            jedesHalbjahrGenug =
                jedesHalbjahrGenug && Abgeschnitten(p_.Stunden(hj)) >= mindestSchnitt - 2;
            summe += p_.Stunden(hj);
        }
        const double schnitt = Abgeschnitten(summe) / 4.0;
        if (!genugGK) Melde(kolleg_ ? "GKS_10_KL" : "GKS_10_AG");
        if (schnitt < mindestSchnitt || !jedesHalbjahrGenug)
            Melde(kolleg_ ? "GKS_11_KL" : "GKS_11_AG");
    }

    void VertiefungskurseQ() {
        for (Halbjahr hj : QPhase) {
            const auto& v = L_.ListeVertiefung;
            const auto belegt = std::count_if(
                v.begin(), v.end(), [&](const PlanZeile* f) { return p_.IstBelegt(*f, hj, hj); });
            if (belegt > 2) {
                Melde("VF_10");
                return;
            }
        }
    }

    // The Q-phase half-years in which a lead subject of the project course is taken, as
    // digits in order of first appearance, scanning the rows in plan order. The lead subjects
    // are named by internal key; rows of the same base subject count as the lead subject.
    std::string LeitfachHalbjahre(const PlanZeile& projekt) const {
        std::vector<std::string> leitfaecher;
        bool sprache = false;
        for (const std::string* krz : {&projekt.Leitfach1Krz, &projekt.Leitfach2Krz}) {
            const PlanZeile* leitfach = krz->empty() ? nullptr : p_.Fach(*krz);
            if (!leitfach) continue;
            leitfaecher.push_back(leitfach->FachStatKrz);
            sprache = sprache || leitfach->Fremdsprache;
        }
        std::string halbjahre;
        for (const auto& z : p_.Plan()) {
            if (&z == &projekt) continue;
            const bool nurBuchstabe = z.Fremdsprache && sprache;
            const bool istLeitfach =
                std::any_of(leitfaecher.begin(), leitfaecher.end(), [&](const std::string& k) {
                    return (nurBuchstabe ? k.substr(0, 1) : k) == z.Basisfach;
                });
            if (!istLeitfach) continue;
            for (Halbjahr hj : QPhase) {
                const char ziffer = static_cast<char>('0' + Nummer(hj));
                if (IstBelegt(z.KursartIn(hj)) && halbjahre.find(ziffer) == std::string::npos)
                    halbjahre += ziffer;
            }
        }
        return halbjahre;
    }

    // A project course runs two consecutive Q-phase half-years beside its lead subject.
    // Returns false when the project course fails.
    bool PruefeProjektkursLeitfach(const PlanZeile& projekt) {
        if (p_.AnzahlBelegt(projekt, Q11, Q22) == 0) return true;
        if (!p_.HatFolgehalbjahre(projekt, Q11, Q22)) {
            Melde("PF_14");
            return false;
        }
        const auto l = LeitfachHalbjahre(projekt);
        if (EnthaeltFolge(l, "34") || (EnthaeltFolge(l, "56") && p_.IstBelegt(projekt, Q21, Q22)))
            return true;
        Melde("PF_13");
        return false;
    }

    void Projektkurse() {
        const auto& pk = L_.ListeProjektkurse;
        if (pk.empty()) return;
        int inEPhase = 0;
        for (const PlanZeile* f : pk) inEPhase += p_.AnzahlBelegt(*f, EF1, EF2);
        if (inEPhase > 0) Melde("PF_10");
        for (const PlanZeile* f : pk) {
            if (f->Leitfach1Krz.empty()) {
                p_.MeldungMitTextEintragen("PF_LEITFACH", "Der Projetkurs \"" + f->FachInternKrz +
                                                              "\" hat kein 1. Leitfach");
            }
        }
        const auto zweiHalbjahre = std::count_if(pk.begin(), pk.end(), [&](const PlanZeile* f) {
            return p_.HatFolgehalbjahre(*f, Q11, Q22);
        });
        if (zweiHalbjahre > 1) Melde("PF_11");
        for (const PlanZeile* f : pk) {
            if (!PruefeProjektkursLeitfach(*f)) break;
        }
    }

    void AnrechenbareKurse() {
        const int n = p_.AnrechenbareKurse();
        if (kolleg_) {
            if (n < 28) Melde("ANZ_KL_1");
            if (n > 34) Melde("ANZ_KL_2");
        }
        if (abendgymnasium_) {
            if (n < 16) Melde("ANZ_AG_1");
            if (n > 24) Melde("ANZ_AG_2");
        }
    }

    // The weekly hours of a task field over the Q-phase half-years in which each member is
    // taken.
    int QStunden(const FachListe& l) const {
        int summe = 0;
        for (const PlanZeile* f : l) {
            for (Halbjahr hj : QPhase) {
                if (p_.IstBelegt(*f, hj, hj)) summe += f->Wochenstunden(hj);
            }
        }
        return summe;
    }

    void StundenProAufgabenfeld() {
        if (QStunden(L_.ListeAF1) < 24) Melde("AGF1_SUMME");
        if (QStunden(L_.ListeAF2) < 16) Melde("AGF2_SUMME");
        if (QStunden(L_.ListeAF3) < 22) Melde("AGF3_SUMME");
    }

    // The first advanced course is a continued language, mathematics, a natural science or
    // German.
    void ErsterLeistungskurs() {
        FachListe erste;
        for (const PlanZeile* f : L_.ListeLK) {
            if (f->Abiturfach == 1) erste.push_back(f);
        }
        if (erste.size() != 1) {
            Melde("LK1_10");
            return;
        }
        const PlanZeile* f = erste.front();
        const bool zulaessig = Enthaelt(L_.ListeFSFortgefuehrt, f) ||
                               Enthaelt(L_.ListeMathematik, f) || Enthaelt(L_.ListeNW, f) ||
                               Enthaelt(L_.ListeDeutsch, f);
        if (!zulaessig) Melde("LK1_11");
    }

    bool TeiltAbiturfach(const FachListe& l) const {
        const auto& abi = L_.ListeAbiturfaecher;
        return std::any_of(abi.begin(), abi.end(),
                           [&](const PlanZeile* f) { return Enthaelt(l, f); });
    }

    // Four Abitur subjects numbered 1 to 4 that cover all three task fields; religion stands
    // for task field II.
    void AbiturfaecherDeckenAufgabenfelder() {
        bool nummern[5] = {};
        for (const PlanZeile* f : L_.ListeAbiturfaecher) {
            if (f->Abiturfach >= 1 && f->Abiturfach <= 4) nummern[f->Abiturfach] = true;
        }
        const bool vier = nummern[1] && nummern[2] && nummern[3] && nummern[4];
        if (!vier || !TeiltAbiturfach(L_.ListeAF1) ||
            !TeiltAbiturfach(Verbinde({L_.ListeAF2, L_.ListeReligion})) ||
            !TeiltAbiturfach(L_.ListeAF3)) {
            Melde("ABIF_10");
        }
    }

    // Two of the Abitur subjects are German, mathematics or a language, one of them German or
    // mathematics.
    void AbiturfaecherDeutschMathematikSprache() {
        int anzahl = 0;
        bool deutschOderMathematik = false;
        for (const PlanZeile* f : Verbinde(
                 {L_.ListeDeutsch, L_.ListeMathematik, L_.ListeFSFortgefuehrt, L_.ListeFSNeu})) {
            if (!Enthaelt(L_.ListeAbiturfaecher, f)) continue;
            ++anzahl;
            deutschOderMathematik =
                deutschOderMathematik || f->FachStatKrz == "D" || f->FachStatKrz == "M";
        }
        if (anzahl < 2 || !deutschOderMathematik) Melde("ABIF_11");
    }

    bool AbiturfachInGruppe(std::string_view gruppe) const {
        const auto& abi = L_.ListeAbiturfaecher;
        return std::any_of(abi.begin(), abi.end(),
                           [&](const PlanZeile* f) { return f->Fachgruppe == gruppe; });
    }

    void ReligionUndSport() {
        if (AbiturfachInGruppe("RE") && AbiturfachInGruppe("SP")) Melde("ABIF_12");
    }

    // Sport can be the second Abitur subject only.
    void SportAlsAbiturfach() {
        for (const PlanZeile* f : L_.ListeAbiturfaecher) {
            if (f->FachStatKrz == "SP" && p_.HatAbiturfach(*f, {1, 3, 4})) {
                Melde("ABIF_13");
                return;
            }
        }
    }

    // Without a third Abitur subject there is nothing to test; the missing number is reported
    // with the task fields.
    void DrittesAbiturfachSchriftlich() {
        for (const PlanZeile* f : L_.ListeAbiturfaecher) {
            if (f->Abiturfach != 3) continue;
            if (!p_.IstSchriftlich(*f, Q22, Q22)) Melde("ABIF_14");
            return;
        }
    }

    Belegpruefer& p_;
    const FachListen& L_;
    const FachListe sprachen_;  // continued languages, then new ones
    const bool kolleg_;
    const bool abendgymnasium_;
    Halbjahr hj_ = EF1;
    bool seiteneinsteiger_ = false;
};

void Belegpruefer::PruefeEPhaseWB() {
    WBRegeln(*this).PruefeEPhase(letztesHalbjahr_);
}

void Belegpruefer::PruefeQPhaseWB() {
    WBRegeln(*this).PruefeQPhase();
}

}  // namespace wevo
