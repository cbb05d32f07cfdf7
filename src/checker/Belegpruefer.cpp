/*
 * Turns a student's subjects into plan rows, sorts and counts them, and answers the questions the
 * enrollment rules ask about them. Offer, student data and Zuruecksetzen come first, then
 * FachHinzufuegen for each subject, then Pruefen, which builds the lists, counts, and calls the
 * rule method for the school form and the last half-year. The lists hold plain pointers into
 * plan_, so a row added later can leave them dangling until Pruefen builds them again. Messages
 * collect in meldungen_ in the order the rules report them.
 */
#include "checker/Belegpruefer.h"
#include "checker/Schluessel.h"

#include <algorithm>
#include <cctype>

namespace wevo {

namespace {

using namespace schluessel;

// With ohne set to Keine every taken kind passes; with another value that one kind counts as not
// taken.
bool IstBelegteKursart(Kursart k, Kursart ohne) {
    return IstBelegt(k) && (ohne == Kursart::Keine || k != ohne);
}
// The unnamed second parameter here and in the tests below is needed so that they all fit the
// function pointer JedesHalbjahr takes.
bool IstSchriftlicheKursart(Kursart k, Kursart) {
    return IstSchriftlich(k);
}
bool IstMuendlicheKursart(Kursart k, Kursart) {
    return IstMuendlich(k);
}
bool IstLKKursart(Kursart k, Kursart) {
    return k == Kursart::LK;
}
bool IstGKSKursart(Kursart k, Kursart) {
    return k == Kursart::GKS;
}
bool IstGKKursart(Kursart k, Kursart) {
    return IstGrundkurs(k);
}
bool IstZKKursart(Kursart k, Kursart) {
    return k == Kursart::ZK;
}

bool AlleAngeboten(const ProHalbjahr<bool>& angebot, Halbjahr bis) {
    const VonBis bereich(Halbjahr::EF1, bis);
    return std::all_of(bereich.begin(), bereich.end(), [&](Halbjahr hj) { return angebot[hj]; });
}

bool IstEinerInQPhase(const PlanZeile& z, bool (*test)(Kursart, Kursart)) {
    return std::any_of(QPhase.begin(), QPhase.end(),
                       [&](Halbjahr hj) { return test(z.KursartIn(hj), Kursart::Keine); });
}

// Both rows must be taken in the same half-year; one in EF.1 and the other in EF.2 is no overlap.
bool HabenGemeinsamesHalbjahr(const PlanZeile& a, const PlanZeile& b) {
    return std::any_of(AlleHalbjahre.begin(), AlleHalbjahre.end(), [&](Halbjahr hj) {
        return IstBelegt(a.KursartIn(hj)) && IstBelegt(b.KursartIn(hj));
    });
}

}  // namespace

// ------------------------------------------------------------------------------- plan rows

FachListe Verbinde(std::initializer_list<std::reference_wrapper<const FachListe>> listen) {
    // Keeps the order of first appearance and compares by address, so two rows of the same subject
    // both stay while a row found in two lists appears once.
    FachListe ergebnis;
    for (const FachListe& l : listen) {
        for (const PlanZeile* f : l) {
            if (!Enthaelt(ergebnis, f)) ergebnis.push_back(f);
        }
    }
    return ergebnis;
}

bool Enthaelt(const FachListe& liste, const PlanZeile* fach) {
    return std::find(liste.begin(), liste.end(), fach) != liste.end();
}

// Empty pieces are dropped: "A;;B;" gives A and B, and an empty text gives an empty vector.
std::vector<std::string> TeileSchluesselliste(std::string_view liste) {
    std::vector<std::string> teile;
    std::size_t start = 0;
    while (start <= liste.size()) {
        // The min turns "no further semicolon" into the end of the text, so the last piece is
        // taken too; start then lies past the end and the loop stops.
        const auto ende = std::min(liste.find(';', start), liste.size());
        if (ende > start) teile.emplace_back(liste.substr(start, ende - start));
        start = ende + 1;
    }
    return teile;
}

// The two marks are read from the raw keys and cleared first, so a reused FachAngaben keeps
// nothing from earlier keys.
void SetzeGespeicherteKursarten(FachAngaben& fach, const ProHalbjahr<std::string>& gespeichert) {
    fach.AlsVertiefungsfachGekennzeichnet = false;
    fach.ZusatzkursGespeichert = false;
    for (Halbjahr hj : AlleHalbjahre) {
        fach.Belegung[hj] = KursartAusSchluessel(gespeichert[hj]);
        // E phase keys set the kind of course but neither mark.
        if (!IstQPhase(hj)) continue;
        if (gespeichert[hj] == VertiefungsfachKennung) fach.AlsVertiefungsfachGekennzeichnet = true;
        if (gespeichert[hj] == Schluessel(Kursart::ZK)) fach.ZusatzkursGespeichert = true;
    }
}

// ---------------------------------------------------------------------------- setting up

Belegpruefer::Belegpruefer(std::string_view schulformKrz, const Meldungskatalog& katalog,
                           const std::vector<Fachangebot>& angebot)
    : katalog_(katalog), schulform_(PrueferSchulform(schulformKrz)) {
    // An empty exam regulation still has to be set, because this call also derives the first E
    // phase year from the school form.
    SetzePruefOrdnung({});
    SetzeAngebot(angebot);
}

bool Belegpruefer::IstWB() const {
    return schulform_ == schulform::WB;
}
bool Belegpruefer::IstBK() const {
    return schulform_ == schulform::BK;
}
// For other school forms, messages keep the text and the group that the reporting methods give
// them.
bool Belegpruefer::HatKatalog() const {
    return IstEinerVon(schulform_, {schulform::GY, schulform::GE, schulform::WB});
}

// A language can stand in several lists: offered from EF.1 to Q1.1 it is in sprachenEPhase_ and
// sprachenBisQ1_ but not in sprachenDurchgehend_. Project courses keep their flags for each
// half-year because IstProjektkursAngeboten asks about a single one.
void Belegpruefer::SetzeAngebot(const std::vector<Fachangebot>& angebot) {
    sprachenDurchgehend_.clear();
    sprachenEPhase_.clear();
    sprachenBisQ1_.clear();
    faecherDurchgehend_.clear();
    projektkurse_.clear();
    for (const auto& fach : angebot) {
        const auto& flags = fach.Angeboten;
        if (fach.IstSprache) {
            if (AlleAngeboten(flags, Halbjahr::EF2)) sprachenEPhase_.push_back(fach.FachKrz);
            if (AlleAngeboten(flags, Halbjahr::Q22)) sprachenDurchgehend_.push_back(fach.FachKrz);
            if (AlleAngeboten(flags, Halbjahr::Q11)) sprachenBisQ1_.push_back(fach.FachKrz);
        }
        if (AlleAngeboten(flags, Halbjahr::Q22)) faecherDurchgehend_.push_back(fach.FachKrz);
        if (fach.StatistikKrz == "PX") projektkurse_.push_back({fach.FachKrz, flags});
    }
}

// Starts a new plan; offer, school form and student data stay, and old messages stay until
// Pruefen. Just the first letter of bllArt counts, and in upper case: "P" and "E" are kept, while
// an empty text or anything else becomes "K".
void Belegpruefer::Zuruecksetzen(std::string_view bllArt) {
    plan_.clear();
    // Has to go together with plan_, since its entries point to the rows just cleared.
    listen_ = {};
    abiturfaecher_.clear();
    zaehler_.Leeren();
    const char art = bllArt.empty() ? 'K' : bllArt.front();
    bllArt_ = (art == 'P' || art == 'E') ? std::string(1, art) : std::string("K");
    zaehler_.SetzeBLLProjekt(bllArt_ == "P");
}

void Belegpruefer::SetzePruefOrdnung(std::string_view pruefOrdnung) {
    pruefOrdnung_ = std::string(pruefOrdnung);
    // An empty school form works with the years of GY.
    const bool g8Jahre =
        schulform_.empty() || schulform_ == schulform::GY || schulform_ == schulform::GE;
    // BildeListen uses this year as the border between continued and newly begun languages.
    ersterEPhasenJahrgang_ = g8Jahre ? ErsterEPhasenJahrgangG8 : ErsterEPhasenJahrgangG9;
}

void Belegpruefer::SetzeSchuelerangaben(const Schuelerangaben& schueler) {
    schueler_ = schueler;
    if (schueler_.Bilingual.empty()) schueler_.Bilingual = "-";
}

// ------------------------------------------------------------------------ adding a row

void Belegpruefer::FachHinzufuegen(const FachAngaben& fach) {
    // A subject not taken in any half-year makes no row and is not counted, so it also uses up no
    // LfdNr.
    if (std::none_of(fach.Belegung.begin(), fach.Belegung.end(), wevo::IstBelegt)) return;

    std::string statKrz = fach.StatistikKrz;
    // Subjects of the sports and religion groups share one key, so later comparisons treat them as
    // the same subject. Their own key survives in FachStatKrzOrig.
    if (fach.Fachgruppe == "SP")
        statKrz = "SP";
    else if (fach.Fachgruppe == "RE")
        statKrz = "RE";

    // Counting comes before the BK exit and before the change to "VX", so the counter sees those
    // subjects too, under their unchanged key.
    zaehler_.Hinzufuegen(statKrz, fach.Abiturfach, fach.Belegung);

    // At a BK school additional courses belong to no rule.
    if (IstBK() && fach.ZusatzkursGespeichert) return;
    if (fach.AlsVertiefungsfachGekennzeichnet) statKrz = "VX";

    PlanZeile z;
    // The number is the row's index in plan_ plus one; FasseGleicheFaecherZusammen relies on that
    // to get back to the row.
    z.LfdNr = static_cast<int>(plan_.size()) + 1;
    z.Fach_ID = fach.FachID;
    z.FachStatKrzOrig = GrossGeschrieben(fach.StatistikKrz);
    z.FachInternKrz = fach.FachKrz;
    z.Fachname = fach.Fachname;
    z.Fachgruppe = statKrz == "VX" ? "VX" : statKrz == "PX" ? "PX" : fach.Fachgruppe;
    z.Fremdsprache = fach.IstSprache == "+" || fach.IstSprache == "J";
    if (z.Fremdsprache && statKrz.size() > 1) {
        // The begin digit of a language: "0" stands for year 10 at a BK school, "1" elsewhere
        // means the same year and is written "0".
        if (IstBK() && statKrz[1] == '0')
            statKrz[1] = '1';
        else if (!IstBK() && statKrz[1] == '1')
            statKrz[1] = '0';
    }
    z.FachStatKrz = GrossGeschrieben(statKrz);
    // A language is reduced to its letter, so "S0" and "S6" share the base subject "S"; other
    // subjects keep the whole key.
    z.Basisfach = z.Fremdsprache ? z.FachStatKrz.substr(0, 1) : z.FachStatKrz;
    z.Unterrichtssprache = fach.Unterrichtssprache.empty() ? "D" : fach.Unterrichtssprache;
    z.Leitfach1Krz = fach.Leitfach1;
    z.Leitfach2Krz = fach.Leitfach2;
    if (z.Fremdsprache) {
        // Needs FachStatKrz set above, because the begin year may have to be read from its digit.
        z.BeginnJahrgang = NormalisierterBeginnJahrgang(z, fach);
        if (!fach.Sprachenfolge.empty()) z.SprachenFolge = fach.Sprachenfolge;
    }
    // The hours below depend on the kind of course, so the kinds go into the row first, as do
    // language, begin year and language sequence above.
    z.KA = fach.Belegung;
    for (Halbjahr hj : AlleHalbjahre) {
        if (wevo::IstBelegt(z.KursartIn(hj))) z.WS[hj] = StandardWochenstunden(z, hj, fach);
    }
    z.Abiturfach = fach.Abiturfach;
    if (z.Abiturfach > 0) abiturfaecher_.push_back(z.Abiturfach);
    plan_.push_back(std::move(z));
}

// Returns the begin year as two digits, which the text comparisons in BildeListen and
// StandardWochenstunden need. A given year comes first, then the digit of the key ("L6" gives
// "06", "S0" gives "10"), then a default for the school form.
std::string Belegpruefer::NormalisierterBeginnJahrgang(const PlanZeile& z,
                                                       const FachAngaben& fach) const {
    std::string jahr;
    if (!fach.BeginnJg.empty()) {
        jahr = fach.BeginnJg;
        // At a WB school the place in the language sequence outranks the year given; the year is
        // used when the sequence is none of these values.
        if (IstWB()) {
            if (fach.Sprachenfolge == "1")
                jahr = "05";
            else if (IstEinerVon(fach.Sprachenfolge, {"N", "P", "2"}))
                jahr = "11";
            else if (jahr == "1")
                jahr = "5";
        } else if (jahr.find_first_of("34") != std::string::npos) {
            // A year with a 3 or 4 in it counts as year 5. Left as "03" it would sort below "05",
            // and BildeListen would list the language as newly begun.
            jahr = "5";
        }
        // Without the zero, "8" would sort after "10" as text and a continued language would be
        // taken for a new one.
        if (jahr.size() == 1) jahr = "0" + jahr;
        return jahr;
    }
    const auto& krz = z.FachStatKrz;
    if (krz.size() == 2 && krz[1] >= '5' && krz[1] <= '9') return std::string("0") + krz[1];
    if (krz.size() == 2 && (krz[1] == '0' || krz[1] == '1')) return std::string("1") + krz[1];
    return IstWB() ? "11" : "10";
}

// The first matching line decides, so the order of the tests is part of the rule. The row must
// already hold its kinds of course and, for a language, its begin year.
int Belegpruefer::StandardWochenstunden(const PlanZeile& z, Halbjahr hj,
                                        const FachAngaben& fach) const {
    const Kursart ka = z.KursartIn(hj);
    const auto& krz = z.FachStatKrz;
    const bool neueSprache = z.Fremdsprache && IstEinerVon(z.BeginnJahrgang, {"10", "11"});
    // Hours given for the subject in the Q phase win over the standard value when they are at
    // least 1.
    const auto qStunden = [&](int sonst) { return fach.Q_WStd >= 1 ? fach.Q_WStd : sonst; };
    if (!IstWB()) {
        // Tested before the language, so an LK gets 5 hours even in a newly begun language, whose
        // other courses get 4.
        if (ka == Kursart::LK) return 5;
        if (krz == "VX") return 2;
        if (krz == "PX") return qStunden(2);
        if (!z.Fremdsprache) return 3;
        return neueSprache ? 4 : 3;
    }
    if (IstEPhase(hj)) {
        if (IstEinerVon(krz, {"D", "M"})) return 4;
        if (IstEinerVon(krz, {"VX", "PX"})) return 2;
        // Hours given for the subject replace the standard from here on; D, M, VX and PX have been
        // settled above and ignore them.
        if (hj == Halbjahr::EF1 && fach.E1_WStd >= 1) return fach.E1_WStd;
        if (hj == Halbjahr::EF2 && fach.E2_WStd >= 1) return fach.E2_WStd;
        if (neueSprache) return 6;
        if (!z.Fremdsprache) return 2;
        std::string_view jahr = z.BeginnJahrgang;
        // The list below holds bare digits, so "07" is compared as "7" and gives 4 hours.
        if (!jahr.empty() && jahr.front() == '0') jahr.remove_prefix(1);
        return IstEinerVon(jahr, {"5", "6", "7", "8", "9"}) ? 4 : 2;
    }
    const bool grundkurs = ka == Kursart::GKS || ka == Kursart::GKM;
    if (neueSprache) return qStunden(3);
    // D and M are fixed at 3 hours here, whatever Q_WStd says; the basic courses below let it
    // override their standard.
    if (grundkurs && IstEinerVon(krz, {"D", "M"})) return 3;
    if (grundkurs && z.Fremdsprache && z.SprachenFolge == "1") return qStunden(3);
    if (grundkurs) return qStunden(2);
    if (ka == Kursart::LK) return 5;
    if (IstEinerVon(krz, {"VX", "PX"})) return 2;
    return qStunden(2);
}

// ----------------------------------------------------------------------------- results

std::string Belegpruefer::AbiturfachKette() const {
    // The numbers are sorted as text, which equals number order for single digits: 3, 1, 4, 2
    // become "1234". A number given twice appears twice.
    std::vector<std::string> nummern;
    for (int n : abiturfaecher_) nummern.push_back(std::to_string(n));
    std::sort(nummern.begin(), nummern.end());
    std::string kette;
    for (const auto& n : nummern) kette += n;
    return kette;
}

// Compares the internal key exactly, including case, and returns the first match or null. The
// pointer goes into plan_ and is good until rows are added or cleared.
const PlanZeile* Belegpruefer::Fach(std::string_view internKrz) const {
    for (const auto& z : plan_) {
        if (z.FachInternKrz == internKrz) return &z;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------ the offer

bool Belegpruefer::IstDurchgehendeSprache(const PlanZeile& f) const {
    return Enthaelt(sprachenDurchgehend_, f.FachInternKrz);
}
bool Belegpruefer::IstEPhasenSprache(const PlanZeile& f) const {
    return Enthaelt(sprachenEPhase_, f.FachInternKrz);
}
bool Belegpruefer::IstSpracheBisQ1(const PlanZeile& f) const {
    return Enthaelt(sprachenBisQ1_, f.FachInternKrz);
}
bool Belegpruefer::IstDurchgehendesFach(const PlanZeile& f) const {
    return Enthaelt(faecherDurchgehend_, f.FachInternKrz);
}
bool Belegpruefer::IstProjektkursAngeboten(const PlanZeile& f, Halbjahr hj) const {
    for (const auto& p : projektkurse_) {
        if (p.FachKrz == f.FachInternKrz) return p.Angeboten[hj];
    }
    return false;
}

// ------------------------------------------------------------------------------- grouping

void Belegpruefer::BildeListen() {
    listen_ = {};
    auto& L = listen_;
    const std::string ersterJahrgang = std::to_string(ersterEPhasenJahrgang_);
    for (auto& z : plan_) {
        // Cleared on each run, because FasseGleicheFaecherZusammen sets it again afterwards and
        // must not build on an earlier run.
        z.Multi = false;
        const PlanZeile* f = &z;
        const auto& g = z.Fachgruppe;
        const auto& krz = z.FachStatKrz;
        // This chain puts a row into at most one list. PX is tested first, by key; VX rows carry
        // the group "VX", match none of the groups and reach the last branch.
        if (krz == "PX")
            L.ListeProjektkurse.push_back(f);
        else if (g == "D")
            L.ListeDeutsch.push_back(f);
        else if (g == "FS") {
            // Text comparison works because the years have two digits. With a border of "10", a
            // start in "06" is continued and a start in "10" is new.
            const bool fortgefuehrt = z.BeginnJahrgang >= "05" && z.BeginnJahrgang < ersterJahrgang;
            (fortgefuehrt ? L.ListeFSFortgefuehrt : L.ListeFSNeu).push_back(f);
        } else if (g == "MS")
            L.ListeKunstMusik.push_back(f);
        else if (g == "ME")
            L.ListeMusikErgaenzung.push_back(f);
        else if (g == "M")
            L.ListeMathematik.push_back(f);
        else if (g == "NW")
            L.ListeNW.push_back(f);
        else if (g == "WN")
            L.ListeWN.push_back(f);
        else if (g == "RE")
            L.ListeReligion.push_back(f);
        else if (g == "SP")
            L.ListeSport.push_back(f);
        else if (krz == "VX")
            L.ListeVertiefung.push_back(f);

        // The social sciences are recognised by other keys at each school form. At BK just the
        // history list is filled, so ListeAF2 holds nothing else there.
        if (IstWB()) {
            if (krz == "GW") L.ListeGeschichte.push_back(f);
            if (g == "GS") L.ListeSozialwiss.push_back(f);
            if (krz == "PL") L.ListePhilosophie.push_back(f);
        } else if (IstBK()) {
            if (krz == "GL") L.ListeGeschichte.push_back(f);
        } else {
            if (krz == "GE") L.ListeGeschichte.push_back(f);
            if (krz == "SW") L.ListeSozialwiss.push_back(f);
            if (IstEinerVon(krz, {"EK", "PA", "RK", "PS"})) L.ListeWeitereGW.push_back(f);
            if (krz == "PL") L.ListePhilosophie.push_back(f);
        }

        // From here on a row can join several lists, whatever list it got above.
        if (z.Unterrichtssprache != "D" && !z.Fremdsprache) L.ListeBilingual.push_back(f);
        if (IstEinerInQPhase(z, IstLKKursart)) L.ListeLK.push_back(f);
        if (IstEinerInQPhase(z, IstGKKursart)) L.ListeGK.push_back(f);
        if (IstEinerInQPhase(z, IstZKKursart)) L.ListeZusatzkurse.push_back(f);
        if (z.Abiturfach > 0) L.ListeAbiturfaecher.push_back(f);
    }
    // The unions copy their sources, so they have to wait until the loop has sorted in every row.
    L.ListeAF1 = Verbinde({L.ListeDeutsch, L.ListeFSFortgefuehrt, L.ListeFSNeu, L.ListeKunstMusik,
                           L.ListeMusikErgaenzung});
    L.ListeAF2 =
        Verbinde({L.ListeGeschichte, L.ListeSozialwiss, L.ListeWeitereGW, L.ListePhilosophie});
    L.ListeAF3 = Verbinde({L.ListeMathematik, L.ListeNW, L.ListeWN});
}

// Links rows with the same statistical key when one is taught in another language: history in
// German and in English, both "GE", are both marked Multi. JedesHalbjahr may then fill a gap in
// one row from the other. A bilingual row without such a partner stays unmarked.
void Belegpruefer::FasseGleicheFaecherZusammen() {
    for (const PlanZeile* bilingual : listen_.ListeBilingual) {
        bool gesetzt = false;
        for (auto& z : plan_) {
            if (&z == bilingual || z.Multi || z.FachStatKrz != bilingual->FachStatKrz) continue;
            z.Multi = true;
            gesetzt = true;
        }
        // The list gives read-only pointers, so the row is reached for writing through its number.
        if (gesetzt) plan_[static_cast<std::size_t>(bilingual->LfdNr - 1)].Multi = true;
    }
}

// ------------------------------------------------------------------------------- counting

void Belegpruefer::Zaehlen() {
    kurse_ = {};
    stunden_ = {};
    gksKurse_ = {};
    gkKurse_ = {};
    jahresstundensumme_ = 0;
    bool projektkursAngerechnet = false;
    for (const auto& z : plan_) {
        for (Halbjahr hj : AlleHalbjahre) {
            const Kursart ka = z.KursartIn(hj);
            if (!wevo::IstBelegt(ka) || ka == Kursart::AT) continue;
            // Hours are added before the VX and PX tests: both add to the weekly hours even where
            // they do not count as a course.
            stunden_[hj] += z.Wochenstunden(hj);
            if (z.FachStatKrz == "VX") continue;
            if (z.FachStatKrz != "PX") {
                ++kurse_[hj];
                continue;
            }
            // A project course counts as a course in a half-year it continues into the next;
            // the first such course also gets its second half-year credited.
            const auto folge = Folgehalbjahr(hj);
            // Taken in Q1.1 and Q1.2, a project course counts once in each: Q1.1 gets its own
            // count and credits Q1.2, while Q1.2 itself has no taken successor and adds nothing.
            // The credit is given once for the whole plan, and with the BLL kind "P" no project
            // course counts.
            if (!IstQPhase(hj) || !folge || !IstBelegt(z, hj, *folge) || bllArt_ == "P") continue;
            ++kurse_[hj];
            if (!projektkursAngerechnet) {
                ++kurse_[*folge];
                projektkursAngerechnet = true;
            }
        }
    }
}

void Belegpruefer::BerechneJahresstundensumme() {
    double summe = 0;
    for (double stunden : stunden_) summe += stunden;
    // A school year has two half-years with the same weekly hours counted in each, hence the half:
    // 34 hours in all six give 204 and a sum of 102.
    jahresstundensumme_ = summe * 0.5;
}

// ---------------------------------------------------------------------------- plan queries

bool Belegpruefer::JedesHalbjahr(const PlanZeile& f, Halbjahr a, Halbjahr b, bool merged,
                                 bool (*test)(Kursart, Kursart), Kursart ohne) const {
    // Rows help each other out just when the caller allows it and the row was marked Multi;
    // otherwise the row must pass every half-year alone.
    const bool gleicheArt = merged && f.Multi;
    for (Halbjahr hj : VonBis(a, b)) {
        bool bestanden = test(f.KursartIn(hj), ohne);
        if (!bestanden && gleicheArt) {
            // The search runs anew for each half-year, so one row may cover EF and another the Q
            // phase, and together they pass.
            for (const auto& z : plan_) {
                if (z.Basisfach == f.Basisfach && test(z.KursartIn(hj), ohne)) {
                    bestanden = true;
                    break;
                }
            }
        }
        if (!bestanden) return false;
    }
    return true;
}

// This and the next two queries let Multi rows complete each other; the queries from
// IstDurchgehend on look at the one row alone.
bool Belegpruefer::IstBelegt(const PlanZeile& f, Halbjahr a, Halbjahr b, Kursart ohne) const {
    return JedesHalbjahr(f, a, b, true, IstBelegteKursart, ohne);
}
bool Belegpruefer::IstSchriftlich(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, true, IstSchriftlicheKursart);
}
bool Belegpruefer::IstMuendlich(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, true, IstMuendlicheKursart);
}
bool Belegpruefer::IstDurchgehend(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, false, IstBelegteKursart);
}
bool Belegpruefer::IstSchriftlichEinzeln(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, false, IstSchriftlicheKursart);
}
bool Belegpruefer::IstLK(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, false, IstLKKursart);
}
bool Belegpruefer::IstGKS(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, false, IstGKSKursart);
}
bool Belegpruefer::IstGK(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, false, IstGKKursart);
}
bool Belegpruefer::IstZK(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    return JedesHalbjahr(f, a, b, false, IstZKKursart);
}

