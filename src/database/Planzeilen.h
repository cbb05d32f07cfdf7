#pragma once
// The typed rows of the student record, the course plan and the school row, and the small
// cursor that holds one row set in memory while it is browsed or edited.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regulations/Halbjahr.h"
#include "regulations/JaNein.h"
#include "sql/Connection.h"

namespace wevo {

// A text column (NULL = no value) and an integer column.
using Text = std::optional<std::string>;
using Zahl = std::optional<std::int64_t>;

// The text of a column, trimmed; NULL gives the empty text.
std::string Getrimmt(const Text& value);
inline bool IstLeer(const Text& value) {
    return Getrimmt(value).empty();
}
inline bool IstJa(const Text& flag) {
    return flag && *flag == "J";
}
inline bool IstEinerVon(std::string_view s, std::initializer_list<std::string_view> werte) {
    for (auto w : werte) {
        if (s == w) return true;
    }
    return false;
}

// A row of ABP_Schueler (Schuelerzeilen), every column.
struct SchuelerZeile {
    Zahl ID;
    Text Name, Vorname, Klasse, Geburtsdatum, GU_ID;
    Zahl Geschlecht;
    Text DatumBeratung, DatumRuecklauf;
    Zahl Matrik_ID;
    Text SPP, Bilingual, Latein, Sportattest, Kommentar, PruefOrdnung, EMail, Beratungslehrer,
        Zeitstempel, Gliederung, Konfession, Einsprachler_S1, BLL_Art;
    Zahl BLL_Punkte;
    Text Zulassung, FS2_SekI_manuell, PruefPhase;
    Zahl AnzK_E1, AnzK_E2, AnzK_Q1, AnzK_Q2, AnzK_Q3, AnzK_Q4;
    Zahl AnzS_E1, AnzS_E2, AnzS_Q1, AnzS_Q2, AnzS_Q3, AnzS_Q4;
    Text AnzK_Summe, AnzS_Summe;

    // Shown values derived from the row.
    std::string NameVorname() const;
    std::string GeschlechtText() const;
    std::string ZulassungText() const;
    std::string AnzeigeText() const;

    bool operator==(const SchuelerZeile&) const = default;
};

// A plan row of the open student: every stored column of ABP_SchuelerFaecher and the read-only
// columns joined from its subject (ABP_Faecher). Planzeilen and Pruefplan both hold
// these rows.
// (named apart from the checker's own in-memory plan row)
struct SchuelerFachZeile {
    Zahl ID, Schueler_ID, Fach_ID;
    Text FachKrz, FS_BeginnJg, Sprachenfolge;
    Text Kursart_E1, Kursart_E2, Kursart_Q1, Kursart_Q2, Kursart_Q3, Kursart_Q4;
    Text Punkte_E1, Punkte_E2, Punkte_Q1, Punkte_Q2, Punkte_Q3, Punkte_Q4;
    Text Konflikt_E1, Konflikt_E2, Konflikt_Q1, Konflikt_Q2, Konflikt_Q3, Konflikt_Q4;
    Zahl AbiturFach;
    Text Konflikt_AF, Bemerkungen;
    Zahl Sortierung;
    Text Fachgruppe;
    Zahl Aufgabenfeld;
    Text Aendern_E1, Aendern_E2, Aendern_Q1, Aendern_Q2, Aendern_Q3, Aendern_Q4;
    Text Markiert_Q1, Markiert_Q2, Markiert_Q3, Markiert_Q4;
    Zahl AbiPruefErgebnis;
    Text MdlPflichtPruefung;
    Zahl MdlPruefErgebnis;

    // joined from the subject, read only
    Text FachBez, StatistikKrz, USprache, IstFS, LeitfachKrz, Leitfach2Krz;
    JaNein E1, E2, Q1, Q2, Q3, Q4;  // offered in that half-year
    // may begin in the upper level; may be Abitur subject 1 … 4, 1 or 2; written in EF.1, EF.2;
    // oral only
    JaNein AlsNeueFSInSII, AF14_Moegl, AF12_Moegl, E1_S_M, E2_S_M, NurMuendlich;
    Zahl E1_WStd, E2_WStd, Q_WStd;

