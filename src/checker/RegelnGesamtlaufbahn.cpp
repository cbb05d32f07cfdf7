// The whole-course rules of GY, GE and BK plans: first the subject rules (German, the arts,
// languages, social sciences, religion, mathematics, sciences, sport, subjects added late, the
// bilingual track), then the count, project-course and Abitur rules. They run in one pass in a
// fixed order; each adds at most one message unless it names the subjects one by one.
// Half-years are numbered 1 (EF.1) to 6 (Q2.2).

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "checker/Belegpruefer.h"
#include "checker/Schluessel.h"

namespace wevo {

namespace {

using namespace schluessel;

using enum Halbjahr;

// This has internal linkage, like the function of the same name in the E-phase rules, so the two
// do not clash, but a change to the accepted keys must be made in both. "L" and "L5" to "L9" pass,
// "LI" does not.
bool IstLatein(const PlanZeile& f) {
    const auto& k = f.FachStatKrz;
    return k == "L" || (k.size() == 2 && k[0] == 'L' && k[1] >= '5' && k[1] <= '9');
}

bool IstGeschichteOderSozialwiss(const PlanZeile& f) {
    return f.FachStatKrz == "GE" || f.FachStatKrz == "SW";
}

// Subjects that may join the plan after EF.1.
bool DarfSpaeterBeginnen(const PlanZeile& f) {
    // Whole keys are compared. GE and SW are absent because NurAlsZusatzkurs exempts them under
    // stricter conditions, and SP is skipped separately in FachSpaeterBegonnen.
    return IstEinerVon(f.FachStatKrz, {"LI", "IV", "IN", "VO", "RE", "KR", "ER", "HR", "IR", "AR",
                                       "YR", "VX", "PX", "PL"});
}

}  // namespace

// Most rules only read the checker, but some leave results for later ones: the basic-course
// counts, the number of valid project courses and the yearly hours sum. An object is meant for one
// pass, since its project count starts at 0 and is only ever raised.
class GesamtlaufbahnRegeln {
  public:
    // sprachen_ is built from L_, so it must stay declared after L_; members are initialised in
    // declaration order.
    explicit GesamtlaufbahnRegeln(Belegpruefer& p)
        : p_(p), L_(p.listen_), sprachen_(Verbinde({L_.ListeFSFortgefuehrt, L_.ListeFSNeu})) {}

    void Pruefe() {
        // subjects
        p_.PruefeMehrfachbelegung(sprachen_, true, true);
        p_.PruefeMehrfachbelegung(
            Verbinde({L_.ListeGeschichte, L_.ListeBilingual, L_.ListeSozialwiss, L_.ListeWeitereGW,
                      L_.ListePhilosophie, L_.ListeAF3}),
            false, false);
        Deutsch();
        KunstMusik();
        MusikErgaenzungHoechstensZweiHalbjahre();
        NurEineMusikErgaenzung();
        ZusatzkursNachBelegung();
        DurchgehendeFremdsprache();
        SchriftlicheFremdsprache();
        NeueSpracheSchriftlich();
        NeueSpracheNichtAlsLK();
        FortgefuehrteSpracheInEPhaseSchriftlich();
        Latinum();
        ZweiteFremdsprache();
        Gesellschaftswissenschaften();
        GeschichteUndSozialwiss();
        Religion();
        Mathematik();
        Naturwissenschaften();
        Sport();
        SprachenOderNaturwissenschaften();
        NachEF1Hinzugewaehlt();
        BilingualerBildungsgang();
        SpracheDerBilingualenSachfaecher();
        // counts, project courses, Abitur
        KursanzahlEPhase();
        Stundenbandbreite();
        ZweiLeistungskurse();
        // Must run before GrundkurseProHalbjahr, which compares the counts filled here with the
        // minimum.
        ZaehleGrundkurse();
        GrundkurseProHalbjahr();
        Vertiefungskurse();
        // Must run before BesondereLernleistung, which reads the number of valid project courses
        // found here.
        Projektkurse();
        BesondereLernleistung();
        AnrechenbareKurse();
        // Must run before Pflichtstunden, which reads the sum back through Jahresstundensumme.
        p_.BerechneJahresstundensumme();
        ErstesLeistungskursfach();
        Abiturfaecher();
        HoechstensZweiLeistungskurse();
        NurAbiturfaecherInQ22Schriftlich();
        InhaltsgleicheFaecher();
        Pflichtstunden();
        Wochenstunden();
    }

  private:
    // ------------------------------------------------------------------ shorthands

    bool Belegt(const PlanZeile& f, Halbjahr a, Halbjahr b, Kursart ohne = Kursart::Keine) const {
        // Both ends belong to the range, so passing the same half-year twice asks about that one
        // alone. The last argument names a course type that shall not count; rules pass ZK to
        // leave additional courses aside, and the default Keine leaves nothing out.
        return p_.IstBelegt(f, a, b, ohne);
    }
    bool Schriftlich(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
        return p_.IstSchriftlich(f, a, b);
    }
    bool EinerBelegt(const FachListe& l, Halbjahr a, Halbjahr b,
                     Kursart ohne = Kursart::Keine) const {
        return p_.EinerBelegt(l, a, b, ohne);
    }
    bool EinerSchriftlich(const FachListe& l, Halbjahr a, Halbjahr b) const {
        return p_.EinerSchriftlich(l, a, b);
    }
    void Melde(std::string_view code, std::string_view ersatztext) {
        p_.MeldungEintragen(code, ersatztext);
    }

    template <typename Test>
    static bool Einer(const FachListe& l, Test test) {
        // Gives false for an empty list. The entries are dereferenced without a check, so the
        // lists must not hold null pointers.
        return std::any_of(l.begin(), l.end(), [&](const PlanZeile* f) { return test(*f); });
    }

    // Taken in two consecutive Q-phase half-years (Q1.1/Q1.2, Q1.2/Q2.1 or Q2.1/Q2.2).
    bool InFolgehalbjahrenBelegt(const PlanZeile& f) const {
        return std::any_of(QFolgepaare.begin(), QFolgepaare.end(),
                           [&](Folgepaar p) { return Belegt(f, p.erstes, p.zweites); });
    }

    // Additional courses in both half-years of a consecutive Q-phase pair.
    bool HatZusatzkursPaar(const FachListe& l) const {
        return std::any_of(QFolgepaare.begin(), QFolgepaare.end(),
                           [&](Folgepaar p) { return p_.EinerZK(l, p.erstes, p.zweites); });
    }
    bool HatZusatzkursPaar(const PlanZeile& f) const {
        return std::any_of(QFolgepaare.begin(), QFolgepaare.end(),
                           [&](Folgepaar p) { return p_.IstZK(f, p.erstes, p.zweites); });
    }

    // ------------------------------------------------------------------ subject rules

    void Deutsch() {
        // The two tests are independent, so a plan without German raises both D_10 and D_11. The
        // written range ends at Q2.1, which leaves an oral course in Q2.2 acceptable.
        if (!EinerBelegt(L_.ListeDeutsch, EF1, Q22))
            Melde("D_10", "Deutsch muss von E1 bis Q4 belegt werden");
        if (!EinerSchriftlich(L_.ListeDeutsch, EF1, Q21))
            Melde("D_11", "Deutsch muss von E1 bis mindestens Q3 schriftlich belegt werden");
    }