// Looks for two neighbouring half-years, both inside the range and both taken. Q1.2 with Q2.1 is
// enough; Q1.1 with Q2.1 is not.
bool Belegpruefer::HatFolgehalbjahre(const PlanZeile& f, Halbjahr a, Halbjahr b) const {
    for (Halbjahr hj : VonBis(a, b)) {
        const auto folge = Folgehalbjahr(hj);
        if (folge && *folge <= b && IstDurchgehend(f, hj, *folge)) return true;
    }
    return false;
}

// Counts the row's own half-years; courses in a linked Multi row are not added.
int Belegpruefer::AnzahlBelegt(const PlanZeile& f, Halbjahr a, Halbjahr b, Kursart ohne) const {
    int n = 0;
    for (Halbjahr hj : VonBis(a, b)) {
        if (IstBelegteKursart(f.KursartIn(hj), ohne)) ++n;
    }
    return n;
}

std::optional<Halbjahr> Belegpruefer::ErsterZK(const PlanZeile& f) const {
    for (Halbjahr hj : QPhase) {
        if (f.KursartIn(hj) == Kursart::ZK) return hj;
    }
    return std::nullopt;
}

bool Belegpruefer::HatAbiturfach(const PlanZeile& f, std::initializer_list<int> nummern) const {
    return std::find(nummern.begin(), nummern.end(), f.Abiturfach) != nummern.end();
}

