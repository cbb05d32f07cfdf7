#pragma once
// The student's record and course plan as the plan module holds them: the rows
// Schuelerzeilen, Planzeilen, Pruefplan and Schuldaten, the rules that keep a plan
// consistent while it is edited, the preparation of a student, the cell states of the planning
// grid and the write-up of course types into later half-years.
//
// One edit of a plan row: PlanBearbeiten, Setze… (a course type of Q1.1 … Q2.2 is carried into
// the later half-years), PlanSpeichern (the row cleaned up, the row and the student-row updates
// it causes in one transaction, then Pruefplan and the cell states refreshed).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/Planzeilen.h"
#include "regulations/Halbjahr.h"
#include "sql/Connection.h"

namespace wevo {

class SprachenfolgenPruefer;
class Kombinationsregeln;
class Zellzustaende;

// The program-wide objects the plan rules talk to; they outlive the plan module.
struct PlanPartner {
    SprachenfolgenPruefer& Sprachenfolge;
    Kombinationsregeln& Kombinationen;
    Kombinationsregeln& Profil;
    Zellzustaende& Zellen;
};

// A value the user entered that the plan module refuses; the row stays in edit.
class EingabeFehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The dates a saved plan change sets to today, each under its own setting of the user: the
// counselling date and the return date.
struct AutomatischeDaten {
    bool Beratung = false;
    bool Ruecklauf = false;
};

// A key and its shown text (the in-memory lookup tables).
struct Auswahl {
    std::string Krz;
    std::string Klartext;
};

// The fields of a plan row besides the course types whose read-only state the grid sets from
// the cell states.
enum class PlanFeld { AbiturFach, FS_BeginnJg };

class PlanModul {
  public:
    PlanModul(sql::Connection& Verbindung, PlanPartner partner);

    sql::Connection& Verbindung;

    // ------------------------------------------------------------------------------ state
    int Sprachfolgemodus = 0;        // 0 language columns free, 1 fixed by the school
    std::string AenderungenErlaubt;  // digits of the half-years the student may change
    std::string AktuellePruefPhase;  // "E1", "E2" or "G" after each cell-state computation
    // The Abitur-subject numbers found by the last check run, sorted ("12", "1234", …).
    std::string AbiturfachKette;
    // Today's date as "YYYY-MM-DD"; tests set their own day.
    std::function<std::string()> Heute;
    // "Nur belegte Fächer zeigen": ZeileSichtbar decides which rows show.
    bool NurBelegteFaecher = false;

    // Lookup tables: language-order choices and start-grade choices ("ab Jg.").
    std::vector<Auswahl> SprachenfolgeAuswahl;
    std::vector<Auswahl> BeginnJahrgangAuswahl;
    std::vector<std::string> SekIJahrgaenge;
    std::vector<std::string> SpaetbeginnJahrgaenge;

    // --------------------------------------------------------------------------- rows
    SchuldatenZeile Schuldaten;
    Zeilenmenge<SchuelerZeile> Schuelerzeilen;
    Zeilenmenge<SchuelerFachZeile> Planzeilen;
    // The plan for the checks and the cell states, refreshed after every save and write-up.
    std::vector<SchuelerFachZeile> Pruefplan;

    // Reads the school row; in a student file ("WeVO" + digit in Schulnr) also the
    // language-sequence mode and the changeable half-years. False for any other file.
    bool LiesDateiEinstellungen();
    void OeffneSchuldaten();

    // ------------------------------------------------------------------------ students
    void OeffneSchueler();
    void SchuelerBearbeiten();
    void SchuelerEinfuegen();
    void SchuelerSpeichern();
    void SchuelerVerwerfen();
    SchuelerZeile& SchuelerPuffer() { return Schuelerzeilen.Bearbeitung(); }
    // The open student (the current row of Schuelerzeilen); throws when there is none.
    const SchuelerZeile& Schueler() const { return Schuelerzeilen.Aktuell(); }

    // ------------------------------------------------------------------------ plan rows
    void OeffnePlan(std::int64_t schuelerId);
    void OeffnePruefPlan(std::int64_t schuelerId);
    void PlanBearbeiten();
    // Sets a field of the edited row; the course types of the Q-phase run their change rule.
    void SetzeKursart(Halbjahr h, Text wert);
    void SetzeFeld(PlanTextFeld feld, Text wert);
    void SetzeAbiturFach(Zahl wert);
    // Saves the edited row and what it sets off in one transaction: the dates `daten` names
    // follow the change, and with `zeitstempel` the student's time stamp is set too.
    void PlanSpeichern(AutomatischeDaten daten = {},
                       const std::optional<std::string>& zeitstempel = std::nullopt);
    void PlanVerwerfen();
    const SchuelerFachZeile& Plan() const { return Planzeilen.Aktuell(); }
    // Whether the student may not change the cell of the current row; lifted while a row is
    // in edit.
    bool NurLesen(Halbjahr h) const { return schreibschutz_.kursarten[h]; }
    bool NurLesen(PlanFeld f) const { return schreibschutz_.feld(f); }
    void SetzeNurLesen(Halbjahr h, bool r) { schreibschutz_.kursarten[h] = r; }
    void SetzeNurLesen(PlanFeld f, bool r) { schreibschutz_.feld(f) = r; }

    // "Nur belegte Fächer zeigen": whether the grid shows the row.
    bool ZeileSichtbar(const SchuelerFachZeile& row) const;

