#pragma once
// The course-enrollment checker: checks one student's course plan against the enrollment rules
// of the school form and stores one message per broken rule.
//
// A caller uses it in this order:
//   Belegpruefer p(schulformKrz, katalog, angebot);
//   p.Zuruecksetzen(bllArt); p.SetzePruefOrdnung(po); p.SetzeLetztesHalbjahr(EF1 | EF2 | Q22);
//   p.FachHinzufuegen(angaben) for every plan row, in the order of the plan query;
//   p.SetzeSchuelerangaben(schueler); p.Pruefen();
//   read Meldungen(), Kurse(hj), Stunden(hj), AnrechenbareKurse(), AbiturfachKette(), ...
// The checker reads and writes no database: the caller hands in the school's offer and stores
// the messages.
//
// What rule groups use (every group is a member function in a file of its own; the friend
// classes below are the place for a group's own helpers):
//   - the plan rows: Plan(), Fach(internKrz); fields of PlanZeile, cells via KursartIn(hj),
//     weekly hours via Wochenstunden(hj);
//   - the subject lists: listen_ (ListeDeutsch … ListeAF3), joined with Verbinde({…});
//   - plan queries on one row: IstBelegt, IstDurchgehend, IstSchriftlich, IstSchriftlichEinzeln,
//     IstMuendlich, IstLK, IstGKS, IstGK, IstZK, HatFolgehalbjahre, AnzahlBelegt, ErsterZK,
//     HatAbiturfach, Unterrichtssprache;
//   - list quantifiers: EinerBelegt, EinerSchriftlich, AlleSchriftlich, JedesHalbjahrBelegt,
//     EinerZK, SpracheBelegt, OhneDoppelteStatistik, PruefeMehrfachbelegung;
//   - the school offer: IstDurchgehendeSprache, IstEPhasenSprache, IstSpracheBisQ1,
//     IstDurchgehendesFach, IstProjektkursAngeboten;
//   - the student's data: schueler_ (Schuelerangaben), BLLArt(), PruefOrdnung(), LetztesHalbjahr();
//   - counts: kurse_[hj], stunden_[hj], gksKurse_[hj], gkKurse_[hj] (written by the groups that
//     fill them), BerechneJahresstundensumme(), AnrechenbareKurse();
//   - reporting: MeldungEintragen(code, fallback text), MeldungMitTextEintragen(code, text).

#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/Kurszaehler.h"
#include "regulations/Halbjahr.h"
#include "regulations/Kursart.h"
#include "regulations/Meldungskatalog.h"
#include "regulations/Vokabular.h"

namespace wevo {

// One subject of the student's plan as the checker keeps it in memory.
struct PlanZeile {
    int LfdNr = 0;
    long long Fach_ID = 0;
    std::string FachStatKrz;      // effective statistics key
    std::string FachStatKrzOrig;  // statistics key as passed, upper-cased
    std::string FachInternKrz;    // the key by which rules address the row
    std::string Fachname;
    std::string Fachgruppe;          // subject group, or "VX" / "PX"
    std::string Basisfach;           // effective statistics key, for languages its first letter
    std::string Unterrichtssprache;  // "D" when not given
    std::string BeginnJahrgang;      // normalized begin year of a language ("05" … "11")
    std::string SprachenFolge;
    bool Fremdsprache = false;
    std::string Leitfach1Krz;
    std::string Leitfach2Krz;
    Kursarten KA;         // course types EF.1 … Q2.2
    ProHalbjahr<int> WS;  // weekly hours of the taken half-years
    int Abiturfach = 0;
    bool Multi = false;  // merged with the rows of the same kind of subject
    std::string Aufgabenfeld;

