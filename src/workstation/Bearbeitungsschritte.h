#pragma once
// A plan edited step by step from text, as `wevo-cli edit` does it: each step names one thing
// the student does in the window ("D:Q1.1=LK", "M:Q1.2+", "E:abi=1", "F:folge=2", "F:jg=6",
// "KU:entfernen", "hochschreiben:EF.1:Q2.2", "loeschen:Q1.1:Q2.2") and runs the window's own
// command for it. A step the cell does not take is refused with the reason, as the window
// refuses the click or the key.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/Planbefehle.h"

namespace wevo {

// A text that is no step; what() is the German reason.
class SchrittFehler : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

struct Bearbeitungsschritt {
    enum class Art {
        Kursart,        // FACH:HJ=KURSART: the course type the cell's cycle offers
        Klick,          // FACH:HJ+: one right click into the cell
        Abiturfach,     // FACH:abi=N (0 = none)
        Sprachenfolge,  // FACH:folge=X (empty = "kein Eintrag")
        Beginn,         // FACH:jg=X (empty = "kein Eintrag")
        Entfernen,      // FACH:entfernen: the reset column
        Hochschreiben,  // hochschreiben:VON:BIS
        Loeschen,       // loeschen:VON:BIS
    };
    Art art = Art::Klick;
    std::string text;                  // the step as given
    std::string fachKrz;               // the subject's key, as given
    std::optional<Halbjahr> halbjahr;  // of the course-type steps
    // The entry chosen: a course-type letter of the cycle (" " empties the cell), an Abitur
    // digit (" " = none), the key of a language column ("-" = "kein Eintrag").
    std::string wert;
    Halbjahresbereich bereich;  // of a write-up or reset
};

// Reads one step; throws SchrittFehler for a text that is none. Half-years are written
// "EF.1" … "Q2.2" (or "E1" … "Q4"), course types "S", "M", "LK", "ZK", "AT", "-" for empty.
Bearbeitungsschritt LiesBearbeitungsschritt(std::string_view text);

// What a step did: the cells it changed (the one named and every one that followed), or why
// it was refused; a refused step changed nothing.
struct Schrittergebnis {
    std::string schritt;
    std::vector<Zellaenderung> geaendert;
    std::string abgelehnt;
};

// Runs the step on the shown student through the window's commands.
Schrittergebnis FuehreSchrittAus(Planbefehle& befehle, Arbeitsplatz& ap,
                                 const Bearbeitungsschritt& schritt);

// Runs the steps in order as ONE step of the undo history named `name` (a proposal taken
// over): one Rueckgaengig brings the plan back. When a step is refused, what the steps before
// it did is taken back again and the result carries the step and its reason as its refusal.
Befehlsergebnis FuehreSchritteAlsEinenAus(Planbefehle& befehle, Arbeitsplatz& ap,
                                          const std::string& name,
                                          const std::vector<std::string>& schritte);

}  // namespace wevo
