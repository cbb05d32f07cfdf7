// The rules of the first half-year EF.1 for GY, GE and BK plans: they tell the student early
// which obligations of the introductory phase the plan does not meet yet. Every rule looks at
// EF.1 only; the rules run in a fixed order and each may add its message.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "checker/Belegpruefer.h"
#include "checker/Schluessel.h"

namespace wevo {

namespace {

using namespace schluessel;

// The shorthands below pass this as both ends of a range, so the checker's from-to queries become
// questions about this one half-year.
constexpr Halbjahr EF1 = Halbjahr::EF1;

// Accepts the key L alone or L followed by a digit from 5 to 9: "L", "L5" and "L9" pass, "L4" and
// "LI" fail. The size test runs before the indexing, so k[0] and k[1] exist when they are read.
bool IstLatein(const PlanZeile& f) {
    const auto& k = f.FachStatKrz;
    return k == "L" || (k.size() == 2 && k[0] == 'L' && k[1] >= '5' && k[1] <= '9');
}

}  // namespace

// Reads the checker's lists and student data through references, so the lists must be filled
// before an object is built and the checker must outlive it. The class keeps no results of its
// own; what a rule finds goes into the checker as a message.
class EPhasenRegeln {
  public:
    // Members are initialised in the order of their declaration, not of this list. sprachen_ is
    // built from L_, so it must stay declared after L_.
    explicit EPhasenRegeln(Belegpruefer& p)
        : p_(p), L_(p.listen_), sprachen_(Verbinde({L_.ListeFSFortgefuehrt, L_.ListeFSNeu})) {}

    // The call order fixes the order in which messages are entered. The class carries no state
    // from one rule to the next, so one failing rule does not stop the others and a plan can
    // collect several messages.
    void Pruefe() {
        DoppelteSprachen();
        DoppelteFaecher();
        Deutsch();
        KunstMusik();
        ErsteFremdsprache();
        ZweiteFremdsprache();
        Latinum();
        AlleSprachenSchriftlich();
        Gesellschaftswissenschaft();
        Geschichte();
        Sozialwissenschaften();
        Religion();
        Mathematik();
        Naturwissenschaft();
        Sport();
        SprachenOderNaturwissenschaften();
        BilingualerBildungsgang();
        BilingualeSachfaecher();
        NichtSchriftlich();
        Kurszahl();
        p_.BerechneJahresstundensumme();
        Stundenzahl();
        Projektkurse();
        InhaltsgleicheFaecher();
    }

  private:
    bool EinerSchriftlich(const FachListe& l) const { return p_.EinerSchriftlich(l, EF1, EF1); }
    bool EinerBelegt(const FachListe& l) const { return p_.EinerBelegt(l, EF1, EF1); }
    bool Schriftlich(const PlanZeile& f) const { return p_.IstSchriftlich(f, EF1, EF1); }
    bool Belegt(const PlanZeile& f) const { return p_.IstBelegt(f, EF1, EF1); }

    // Some member is written in EF.1 and passes the offer test.
    template <typename Angebot>
    bool EinerSchriftlichImAngebot(const FachListe& l, Angebot imAngebot) const {
        return std::any_of(l.begin(), l.end(),
                           [&](const PlanZeile* f) { return Schriftlich(*f) && imAngebot(*f); });
    }

    // Language rows are checked with both flags set and the subject groups of DoppelteFaecher with
    // both cleared, so the two calls cannot be merged into one.
    void DoppelteSprachen() { p_.PruefeMehrfachbelegung(sprachen_, true, true); }

    void DoppelteFaecher() {
        // The lists are joined before the call, so that a history row and a bilingual row, for
        // example, reach the check together.
        p_.PruefeMehrfachbelegung(
            Verbinde({L_.ListeGeschichte, L_.ListeBilingual, L_.ListeSozialwiss, L_.ListeWeitereGW,
                      L_.ListePhilosophie, L_.ListeAF3}),
            false, false);
    }

    void Deutsch() {
        // Oral German raises D_1 just as missing German does, because the rule asks for a written
        // course.
        if (!EinerSchriftlich(L_.ListeDeutsch)) {
            p_.MeldungEintragen("D_1", "Deutsch muss schriftlich belegt sein");
        }
    }

    void KunstMusik() {
        // Taking the subject is enough here; art or music need not be written.
        if (!EinerBelegt(L_.ListeKunstMusik)) {
            p_.MeldungEintragen("KU_MU_1", "Kunst oder Musik muss belegt sein");
        }
    }