    wevo::Kursart KursartIn(Halbjahr hj) const { return KA[hj]; }
    int Wochenstunden(Halbjahr hj) const { return WS[hj]; }
};

// An ordered set of plan rows (plan order, no duplicates).
using FachListe = std::vector<const PlanZeile*>;

// Appends the members of each further list that are not yet present.
FachListe Verbinde(std::initializer_list<std::reference_wrapper<const FachListe>> listen);
bool Enthaelt(const FachListe& liste, const PlanZeile* fach);

struct FachListen {
    FachListe ListeDeutsch;
    FachListe ListeFSFortgefuehrt;
    FachListe ListeFSNeu;
    FachListe ListeKunstMusik;
    FachListe ListeMusikErgaenzung;
    FachListe ListeMathematik;
    FachListe ListeNW;
    FachListe ListeWN;
    FachListe ListeReligion;
    FachListe ListeSport;
    FachListe ListeVertiefung;
    FachListe ListeProjektkurse;
    FachListe ListeGeschichte;
    FachListe ListeSozialwiss;
    FachListe ListeWeitereGW;
    FachListe ListePhilosophie;
    FachListe ListeBilingual;
    FachListe ListeLK;
    FachListe ListeGK;
    FachListe ListeZusatzkurse;
    FachListe ListeAbiturfaecher;
    FachListe ListeAF1;
    FachListe ListeAF2;
    FachListe ListeAF3;
};

// What the caller hands over for one plan row (strings trimmed by the caller).
struct FachAngaben {
    long long FachID = 0;
    std::string StatistikKrz;
    std::string FachKrz;  // internal key
    std::string Fachname;
    std::string Fachgruppe;
    std::string Unterrichtssprache;
    std::string IstSprache;  // "J" or "+" for a foreign language
    std::string Sprachenfolge;
    std::string Leitfach1;
    std::string Leitfach2;
    std::string BeginnJg;  // FS_BeginnJg as typed
    Kursarten Belegung;    // course types EF.1 … Q2.2
    // Some Q-phase cell is stored as "VTF" (see VertiefungsfachKennung).
    bool AlsVertiefungsfachGekennzeichnet = false;
    // Some Q-phase cell is stored as "ZK" exactly, in upper case.
    bool ZusatzkursGespeichert = false;
    int E1_WStd = 0;
    int E2_WStd = 0;
    int Q_WStd = 0;
    int Abiturfach = 0;
};

// Reads a row's six stored course types (trimmed, EF.1 … Q2.2) into its course types and the
// two marks that look at the stored spelling.
void SetzeGespeicherteKursarten(FachAngaben& fach, const ProHalbjahr<std::string>& gespeichert);

// The student's data the rules need besides the plan.
struct Schuelerangaben {
    long long SchuelerID = 0;
    bool ZweiteFSBestaetigt = false;               // FS2_SekI_manuell = "J"
    std::string LateinBeginn;                      // "05" … "09" or empty
    bool Feststellungspruefung = false;            // assessment exam in the mother tongue
    std::string Bilingual = "-";                   // letter of the bilingual language, or "-"
    std::vector<std::string> SpaeteSprachFaecher;  // internal keys of the late languages
    std::vector<std::string> SpaeteSprachen;       // letters
    std::vector<std::string> FrueheSprachen;       // letters
    std::vector<std::string> SekISprachen;  // letters of the languages begun in years 5 … 9
};

// One subject of the school's offer: its internal key, statistics key, whether it is a foreign
// language, and the half-years it is offered in (flag "J").
struct Fachangebot {
    std::string FachKrz;
    std::string StatistikKrz;
    bool IstSprache = false;
    ProHalbjahr<bool> Angeboten;
};

// The offer of one project course: its internal key and the half-years offered.
struct ProjektkursAngebot {
    std::string FachKrz;
    ProHalbjahr<bool> Angeboten;
};

// Splits a key list "a;b;c" into its entries, leaving out empty ones.
std::vector<std::string> TeileSchluesselliste(std::string_view liste);

class Belegpruefer {
  public:
    // The catalogue must outlive the checker; without an offer no subject counts as offered.
    Belegpruefer(std::string_view schulformKrz, const Meldungskatalog& katalog,
                 const std::vector<Fachangebot>& angebot = {});