    // Art or music to Q1.2; in the Q-phase literature or a practical music course may take the
    // place of art or music when it runs for two consecutive half-years.
    void KunstMusik() {
        if (EinerBelegt(L_.ListeKunstMusik, EF1, Q12)) return;
        // The substitute covers the Q-phase only; art or music is still needed in EF.1 and EF.2.
        // Art in the E-phase with literature in Q1.1 and Q1.2 passes, whereas literature in Q1.1
        // and Q2.1 does not form a pair and raises KU_MU_10.
        const bool ersatz = EinerBelegt(L_.ListeKunstMusik, EF1, EF2) &&
                            Einer(L_.ListeMusikErgaenzung,
                                  [&](const PlanZeile& f) { return InFolgehalbjahrenBelegt(f); });
        if (!ersatz) {
            Melde("KU_MU_10",
                  "Mindestens eines der Fächer Kunst oder Musik muss von E1 bis mindestens Q2 "
                  "durchgehend belegt werden. In der Qualifikationsphase kann auch alternativ "
                  "Literatur, ein vokalpraktisches oder ein instrumentalpraktisches Fach belegt "
                  "werden");
        }
    }

    // One message per subject; an additional course is counted from its first "ZK" on.
    void MusikErgaenzungHoechstensZweiHalbjahre() {
        for (const PlanZeile* m : Verbinde({L_.ListeMusikErgaenzung, L_.ListeZusatzkurse})) {
            // Without an additional course the count starts at Q1.1. A history row whose first
            // additional course is in Q2.1 and which runs to Q2.2 counts 2 and passes, even if it
            // was also taken earlier as a normal course. Starting in Q1.2 and running to Q2.2 it
            // counts 3 and is reported.
            const int n = p_.AnzahlBelegt(*m, p_.ErsterZK(*m).value_or(Q11), Q22);
            if (n > 2 || (n == 2 && !InFolgehalbjahrenBelegt(*m))) {
                Melde("LI_IV_10",
                      "Die Fächer Literatur, Instrumentalpraktischer bzw. vokalpraktischer "
                      "Grundkurs dürfen maximal in zwei aufeinanderfolgenden Halbjahren belegt "
                      "werden.");
            }
        }
    }

    void NurEineMusikErgaenzung() {
        const auto imQ = [&](const PlanZeile* f) {
            // Returning at the first hit makes a row count once, however many half-years it fills.
            // Two different subjects therefore raise LI_IV_11 even when they never run in the same
            // half-year.
            for (Halbjahr hj : QPhase) {
                if (Belegt(*f, hj, hj)) return true;
            }
            return false;
        };
        const auto& l = L_.ListeMusikErgaenzung;
        if (std::count_if(l.begin(), l.end(), imQ) > 1)
            Melde("LI_IV_11", "Es darf nur eines der Fächer LI, IP oder IV belegt werden");
    }

    void ZusatzkursNachBelegung() {
        const bool verstoss =
            Einer(Verbinde({L_.ListeGeschichte, L_.ListeSozialwiss}), [&](const PlanZeile& m) {
                const auto z = p_.ErsterZK(m);
                // Both steps can come out empty: the row may have no additional course, and the
                // first half-year has no predecessor. Either way there is no violation.
                const auto vorher = z ? Vorhalbjahr(*z) : std::nullopt;
                // The row breaks the rule when it was taken just before its first additional
                // course. With that course in Q2.1, a course in Q1.2 is a violation, while one
                // that ended in Q1.1 is not.
                return vorher && Belegt(m, *vorher, *vorher);
            });
        if (verstoss) {
            Melde("ZK_10",
                  "Ein Zusatzkurs in Geschichte oder Sozialwissenschaften kann nur angewählt "
                  "werden, wenn das Fach im vorangegangenen Halbjahr nicht belegt wurde.");
        }
    }

    void DurchgehendeFremdsprache() {
        // One continued language from EF.1 to Q2.2 settles the rule, also for students with the
        // exam flag. Everything below deals with plans that lack one.
        if (EinerBelegt(L_.ListeFSFortgefuehrt, EF1, Q22)) return;
        const bool neueDurchgehend = EinerBelegt(L_.ListeFSNeu, EF1, Q22);
        // Students with the exam flag get a message in both cases: FS_19 states the exam condition
        // when a new language runs throughout, FS_18 the missing language. The return keeps FS_10
        // from being added.
        if (p_.schueler_.Feststellungspruefung) {
            if (neueDurchgehend) {
                Melde("FS_19",
                      "Eine erfolgreiche Feststellungsprüfung in der Muttersprache am Ende der "
                      "Sekundarstufe I und am Ende von EF.2 ist notwendig, um die "
                      "Fremdsprachenbedingungen zu erfüllen.");
            } else {
                Melde("FS_18", "Mindestens eine Fremdsprache muss von EF.1 bis Q2.2 belegt werden");
            }
            return;
        }
        // Without the exam, a new language to Q2.2 is accepted only together with a continued
        // language in EF.1 and EF.2. Either one alone raises FS_10.
        if (!(EinerBelegt(L_.ListeFSFortgefuehrt, EF1, EF2) && neueDurchgehend)) {
            Melde("FS_10",
                  "Mindestens eine Fremdsprache muss von E1 bis Q4 durchgehend belegt "
                  "werden.");
        }
    }

    // Without a written continued language, a written new language needs the exam or a
    // continued language written in the E-phase.
    void SchriftlicheFremdsprache() {
        // A continued language written from EF.1 to Q2.1 settles the rule, whatever is planned for
        // the new languages.
        if (EinerSchriftlich(L_.ListeFSFortgefuehrt, EF1, Q21)) return;
        if (!EinerSchriftlich(L_.ListeFSNeu, EF1, Q21)) {
            Melde("FS_11", "Eine neueinsetzende Fremdsprache kann nur als Grundkurs belegt werden");
        } else if (!p_.schueler_.Feststellungspruefung &&
                   !EinerSchriftlich(L_.ListeFSFortgefuehrt, EF1, EF2)) {
            Melde("FS_16",
                  "Mindestens eine fortgeführte Fremdsprache muss in EF.1 und EF.2 "
                  "schriftlich belegt werden.");
        }
    }

    void NeueSpracheSchriftlich() {
        const bool muendlich = Einer(L_.ListeFSNeu, [&](const PlanZeile& f) {
            // The half-years are asked one by one because a single oral one already breaks the
            // rule: a language written to Q1.2 and oral in Q2.1 raises FS_15. Q2.2 lies outside
            // the range and may be oral.
            for (Halbjahr hj : VonBis(EF1, Q21)) {
                if (p_.IstMuendlich(f, hj, hj)) return true;
            }
            return false;
        });
        if (muendlich) {
            Melde("FS_15",
                  "Neu einsetzende Fremdsprachen müssen in EF.1 bis Q2.1 schriftlich "
                  "belegt werden.");
        }
    }

    void NeueSpracheNichtAlsLK() {
        // The lists hold pointers to plan rows, so membership is tested by address. This works
        // only while f refers to the row itself and not to a copy.
        if (Einer(L_.ListeFSNeu, [&](const PlanZeile& f) { return Enthaelt(L_.ListeLK, &f); })) {
            Melde("FS_17",
                  "Neu einsetzende Fremdsprachen dürfen nicht als Leistungskurs belegt werden.");
        }
    }