    // A continued language written in EF.1 must be offered to the end of the course; one that
    // is offered only in the E-phase needs a further language beside it.
    void ErsteFremdsprache() {
        const auto durchgehend = [&](const PlanZeile& f) { return p_.IstDurchgehendeSprache(f); };
        // This is the good case and it ends the rule. Everything below can rely on there being no
        // continued language that is both written in EF.1 and offered to the end.
        if (EinerSchriftlichImAngebot(L_.ListeFSFortgefuehrt, durchgehend)) return;
        // Worked out before the branch because students with and without the exam both need it.
        const bool neueDurchgehend = EinerSchriftlichImAngebot(L_.ListeFSNeu, durchgehend);
        // With the exam flag set a new language can carry the obligation, but a message is entered
        // either way: FS_3 states the condition that the exam must be passed, FS_4 that no
        // suitable language is written. The return then keeps FS_1 and FS_2 away from these
        // students.
        if (p_.schueler_.Feststellungspruefung) {
            if (neueDurchgehend) {
                p_.MeldungEintragen(
                    "FS_3",
                    "Eine erfolgreiche Feststellungsprüfung in der Muttersprache am Ende der "
                    "Sekundarstufe I und am Ende von E2 ist notwendig, um die "
                    "Fremdsprachenbedingungen zu erfüllen.");
            } else {
                p_.MeldungEintragen("FS_4",
                                    "Mindestens eine Fremdsprache muss in E1 schriftlich belegt "
                                    "werden.");
            }
            return;
        }
        const auto ePhase = [&](const PlanZeile& f) { return p_.IstEPhasenSprache(f); };
        // A written continued language that ends with the E-phase passes when a new language
        // offered to the end is written beside it. Without that second language FS_1 is entered.
        if (EinerSchriftlichImAngebot(L_.ListeFSFortgefuehrt, ePhase)) {
            if (!neueDurchgehend) {
                p_.MeldungEintragen(
                    "FS_1",
                    "Da die gewählte Fremdsprache in der Oberstufe nicht durchgehend angeboten "
                    "wird, muss entweder zusätzliche eine neu einsetzende Fremdsprache, oder eine "
                    "andere in der Sekundarstufe I begonnene Fremdsprache belegt werden.");
            }
        } else {
            // Also reached when the continued language is taken orally, or when a new language is
            // the only one written: a new language alone does not replace the continued one here.
            p_.MeldungEintragen("FS_2",
                                "Mindestens eine in der Sekundarstufe I begonnene Fremdsprache "
                                "muss in E1 schriftlich belegt werden.");
        }
    }

    void ZweiteFremdsprache() {
        const auto& s = p_.schueler_;
        // The rule is settled for a student whose second language is confirmed or who has at least
        // two early languages.
        if (s.ZweiteFSBestaetigt || s.FrueheSprachen.size() > 1) return;
        // With neither a second early language nor a late one, a new language is the remaining way
        // to meet the obligation, and it must be written.
        if (s.SpaeteSprachen.empty()) {
            if (!EinerSchriftlich(L_.ListeFSNeu)) {
                p_.MeldungEintragen("FS_6",
                                    "Wurde bisher keine 2. Fremdsprache erlernt, muss eine neu "
                                    "einsetzende Fremdsprache in EF.1 schriftlich belegt werden.");
            }
            return;
        }
        bool geschrieben = std::any_of(s.SpaeteSprachFaecher.begin(), s.SpaeteSprachFaecher.end(),
                                       [&](const std::string& k) {
                                           const PlanZeile* f = p_.Fach(k);
                                           // The lookup can yield null for a language that has no
                                           // row in the plan. Testing f first avoids the
                                           // dereference and counts that language as not written.
                                           return f && Schriftlich(*f);
                                       });
        // A new language is the fallback. The assignment runs only while the result is still
        // false, so it cannot overwrite a hit from the late languages.
        if (!geschrieben && !L_.ListeFSNeu.empty()) geschrieben = EinerSchriftlich(L_.ListeFSNeu);
        if (!geschrieben) {
            p_.MeldungEintragen(
                "FS_5",
                "Wurde die 2. Fremdsprache erst ab Klasse 8/9 erlernt, muss die in der "
                "Sekundarstufe 1 begonnene 2. Fremdsprache oder eine neu einsetzende "
                "Fremdsprache schriftlich in EF.1 belegt werden.");
        }
    }

