#pragma once
// What a click into the planning grid decides, without the grid: the course types a cell cycles
// through, how the school profile and the combination rules narrow them, the entry that follows
// the current one, the Abitur numbers still free, and what a row reset or a whole-plan reset
// empties.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "database/Planzeilen.h"
#include "database/Zellzustaende.h"
#include "regulations/Halbjahr.h"

namespace wevo {

// "L" → "LK", "Z" → "ZK", "A" → "AT", any other letter → the letter itself.
std::string KursartAusZeichen(char zeichen);

// Narrows a sequence by the letters the school profile allows (`profil`) or, when that is
// empty, the letters the combination rules allow (`kombination`); with neither the sequence
// stays as it is. `halbjahr` is the half-year of the cell.
std::string FiltereKursarten(std::string_view folge, std::string_view profil,
                             std::string_view kombination, Halbjahr halbjahr);

// "Z" when an additional course may be chosen in this half-year: only in Q2.1 and Q2.2, only
// while Q1.2 is empty, not when the school offers none (`zkBeginn` "N") and only for German
// teaching.
std::string ZusatzkursZeichen(Halbjahr halbjahr, std::string_view zkBeginn,
                              std::string_view unterrichtssprache, std::string_view kursartQ12);

// What the grid knows about one course-type cell when the student clicks it.
struct KursartZelle {
    Halbjahr halbjahr = Halbjahr::EF1;
    std::string schulform;
    bool sportattest = false;     // the student's attest
    bool bekannterBeginn = true;  // a language whose start is known (or no language)
    bool spaetBeginnend = false;  // a language begun late
    std::string zkBeginn;         // ZK_Beginn_GE / ZK_Beginn_SW of the subject's key
};

// The course-type sequence of the cell; `filter` narrows a sequence (FiltereKursarten with
// the profile and combination lookups of the subject). `lkFest` asks to set "LK" directly.
struct KursartFolge {
    std::string folge;  // empty: the cell is emptied
    bool lkFest = false;
};
KursartFolge WaehleKursartFolge(const SchuelerFachZeile& zeile, const KursartZelle& zelle,
                                const std::function<std::string(std::string_view)>& filter);

// The entry following the current one in a sequence. `abiturFeld` keeps digits as they are.
// `zusatzkurs` is set when "Z" was chosen: Q1.2 is emptied and, for German teaching, Q2.1 and
// Q2.2 get "ZK".
struct KursartSchritt {
    Text wert;
    bool zusatzkurs = false;
};
KursartSchritt NaechsteKursart(std::string_view aktuell, std::string_view folge, JaNein af12Moegl,
                               bool abiturFeld);
// The entries a sequence offers, each once, in upper case ("MSL "; a blank empties the cell):
// an "L" only where the subject may be an advanced course.
std::string AngeboteneEintraege(std::string_view folge, JaNein af12Moegl);
// The step that stores the entry `eintrag` ("S", "L", "3", a blank …; case is ignored) when the
// sequence offers it; none when it does not.
std::optional<KursartSchritt> GewaehlterEintrag(char eintrag, std::string_view folge,
                                                JaNein af12Moegl, bool abiturFeld);

// The Abitur numbers not yet given to another subject: `kette` holds the numbers of the last
// check run, `aktuell` the row's own number, which stays available.
std::string FreieAbiturfachNummern(std::string_view kette, std::string_view aktuell,
                                   std::string_view kandidaten);
// The sequence of the Abitur cell from the row's Q-phase course types.
std::string AbiturfachFolge(const SchuelerFachZeile& zeile, std::string_view kette);

// Empties the cells a click on the reset column clears: every unlocked course-type cell (EF.1
// stays for German and mathematics) and the Abitur cell unless it is locked; `zellen` are the
// row's cell states.
void LeereFachzeile(SchuelerFachZeile& zeile, const Zellzeile& zellen);
// Empties a plan row for a reset of the plan from EF.1 (German and mathematics keep "S" in
// EF.1) or from Q1.1; locked cells are emptied too.
void LeereBelegung(SchuelerFachZeile& zeile, bool abEF1);

// ----------------------------------------------------------------------- writing up

// A range of half-years, von … bis.
struct Halbjahresbereich {
    Halbjahr von = Halbjahr::EF1;
    Halbjahr bis = Halbjahr::Q22;
    bool operator==(const Halbjahresbereich&) const = default;
};
// The range of the write-up list's entry: 0 "EF.1 bis Q2.2", 1 "EF.2 bis Q2.2", 2 the range
// chosen in the dialog (`gewaehlt`).
Halbjahresbereich HochschreibBereich(int eintrag, Halbjahresbereich gewaehlt = {});
// Whether writing up the range changes only half-years the student may change
// (`aenderungenErlauben`, digits 1 … 6; empty means all).
bool HochschreibenErlaubt(const Halbjahresbereich& bereich, std::string_view aenderungenErlauben);
// Only a student who may change every half-year may reset the plan.
bool LoeschenErlaubt(std::string_view aenderungenErlauben);

// ------------------------------------------------------------------------ layout

// Height of the footer under the grid: what the page leaves beside the grid's wanted height,
// at least `footerMin`, and never so much that the grid falls below `gridMin`.
int Fusszeilenhoehe(int zeilen, int titelzeilen, int zeilenhoehenProzent, int skalierungProzent,
                    int seitenhoehe, int splitterhoehe, int fusszeileMin, int gridMin);

}  // namespace wevo