    void FortgefuehrteSpracheInEPhaseSchriftlich() {
        // One oral half-year in the E-phase is enough for the message. From Q1.1 on this rule no
        // longer asks whether a continued language is written.
        const bool muendlich = Einer(L_.ListeFSFortgefuehrt, [&](const PlanZeile& f) {
            return p_.IstMuendlich(f, EF1, EF1) || p_.IstMuendlich(f, EF2, EF2);
        });
        if (muendlich) {
            Melde("FS_12",
                  "In EF.1 und EF.2 müssen alle gewählten Fremdsprachenfächer "
                  "schriftlich belegt werden.");
        }
    }

    // How long Latin must run for the Latinum depends on the year it began.
    void Latinum() {
        const std::string& beginn = p_.schueler_.LateinBeginn;
        if (beginn.empty()) return;
        // Latin is looked for among the continued languages only and must run from EF.1 up to the
        // given half-year.
        const auto lateinBelegt = [&](Halbjahr bis) {
            return Einer(L_.ListeFSFortgefuehrt,
                         [&](const PlanZeile& f) { return IstLatein(f) && Belegt(f, EF1, bis); });
        };
        // The year is compared as two-character text, so the leading zero matters. "06" asks for
        // Latin to EF.2, "08" for Latin to Q2.2.
        if (IstEinerVon(beginn, {"05", "06", "07"})) {
            if (!lateinBelegt(EF2)) {
                Melde("L_10", "Um das Latinum zu erlangen muss Latein in E1 und E2 belegt werden");
            }
        } else if (IstEinerVon(beginn, {"08", "09"})) {
            if (!lateinBelegt(Q22)) {
                Melde("L_11",
                      "Um das Latinum zu erlangen muss Latein mindestens bis Q2, je nach "
                      "Stundenvolumen sogar bis Q4 belegt werden");
            }
        } else {
            // Any other starting year lands here, and L_12 is entered without looking at the plan,
            // because the required length cannot be told from the year.
            Melde("L_12",
                  "Um das Latinum zu erlangen muss Latein mindestens bis E2, je nach "
                  "Beginn und Stundenvolumen sogar bis Q4 belegt werden");
        }
    }

    void ZweiteFremdsprache() {
        const auto& s = p_.schueler_;
        // The same students are exempt as in the E-phase rule: those with a confirmed second
        // language or at least two early ones.
        if (s.ZweiteFSBestaetigt || s.FrueheSprachen.size() >= 2) return;
        const bool neueDurchgehend = EinerBelegt(L_.ListeFSNeu, EF1, Q22);
        if (!s.SpaeteSprachen.empty()) {
            // A late language needs to run through the E-phase only, whereas a new language must
            // run from EF.1 to Q2.2. Either one is enough.
            if (!p_.SpracheBelegt(s.SpaeteSprachen, EF1, EF2) && !neueDurchgehend) {
                Melde("FS_13",
                      "Bei unzureichender 2. Fremdsprache, muss die in der Sekundarstufe 1 "
                      "begonnene 2. Fremdsprache oder eine neu einsetzende Fremdsprache "
                      "schriftlich in EF belegt werden.");
            }
        } else if (!neueDurchgehend) {
            // Without any late language a new one to Q2.2 is the only way left. This rule asks
            // only whether it is taken; NeueSpracheSchriftlich reports oral half-years.
            Melde("FS_14",
                  "Bei fehlender 2. Fremdsprache, muss eine neu einsetzende Fremdsprache "
                  "durchgehend schriftlich belegt werden.");
        }
    }

    void Gesellschaftswissenschaften() {
        const auto& gw = L_.ListeAF2;
        // Leaving out ZK means that half-years taken as additional courses cannot help to fill the
        // run to Q2.2.
        if (!EinerBelegt(gw, EF1, Q22, Kursart::ZK)) {
            Melde("GW_10",
                  "Mindestens eine Gesellschaftswissenschaft muss von Q1 bis Q4 "
                  "durchgehend belegt werden");
        }
        // EF.1 and EF.2 are asked separately, so different subjects may be the written one:
        // history in EF.1 and social sciences in EF.2 pass.
        if (!(EinerSchriftlich(gw, EF1, EF1) && EinerSchriftlich(gw, EF2, EF2))) {
            Melde("GW_11",
                  "In E1 und E2 muss mindestens eine Gesellschaftswissenschaft "
                  "schriftlich belegt sein");
        }
        const FachListe mitReligion = Verbinde({gw, L_.ListeReligion});
        // The two parts are separate searches over the joined list. One subject may supply the run
        // to Q2.2 and another the written courses from Q1.1 to Q2.1.
        if (!(EinerBelegt(mitReligion, EF1, Q22) && EinerSchriftlich(mitReligion, Q11, Q21))) {
            Melde("GW_12",
                  "Mindestens eine Gesellschaftswissenschaft oder Religionslehre muss "
                  "von Q1 bis wenigstens Q3 schriftlich belegt werden");
        }
    }

    // History and social sciences each run to Q1.2, or as additional courses in two consecutive
    // Q-phase half-years.
    void GeschichteUndSozialwiss() {
        // Additional courses are left out of the first test and counted by the second. History
        // taken normally up to EF.2 and then as an additional course in Q1.1 and Q1.2 fails the
        // first test and passes through the pair.
        const auto erfuellt = [&](const FachListe& l) {
            return EinerBelegt(l, EF1, Q12, Kursart::ZK) || HatZusatzkursPaar(l);
        };
        if (!erfuellt(L_.ListeGeschichte)) {
            Melde("GE_10",
                  "Geschichte muss von E1 bis wenigstens Q2 oder als Zusatzkurs (in der "
                  "Regel von Q3 bis Q4) belegt werden");
        }
        if (!erfuellt(L_.ListeSozialwiss)) {
            Melde("SW_10",
                  "Sozialwissenschaften muss von E1 bis wenigstens Q2 oder als "
                  "Zusatzkurs (in der Regel von Q3 bis Q4) belegt werden.");
        }
    }

    // Religion to Q1.2, half-year by half-year; philosophy may stand in for it.
    void Religion() {
        // Because each half-year is judged alone, religion in EF.1 and philosophy in EF.2 can
        // follow each other. The first uncovered half-year ends the rule, so RE_10 is entered
        // once.
        for (Halbjahr h : VonBis(EF1, Q12)) {
            if (!EinerBelegt(L_.ListeReligion, h, h) && !PhilosophieErsetztReligion(h)) {
                Melde("RE_10",
                      "Religionslehre muss wenigstens von EF.1-Q1.2 durchgehend belegt werden.");
                return;
            }
        }
    }