// A language left at the default "D" is taken as taught in itself, so "E5" gives "E". A different
// entry in the row is returned as it is.
std::string Belegpruefer::Unterrichtssprache(const PlanZeile& f) const {
    if (f.Fremdsprache && f.Unterrichtssprache == "D") return f.FachStatKrz.substr(0, 1);
    return f.Unterrichtssprache;
}

// ------------------------------------------------------------------------ list quantifiers

bool Belegpruefer::EinerBelegt(const FachListe& l, Halbjahr a, Halbjahr b, Kursart ohne) const {
    // One subject has to cover the whole range; JedesHalbjahrBelegt below also accepts subjects
    // that take turns.
    return std::any_of(l.begin(), l.end(),
                       [&](const PlanZeile* f) { return IstBelegt(*f, a, b, ohne); });
}

bool Belegpruefer::EinerSchriftlich(const FachListe& l, Halbjahr a, Halbjahr b) const {
    return std::any_of(l.begin(), l.end(),
                       [&](const PlanZeile* f) { return IstSchriftlich(*f, a, b); });
}

bool Belegpruefer::AlleSchriftlich(const FachListe& l, Halbjahr a, Halbjahr b) const {
    // An empty list must fail here, although all_of alone would accept it.
    return !l.empty() && std::all_of(l.begin(), l.end(),
                                     [&](const PlanZeile* f) { return IstSchriftlich(*f, a, b); });
}