    std::int64_t Id() const { return ID.value_or(0); }
    // One character per half-year E1 … Q4: the first letter of the course type, a blank when
    // the cell is empty (with `leer` in place of the blank for the language pairs).
    std::string Kursartmuster(char leer = ' ') const;
};

// Per half-year (index 0 … 5 = E1 … Q4) the column of the plan row.
using PlanTextFeld = Text SchuelerFachZeile::*;
// Whether a text field is a stored column of ABP_SchuelerFaecher (the joined subject columns
// are not).
bool IstPlanSpalte(PlanTextFeld feld);
inline constexpr std::array<PlanTextFeld, 6> KursartFelder = {
    &SchuelerFachZeile::Kursart_E1, &SchuelerFachZeile::Kursart_E2, &SchuelerFachZeile::Kursart_Q1,
    &SchuelerFachZeile::Kursart_Q2, &SchuelerFachZeile::Kursart_Q3, &SchuelerFachZeile::Kursart_Q4};
// The course type of half-year `h` in a plan row.
inline Text& KursartIm(SchuelerFachZeile& zeile, Halbjahr h) {
    return zeile.*KursartFelder[Position(h)];
}
inline const Text& KursartIm(const SchuelerFachZeile& zeile, Halbjahr h) {
    return zeile.*KursartFelder[Position(h)];
}
inline constexpr std::array<PlanTextFeld, 6> PunkteFelder = {
    &SchuelerFachZeile::Punkte_E1, &SchuelerFachZeile::Punkte_E2, &SchuelerFachZeile::Punkte_Q1,
    &SchuelerFachZeile::Punkte_Q2, &SchuelerFachZeile::Punkte_Q3, &SchuelerFachZeile::Punkte_Q4};
inline constexpr std::array<PlanTextFeld, 6> KonfliktFelder = {
    &SchuelerFachZeile::Konflikt_E1, &SchuelerFachZeile::Konflikt_E2,
    &SchuelerFachZeile::Konflikt_Q1, &SchuelerFachZeile::Konflikt_Q2,
    &SchuelerFachZeile::Konflikt_Q3, &SchuelerFachZeile::Konflikt_Q4};
inline constexpr std::array<PlanTextFeld, 6> AendernFelder = {
    &SchuelerFachZeile::Aendern_E1, &SchuelerFachZeile::Aendern_E2, &SchuelerFachZeile::Aendern_Q1,
    &SchuelerFachZeile::Aendern_Q2, &SchuelerFachZeile::Aendern_Q3, &SchuelerFachZeile::Aendern_Q4};
// Whether the subject is offered in a half-year (index 0 … 5 = E1 … Q4).
inline constexpr std::array<JaNein SchuelerFachZeile::*, 6> AngebotFelder = {
    &SchuelerFachZeile::E1, &SchuelerFachZeile::E2, &SchuelerFachZeile::Q1,
    &SchuelerFachZeile::Q2, &SchuelerFachZeile::Q3, &SchuelerFachZeile::Q4};
// Whether the school offers the subject in half-year `h` ("J"; NULL counts as not offered).
inline bool AngebotenIm(const SchuelerFachZeile& zeile, Halbjahr h) {
    return (zeile.*AngebotFelder[Position(h)]).IstJa();
}
// Q1 … Q4 only (index 0 … 3).
inline constexpr std::array<PlanTextFeld, 4> MarkiertFelder = {
    &SchuelerFachZeile::Markiert_Q1, &SchuelerFachZeile::Markiert_Q2,
    &SchuelerFachZeile::Markiert_Q3, &SchuelerFachZeile::Markiert_Q4};

// The row of ABP_Schuldaten (Schuldaten), every column.
struct SchuldatenZeile {
    Text Schulnr, SchulformKrz, SchulformBez, Bezeichnung1, Bezeichnung2, Bezeichnung3,
        PruefOrdnung, Kennwort, PruefPhase, BilingualSprachen, Beratungslehrer,
        BeratungslehrerEMail, ZK_Beginn_GE, ZK_Beginn_SW, AusdruckAlleFaecher, Beratungshalbjahr,
        BeratungsText, MailText, FS_NurMitSF, Komprimieren, AenderungenErlauben, AutoPruefModus,
        SMTP_User, SMTP_Password, SMTP_Server;
    Zahl SMTP_Port;
    Text SMTP_SSL, SMTP_StartTLS;
};

// ------------------------------------------------------------------ reading and writing rows

// The plan of one student with its subject columns, ordered by task field and sort number.
std::vector<SchuelerFachZeile> LiesPlan(sql::Connection& db, std::int64_t schuelerId);

// Whether two plan rows hold the same value in every stored column (the subject's joined
// columns aside): what tells whether an action changed a row.
bool GleicheGespeicherteSpalten(const SchuelerFachZeile& a, const SchuelerFachZeile& b);

// A subject of the school: its key columns and, in `Spalten`, the subject columns a plan row of
// it joins (FachBez, StatistikKrz, IstFS, … as LiesPlan names them).
struct Schulfach {
    Zahl ID;
    Text FachKrz;
    Zahl Sortierung;
    SchuelerFachZeile Spalten;
};
// Every subject of the school, ordered by ID.
std::vector<Schulfach> LiesSchulfaecher(sql::Connection& db);
// The plans of all students, by student, each as LiesPlan reads it: the rows joined with their
// subject of `faecher` by Fach_ID, ordered by task field and sort number, rows of equal order in
// the order of the table.
std::map<std::int64_t, std::vector<SchuelerFachZeile>> LiesAllePlaene(
    sql::Connection& db, const std::vector<Schulfach>& faecher);
// Sorts the rows of a plan as LiesPlan orders them (task field, then sort number, NULL first),
// keeping rows of equal order in their order.
void OrdnePlan(std::vector<SchuelerFachZeile>& plan);
// Copies the subject columns a plan row joins from its subject.
void UebernimmFachspalten(SchuelerFachZeile& zeile, const SchuelerFachZeile& fach);

// How far a plan reaches: "G" with a course in the Q-phase (at a WB school: EF.2 alone counts
// "E2"), else "E1".
std::string PruefPhaseDesPlans(const std::vector<SchuelerFachZeile>& plan, bool wb);
std::vector<SchuelerZeile> LiesSchueler(sql::Connection& db);
// The row of one student; none when the table holds no row with this ID.
std::optional<SchuelerZeile> LiesSchuelerZeile(sql::Connection& db, std::int64_t schuelerId);
// The school row; an empty row when the table holds none.
SchuldatenZeile LiesSchuldaten(sql::Connection& db);
// A student file's school number begins with "WeVO"; every other planning file is a teacher's.
bool IstSchuelerdatei(const SchuldatenZeile& schule);

// The key for a new row of a table: its largest ID + 1 (1 for an empty table).
std::int64_t NaechsteId(sql::Connection& db, const std::string& table);

// Writes every stored column of a plan row by its key (`alteId`), or inserts it.
void SchreibePlanZeile(sql::Connection& db, const SchuelerFachZeile& row, std::int64_t alteId);
// Writes the stored columns in which `neu` differs from `alt`, the row as the file holds it,
// by the key of `alt`; no statement when they agree. True when a column was written.
bool SchreibeGeaenderteSpalten(sql::Connection& db, const SchuelerFachZeile& alt,
                               const SchuelerFachZeile& neu);
bool SchreibeGeaenderteSpalten(sql::Connection& db, const SchuelerZeile& alt,
                               const SchuelerZeile& neu);
void FuegePlanZeileEin(sql::Connection& db, const SchuelerFachZeile& row);
void SchreibeSchuelerZeile(sql::Connection& db, const SchuelerZeile& row, std::int64_t alteId);
void FuegeSchuelerZeileEin(sql::Connection& db, const SchuelerZeile& row);
void LoeschePlanZeile(sql::Connection& db, std::int64_t id);

// Whether the student has rows of the language sequence the school delivered.
bool HatSprachenfolge(sql::Connection& db, std::int64_t schuelerId);

// The counts of a check run as the student row keeps them: per half-year the courses and hours
// as shown, the credited courses, the annual hours and the check phase ("E" or "G").
struct Kurszahltexte {
    std::array<std::string, 6> kurse, stunden;
    std::string anrechenbareKurse, jahresstunden, phasenCode;
};
void SpeichereKurszahlen(sql::Connection& db, std::int64_t schuelerId, const Kurszahltexte& z);
// Sets the counts and the check phase of a student row in memory to what SpeichereKurszahlen
// stores, as reading the row back gives them.
void UebernimmKurszahlen(SchuelerZeile& schueler, const Kurszahltexte& z);

// ------------------------------------------------------------------------- the row cursor

enum class Zeilenzustand { Lesen, Bearbeiten, Einfuegen };

// One row set in memory: its rows, the current row and, while it is edited, the edit buffer.
template <class Row>
struct Zeilenmenge {
    std::vector<Row> Zeilen;
    int Position = -1;
    Zeilenzustand Zustand = Zeilenzustand::Lesen;
    Row Puffer{};

    bool Leer() const { return Zeilen.empty(); }
    bool Bearbeitet() const { return Zustand != Zeilenzustand::Lesen; }
    // The current row; while it is edited, the edit buffer.
    const Row& Aktuell() const { return Bearbeitet() ? Puffer : Zeilen.at(Position); }
    Row& Bearbeitung() { return Puffer; }
    void Oeffne(std::vector<Row> rows) {
        Zeilen = std::move(rows);
        Position = Zeilen.empty() ? -1 : 0;
        Zustand = Zeilenzustand::Lesen;
    }
    // Moves to the row with that key; false (and the position unchanged) when there is none.
    // A row in edit is not left.
    bool GeheZuId(std::int64_t id) {
        if (Bearbeitet()) return Puffer.ID.value_or(0) == id;
        for (std::size_t i = 0; i < Zeilen.size(); ++i) {
            if (Zeilen[i].ID.value_or(0) == id) {
                Position = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
};

}  // namespace wevo