    // In the E-phase a further social science must run beside philosophy when philosophy runs
    // to the end; in the Q-phase one must run to Q2.2 (additional courses aside), or run in that
    // half-year, or in Q1.1 history or social sciences must fill three Q-phase half-years.
    bool PhilosophieErsetztReligion(Halbjahr h) const {
        if (!EinerBelegt(L_.ListePhilosophie, h, h)) return false;
        // The comparison relies on the half-years being ordered in time. Values up to EF.2 take
        // the E-phase test, and since Religion asks no further than Q1.2, the rest of the method
        // sees only Q1.1 and Q1.2.
        if (h <= EF2) {
            // Philosophy that does not run to Q2.2 stands in for religion on its own in the
            // E-phase. If it does run to Q2.2, it needs one of the listed social sciences in the
            // same half-year h.
            return !EinerBelegt(L_.ListePhilosophie, EF1, Q22) ||
                   EinerBelegt(
                       Verbinde({L_.ListeGeschichte, L_.ListeSozialwiss, L_.ListeWeitereGW}), h, h);
        }
        // Philosophy rows are skipped by address so that philosophy cannot count as its own
        // companion. The companion must fill Q1.1 to Q2.2 without additional courses.
        const bool weitereBisQ22 = Einer(L_.ListeAF2, [&](const PlanZeile& m) {
            return !Enthaelt(L_.ListePhilosophie, &m) && Belegt(m, Q11, Q22, Kursart::ZK);
        });
        // The sum of three is open to Q1.1 only. History taken in Q1.2, Q2.1 and Q2.2 gives 3 and
        // covers Q1.1 although it does not run there; for Q1.2 the same plan needs one of the
        // other two conditions.
        return weitereBisQ22 || EinerBelegt(L_.ListeWeitereGW, h, h) ||
               (h != Q12 && (SummeBelegt(L_.ListeGeschichte, Q11, Q22) >= 3 ||
                             SummeBelegt(L_.ListeSozialwiss, Q11, Q22) >= 3));
    }

    // Adds up the half-years of all rows in the list, not the distinct half-years covered: two
    // rows taken in the same half-year contribute 2. An empty list gives 0.
    int SummeBelegt(const FachListe& l, Halbjahr a, Halbjahr b) const {
        int n = 0;
        for (const PlanZeile* f : l) n += p_.AnzahlBelegt(*f, a, b);
        return n;
    }

    void Mathematik() {
        // As with German, a plan without mathematics raises both messages, and the written course
        // may end with Q2.1.
        if (!EinerBelegt(L_.ListeMathematik, EF1, Q22))
            Melde("M_10", "Mathematik muss von E1 bis Q4 belegt werden");
        if (!EinerSchriftlich(L_.ListeMathematik, EF1, Q21))
            Melde("M_11", "Mathematik muss von E1 bis mindestens Q3 schriftlich belegt werden");
    }

    void Naturwissenschaften() {
        if (!EinerBelegt(L_.ListeNW, EF1, Q22)) {
            Melde("NW_10",
                  "Mindestens eine klassische Naturwissenschaft (Physik, Biologie, "
                  "Chemie) muss durchgehend von Q1 bis Q4 belegt werden");
        }
        // The science written in EF.2 may differ from the one written in EF.1, since the
        // half-years are tested separately. The run to Q2.2 above is tested without regard to
        // whether the science is written.
        if (!(EinerSchriftlich(L_.ListeNW, EF1, EF1) && EinerSchriftlich(L_.ListeNW, EF2, EF2))) {
            Melde("NW_11",
                  "In E1 und E2 muss mindestens eine klassische Naturwissenschaft "
                  "(Physik, Biologie, Chemie) schriftlich belegt sein");
        }
    }

    void Sport() {
        if (!p_.JedesHalbjahrBelegt(L_.ListeSport, EF1, Q22))
            Melde("SP_10", "Sport muss von E1 bis Q4 belegt werden");
    }

    // Two languages or two sciences over the whole course. With one language, bilingual subjects
    // of another language count as that language once their written half-years, taken in list
    // order, cover EF.1 to Q2.1 and they run to Q2.2.
    void SprachenOderNaturwissenschaften() {
        std::set<std::string> sprachen;
        for (const PlanZeile* x : sprachen_) {
            // A language counts when one row is taken to Q2.2 and written to Q2.1. The set keeps
            // two rows of the same language from counting as two.
            if (Belegt(*x, EF1, Q22) && Schriftlich(*x, EF1, Q21))
                sprachen.insert(p_.Unterrichtssprache(*x));
        }
        // Bilingual subjects can add a second language but cannot replace the first, so they are
        // skipped when no language qualifies and when two already do.
        if (sprachen.size() == 1) {
            for (const std::string& y : BilingualeSprachen()) {
                // Inserting the language that is already there changes nothing. With E in the set,
                // complete bilingual half-years in F raise the size to 2, while those in E leave
                // it at 1.
                if (BilingualeHalbjahreVollstaendig(y)) sprachen.insert(y);
            }
        }
        FachListe nw;
        FachListe nwSchriftlich;
        for (const PlanZeile* f : Verbinde({L_.ListeNW, L_.ListeWN})) {
            if (!Belegt(*f, EF1, Q22)) continue;
            nw.push_back(f);
            // A row must first have passed the test for EF.1 to Q2.2; among those, the written
            // ones are collected from Q1.1 to Q2.1. A science that was oral in the E-phase can
            // therefore still be the written one.
            if (Schriftlich(*f, Q11, Q21)) nwSchriftlich.push_back(f);
        }
        // Rows with the same statistics key count as one science. Both lists are reduced on their
        // own, so dropping a row from nw does not remove the written evidence.
        nw = p_.OhneDoppelteStatistik(nw);
        nwSchriftlich = p_.OhneDoppelteStatistik(nwSchriftlich);
        const bool zweiNaturwissenschaften = nw.size() > 1 && !nwSchriftlich.empty();
        // With two languages and two sciences nothing is reported. Sciences alone give NW_FS_13
        // and languages alone NW_FS_12, both worded as hints; when neither pair is complete,
        // NW_FS_10 is entered.
        if (sprachen.size() < 2) {
            if (zweiNaturwissenschaften) {
                Melde("NW_FS_13",
                      "Hinweis: Da weniger als zwei Fremdsprachen durchgehend belegt "
                      "wurden, liegt ausschließlich ein naturw. Schwerpunkt vor.");
            } else {
                Melde("NW_FS_10",
                      "Von E1 bis Q4 müssen entweder zwei Naturwissenschaften oder zwei "
                      "Fremdsprachen durchgehend gewählt werden. Zu letzterem zählen auch in "
                      "einer zweiten Fremdsprache unterrichtete Sachfächer.");
            }
        } else if (!zweiNaturwissenschaften) {
            Melde("NW_FS_12",
                  "Hinweis: Da weniger als zwei naturwissenschaftliche Fächer "
                  "durchgehend belegt wurden, liegt ausschließlich ein "
                  "Sprachenschwerpunkt vor.");
        }
    }

    // Languages of instruction other than German of the bilingual subjects taken throughout,
    // in list order.
    std::vector<std::string> BilingualeSprachen() const {
        std::vector<std::string> sprachen;
        for (const PlanZeile* b : L_.ListeBilingual) {
            const std::string y = p_.Unterrichtssprache(*b);
            // A vector with a membership test is used instead of a set so that the order of the
            // list survives. Subjects taught in German or dropped before Q2.2 contribute no
            // language.
            if (y != "D" && Belegt(*b, EF1, Q22) && !Enthaelt(sprachen, y)) sprachen.push_back(y);
        }
        return sprachen;
    }