    void Latinum() {
        // An empty starting year switches the Latin rule off for this student.
        if (p_.schueler_.LateinBeginn.empty()) return;
        const auto& l = L_.ListeFSFortgefuehrt;
        // Both conditions must hold for one row. Oral Latin passes here, but
        // AlleSprachenSchriftlich then reports it under FS_7.
        const bool lateinBelegt = std::any_of(
            l.begin(), l.end(), [&](const PlanZeile* f) { return IstLatein(*f) && Belegt(*f); });
        if (!lateinBelegt) {
            p_.MeldungEintragen("L_1",
                                "Um das Latinum zu erlangen muss Latein in E1 schriftlich "
                                "fortgeführt werden");
        }
    }

    void AlleSprachenSchriftlich() {
        // A language that is not taken is no violation, hence the test for taken before the test
        // for written. One oral language is enough for the message, and several still give one
        // message.
        const bool muendlich =
            std::any_of(sprachen_.begin(), sprachen_.end(),
                        [&](const PlanZeile* f) { return Belegt(*f) && !Schriftlich(*f); });
        if (muendlich) {
            p_.MeldungEintragen("FS_7",
                                "In E1 müssen alle belegten Fremdsprachen schriftlich belegt "
                                "werden");
        }
    }

    void Gesellschaftswissenschaft() {
        if (!EinerSchriftlich(L_.ListeAF2)) {
            p_.MeldungEintragen("GW_1",
                                "Mindestens eine Gesellschaftswissenschaft muss in E1 schriftlich "
                                "belegt werden");
        }
    }

    void Geschichte() {
        // The message announces a later duty. GeschichteUndSozialwiss in the whole-course rules
        // accepts additional courses in two consecutive Q-phase half-years instead.
        if (!EinerBelegt(L_.ListeGeschichte)) {
            p_.MeldungEintragen("GE_1",
                                "Wird Geschichte nicht in E1 belegt, so muss Geschichte in der "
                                "Qualifikationsphase als Zusatzkurs gewählt werden.");
        }
    }

    void Sozialwissenschaften() {
        if (!EinerBelegt(L_.ListeSozialwiss)) {
            p_.MeldungEintragen("SW_1",
                                "Werden Sozialwissenschaften nicht in E1 belegt, so muss "
                                "Geschichte in der Qualifikationsphase als Zusatzkurs gewählt "
                                "werden.");
        }
    }

    // Philosophy stands in for religion only beside a further social science.
    void Religion() {
        if (EinerBelegt(L_.ListeReligion)) return;
        // Both parts are needed: philosophy with history passes, while philosophy alone or history
        // alone raises RE_1. Philosophy is left out of the joined list so that it is not its own
        // companion.
        const bool ersatz =
            EinerBelegt(Verbinde({L_.ListeGeschichte, L_.ListeSozialwiss, L_.ListeWeitereGW})) &&
            EinerBelegt(L_.ListePhilosophie);
        if (!ersatz) {
            p_.MeldungEintragen("RE_1",
                                "Ein Religionskurs muss in E1 belegt werden. Als Ersatz kann "
                                "Philosophie belegt werden, sofern eine weitere "
                                "Gesellschaftswissenschaft bis zum Abitur belegt wird");
        }
    }

    void Mathematik() {
        if (!EinerSchriftlich(L_.ListeMathematik)) {
            p_.MeldungEintragen("M_1", "Mathematik muss in E1 schriftlich belegt werden");
        }
    }

    void Naturwissenschaft() {
        if (!EinerSchriftlich(L_.ListeNW)) {
            p_.MeldungEintragen("NW_1",
                                "Mindestens eines der Fächer Physik, Chemie oder Biologie muss "
                                "in E1 schriftlich belegt werden");
        }
    }

    void Sport() {
        if (!EinerBelegt(L_.ListeSport))
            p_.MeldungEintragen("SP_1", "Sport muss in E1 belegt werden");
    }

