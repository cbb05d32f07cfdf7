/*
 * Holds one pupil's course plan and works out the figures and answers that the rule checks build
 * on. The constructor reads from ABP_Faecher what the school offers; Zuruecksetzen then empties
 * the plan and FachHinzufuegen normalises and appends one row per subject. Pruefen sorts the rows
 * into subject lists, counts courses and hours, runs the rules for the school form and phase, and
 * stores the resulting messages. The lists hold pointers into plan_, so add every row before
 * Pruefen and do not change the plan while the lists are in use. Half-years are numbered from 1,
 * and 3 is the first after the E phase.
 */
#include "checker/TAbiturBelegPruefer.h"
#include "checker/Schluessel.h"

#include <algorithm>
#include <cctype>

#include "regulations/StoredMessages.h"
#include "sql/Connection.h"

namespace wevo {

namespace {

using namespace schluessel;

// Kursart returns a reference, so the empty answer needs an object that outlives the call.
const std::string kLeer;

// The tests from here on share one signature so that JedesHalbjahr can take any of them as a
// function pointer. Only this one uses ohne: a course of exactly that kind then does not count as
// taken.
bool IstBelegteKursart(std::string_view k, std::string_view ohne) {
    return !k.empty() && (ohne.empty() || k != ohne);
}
bool IstSchriftlicheKursart(std::string_view k, std::string_view) {
    return KursartIstSchriftlich(k);
}
bool IstMuendlicheKursart(std::string_view k, std::string_view) {
    return KursartIstMuendlich(k);
}
bool IstLKKursart(std::string_view k, std::string_view) {
    return k == kursart::LK;
}
bool IstGKSKursart(std::string_view k, std::string_view) {
    return k == kursart::GKS;
}
bool IstGKKursart(std::string_view k, std::string_view) {
    return KursartIstGrundkurs(k);
}
bool IstZKKursart(std::string_view k, std::string_view) {
    return k == kursart::ZK;
}

bool AlleSechsLeer(const std::array<std::string, AnzahlHalbjahre>& kursarten) {
    return std::all_of(kursarten.begin(), kursarten.end(),
                       [](const std::string& k) { return k.empty(); });
}

// Skips the first two half-years. Callers pass the kinds as stored, before NormalisiereKursart has
// changed them.
bool EinerInQPhaseIst(const std::array<std::string, AnzahlHalbjahre>& kursarten,
                      std::string_view gespeichert) {
    return std::any_of(kursarten.begin() + 2, kursarten.end(),
                       [&](const std::string& k) { return k == gespeichert; });
}

bool IstJ(const sql::Query& q, std::string_view spalte) {
    return q.textOr(spalte) == "J";
}

// Each half-year has its own column, named by its key. The half-year index starts at 1, the array
// at 0.
std::array<bool, AnzahlHalbjahre> Angebotsflaggen(const sql::Query& q) {
    std::array<bool, AnzahlHalbjahre> flags{};
    for (const auto& h : Halbjahre()) flags[h.index - 1] = IstJ(q, h.key);
    return flags;
}

// bis is a count from the first half-year: 2 looks at half-years 1 and 2, 6 at the whole course.
// It must not exceed the array size.
bool AlleAngeboten(const std::array<bool, AnzahlHalbjahre>& flags, int bis) {
    return std::all_of(flags.begin(), flags.begin() + bis, [](bool b) { return b; });
}

bool IstHalbjahr(int hj) {
    return hj >= 1 && hj <= AnzahlHalbjahre;
}

// One matching half-year from 3 onwards is enough. The test gets an empty ohne, so no kind is left
// out.
bool IstEinerInQPhase(const PlanZeile& z, bool (*test)(std::string_view, std::string_view)) {
    for (int hj = 3; hj <= AnzahlHalbjahre; ++hj) {
        if (test(z.Kursart(hj), {})) return true;
    }
    return false;
}

// Two rows that follow each other, say one in 1 to 2 and one in 3 to 6, have no half-year in
// common.
bool HabenGemeinsamesHalbjahr(const PlanZeile& a, const PlanZeile& b) {
    for (int hj = 1; hj <= AnzahlHalbjahre; ++hj) {
        if (!a.Kursart(hj).empty() && !b.Kursart(hj).empty()) return true;
    }
    return false;
}

}  // namespace

// ------------------------------------------------------------------------------- plan rows

const std::string& PlanZeile::Kursart(int hj) const {
    // A half-year outside the plan reads as not taken, so a range that runs past the end fails its
    // test instead of reading beyond the array.
    if (hj < 1 || hj > AnzahlHalbjahre) return kLeer;
    return KA[static_cast<std::size_t>(hj - 1)];
}

int PlanZeile::Wochenstunden(int hj) const {
    if (hj < 1 || hj > AnzahlHalbjahre) return 0;
    return WS[static_cast<std::size_t>(hj - 1)];
}

// Keeps the order of first appearance. Duplicates are found by address, so two different rows of
// the same subject both stay.
FachListe Verbinde(std::initializer_list<std::reference_wrapper<const FachListe>> listen) {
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

// Empty parts are dropped: "D;;E" gives "D" and "E", and an empty text gives no parts. After the
// last part ende is the text length, so start moves past it and the loop ends.
std::vector<std::string> TeileSchluesselliste(std::string_view liste) {
    std::vector<std::string> teile;
    std::size_t start = 0;
    while (start <= liste.size()) {
        const auto ende = std::min(liste.find(';', start), liste.size());
        if (ende > start) teile.emplace_back(liste.substr(start, ende - start));
        start = ende + 1;
    }
    return teile;
}

// ---------------------------------------------------------------------------- setting up

TAbiturBelegPruefer::TAbiturBelegPruefer(sql::Connection* db, std::string_view schulformKrz,
                                         const TWevoMessenger& katalog)
    : db_(db), katalog_(katalog), schulform_(PrueferSchulform(schulformKrz)) {
    // Sets the first E phase year from the school form, so that BildeListen has a value even if no
    // regulation is set later.
    SetzePruefOrdnung({});
    LadeSprachangebot();
    LadeFachangebot();
}

bool TAbiturBelegPruefer::IstWB() const {
    return schulform_ == schulform::WB;
}
bool TAbiturBelegPruefer::IstBK() const {
    return schulform_ == schulform::BK;
}
bool TAbiturBelegPruefer::HatKatalog() const {
    return IstEinerVon(schulform_, {schulform::GY, schulform::GE, schulform::WB});
}

// The lists overlap: a language offered in all six half-years is in each of them, one offered only
// in 1 to 3 is in sprachenEPhase_ and sprachenBisQ1_. Without a connection they stay empty and the
// offer queries answer false.
void TAbiturBelegPruefer::LadeSprachangebot() {
    sprachenDurchgehend_.clear();
    sprachenEPhase_.clear();
    sprachenBisQ1_.clear();
    if (!db_) return;
    auto q = db_->query("select * from ABP_Faecher where IstSprache=:J", {{"J", "J"}});
    while (q.next()) {
        const auto flags = Angebotsflaggen(q);
        const auto krz = q.textOr("FachKrz");
        if (AlleAngeboten(flags, 2)) sprachenEPhase_.push_back(krz);
        if (AlleAngeboten(flags, 6)) sprachenDurchgehend_.push_back(krz);
        if (AlleAngeboten(flags, 3)) sprachenBisQ1_.push_back(krz);
    }
}

// Project courses keep their flags for each half-year, because IstProjektkursAngeboten asks about
// a single one. For other subjects only an offer over all six is noted.
void TAbiturBelegPruefer::LadeFachangebot() {
    faecherDurchgehend_.clear();
    projektkurse_.clear();
    if (!db_) return;
    auto q = db_->query("select * from ABP_Faecher");
    while (q.next()) {
        const auto flags = Angebotsflaggen(q);
        const auto krz = q.textOr("FachKrz");
        if (AlleAngeboten(flags, 6)) faecherDurchgehend_.push_back(krz);
        if (q.textOr("StatistikKrz") == "PX") projektkurse_.push_back({krz, flags});
    }
}

// Call this before adding the rows of a new plan. The lists go together with the plan because they
// point into it; the school's offer and the pupil's details stay.
void TAbiturBelegPruefer::Zuruecksetzen(std::string_view bllArt) {
    plan_.clear();
    listen_ = {};
    abiturfaecher_.clear();
    zaehler_.Leeren();
    // Only the first character decides, and anything but P or E, including an empty text, becomes
    // K.
    const char art = bllArt.empty() ? 'K' : bllArt.front();
    bllArt_ = (art == 'P' || art == 'E') ? std::string(1, art) : std::string("K");
    zaehler_.SetzeBLLProjekt(bllArt_ == "P");
}

void TAbiturBelegPruefer::SetzePruefOrdnung(std::string_view pruefOrdnung) {
    // The regulation is only stored here; the first E phase year depends on the school form alone.
    pruefOrdnung_ = std::string(pruefOrdnung);
    // An empty school form works with the years of GY.
    const bool g8Jahre =
        schulform_.empty() || schulform_ == schulform::GY || schulform_ == schulform::GE;
    ersterEPhasenJahrgang_ = g8Jahre ? ErsterEPhasenJahrgangG8 : ErsterEPhasenJahrgangG9;
}

void TAbiturBelegPruefer::SetzeSchuelerangaben(const Schuelerangaben& schueler) {
    schueler_ = schueler;
    if (schueler_.Bilingual.empty()) schueler_.Bilingual = "-";
}

// ------------------------------------------------------------------------ adding a row

void TAbiturBelegPruefer::FachHinzufuegen(const FachAngaben& fach) {
    // A subject without a course in any half-year gets no row and is not counted.
    if (AlleSechsLeer(fach.Kursarten)) return;

    // Rows of the groups SP and RE take the group as their key, so different subjects within such
    // a group are treated as one. FachStatKrzOrig keeps the key that was passed in.
    std::string statKrz = fach.StatistikKrz;
    if (fach.Fachgruppe == "SP")
        statKrz = "SP";
    else if (fach.Fachgruppe == "RE")
        statKrz = "RE";

    Kursarten ka;
    for (std::size_t i = 0; i < ka.size(); ++i) ka[i] = NormalisiereKursart(fach.Kursarten[i]);

    // The counter gets the row before the two steps below, so it also sees the additional courses
    // that never reach the plan at a BK school, and it sees the key before it can turn into VX.
    zaehler_.Hinzufuegen(statKrz, fach.Abiturfach, ka);

    // At a BK school additional courses belong to no rule.
    if (IstBK() && EinerInQPhaseIst(fach.Kursarten, kursart::ZK)) return;
    // A single such half-year from 3 onwards turns the whole row into VX, even when the group had
    // set SP or RE above.
    if (EinerInQPhaseIst(fach.Kursarten, kursart::VTF)) statKrz = "VX";

    PlanZeile z;
    // The number is the row's position in plan_ plus one. FasseGleicheFaecherZusammen finds the
    // row again through it, so rows must not be removed or reordered.
    z.LfdNr = static_cast<int>(plan_.size()) + 1;
    z.Fach_ID = fach.FachID;
    z.FachStatKrzOrig = GrossGeschrieben(fach.StatistikKrz);
    z.FachInternKrz = fach.FachKrz;
    z.Fachname = fach.Fachname;
    // VX and PX replace the subject's own group, which keeps such a row out of the lists for
    // ordinary groups.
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
    // For a language only the letter counts, so "E5" and "E0" share the base "E". JedesHalbjahr
    // looks for rows that can stand in for one another by this value.
    z.Basisfach = z.Fremdsprache ? z.FachStatKrz.substr(0, 1) : z.FachStatKrz;
    z.Unterrichtssprache = fach.Unterrichtssprache.empty() ? "D" : fach.Unterrichtssprache;
    z.Leitfach1Krz = fach.Leitfach1;
    z.Leitfach2Krz = fach.Leitfach2;
    if (z.Fremdsprache) {
        // Needs FachStatKrz, whose digit may give the year, and must come before the weekly hours,
        // which depend on the year.
        z.BeginnJahrgang = NormalisierterBeginnJahrgang(z, fach);
        if (!fach.Sprachenfolge.empty()) z.SprachenFolge = fach.Sprachenfolge;
    }
    z.KA = std::move(ka);
    for (int hj = 1; hj <= AnzahlHalbjahre; ++hj) {
        // Reads the kind from z, so KA has to be filled first. Half-years without a course are
        // given no hours.
        if (!z.Kursart(hj).empty()) z.WS[hj - 1] = StandardWochenstunden(z, hj, fach);
    }
    z.Abiturfach = fach.Abiturfach;
    if (z.Abiturfach > 0) abiturfaecher_.push_back(z.Abiturfach);
    plan_.push_back(std::move(z));
}

std::string TAbiturBelegPruefer::NormalisierterBeginnJahrgang(const PlanZeile& z,
                                                              const FachAngaben& fach) const {
    // The result has two digits, because BildeListen compares years as text. A year given with the
    // subject comes before the digit in the key, and at a WB school the language sequence comes
    // before both: "1" gives "05", and "N", "P" or "2" gives "11".
    std::string jahr;
    if (!fach.BeginnJg.empty()) {
        jahr = fach.BeginnJg;
        if (IstWB()) {
            if (fach.Sprachenfolge == "1")
                jahr = "05";
            else if (IstEinerVon(fach.Sprachenfolge, {"N", "P", "2"}))
                jahr = "11";
            else if (jahr == "1")
                jahr = "5";
        } else if (jahr.find_first_of("34") != std::string::npos) {
            // A start in year 3 or 4 is treated like one in year 5.
            jahr = "5";
        }
        // Without the leading zero "5" would sort after "10".
        if (jahr.size() == 1) jahr = "0" + jahr;
        return jahr;
    }
    const auto& krz = z.FachStatKrz;
    // With no year given the digit decides: "E6" gives "06" and "F0" gives "10". Outside a BK
    // school FachHinzufuegen has already turned a 1 into 0, so "11" comes from the digit only at a
    // BK school.
    if (krz.size() == 2 && krz[1] >= '5' && krz[1] <= '9') return std::string("0") + krz[1];
    if (krz.size() == 2 && (krz[1] == '0' || krz[1] == '1')) return std::string("1") + krz[1];
    return IstWB() ? "11" : "10";
}

int TAbiturBelegPruefer::StandardWochenstunden(const PlanZeile& z, int hj,
                                               const FachAngaben& fach) const {
    const auto& ka = z.Kursart(hj);
    const auto& krz = z.FachStatKrz;
    const bool neueSprache = z.Fremdsprache && IstEinerVon(z.BeginnJahrgang, {"10", "11"});
    // Hours set for the subject win over the default when they are at least 1.
    const auto qStunden = [&](int sonst) { return fach.Q_WStd >= 1 ? fach.Q_WStd : sonst; };
    if (!IstWB()) {
        // Outside a WB school the half-year makes no difference except through the course kind. A
        // language begun in "06" gets 3 hours, one begun in "10" gets 4, and an LK gets 5 in
        // either case.
        if (ka == kursart::LK) return 5;
        if (krz == "VX") return 2;
        if (krz == "PX") return qStunden(2);
        if (!z.Fremdsprache) return 3;
        return neueSprache ? 4 : 3;
    }
    if (IstEPhase(hj)) {
        // D, M, VX and PX have fixed hours and are settled before the subject's own E phase hours
        // are looked at.
        if (IstEinerVon(krz, {"D", "M"})) return 4;
        if (IstEinerVon(krz, {"VX", "PX"})) return 2;
        if (hj == 1 && fach.E1_WStd >= 1) return fach.E1_WStd;
        if (hj == 2 && fach.E2_WStd >= 1) return fach.E2_WStd;
        if (neueSprache) return 6;
        if (!z.Fremdsprache) return 2;
        std::string_view jahr = z.BeginnJahrgang;
        // Drops the leading zero so that "05" and "5" both match the list below and give 4 hours.
        if (!jahr.empty() && jahr.front() == '0') jahr.remove_prefix(1);
        return IstEinerVon(jahr, {"5", "6", "7", "8", "9"}) ? 4 : 2;
    }
    // Tests for a prefix, so every kind that begins with GK is meant.
    const bool grundkurs = ka.rfind("GK", 0) == 0;
    // The order of these tests decides: a newly begun language is settled here whatever its course
    // kind, and D and M as basic courses get 3 hours before Q_WStd is considered.
    if (neueSprache) return qStunden(3);
    if (grundkurs && IstEinerVon(krz, {"D", "M"})) return 3;
    if (grundkurs && z.Fremdsprache && z.SprachenFolge == "1") return qStunden(3);
    if (grundkurs) return qStunden(2);
    if (ka == kursart::LK) return 5;
    if (IstEinerVon(krz, {"VX", "PX"})) return 2;
    return qStunden(2);
}

// ----------------------------------------------------------------------------- results

int TAbiturBelegPruefer::Kurse(int hj) const {
    // The result arrays are indexed by the half-year itself, so slot 0 stays unused and a number
    // out of range gives 0.
    return IstHalbjahr(hj) ? kurse_[hj] : 0;
}
double TAbiturBelegPruefer::Stunden(int hj) const {
    return IstHalbjahr(hj) ? stunden_[hj] : 0.0;
}
int TAbiturBelegPruefer::GKSKurse(int hj) const {
    return IstHalbjahr(hj) ? gksKurse_[hj] : 0;
}
int TAbiturBelegPruefer::GKKurse(int hj) const {
    return IstHalbjahr(hj) ? gkKurse_[hj] : 0;
}

// Joins the numbers in sorted order, whatever the order of the rows: 4, 1 and 3 give "134". A
// number entered twice appears twice.
std::string TAbiturBelegPruefer::AbiturfachKette() const {
    std::vector<std::string> nummern;
    for (int n : abiturfaecher_) nummern.push_back(std::to_string(n));
    std::sort(nummern.begin(), nummern.end());
    std::string kette;
    for (const auto& n : nummern) kette += n;
    return kette;
}

// The first row with this key wins. The pointer leads into plan_ and must not be kept once the
// plan changes.
const PlanZeile* TAbiturBelegPruefer::Fach(std::string_view internKrz) const {
    for (const auto& z : plan_) {
        if (z.FachInternKrz == internKrz) return &z;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------ the offer

bool TAbiturBelegPruefer::IstDurchgehendeSprache(const PlanZeile& f) const {
    // The offer is matched by the school's internal key, not the statistic key. A subject that is
    // not in the offer gives false.
    return Enthaelt(sprachenDurchgehend_, f.FachInternKrz);
}
bool TAbiturBelegPruefer::IstEPhasenSprache(const PlanZeile& f) const {
    return Enthaelt(sprachenEPhase_, f.FachInternKrz);
}
bool TAbiturBelegPruefer::IstSpracheBisQ1(const PlanZeile& f) const {
    return Enthaelt(sprachenBisQ1_, f.FachInternKrz);
}
bool TAbiturBelegPruefer::IstDurchgehendesFach(const PlanZeile& f) const {
    return Enthaelt(faecherDurchgehend_, f.FachInternKrz);
}
bool TAbiturBelegPruefer::IstProjektkursAngeboten(const PlanZeile& f, int hj) const {
    if (!IstHalbjahr(hj)) return false;
    // The first entry with the key decides.
    for (const auto& p : projektkurse_) {
        if (p.FachKrz == f.FachInternKrz) return p.Angeboten[static_cast<std::size_t>(hj - 1)];
    }
    return false;
}

// ------------------------------------------------------------------------------- grouping

void TAbiturBelegPruefer::BildeListen() {
    listen_ = {};
    auto& L = listen_;
    const std::string ersterJahrgang = std::to_string(ersterEPhasenJahrgang_);
    for (auto& z : plan_) {
        // Clears marks from an earlier run; FasseGleicheFaecherZusammen sets them anew.
        z.Multi = false;
        const PlanZeile* f = &z;
        const auto& g = z.Fachgruppe;
        const auto& krz = z.FachStatKrz;
        // This chain puts a row into one list at most, with project courses first, whatever their
        // group. The tests after it are independent, so a row can also appear in further lists.
        if (krz == "PX")
            L.ListeProjektkurse.push_back(f);
        else if (g == "D")
            L.ListeDeutsch.push_back(f);
        else if (g == "FS") {
            // Compared as text, which follows the order of the years because both have two digits.
            // Years before "05", and an empty one, count as newly begun.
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

        // The keys for these subjects differ by school form. At a BK school only GL is collected,
        // so ListeAF2 there equals ListeGeschichte.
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

        // Only subjects that are not languages themselves; FachHinzufuegen has replaced an empty
        // teaching language with "D".
        if (z.Unterrichtssprache != "D" && !z.Fremdsprache) L.ListeBilingual.push_back(f);
        // One half-year from 3 onwards is enough, so a row that changes its course kind can be in
        // more than one of these lists.
        if (IstEinerInQPhase(z, IstLKKursart)) L.ListeLK.push_back(f);
        if (IstEinerInQPhase(z, IstGKKursart)) L.ListeGK.push_back(f);
        if (IstEinerInQPhase(z, IstZKKursart)) L.ListeZusatzkurse.push_back(f);
        if (z.Abiturfach > 0) L.ListeAbiturfaecher.push_back(f);
    }
    // Built after the loop because the lists they join must be complete.
    L.ListeAF1 = Verbinde({L.ListeDeutsch, L.ListeFSFortgefuehrt, L.ListeFSNeu, L.ListeKunstMusik,
                           L.ListeMusikErgaenzung});
    L.ListeAF2 =
        Verbinde({L.ListeGeschichte, L.ListeSozialwiss, L.ListeWeitereGW, L.ListePhilosophie});
    L.ListeAF3 = Verbinde({L.ListeMathematik, L.ListeNW, L.ListeWN});
}

void TAbiturBelegPruefer::FasseGleicheFaecherZusammen() {
    // Marks rows that share a statistic key with a bilingual row, so that they can fill each
    // other's gaps. If a subject is taught in German in 1 to 2 and bilingually in 3 to 6,
    // IstBelegt over 1 to 6 then holds for both rows. Needs ListeBilingual from BildeListen.
    for (const PlanZeile* bilingual : listen_.ListeBilingual) {
        bool gesetzt = false;
        for (auto& z : plan_) {
            if (&z == bilingual || z.Multi || z.FachStatKrz != bilingual->FachStatKrz) continue;
            z.Multi = true;
            gesetzt = true;
        }
        // The lists give read-only access, so the bilingual row is marked through its position in
        // the plan.
        if (gesetzt) plan_[static_cast<std::size_t>(bilingual->LfdNr - 1)].Multi = true;
    }
}

// ------------------------------------------------------------------------------- counting

void TAbiturBelegPruefer::Zaehlen() {
    kurse_.fill(0);
    stunden_.fill(0.0);
    gksKurse_.fill(0);
    gkKurse_.fill(0);
    jahresstundensumme_ = 0;
    // Kept across all rows, so only one project course in the whole plan gets the extra credit.
    bool projektkursAngerechnet = false;
    for (const auto& z : plan_) {
        for (int hj = 1; hj <= AnzahlHalbjahre; ++hj) {
            const auto& ka = z.Kursart(hj);
            // Half-years of kind AT add neither hours nor a course.
            if (ka.empty() || ka == kursart::AT) continue;
            // Added before the tests for VX and PX, so their hours count even where they do not
            // count as a course.
            stunden_[hj] += z.Wochenstunden(hj);
            if (z.FachStatKrz == "VX") continue;
            if (z.FachStatKrz != "PX") {
                ++kurse_[hj];
                continue;
            }
            // A project course counts as a course in a half-year it continues into the next;
            // the first such course also gets its second half-year credited.
            if (hj < 3 || hj > 5 || !IstBelegt(z, hj, hj + 1) || bllArt_ == "P") continue;
            // A project course in 3 and 4 counts once in each: at 3 it continues and also credits
            // 4, at 4 it does not continue. With the BLL kind P it adds no course. Stopping at 5
            // keeps hj + 1 within the plan.
            ++kurse_[hj];
            if (!projektkursAngerechnet) {
                ++kurse_[hj + 1];
                projektkursAngerechnet = true;
            }
        }
    }
}

void TAbiturBelegPruefer::BerechneJahresstundensumme() {
    double summe = 0;
    for (int hj = 1; hj <= AnzahlHalbjahre; ++hj) summe += stunden_[hj];
    // Two half-years make a year, so half the sum is taken: six half-years of 34 hours give 102.
    // Zaehlen must have run before.
    jahresstundensumme_ = summe * 0.5;
}

// ---------------------------------------------------------------------------- plan queries

bool TAbiturBelegPruefer::JedesHalbjahr(const PlanZeile& f, int a, int b, bool merged,
                                        bool (*test)(std::string_view, std::string_view),
                                        std::string_view ohne) const {
    // With merged set, a marked row may be helped by any row with the same base subject, and a
    // different one in each half-year. Without the mark or without merged only the row itself
    // counts. An empty range, with a greater than b, gives true.
    const bool gleicheArt = merged && f.Multi;
    for (int hj = a; hj <= b; ++hj) {
        bool bestanden = test(f.Kursart(hj), ohne);
        if (!bestanden && gleicheArt) {
            for (const auto& z : plan_) {
                if (z.Basisfach == f.Basisfach && test(z.Kursart(hj), ohne)) {
                    bestanden = true;
                    break;
                }
            }
        }
        if (!bestanden) return false;
    }
    return true;
}

bool TAbiturBelegPruefer::IstBelegt(const PlanZeile& f, int a, int b, std::string_view ohne) const {
    return JedesHalbjahr(f, a, b, true, IstBelegteKursart, ohne);
}
bool TAbiturBelegPruefer::IstSchriftlich(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, true, IstSchriftlicheKursart);
}
bool TAbiturBelegPruefer::IstMuendlich(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, true, IstMuendlicheKursart);
}
// From here on the tests look at this row alone. A subject split over two marked rows can satisfy
// IstBelegt for 1 to 6 and still fail here.
bool TAbiturBelegPruefer::IstDurchgehend(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, false, IstBelegteKursart);
}
bool TAbiturBelegPruefer::IstSchriftlichEinzeln(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, false, IstSchriftlicheKursart);
}
bool TAbiturBelegPruefer::IstLK(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, false, IstLKKursart);
}
bool TAbiturBelegPruefer::IstGKS(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, false, IstGKSKursart);
}
bool TAbiturBelegPruefer::IstGK(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, false, IstGKKursart);
}
bool TAbiturBelegPruefer::IstZK(const PlanZeile& f, int a, int b) const {
    return JedesHalbjahr(f, a, b, false, IstZKKursart);
}