    // Sets the dates `daten` names to today; true when one of them changed.
    bool FolgeAutomatischenDaten(SchuelerZeile& schueler, AutomatischeDaten daten) const;

    // ---------------------------------------------------------------- preparing a student
    void SchuelerVorbereiten(std::int64_t schuelerId, bool nurFaecher);
    int FehlendeFaecherErgaenzen(std::int64_t schuelerId);
    void SprachenfolgeLaden(std::int64_t schuelerId);
    void SchulformJahrgaengeSetzen(std::string_view kuerzel);

    // ------------------------------------------------------------- classification rules
    std::string PruefOrdnungKurzform(std::string_view pruefOrdnung) const;
    static bool IstReligion(std::string_view statistikKrz);
    bool IstSekIJahrgang(std::string_view jahrgang) const;
    bool IstSpaetbeginnJahrgang(std::string_view jahrgang) const;
    bool IstSpaetbeginnendeSprache(const SchuelerFachZeile& row) const;
    bool HatBekanntenSprachbeginn(const SchuelerFachZeile& row) const;
    bool KannErstesAbiturfachSein(const SchuelerFachZeile& row) const;
    static int Aenderungsstatus(const Text& aendern);
    // The start grade as the "ab Jg." column shows it (BeginnJahrgangAuswahl), empty when not
    // listed.
    std::string BeginnJahrgangText(const SchuelerFachZeile& row) const;

    // ------------------------------------------------------------------ cell states
    void KombinationsregelnLaden();
    void BerechneZellzustaende();
    void BerechneFachzustand(const SchuelerFachZeile& row);

    // --------------------------------------------------------------------- write-up
    void KursartenHochschreiben(std::int64_t schuelerId, Halbjahr von, bool ohneNeuberechnung,
                                Halbjahr bis);
    bool HatQ12Belegung(std::int64_t schuelerId, std::string_view statistikKrz);
    void MerkeAenderung(std::string_view column, sql::Value value);
    void SchreibeGemerkteAenderungen(std::int64_t zeilenId);

    PlanPartner Partner;

  private:
    // Refuses points outside 0 … 15 and gives a new student a free key.
    void pruefeSchuelerzeile();
    // Empties what a saved plan row must not keep (blank course types, marks of empty cells).
    void bereinigePlanzeile();
    // What a saved plan row sets off, in memory: the notes of the combination rules, the void
    // Abitur results, the check plan and the cell states; and the student row written with the
    // automatic dates, the void admission and the time stamp.
    void folgenDesSpeicherns(AutomatischeDaten daten,
                             const std::optional<std::string>& zeitstempel);
    void speichereZeitstempel(std::int64_t schuelerId, const std::string& zeitstempel);
    // A course type chosen in Q1.1 carried into the later half-years.
    void folgeKursartQ11();
    std::string schulformKrz() const;
    void korrigierePruefOrdnung();
    static void vergissAbiturergebnisse(SchuelerFachZeile& row);
    // A course type chosen in Q1.2 … Q2.2: the Abitur subject and the other advanced courses
    // it voids, the second half of a project course.
    void wendeKursartAenderungAn(Halbjahr h);
    int lkAbiturfach(const SchuelerFachZeile& row) const;
    void setzeFolgezelle(SchuelerFachZeile& row, Halbjahr h, const Text& wert);
    void entferneLK(SchuelerFachZeile& row, Halbjahr ausser);
    bool lkReichtBisQ22(const SchuelerFachZeile& row) const;
    std::string bilingualeSpracheVon(std::int64_t schuelerId) const;
    // Whether the student may not change the cell by hand, as the cell states last computed
    // say. No rule that follows an edit writes such a cell.
    bool zelleGesperrt(const std::string& fachKrz, Halbjahr h) const;
    // The half-years of a row the student may not change for a reason other than an unknown
    // language start: not open to changes, not offered, blocked by a forbidden combination.
    ProHalbjahr<bool> gesperrteHalbjahre(const SchuelerFachZeile& row) const;
    void meldeBelegung(const SchuelerFachZeile& row);
    void meldeSprachpaare();
    void FachHochschreiben(const SchuelerFachZeile& row, Halbjahr von, Halbjahr bis);
    // History or social sciences as additional courses in Q2.1 and Q2.2 for a student who
    // dropped the subject.
    void ZusatzkursHochschreiben(const SchuelerFachZeile& row, Halbjahr von, bool geQ12, bool swQ12,
                                 Halbjahr bis);
    void setzeHochgeschrieben(const SchuelerFachZeile& row, Halbjahr h, sql::Value wert);

    // The read-only cells of the current row, and while it is in edit the ones it had before.
    struct Schreibschutz {
        ProHalbjahr<bool> kursarten;
        bool abiturFach = false;
        bool beginnJg = false;
        bool& feld(PlanFeld f) { return f == PlanFeld::AbiturFach ? abiturFach : beginnJg; }
        bool feld(PlanFeld f) const { return f == PlanFeld::AbiturFach ? abiturFach : beginnJg; }
    };
    void hebeSchreibschutzAuf();
    void stelleSchreibschutzWiederHer();

    Schreibschutz schreibschutz_;
    Schreibschutz gemerkterSchreibschutz_;
    std::int64_t planAlteId_ = 0;
    std::vector<std::string> gemerkteSpalten_;
    std::vector<sql::Value> gemerkteWerte_;
};

}  // namespace wevo