    // Two languages (a subject taught in a second language counts as that language) or two
    // sciences, one of them written, offered to the end of the course.
    void SprachenOderNaturwissenschaften() {
        // A set, so that two rows taught in the same language count once.
        std::set<std::string> buchstaben;
        for (const PlanZeile* f : sprachen_) {
            if (Belegt(*f) && Schriftlich(*f) && p_.IstDurchgehendeSprache(*f)) {
                buchstaben.insert(p_.Unterrichtssprache(*f));
            }
        }
        // Bilingual subjects can supply the second language but not the first. With E in the set,
        // a written subject taught in F makes the size 2 and one taught in E leaves it at 1. With
        // an empty set they are not looked at.
        if (buchstaben.size() == 1) {
            for (const PlanZeile* b : L_.ListeBilingual) {
                if (Belegt(*b) && Schriftlich(*b) && p_.IstDurchgehendesFach(*b)) {
                    buchstaben.insert(p_.Unterrichtssprache(*b));
                }
            }
        }
        FachListe nw, nwSchriftlich;
        for (const PlanZeile* f : Verbinde({L_.ListeNW, L_.ListeWN})) {
            // A science that is not offered to the end is dropped before either list is filled, so
            // it can serve neither as one of the two nor as the written one.
            if (!Belegt(*f) || !p_.IstDurchgehendesFach(*f)) continue;
            nw.push_back(f);
            if (Schriftlich(*f)) nwSchriftlich.push_back(f);
        }
        // Rows that share a statistics key must count as one science. The written list is reduced
        // separately, so a written row is not lost when another row of the same key is the one
        // kept in nw.
        nw = p_.OhneDoppelteStatistik(nw);
        nwSchriftlich = p_.OhneDoppelteStatistik(nwSchriftlich);
        // Two sciences that are both oral do not meet the condition.
        const bool zweiNaturwissenschaften = nw.size() >= 2 && !nwSchriftlich.empty();
        // Two languages and two sciences together give no message. Sciences alone give the hint
        // FS_NW_2, languages alone FS_NW_1, and neither gives FS_NW_3.
        if (buchstaben.size() < 2) {
            if (!zweiNaturwissenschaften) {
                p_.MeldungEintragen(
                    "FS_NW_3",
                    "In EF.1 müssen entweder zwei Fächer aus dem naturwissenschaftlich-"
                    "technischen Bereich oder zwei Fremdsprachen gewählt werden. Zu letzterem "
                    "zählen auch in einer zweiten Fremdsprache unterrichtete Sachfächer.");
            } else {
                p_.MeldungEintragen("FS_NW_2",
                                    "Hinweis: Da nur eine Fremdsprache gewählt wurde, müssen zwei "
                                    "naturwissenschaftliche Kurse bis Q2.2 durchgehend belegt "
                                    "werden");
            }
        } else if (!zweiNaturwissenschaften) {
            p_.MeldungEintragen("FS_NW_1",
                                "Da nur eine Naturwissenschaft gewählt wurde, müssen zwei "
                                "Fremdsprachen bis Q2.2 durchgehend belegt werden");
        }
    }

    void BilingualerBildungsgang() {
        const std::string& bili = p_.schueler_.Bilingual;
        // The value "-" stands for a student outside the bilingual track. Without this exit it
        // would be searched for as a language key below.
        if (bili == "-") return;
        const auto& fs = L_.ListeFSFortgefuehrt;
        const bool spracheSchriftlich = std::any_of(fs.begin(), fs.end(), [&](const PlanZeile* f) {
            // rfind with position 0 can match only at the start of the key, so this is a prefix
            // test: for "E" both "E" and "E5" match.
            return f->FachStatKrz.rfind(bili, 0) == 0 && Schriftlich(*f);
        });
        if (!spracheSchriftlich) {
            p_.MeldungEintragen("BIL_1",
                                "Im bilingualen Bildungsgang muss die bilinguale Fremdsprache "
                                "schriftlich belegt werden");
        }
        const auto& b = L_.ListeBilingual;
        // The language of instruction must equal the track language exactly. Oral subjects count
        // as well as written ones.
        const auto sachfaecher = std::count_if(b.begin(), b.end(), [&](const PlanZeile* f) {
            return p_.Unterrichtssprache(*f) == bili && Belegt(*f);
        });
        if (sachfaecher < 1) {
            p_.MeldungEintragen("BIL_2",
                                "Im bilingualen Bildungsgang muss mindestens ein bilinguales "
                                "Sachfach in der bilingualen Fremdsprache belegt werden.");
        }
        // Independent of the test before it: no subject raises both BIL_2 and BIL_5, one subject
        // raises BIL_5 alone, two raise neither.
        if (sachfaecher < 2) {
            p_.MeldungEintragen("BIL_5",
                                "Im bilingualen Bildungsgang sollten zwei bilinguale Sachfächer "
                                "belegt werden.");
        }
    }