    bool BilingualeHalbjahreVollstaendig(const std::string& y) const {
        // Collects the covered half-years as text in the order they are found. A first subject
        // written in EF.1 and EF.2 gives "E1;E2"; a second one, written from Q1.1 to Q2.1 and
        // taken to Q2.2, completes it. With the two subjects in the opposite list order the text
        // begins with Q1 and never equals the target.
        std::string text;
        const auto haenge = [&](const char* key) {
            // A half-year already covered by an earlier subject is not added again, as a repeated
            // key would spoil the comparison with the full text.
            if (text.find(key) != std::string::npos) return;
            if (!text.empty()) text += ';';
            text += key;
        };
        for (const PlanZeile* b : L_.ListeBilingual) {
            if (p_.Unterrichtssprache(*b) != y) continue;
            if (Schriftlich(*b, EF1, EF1)) haenge("E1");
            if (Schriftlich(*b, EF2, EF2)) haenge("E2");
            if (Schriftlich(*b, Q11, Q11)) haenge("Q1");
            if (Schriftlich(*b, Q12, Q12)) haenge("Q2");
            if (Schriftlich(*b, Q21, Q21)) haenge("Q3");
            // The last key asks for the whole Q-phase to be taken, not for a written Q2.2. A
            // subject that is oral in Q2.2 can therefore supply it, but one that joins in Q1.2
            // cannot.
            if (Belegt(*b, Q11, Q22)) haenge("Q4");
            // Tested after each subject, so the search stops as soon as the text is complete.
            if (text == "E1;E2;Q1;Q2;Q3;Q4") return true;
        }
        return false;
    }

    // Apart from the subjects that may begin later, every subject must already run in EF.1;
    // philosophy may begin later only when it replaces a religion course that ends then.
    void NachEF1Hinzugewaehlt() {
        // Both searches share one code, and the message is entered once even if both find
        // something.
        if (FachSpaeterBegonnen() || PhilosophieSpaeterBegonnen()) {
            Melde("E1BEL_10",
                  "Bis auf Literatur, vokal- und instrumentalpraktische Kurse, Zusatzkurse, "
                  "Vertiefungskurse und Projektkurse können keine Fächer hinzugewählt werden, "
                  "die nicht schon in E1 belegt wurden");
        }
    }

    // True for GE or SW when the row is absent from both E-phase half-years and has additional
    // courses in a consecutive Q-phase pair. With a single additional course the row is not exempt
    // and counts as added late.
    bool NurAlsZusatzkurs(const PlanZeile& f) const {
        return IstGeschichteOderSozialwiss(f) && !Belegt(f, EF1, EF1) && !Belegt(f, EF2, EF2) &&
               HatZusatzkursPaar(f);
    }

    bool FachSpaeterBegonnen() const {
        for (const PlanZeile& f : p_.Plan()) {
            if (NurAlsZusatzkurs(f) || DarfSpaeterBeginnen(f) || f.FachStatKrz == "SP") continue;
            bool vorher = Belegt(f, EF1, EF1);
            for (Halbjahr j : VonBis(EF2, Q22)) {
                const bool jetzt = Belegt(f, j, j);
                // Looks for a change from not taken to taken. A subject taken in EF.1, dropped in
                // EF.2 and resumed in Q1.1 is therefore found as well, not just one that first
                // appears in the Q-phase.
                if (jetzt && !vorher) return true;
                // Carries the state into the next round. Without it each half-year would be
                // compared with EF.1 instead of with its predecessor.
                vorher = jetzt;
            }
        }
        return false;
    }

    bool PhilosophieSpaeterBegonnen() const {
        // front() must not be called on an empty list, so this exit has to come before the next
        // line.
        if (L_.ListePhilosophie.empty()) return false;
        const PlanZeile& f = *L_.ListePhilosophie.front();
        for (Halbjahr j : VonBis(EF2, Q22)) {
            // The loop starts at EF.2, so a preceding half-year exists and the optional can be
            // dereferenced. Starting at EF.1 would break this.
            const Halbjahr vorher = *Vorhalbjahr(j);
            // Skips every half-year in which philosophy does not start: those without it and those
            // where it was already running.
            if (!p_.IstDurchgehend(f, j, j) || p_.IstDurchgehend(f, vorher, vorher)) continue;
            // A start in j is accepted only if religion ran in the half-year before and no longer
            // runs in j. Religion to EF.2 and philosophy from Q1.1 pass; if religion is still
            // taken in Q1.1, or was already missing in EF.2, the start counts as late.
            if (EinerBelegt(L_.ListeReligion, j, j) ||
                !EinerBelegt(L_.ListeReligion, vorher, vorher))
                return true;
        }
        return false;
    }

    void BilingualerBildungsgang() {
        const std::string& bili = p_.schueler_.Bilingual;
        // The value "-" marks a student outside the bilingual track, for whom the rest does not
        // apply.
        if (bili == "-") return;
        const bool sprache = Einer(L_.ListeFSFortgefuehrt, [&](const PlanZeile& f) {
            // All conditions must be met by one row: the key starts with the track language, the
            // E-phase is written and the whole Q-phase is an advanced course.
            return f.FachStatKrz.rfind(bili, 0) == 0 && Schriftlich(f, EF1, EF2) &&
                   p_.IstLK(f, Q11, Q22);
        });
        if (!sprache) {
            Melde("BIL_10",
                  "Im bilingualen Bildungsgang muss die bilinguale Fremdsprache in E1 "
                  "und E2 schriftlich und in Q1 bis Q4 als Leistungskurs belegt werden");
        }
        FachListe sachfaecher;
        for (const PlanZeile* b : L_.ListeBilingual) {
            // Keeps the bilingual subjects taught in the track language, whether or not they run
            // throughout. The tests below work on this reduced list.
            if (p_.Unterrichtssprache(*b) == bili) sachfaecher.push_back(b);
        }
        const char* zwei =
            "Im bilingualen Bildungsgang werden in EF.1 und EF.2 in der Regel zwei "
            "bilinguale Sachfächer belegt.";
        // The codes keep the two cases apart although the text is the same: BIL_15 for no subject,
        // BIL_11 for exactly one. An empty list also leads to BIL_13 below, because a search over
        // no rows finds nothing.
        if (sachfaecher.empty())
            Melde("BIL_15", zwei);
        else if (sachfaecher.size() == 1)
            Melde("BIL_11", zwei);
        // The run to Q2.2 and the written courses from Q1.1 to Q2.1 are separate searches and may
        // be met by different subjects.
        if (!(EinerBelegt(sachfaecher, EF1, Q22) && EinerSchriftlich(sachfaecher, Q11, Q21))) {
            Melde("BIL_12",
                  "Im bilingualen Bildungsgang muss ein bilinguales Sachfach "
                  "durchgehend von Q1 bis Q3 schriftlich belegt werden");
        }
        // Only the numbers 3 and 4 are accepted; a bilingual subject chosen as Abitur subject 1 or
        // 2 does not satisfy this test.
        if (!Einer(sachfaecher, [&](const PlanZeile& f) { return p_.HatAbiturfach(f, {3, 4}); }))
            Melde("BIL_13", "Ein bilinguales Sachfach muss unter den Abiturfächern sein");
    }