// Looks for two half-years in a row: for 3 to 6 it tries 3 and 4, 4 and 5, 5 and 6. With a equal
// to b there is no pair and the answer is false.
bool TAbiturBelegPruefer::HatFolgehalbjahre(const PlanZeile& f, int a, int b) const {
    for (int hj = a; hj < b; ++hj) {
        if (IstDurchgehend(f, hj, hj + 1)) return true;
    }
    return false;
}

// Counts this row's own half-years; gaps do not matter and marked rows do not help.
int TAbiturBelegPruefer::AnzahlBelegt(const PlanZeile& f, int a, int b,
                                      std::string_view ohne) const {
    int n = 0;
    for (int hj = a; hj <= b; ++hj) {
        if (IstBelegteKursart(f.Kursart(hj), ohne)) ++n;
    }
    return n;
}

// Gives 0 when there is none, which is not a valid half-year.
int TAbiturBelegPruefer::ErsterZK(const PlanZeile& f) const {
    for (int hj = 3; hj <= AnzahlHalbjahre; ++hj) {
        if (f.Kursart(hj) == kursart::ZK) return hj;
    }
    return 0;
}

bool TAbiturBelegPruefer::HatAbiturfach(const PlanZeile& f,
                                        std::initializer_list<int> nummern) const {
    return std::find(nummern.begin(), nummern.end(), f.Abiturfach) != nummern.end();
}