    // ---- preparing a check
    // Replaces the school's offer (the subjects of the file, in table order).
    void SetzeAngebot(const std::vector<Fachangebot>& angebot);
    void Zuruecksetzen(std::string_view bllArt);
    void SetzePruefOrdnung(std::string_view pruefOrdnung);
    // The check covers EF.1 only (EF1), EF.1 and EF.2 at a WB school (EF2), or the whole course.
    void SetzeLetztesHalbjahr(Halbjahr hj) { letztesHalbjahr_ = hj; }
    void FachHinzufuegen(const FachAngaben& fach);
    void SetzeSchuelerangaben(const Schuelerangaben& schueler);

    // Runs the rules of the school form and phase; the messages stay in memory (Meldungen()).
    void Pruefen();

    // ---- results
    const Pruefmeldungen& Meldungen() const { return meldungen_; }
    int Kurse(Halbjahr hj) const { return kurse_[hj]; }
    double Stunden(Halbjahr hj) const { return stunden_[hj]; }
    int GKSKurse(Halbjahr hj) const { return gksKurse_[hj]; }
    int GKKurse(Halbjahr hj) const { return gkKurse_[hj]; }
    double Jahresstundensumme() const { return jahresstundensumme_; }
    int AnrechenbareKurse() const { return zaehler_.Anrechenbar(); }
    int AnzahlEPhasenFaecher() const { return zaehler_.EPhasenFaecher(); }
    std::string AbiturfachKette() const;

    // ---- settings
    const std::string& Schulform() const { return schulform_; }
    const std::string& PruefOrdnung() const { return pruefOrdnung_; }
    int ErsterEPhasenJahrgang() const { return ersterEPhasenJahrgang_; }
    Halbjahr LetztesHalbjahr() const { return letztesHalbjahr_; }
    const std::string& BLLArt() const { return bllArt_; }
    const Schuelerangaben& Schueler() const { return schueler_; }

    // ---- the plan and its lists
    const std::deque<PlanZeile>& Plan() const { return plan_; }
    // The plan row with this internal key, or null.
    const PlanZeile* Fach(std::string_view internKrz) const;
    const FachListen& Listen() const { return listen_; }

    // ---- the school offer (internal keys)
    const std::vector<std::string>& SprachenDurchgehend() const { return sprachenDurchgehend_; }
    const std::vector<std::string>& SprachenEPhase() const { return sprachenEPhase_; }
    const std::vector<std::string>& SprachenBisQ1() const { return sprachenBisQ1_; }
    const std::vector<std::string>& FaecherDurchgehend() const { return faecherDurchgehend_; }
    const std::vector<ProjektkursAngebot>& Projektkurse() const { return projektkurse_; }
    bool IstDurchgehendeSprache(const PlanZeile& f) const;
    bool IstEPhasenSprache(const PlanZeile& f) const;
    bool IstSpracheBisQ1(const PlanZeile& f) const;
    bool IstDurchgehendesFach(const PlanZeile& f) const;
    // A project course missing from the offer counts as not offered.
    bool IstProjektkursAngeboten(const PlanZeile& f, Halbjahr hj) const;