    void SpracheDerBilingualenSachfaecher() {
        const auto& s = p_.schueler_;
        // BilingualeSprachen yields languages of subjects taken from EF.1 to Q2.2, so a bilingual
        // subject that is dropped earlier is not examined here. The first language that is neither
        // an early nor a late one ends the rule.
        for (const std::string& y : BilingualeSprachen()) {
            if (!Enthaelt(s.FrueheSprachen, y) && !Enthaelt(s.SpaeteSprachen, y)) {
                Melde("BIL_14",
                      "Es können nur bilinguale Sachfächer belegt werden, deren Sprache "
                      "in der Sekundarstufe erlernt wurde");
                return;
            }
        }
    }

    // ------------------------------------------------------------------ counts

    void KursanzahlEPhase() {
        // Each half-year must reach 10 on its own; 12 courses in EF.1 do not make up for 9 in
        // EF.2.
        if (p_.Kurse(EF1) < 10 || p_.Kurse(EF2) < 10) {
            Melde("ANZ_10",
                  "In der Einführungsphase müssen in jedem Halbjahr mindestens 10 "
                  "Fächer belegt werden. Das Stundenvolumen aller Fächer muss "
                  "mindestens 32 Stunden umfassen");
        }
    }

    void Stundenbandbreite() {
        for (Halbjahr i : AlleHalbjahre) {
            // Cutting off the fraction widens the upper limit and not the lower one: 36.75 hours
            // count as 36 and pass, 31.75 count as 31 and fail. The first half-year outside the
            // band ends the rule.
            const double stunden = std::trunc(p_.Stunden(i));
            if (stunden < 32 || stunden > 36) {
                Melde("ANZ_11",
                      "Die Stundenbandbreite sollte pro Halbjahr 32 bis 36 Stunden "
                      "betragen, um eine gleichmäßige Stundenbelastung zu "
                      "gewährleisten.");
                return;
            }
        }
    }

    void ZweiLeistungskurse() {
        const auto& l = L_.ListeLK;
        // Counts rows that are advanced courses in all four Q-phase half-years. The test is for
        // exactly two, so one fails as well as three, and a subject that changes its course type
        // midway does not count.
        const auto durchgehend = std::count_if(
            l.begin(), l.end(), [&](const PlanZeile* f) { return p_.IstLK(*f, Q11, Q22); });
        if (durchgehend != 2) {
            Melde("LK_10",
                  "In der Qualifikationsphase müssen zwei Fächer durchgehend in "
                  "Leistungskursen belegt werden");
        }
    }

    // Fills the basic-course counts of the Q-phase. Deepening courses do not count; a project
    // course counts only when it runs for two consecutive half-years.
    void ZaehleGrundkurse() {
        for (const PlanZeile* m : L_.ListeGK) {
            if (m->FachStatKrz == "VX") continue;
            // InFolgehalbjahrenBelegt asks about the row as a whole, so a project course without a
            // consecutive pair is left out of every half-year, not just of the odd one.
            if (m->FachStatKrz == "PX" && !InFolgehalbjahrenBelegt(*m)) continue;
            for (Halbjahr j : QPhase) {
                // The counters belong to the checker and are only raised here, so they must stand
                // at zero when this starts. Running the method again without clearing them would
                // count every course twice.
                if (p_.IstGKS(*m, j, j)) ++p_.gksKurse_[j];
                if (p_.IstGK(*m, j, j)) ++p_.gkKurse_[j];
            }
        }
    }

    void GrundkurseProHalbjahr() {
        for (Halbjahr j : QPhase) {
            // Seven basic courses pass and six do not. The return keeps the message single when
            // several half-years fall short.
            if (p_.GKKurse(j) < 7) {
                Melde("GKS_10",
                      "In der Qualifikationsphase sind pro Halbjahr mindestens 7 "
                      "Fächer durchgehend in Grundkursen zu wählen.");
                return;
            }
        }
    }

    void Vertiefungskurse() {
        // The sum runs over rows and half-years: two deepening courses in both EF.1 and EF.2 give
        // 4 and still pass. In the Q-phase one course over two half-years already uses up the
        // limit of 2.
        if (SummeBelegt(L_.ListeVertiefung, EF1, EF2) > 4) {
            Melde("VF_10",
                  "In der Einführungsphase können maximal vier Vertiefungskurse belegt werden");
        }
        if (SummeBelegt(L_.ListeVertiefung, Q11, Q22) > 2) {
            Melde("VF_11",
                  "In der Qualifikationsphase können maximal zwei Vertiefungskurse belegt werden");
        }
    }

    // ------------------------------------------------------------------ project courses

    void Projektkurse() {
        const auto& projekte = L_.ListeProjektkurse;
        // Leaves the number of valid project courses at 0, and also guards the front() call at the
        // end of the method.
        if (projekte.empty()) return;
        if (SummeBelegt(projekte, EF1, EF2) > 0)
            Melde("PF_10", "In der Einführungsphase können keine Projektkurse belegt werden");
        // Passed by reference into each check and never reset, so one dropped course is remembered
        // across the whole list.
        bool abgewaehlt = false;
        for (const PlanZeile* p : projekte) {
            if (PruefeProjektkurs(*p, abgewaehlt)) ++gueltigeProjektkurse_;
        }
        // PF_14 is due for two valid courses, and also for one valid course beside another that
        // was taken in Q2.1 and then dropped although offered in Q2.2. MeldePF14 is also called
        // while single courses are checked, so the code can be entered more than once.
        if (gueltigeProjektkurse_ > 1 || (gueltigeProjektkurse_ == 1 && abgewaehlt)) MeldePF14();
        if (gueltigeProjektkurse_ > 0) PruefeLeitfach(*projekte.front());
    }

    void MeldePF14() {
        Melde("PF_14",
              "In der Qualifikationsphase kann maximal ein Projektkurse in zwei "
              "aufeinanderfolgenden Halbjahren belegt werden");
    }

    // Reports what is wrong with the half-years of one project course; true when it is valid.
    bool PruefeProjektkurs(const PlanZeile& p, bool& abgewaehlt) {
        // The number of Q-phase half-years selects the case. With none, no branch applies and the
        // course is simply not valid, without a message.
        const int n = p_.AnzahlBelegt(p, Q11, Q22);
        if (n == 1) {
            const Halbjahr j = EinzigesQHalbjahr(p);
            const auto folge = Folgehalbjahr(j);
            // A single half-year counts as a dropped course only if there is a following one in
            // which the course was offered; otherwise PF_14 is entered. Q2.2 has no successor, so
            // a course begun there ends in PF_14.
            if (folge && p_.IstProjektkursAngeboten(p, *folge)) {
                Melde("PF_17",
                      "Ein Projektkurs soll nur in Ausnahmefällen abgewählt werden. Bei "
                      "einem abgewählten Projketkurs werden lediglich die Wochenstunden "
                      "auf die Laufbahn angerechnet");
                if (j == Q21) abgewaehlt = true;
            } else {
                MeldePF14();
            }
        } else if (n == 2) {
            if (InFolgehalbjahrenBelegt(p)) return true;
            if (Belegt(p, Q22, Q22)) MeldePF14();
        } else if (n == 3) {
            // Q1.1 together with Q2.1 and Q2.2 is accepted: the later two form the pair and Q1.1
            // stands apart from it. Every other choice of three half-years raises PF_14.
            if (Belegt(p, Q11, Q11) && Belegt(p, Q21, Q22)) return true;
            MeldePF14();
        } else if (n == 4) {
            MeldePF14();
        }
        return false;
    }