std::string TAbiturBelegPruefer::Unterrichtssprache(const PlanZeile& f) const {
    // A language row with the default "D" answers with its own letter, so "E5" gives "E".
    if (f.Fremdsprache && f.Unterrichtssprache == "D") return f.FachStatKrz.substr(0, 1);
    return f.Unterrichtssprache;
}

// ------------------------------------------------------------------------ list quantifiers

bool TAbiturBelegPruefer::EinerBelegt(const FachListe& l, int a, int b,
                                      std::string_view ohne) const {
    // One entry must cover the whole range. JedesHalbjahrBelegt below lets the entries take turns:
    // with one language in 1 to 2 and another in 3 to 6 it gives true for 1 to 6, this one false.
    return std::any_of(l.begin(), l.end(),
                       [&](const PlanZeile* f) { return IstBelegt(*f, a, b, ohne); });
}

bool TAbiturBelegPruefer::EinerSchriftlich(const FachListe& l, int a, int b) const {
    return std::any_of(l.begin(), l.end(),
                       [&](const PlanZeile* f) { return IstSchriftlich(*f, a, b); });
}

bool TAbiturBelegPruefer::AlleSchriftlich(const FachListe& l, int a, int b) const {
    // all_of is true for an empty list, so that case is excluded first.
    return !l.empty() && std::all_of(l.begin(), l.end(),
                                     [&](const PlanZeile* f) { return IstSchriftlich(*f, a, b); });
}