bool Belegpruefer::JedesHalbjahrBelegt(const FachListe& l, Halbjahr a, Halbjahr b) const {
    if (l.empty()) return false;
    for (Halbjahr hj : VonBis(a, b)) {
        // Asked for each half-year on its own, so one subject in Q1 and another in Q2 together
        // fill the range.
        if (!EinerBelegt(l, hj, hj)) return false;
    }
    return true;
}

bool Belegpruefer::EinerZK(const FachListe& l, Halbjahr a, Halbjahr b) const {
    return std::any_of(l.begin(), l.end(), [&](const PlanZeile* f) { return IstZK(*f, a, b); });
}

// Every letter must find a row in the plan, and at least one of those rows must be taken
// throughout the range. With E and F, a plan without any F row fails even if E is taken all along.
// An empty list gives false.
bool Belegpruefer::SpracheBelegt(const std::vector<std::string>& buchstaben, Halbjahr a,
                                 Halbjahr b) const {
    bool belegt = false;
    for (const auto& buchstabe : buchstaben) {
        const PlanZeile* gefunden = Fach(buchstabe);
        if (!gefunden) {
            // Falls back to the first language whose internal key begins with the letter, as when
            // "S" is asked for and the plan has "S0".
            for (const auto& z : plan_) {
                if (z.Fremdsprache && BeginntMitOhneGrossKlein(z.FachInternKrz, buchstabe)) {
                    gefunden = &z;
                    break;
                }
            }
        }
        if (!gefunden) return false;
        if (IstBelegt(*gefunden, a, b)) belegt = true;
    }
    return belegt;
}