    // The Q-phase half-year of a project course taken in only one.
    static Halbjahr EinzigesQHalbjahr(const PlanZeile& p) {
        // Meant for a course taken in exactly one Q-phase half-year; with more it would return the
        // first. The value after the loop is a fallback for a row without any.
        for (Halbjahr j : QPhase) {
            if (IstBelegt(p.KursartIn(j))) return j;
        }
        return Q22;
    }

    // The lead subject must run in the Q-phase for two half-years that do not end after the
    // project course's pair.
    void PruefeLeitfach(const PlanZeile& f) {
        // Digits 3 to 6 stand for Q1.1 to Q2.2, and a pair counts when its two digits are
        // neighbours in the text. A project course in Q1.2 and Q2.1 passes with a lead subject in
        // Q1.1 and Q1.2, which gives "34", but a lead subject in Q2.1 and Q2.2 gives "56" and
        // raises PF_13.
        const std::string l = Leitfachhalbjahre(f);
        const auto hat = [&](const char* paar) { return l.find(paar) != std::string::npos; };
        bool ok = true;
        // The branches test the project course's pairs from early to late and the first match
        // decides, so each later branch accepts one more pair for the lead subject.
        if (Belegt(f, Q11, Q12))
            ok = hat("34");
        else if (Belegt(f, Q12, Q21))
            ok = hat("34") || hat("45");
        else if (Belegt(f, Q21, Q22))
            ok = hat("34") || hat("45") || hat("56");
        if (!ok) {
            Melde("PF_13",
                  "Ein Projektkurs kann nur belegt werden, wenn in der "
                  "Qualifikationsphase auch sein Leitfach zwei Halbjahre lang belegt "
                  "wurde.");
        }
    }

    // The Q-phase half-years (digits 3 … 6) in which the lead subjects of p are taken, in the
    // order the plan rows and half-years are met.
    std::string Leitfachhalbjahre(const PlanZeile& p) const {
        if (p_.AnzahlBelegt(p, Q11, Q22) == 0) return {};
        std::vector<std::string> leitfaecher;
        for (const std::string* k : {&p.Leitfach1Krz, &p.Leitfach2Krz}) {
            // Empty keys are dropped; kept in the list, one would match any row whose base subject
            // is empty.
            if (!k->empty()) leitfaecher.push_back(*k);
        }
        // True when some foreign-language row carries one of the lead keys as its statistics key.
        // It decides whether the comparison below may shorten the keys.
        const bool sprachleitfach =
            std::any_of(p_.Plan().begin(), p_.Plan().end(), [&](const PlanZeile& r) {
                return r.Fremdsprache && Enthaelt(leitfaecher, r.FachStatKrz);
            });
        const auto istLeitfach = [&](const PlanZeile& r) {
            for (const std::string& k : leitfaecher) {
                // For language rows the lead key is cut to its first letter, so a lead subject
                // "E5" matches the base subject "E". Other rows are compared with the full key,
                // since shortening there would mix up subjects that share a first letter.
                const std::string_view vergleich = r.Fremdsprache && sprachleitfach
                                                       ? std::string_view(k).substr(0, 1)
                                                       : std::string_view(k);
                if (r.Basisfach == vergleich) return true;
            }
            return false;
        };
        std::string halbjahre;
        for (const PlanZeile& r : p_.Plan()) {
            // The project course itself is skipped by address, so it cannot act as its own lead
            // subject.
            if (&r == &p || !istLeitfach(r)) continue;
            for (Halbjahr hj : QPhase) {
                const char ziffer = static_cast<char>('0' + Nummer(hj));
                // Each digit is added once even if both lead subjects run in that half-year. A
                // repeated digit could separate two neighbours and hide a pair.
                if (Belegt(r, hj, hj) && halbjahre.find(ziffer) == std::string::npos)
                    halbjahre += ziffer;
            }
        }
        return halbjahre;
    }

    void BesondereLernleistung() {
        if (p_.BLLArt() != "P") return;
        // Relies on Projektkurse having counted already. With exactly one valid course PF_16
        // explains the effect on the credited courses; with none, or with more than one, PF_15 is
        // entered.
        if (gueltigeProjektkurse_ == 1) {
            Melde("PF_16",
                  "Wird der Projektkurs als besondere Lernleistung in das Abitur "
                  "eingebracht, so zählt er nicht mehr zu den einbringungsfähigen "
                  "Kursen in Block I.");
        } else {
            Melde("PF_15",
                  "Es existiert kein Projektkurs, der als besondere Lernleistung "
                  "eingebracht werden kann.");
        }
    }

    void AnrechenbareKurse() {
        if (p_.AnrechenbareKurse() < 38) {
            Melde("ANZ_12",
                  "In der Qualifikationsphase müssen mindestens 38 anrechenbare Kurse belegt "
                  "werden.");
        }
    }

    // ------------------------------------------------------------------ Abitur subjects

    void ErstesLeistungskursfach() {
        FachListe erste;
        for (const PlanZeile* f : L_.ListeLK) {
            if (f->Abiturfach == 1) erste.push_back(f);
        }
        // Neither no candidate nor several allow a decision, so the rule stops here. The return
        // also guarantees that front() below has an element.
        if (erste.size() != 1) {
            Melde("LK1_10", "Erstes Abiturfach nicht identifizierbar.");
            return;
        }
        const PlanZeile* f = erste.front();
        // Membership is tested by the address of the plan row. New languages are not among the
        // lists, so one chosen as first subject raises LK1_11.
        const bool zulaessig = Enthaelt(L_.ListeFSFortgefuehrt, f) ||
                               Enthaelt(L_.ListeMathematik, f) || Enthaelt(L_.ListeNW, f) ||
                               Enthaelt(L_.ListeDeutsch, f);
        if (!zulaessig) {
            Melde("LK1_11",
                  "Das erste Leistungskursfach muss eine fortgeführte Fremdsprache, "
                  "Mathematik, eine Naturwissenschaft oder Deutsch sein.");
        }
    }

    void Abiturfaecher() {
        std::set<int> nummern;
        for (const PlanZeile* a : L_.ListeAbiturfaecher) {
            const int k = a->Abiturfach;
            if (a->FachStatKrz == "SP" && (k == 1 || k == 3))
                Melde("ABI_15", "Sport kann nur als 2. oder als 4. Abiturfach gewählt werden.");
            // The two written tests differ for a subject not taken in Q2.2: the fourth is reported
            // only if it is written, the third whenever it is not written, which includes not
            // being taken.
            if (k == 4 && Schriftlich(*a, Q22, Q22))
                Melde("ABI_13", "In Q2.2 muss das 4.Abiturfach mündlich belegt sein.");
            if (k == 3 && !Schriftlich(*a, Q22, Q22))
                Melde("ABI_12", "In Q2.2 muss das 3.Abiturfach schriftlich belegt sein.");
            // Collects the numbers in use. AufgabenfelderAbgedeckt needs the complete set, so it
            // is called after the loop.
            nummern.insert(k);
        }
        AufgabenfelderAbgedeckt(nummern);
        DeutschMathematikFremdsprache();
        NichtReligionUndSport();
    }