bool TAbiturBelegPruefer::JedesHalbjahrBelegt(const FachListe& l, int a, int b) const {
    if (l.empty()) return false;
    for (int hj = a; hj <= b; ++hj) {
        if (!EinerBelegt(l, hj, hj)) return false;
    }
    return true;
}

bool TAbiturBelegPruefer::EinerZK(const FachListe& l, int a, int b) const {
    return std::any_of(l.begin(), l.end(), [&](const PlanZeile* f) { return IstZK(*f, a, b); });
}

bool TAbiturBelegPruefer::SpracheBelegt(const std::vector<std::string>& buchstaben, int a,
                                        int b) const {
    bool belegt = false;
    for (const auto& buchstabe : buchstaben) {
        // An exact internal key comes first; otherwise the first language row whose key begins
        // with the letter is taken.
        const PlanZeile* gefunden = Fach(buchstabe);
        if (!gefunden) {
            for (const auto& z : plan_) {
                if (z.Fremdsprache && BeginntMitOhneGrossKlein(z.FachInternKrz, buchstabe)) {
                    gefunden = &z;
                    break;
                }
            }
        }
        // Every letter needs a row in the plan, and one missing letter makes the whole answer
        // false. Of the rows found, only one has to be taken over the whole range.
        if (!gefunden) return false;
        if (IstBelegt(*gefunden, a, b)) belegt = true;
    }
    return belegt;
}

