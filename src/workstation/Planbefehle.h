#pragma once
// What the student does to the plan, one function each: choose a course type or an Abitur
// subject in a cell, clear a cell, remove a subject's courses, choose a language's place in the
// sequence or its begin year, write the plan up, reset a range, take a step back or forth. Each
// applies the editing rules to the plan of the shown student, saves it in one transaction, runs
// the check and returns what the window shows. Every command is one step of the undo history.
//
// A plan row is named by its index in the plan module's rows (PlanModul::Planzeilen).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "workstation/Arbeitsplatz.h"
#include "workstation/Kursartwahl.h"
#include "workstation/Laufbahnpruefung.h"
#include "workstation/Rueckgaengig.h"

namespace wevo {

// One cell of the plan a command changed. `spalte` is "EF.1" … "Q2.2", "Abitur" (the Abitur
// subject as its number), "Folge" (the place in the language sequence) or "Jg" (the begin year);
// an empty cell is no value.
struct Zellaenderung {
    std::string fachKrz;
    std::string fachBez;
    std::string spalte;
    Text von, zu;

    bool operator==(const Zellaenderung&) const = default;
};

// The cells in which two states of a student's plan differ, row by row in the order of
// `nachher` (rows matched by their key), columns from EF.1 to the begin year. A row only one
// side holds counts with empty cells on the other.
std::vector<Zellaenderung> GeaenderteZellen(const std::vector<SchuelerFachZeile>& vorher,
                                            const std::vector<SchuelerFachZeile>& nachher);

// What a command did, for the window to show.
struct Befehlsergebnis {
    // The check run after the change; none when the command changed nothing (a locked cell).
    std::optional<PruefErgebnis> pruefung;
    // The plan rows were read anew: the grid takes them up again, not only their values.
    bool planNeuGelesen = false;
    // A command the rules refuse: the German message the window shows; nothing changed.
    std::string abgelehnt;
    // Every cell the command changed: the one clicked and all the rules changed with it.
    std::vector<Zellaenderung> geaendert;
};

class Planbefehle {
  public:
    explicit Planbefehle(Arbeitsplatz& ap);

    // "Now" as the time stamp stores it ("YYYY-MM-DD HH:MM:SS"); the date is its first ten
    // characters. Tests set their own.
    std::function<std::string()> Jetzt;
    // The counselling date follows each change of the plan (the user's setting).
    void SetzeAutomatischesBeratungsdatum(bool an);
    bool AutomatischesBeratungsdatum() const { return autoBeratungsdatum_; }
    // A planning file was opened: its plan module takes today from Jetzt.
    void DateiGeoeffnet();