// Keeps the first row of each statistical key, so parallel courses of one subject count once.
FachListe Belegpruefer::OhneDoppelteStatistik(const FachListe& l) const {
    FachListe ergebnis;
    for (const PlanZeile* f : l) {
        const bool schonDa = std::any_of(ergebnis.begin(), ergebnis.end(), [&](const PlanZeile* e) {
            return e->FachStatKrz == f->FachStatKrz;
        });
        if (!schonDa) ergebnis.push_back(f);
    }
    return ergebnis;
}

// Each pair is compared once and gets its own message, so three equal subjects give three. Unless
// ohneHalbjahr is set, a pair is reported only when both are taken in a common half-year.
void Belegpruefer::PruefeMehrfachbelegung(const FachListe& l, bool nurSprache, bool ohneHalbjahr) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        for (std::size_t j = i + 1; j < l.size(); ++j) {
            const PlanZeile& a = *l[i];
            const PlanZeile& b = *l[j];
            const bool gleich = nurSprache ? IstGleicheSprache(a.FachStatKrz, b.FachStatKrz)
                                           : a.FachStatKrz == b.FachStatKrz;
            if (!gleich || (!ohneHalbjahr && !HabenGemeinsamesHalbjahr(a, b))) continue;
            MeldungMitTextEintragen("MEHRFACH", "Die Fächer \"" + a.Fachname + "\" und \"" +
                                                    b.Fachname +
                                                    "\" können nicht gemeinsam belegt werden");
        }
    }
}