// Keeps the first row for each statistic key, in the order of the list.
FachListe TAbiturBelegPruefer::OhneDoppelteStatistik(const FachListe& l) const {
    FachListe ergebnis;
    for (const PlanZeile* f : l) {
        const bool schonDa = std::any_of(ergebnis.begin(), ergebnis.end(), [&](const PlanZeile* e) {
            return e->FachStatKrz == f->FachStatKrz;
        });
        if (!schonDa) ergebnis.push_back(f);
    }
    return ergebnis;
}

void TAbiturBelegPruefer::PruefeMehrfachbelegung(const FachListe& l, bool nurSprache,
                                                 bool ohneHalbjahr) {
    // Each pair is compared once, so three matching rows can give three messages. With
    // ohneHalbjahr set, a pair is reported even if its rows never meet in a half-year.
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

void TAbiturBelegPruefer::MeldungEintragen(std::string_view code, std::string_view ersatztext) {
    // Text, group and sort number are filled before the lookup, so they stand as they are for
    // school forms without a catalogue.
    TWevoMessageRec m{std::string(code), std::string(ersatztext),
                      std::string(meldungsgruppe::Belegung), 0};
    if (HatKatalog()) katalog_.HoleMeldung(code, m.Fehlertext, m.Fehlergruppe, m.Sortierung);
    meldungen_.push_back(std::move(m));
}

void TAbiturBelegPruefer::MeldungMitTextEintragen(std::string_view code, std::string_view text) {
    TWevoMessageRec m{std::string(code), {}, std::string(meldungsgruppe::Belegung), 0};
    if (HatKatalog()) katalog_.HoleMeldung(code, m.Fehlertext, m.Fehlergruppe, m.Sortierung);
    // Set after the lookup so that the caller's text, for example with the subject names, replaces
    // the catalogue text while group and sort number come from the catalogue.
    m.Fehlertext = std::string(text);
    meldungen_.push_back(std::move(m));
}

void TAbiturBelegPruefer::SpeichereMeldungen() {
    // The pupil's old messages are deleted and the new ones written in one transaction, so that a
    // run replaces them as a whole. Needs a connection; Pruefen checks for it.
    sql::Transaction t(*db_);
    LoescheMeldungen(*db_, schueler_.SchuelerID);
    for (const auto& m : meldungen_) SpeichereMeldung(*db_, schueler_.SchuelerID, m);
    t.commit();
}

// ------------------------------------------------------------------------------ the run

void TAbiturBelegPruefer::Pruefen() {
    meldungen_.clear();
    // BildeListen has to come before Zaehlen: it clears the Multi marks, which Zaehlen reads
    // through IstBelegt.
    BildeListen();
    Zaehlen();
    if (IstWB()) {
        if (pruefPhase_ > 2)
            PruefeQPhaseWB();
        else
            PruefeEPhaseWB();
    } else {
        // Comes after the counting, which therefore works on single rows, and before the rules,
        // which need the marks. At a WB school rows are not merged.
        FasseGleicheFaecherZusammen();
        if (pruefPhase_ > 2)
            PruefeGesamtlaufbahn();
        else
            PruefeEPhase();
    }
    // Without a connection the messages remain only in meldungen_.
    if (db_) SpeichereMeldungen();
}

}  // namespace wevo