    // A right click into the course-type cell of a half-year: the next course type of the
    // cell's sequence (with an additional course in Q2.1, Q1.2 emptied and Q2.1, Q2.2 "ZK").
    // With `eintrag` ("S", "M", "L", "Z", "A", a blank; case is ignored) that entry of the
    // sequence instead of the next one; nothing changes when the cell does not offer it.
    Befehlsergebnis WaehleKursart(int zeilenindex, Halbjahr halbjahr,
                                  std::optional<char> eintrag = std::nullopt);
    // A right click into the Abitur cell: the next free Abitur number; with `eintrag` ("1" …
    // "4", a blank) that number when the cell offers it.
    Befehlsergebnis WaehleAbiturfach(int zeilenindex, std::optional<char> eintrag = std::nullopt);
    // The entries a cell offers, each once, in upper case ("MSL ", "34 "; a blank empties the
    // cell); empty for a locked cell.
    std::string AngeboteneKursarten(int zeilenindex, Halbjahr halbjahr);
    std::string AngeboteneAbiturfaecher(int zeilenindex);
    // The plan row as choosing `eintrag` in the cell would leave it, the rules that follow the
    // choice applied, without saving or changing anything: the entry as WaehleKursart sets it,
    // a blank the cell does not offer as the Delete key empties the cell. None when the cell
    // does not take the entry or the row stays as it is.
    std::optional<SchuelerFachZeile> ProbeKursart(int zeilenindex, Halbjahr halbjahr, char eintrag);
    std::optional<SchuelerFachZeile> ProbeAbiturfach(int zeilenindex, char eintrag);
    std::optional<SchuelerFachZeile> ProbeEntfernen(int zeilenindex);
    // Delete in a course-type cell empties it. The language columns are emptied by choosing the
    // empty key (WaehleSprachenfolge, WaehleBeginnJahrgang).
    Befehlsergebnis LeereKursart(int zeilenindex, Halbjahr halbjahr);
    // The reset column: every unlocked course-type cell and the Abitur cell of the row.
    Befehlsergebnis EntferneFachbelegung(int zeilenindex);
    // A choice from the language columns' lists; an empty key empties the cell. The begin year
    // "-" empties the place in the sequence too.
    Befehlsergebnis WaehleSprachenfolge(int zeilenindex, const std::string& krz);
    Befehlsergebnis WaehleBeginnJahrgang(int zeilenindex, const std::string& krz);
    // The cells such a choice would change, the choice itself included, without changing
    // anything: the window asks before a choice removes courses.
    enum class Sprachspalte { Folge, Beginn };
    std::vector<Zellaenderung> FolgenDerSprachwahl(int zeilenindex, Sprachspalte spalte,
                                                   const std::string& krz);
    // Writes the course types up over the range of the list's entry (2: `gewaehlt`), refused
    // when it changes a half-year the student may not change.
    Befehlsergebnis Hochschreiben(int eintrag, Halbjahresbereich gewaehlt = {});
    // Resets the plan from EF.1 or from Q1.1 to Q2.2.
    Befehlsergebnis Zuruecksetzen(bool abEF1);
    // Runs several commands as ONE step of the undo history named `name`, saved with one
    // commit (a proposal taken over): one Rueckgaengig brings the plan back as it was before
    // them. The result is the check after the last command and every cell they changed.
    Befehlsergebnis AlsEinSchritt(const std::string& name, const std::function<void()>& befehle);
    // Takes the last step back (forward again).
    Befehlsergebnis Rueckgaengig();
    Befehlsergebnis Wiederholen();
    // The check run of the shown student alone (after choosing a student or a phase).
    PruefErgebnis Pruefe();

    // Whether a cell takes the Delete key: no locked cell. The keyboard edits the grid only
    // while the school leaves the language columns free.
    bool KursartAenderbar(int zeilenindex, Halbjahr halbjahr);
    bool SprachenfolgeAenderbar(int zeilenindex);
    bool BeginnJahrgangAenderbar(int zeilenindex);
    bool TastenErlaubt() const;

    const Aenderungsverlauf& Verlauf() const { return verlauf_; }
    // Another file or student is opened: no step remains.
    void LeereVerlauf() { verlauf_.Leeren(); }

  private:
    Befehlsergebnis aufgezeichnet(const std::string& name,
                                  const std::function<Befehlsergebnis()>& befehl);
    void waehleZeile(int zeilenindex);
    KursartFolge kursartFolge(const SchuelerFachZeile& z, Halbjahr halbjahr);
    bool setzeKursartwahl(const SchuelerFachZeile& z, Halbjahr halbjahr,
                          std::optional<char> eintrag);
    bool setzeAbiturwahl(const SchuelerFachZeile& z, std::optional<char> eintrag);
    std::optional<SchuelerFachZeile> verworfeneBearbeitung(const SchuelerFachZeile& z);
    bool leereFachzeile(int zeilenindex);
    const SchuelerFachZeile& zeile(int zeilenindex);
    void stellePositionWiederHer(int position);
    std::string heute() const;
    void folgeBeratungsdatum();
    Befehlsergebnis geprueft(bool planNeuGelesen = false);
    Befehlsergebnis neuGelesenUndGeprueft();
    // Empties the course type of `halbjahr`, without one the begin year of the language.
    Befehlsergebnis leere(int zeilenindex, Halbjahr halbjahr);
    bool verwirftUnveraendert(const SchuelerFachZeile& vorher);
    // The dates a saved change of the plan sets to today, as the user's setting says.
    AutomatischeDaten automatischeDaten() const { return {.Beratung = autoBeratungsdatum_}; }
    void speichereSprachwahl(int zeilenindex, Sprachspalte spalte, const std::string& krz);

    Arbeitsplatz& ap_;
    Aenderungsverlauf verlauf_;
    bool autoBeratungsdatum_ = false;
    bool sprachenfolgeNurLesen_ = true;
};

}  // namespace wevo