    // ---- plan queries over the half-years a … b (an empty range holds for all)
    // merged: a half-year counts when a row of the same kind of subject passes there
    bool IstBelegt(const PlanZeile& f, Halbjahr a, Halbjahr b, Kursart ohne = Kursart::Keine) const;
    bool IstSchriftlich(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    bool IstMuendlich(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    // the row's own cells only
    bool IstDurchgehend(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    bool IstSchriftlichEinzeln(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    bool IstLK(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    bool IstGKS(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    bool IstGK(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    bool IstZK(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    bool HatFolgehalbjahre(const PlanZeile& f, Halbjahr a, Halbjahr b) const;
    int AnzahlBelegt(const PlanZeile& f, Halbjahr a, Halbjahr b,
                     Kursart ohne = Kursart::Keine) const;
    // The first Q-phase half-year with an additional course, if any.
    std::optional<Halbjahr> ErsterZK(const PlanZeile& f) const;
    bool HatAbiturfach(const PlanZeile& f, std::initializer_list<int> nummern) const;
    std::string Unterrichtssprache(const PlanZeile& f) const;

    // ---- list quantifiers
    bool EinerBelegt(const FachListe& l, Halbjahr a, Halbjahr b,
                     Kursart ohne = Kursart::Keine) const;
    bool EinerSchriftlich(const FachListe& l, Halbjahr a, Halbjahr b) const;
    bool AlleSchriftlich(const FachListe& l, Halbjahr a, Halbjahr b) const;
    bool JedesHalbjahrBelegt(const FachListe& l, Halbjahr a, Halbjahr b) const;
    bool EinerZK(const FachListe& l, Halbjahr a, Halbjahr b) const;
    bool SpracheBelegt(const std::vector<std::string>& buchstaben, Halbjahr a, Halbjahr b) const;
    FachListe OhneDoppelteStatistik(const FachListe& l) const;

    // Reports "MEHRFACH" for every pair of the list with the same statistics key (nurSprache:
    // the same language) that share a taken half-year (ohneHalbjahr: whatever their half-years).
    void PruefeMehrfachbelegung(const FachListe& l, bool nurSprache, bool ohneHalbjahr);

    // ---- reporting
    void MeldungEintragen(std::string_view code, std::string_view ersatztext);
    void MeldungMitTextEintragen(std::string_view code, std::string_view text);

  private:
    friend class EPhasenRegeln;
    friend class GesamtlaufbahnRegeln;  // RegelnGesamtlaufbahn.cpp
    friend class WBRegeln;              // RegelnWB.cpp

    // rule groups, one file each
    void PruefeEPhase();          // EF.1, GY/GE/BK (RegelnEPhase.cpp)
    void PruefeGesamtlaufbahn();  // whole course, GY/GE/BK (RegelnGesamtlaufbahn.cpp)
    void PruefeEPhaseWB();        // WB, EF.1 or EF.2 by the last half-year (RegelnWB.cpp)
    void PruefeQPhaseWB();        // WB, Q-phase (RegelnWB.cpp)

    void BildeListen();
    void Zaehlen();
    void FasseGleicheFaecherZusammen();
    void BerechneJahresstundensumme();

    bool HatKatalog() const;
    bool IstWB() const;
    bool IstBK() const;
    // Every half-year a … b passes the test: with merged, in some row of the same kind.
    bool JedesHalbjahr(const PlanZeile& f, Halbjahr a, Halbjahr b, bool merged,
                       bool (*test)(Kursart k, Kursart ohne), Kursart ohne = Kursart::Keine) const;
    std::string NormalisierterBeginnJahrgang(const PlanZeile& z, const FachAngaben& fach) const;
    int StandardWochenstunden(const PlanZeile& z, Halbjahr hj, const FachAngaben& fach) const;

    const Meldungskatalog& katalog_;
    std::string schulform_;
    std::string pruefOrdnung_;
    int ersterEPhasenJahrgang_;
    Halbjahr letztesHalbjahr_ = Halbjahr::EF1;
    std::string bllArt_ = "K";
    Schuelerangaben schueler_;

    std::vector<std::string> sprachenDurchgehend_;
    std::vector<std::string> sprachenEPhase_;
    std::vector<std::string> sprachenBisQ1_;
    std::vector<std::string> faecherDurchgehend_;
    std::vector<ProjektkursAngebot> projektkurse_;

    std::deque<PlanZeile> plan_;  // a deque keeps row addresses stable while rows are added
    std::vector<int> abiturfaecher_;
    Kurszaehler zaehler_;
    FachListen listen_;

    ProHalbjahr<int> kurse_;
    ProHalbjahr<double> stunden_;
    ProHalbjahr<int> gksKurse_;
    ProHalbjahr<int> gkKurse_;
    double jahresstundensumme_ = 0;

    Pruefmeldungen meldungen_;
};

}  // namespace wevo