    void AufgabenfelderAbgedeckt(const std::set<int>& nummern) {
        const auto& abi = L_.ListeAbiturfaecher;
        // True when at least one Abitur subject belongs to the given list, compared by row
        // address.
        const auto teilt = [&](const FachListe& l) {
            return Einer(abi, [&](const PlanZeile& f) { return Enthaelt(l, &f); });
        };
        // Checks that each of the numbers 1 to 4 is present rather than counting rows. Four rows
        // numbered 1, 2, 2 and 4 fail because 3 is missing.
        const bool vier =
            nummern.count(1) && nummern.count(2) && nummern.count(3) && nummern.count(4);
        // Religion is joined to the second field and can cover it. All conditions share one
        // message, so LK1_13 does not tell whether a number or a field is missing.
        if (!(vier && teilt(L_.ListeAF1) && teilt(Verbinde({L_.ListeAF2, L_.ListeReligion})) &&
              teilt(L_.ListeAF3))) {
            Melde("LK1_13",
                  "Die Abiturfächer müssen alle drei Aufgabenfelder abdecken. "
                  "Insgesamt sind vier Abiturfächer zu belegen.");
        }
    }

    void DeutschMathematikFremdsprache() {
        FachListe c;
        for (const PlanZeile* f : Verbinde(
                 {L_.ListeDeutsch, L_.ListeMathematik, L_.ListeFSFortgefuehrt, L_.ListeFSNeu})) {
            // A number above 0 marks an Abitur subject; all other rows are ignored.
            if (f->Abiturfach > 0) c.push_back(f);
        }
        const bool deutschOderMathe = Einer(
            c, [](const PlanZeile& f) { return f.FachStatKrz == "D" || f.FachStatKrz == "M"; });
        // Two hits are not enough if both are languages: German with mathematics passes,
        // mathematics with a language passes, two languages alone raise ABI_10.
        if (c.size() < 2 || !deutschOderMathe) {
            Melde("ABI_10",
                  "Unter den vier Abiturfächern müssen zwei der Fächer Deutsch, "
                  "Mathematik oder Fremdsprache sein.");
        }
    }

    void NichtReligionUndSport() {
        const auto& abi = L_.ListeAbiturfaecher;
        const auto gruppe = [&](const char* g) {
            return Einer(abi, [&](const PlanZeile& f) { return f.Fachgruppe == g; });
        };
        if (gruppe("RE") && gruppe("SP")) {
            Melde("ABI_11",
                  "Religionslehre und Sport dürfen nicht gleichzeitig Abiturfächer sein.");
        }
    }

    void HoechstensZweiLeistungskurse() {
        const auto& l = L_.ListeLK;
        // Works half-year by half-year and so finds what ZweiLeistungskurse does not. Two advanced
        // courses throughout plus a third in Q1.1 only satisfy that rule but give 3 here in Q1.1.
        for (Halbjahr j : QPhase) {
            const auto n = std::count_if(l.begin(), l.end(),
                                         [&](const PlanZeile* f) { return p_.IstLK(*f, j, j); });
            if (n > 2) {
                Melde("LK_11",
                      "Es dürfen nicht mehr als zwei Fächer als Leistungskurse belegt werden.");
                return;
            }
        }
    }

    void NurAbiturfaecherInQ22Schriftlich() {
        // The loop variable has to be a reference: the Abitur list is searched for the address of
        // the plan row, and the address of a copy would not be found.
        for (const PlanZeile& r : p_.Plan()) {
            if (p_.IstSchriftlichEinzeln(r, Q22, Q22) && !Enthaelt(L_.ListeAbiturfaecher, &r)) {
                Melde("ABI_16",
                      "Fächer, die keine Abiturfächer sind, müssen in Q2.2 mündlich "
                      "belegt werden.");
                return;
            }
        }
    }

    // Two rows of the same base subject taken in one half-year; deepening courses aside.
    void InhaltsgleicheFaecher() {
        for (Halbjahr hj : AlleHalbjahre) {
            // Starts empty for every half-year, so two rows of one base subject are fine as long
            // as they do not run at the same time.
            std::vector<std::string> gesehen;
            for (const PlanZeile& z : p_.Plan()) {
                if (!p_.IstDurchgehend(z, hj, hj)) continue;
                // Upper case lets keys that differ only in case meet.
                std::string basis = GrossGeschrieben(z.Basisfach);
                if (basis == "VX") continue;
                if (Enthaelt(gesehen, basis)) {
                    Melde("IGF_10",
                          "Inhaltsgleiche Fächer dürfen in jedem Halbjahr nur einmal "
                          "werden");
                    return;
                }
                // basis is not used after this point in the round, so its text can be moved
                // instead of copied. The row is recorded only after the search, otherwise it would
                // find itself.
                gesehen.push_back(std::move(basis));
            }
        }
    }

    void Pflichtstunden() {
        // The sum must have been calculated earlier in the pass. Fractions are cut off first: 99.5
        // counts as 99 and raises STD_10, 101.5 counts as 101 and raises STD_11, and 102 passes.
        const double t = std::trunc(p_.Jahresstundensumme());
        if (t < 100)
            Melde("STD_10", "Der Pflichtunterricht darf 102 Stunden nicht unterschreiten");
        else if (t < 102)
            Melde("STD_11",
                  "Der Pflichtunterricht darf nur in begründeten Ausnahmefällen 102 "
                  "Stunden unterschreiten.");
    }

    void Wochenstunden() {
        // Unlike Stundenbandbreite this averages without cutting off fractions, so a strong
        // half-year can balance a weak one. 33 and 35 hours give 34 and pass; 33 and 34 give 33.5
        // and raise WST_20.
        if ((p_.Stunden(EF1) + p_.Stunden(EF2)) * 0.5 < 34) {
            Melde("WST_20",
                  "Die durchschnittliche Wochenstundenzahl muss in der "
                  "Einführungsphase mindestens 34 Stunden betragen.");
        }
        // The average reaches 34 when the four half-years add up to 136 hours. 34, 34, 34 and 33
        // add up to 135, which gives 33.75 and raises WST_21.
        if ((p_.Stunden(Q11) + p_.Stunden(Q12) + p_.Stunden(Q21) + p_.Stunden(Q22)) * 0.25 < 34) {
            Melde("WST_21",
                  "Die durchschnittliche Wochenstundenzahl muss in der "
                  "Qualifiaktionsphase mindestens 34 Stunden betragen.");
        }
    }

    Belegpruefer& p_;
    // A reference to the checker's lists, not a copy. Their entries point to the plan rows, and
    // the address comparisons in the rules depend on that.
    const FachListen& L_;
    const FachListe sprachen_;  // continued languages, then new ones
    // Raised by Projektkurse and read by BesondereLernleistung. It stays 0 when the plan has no
    // project course.
    int gueltigeProjektkurse_ = 0;
};

// A new rules object for each call means that the count of valid project courses starts at 0.
// Messages and basic-course counts remain in the checker after the temporary is gone.
void Belegpruefer::PruefeGesamtlaufbahn() {
    GesamtlaufbahnRegeln(*this).Pruefe();
}

}  // namespace wevo