// ------------------------------------------------------------------------------ reporting

void Belegpruefer::MeldungEintragen(std::string_view code, std::string_view ersatztext) {
    Pruefmeldung m{std::string(code), std::string(ersatztext),
                   std::string(meldungsgruppe::Belegung), 0};
    // The lookup receives text, group and sort order to fill in; the values set above serve where
    // the school form has no catalogue.
    if (HatKatalog()) katalog_.HoleMeldung(code, m.Fehlertext, m.Fehlergruppe, m.Sortierung);
    meldungen_.push_back(std::move(m));
}

void Belegpruefer::MeldungMitTextEintragen(std::string_view code, std::string_view text) {
    Pruefmeldung m{std::string(code), {}, std::string(meldungsgruppe::Belegung), 0};
    if (HatKatalog()) katalog_.HoleMeldung(code, m.Fehlertext, m.Fehlergruppe, m.Sortierung);
    // Set after the lookup, so the caller's text with the subject names stands while group and
    // sort order may come from the catalogue.
    m.Fehlertext = std::string(text);
    meldungen_.push_back(std::move(m));
}

// ------------------------------------------------------------------------------ the run

void Belegpruefer::Pruefen() {
    // Messages of the last run go first, then lists and counts are renewed, since the rules read
    // both.
    meldungen_.clear();
    BildeListen();
    Zaehlen();
    if (IstWB()) {
        if (IstQPhase(letztesHalbjahr_))
            PruefeQPhaseWB();
        else
            PruefeEPhaseWB();
    } else {
        // Linking needs the finished list of bilingual rows and comes after counting, so the
        // counts treat each row by itself. WB plans are not linked, and their rows are judged
        // singly.
        FasseGleicheFaecherZusammen();
        if (IstQPhase(letztesHalbjahr_))
            PruefeGesamtlaufbahn();
        else
            PruefeEPhase();
    }
}

}  // namespace wevo