    // A bilingual subject needs its language from lower secondary school, and either the
    // language or the subject itself written.
    void BilingualeSachfaecher() {
        for (const PlanZeile* s : L_.ListeBilingual) {
            const std::string x = p_.Unterrichtssprache(*s);
            // A language not learned in lower secondary school rules the subject out, so BIL_4 is
            // not tested for it as well. The loop goes on and may enter messages for further
            // subjects.
            if (!Enthaelt(p_.schueler_.SekISprachen, x)) {
                p_.MeldungEintragen("BIL_3",
                                    "Es können nur bilinguale Sachfächer belegt werden, deren "
                                    "Sprache in der Sekundarstufe erlernt wurde");
                continue;
            }
            if (!SpracheDesSachfachsSchriftlich(x) && !Schriftlich(*s)) {
                p_.MeldungEintragen(
                    "BIL_4",
                    "Sollen bilinguale Sachfächer gleichzeitig als weitere Fremdsprache "
                    "herangezogen werden, so muss in E1 entweder das Sprachenfach aus "
                    "Aufgabenfeld I oder das Sachfach schriftlich gewählt werden.");
            }
        }
    }

    bool SpracheDesSachfachsSchriftlich(const std::string& buchstabe) const {
        // The first continued language whose internal key begins with the letter decides, ignoring
        // case; later matches are not looked at. Without a match the answer is false, and the
        // subject itself must then be written.
        for (const PlanZeile* f : L_.ListeFSFortgefuehrt) {
            if (BeginntMitOhneGrossKlein(f->FachInternKrz, buchstabe)) return Schriftlich(*f);
        }
        return false;
    }

    void NichtSchriftlich() {
        for (const PlanZeile* f :
             Verbinde({L_.ListeMusikErgaenzung, L_.ListeProjektkurse, L_.ListeVertiefung})) {
            if (Schriftlich(*f)) {
                // The text contains the subject name, so each offending subject gets its own
                // message under the shared code.
                p_.MeldungMitTextEintragen(
                    "NICHTSCHR",
                    "Das Fach \"" + f->Fachname + "\" darf nicht schriftlich belegt werden");
            }
        }
    }

    void Kurszahl() {
        // The limit itself passes: 10 courses are enough, 9 raise ANZ_1.
        if (p_.Kurse(EF1) < 10) {
            p_.MeldungEintragen("ANZ_1",
                                "In EF.1 müssen mindestens 10 Kurse belegt werden. Bei der "
                                "Kurszählung werden Vertiefungskurse nicht mitgezählt.");
        }
    }

    void Stundenzahl() {
        // Fractions are cut off before the comparison, so 36.5 hours count as 36 and pass, while
        // 31.5 count as 31 and raise ANZ_2.
        const double stunden = std::trunc(p_.Stunden(EF1));
        if (stunden < 32 || stunden > 36) {
            p_.MeldungEintragen("ANZ_2",
                                "Die Gesamtstundenzahl sollte 32 bis 36 Stunden betragen, um eine "
                                "gleichmäßige Stundenbelastung in der Oberstufe zu gewährleisten.");
        }
    }

    void Projektkurse() {
        if (EinerBelegt(L_.ListeProjektkurse)) {
            p_.MeldungEintragen("PF_1", "In E1 können keine Projektkurse belegt werden");
        }
    }

    // Two rows of the same base subject taken together in EF.1; deepening courses aside.
    void InhaltsgleicheFaecher() {
        std::set<std::string> gesehen;
        for (const auto& z : p_.Plan()) {
            // This is the test on a course type, not the checker's range query: it gets the EF.1
            // entry of the row directly.
            if (!IstBelegt(z.KursartIn(EF1))) continue;
            // Upper case makes keys such as "ge" and "GE" meet in the set.
            const std::string basis = GrossGeschrieben(z.Basisfach);
            if (basis == "VX") continue;
            // insert reports false in second when the key is already there, which means an earlier
            // row of the same base subject is also taken in EF.1. The first such pair ends the
            // rule.
            if (!gesehen.insert(basis).second) {
                p_.MeldungEintragen("IGF_1",
                                    "Inhaltsgleiche Fächer dürfen nur einmal belegt werden");
                return;
            }
        }
    }

    Belegpruefer& p_;
    const FachListen& L_;
    // Joined once in the constructor because several rules walk over all languages. A later change
    // to the checker's lists would not show up here.
    const FachListe sprachen_;  // continued languages, then new ones
};

// The rules object is a temporary that lives for this one pass. The lists and the student data
// must be complete before the call.
void Belegpruefer::PruefeEPhase() {
    EPhasenRegeln(*this).Pruefe();
}

}  // namespace wevo
