#pragma once
// The check run of the shown student: fills the checker from the plan rows the plan module
// already holds, runs it, and stores messages, counts and the check phase in one transaction.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checker/Belegpruefer.h"
#include "database/PlanModul.h"
#include "workstation/Footer.h"

namespace wevo {

// The language lists the checker needs, gathered from the student's language rows.
struct Sprachlisten {
    std::vector<std::string> SpaeteSprachFaecher;
    std::vector<std::string> SpaeteSprachen;
    std::vector<std::string> FrueheSprachen;
    std::vector<std::string> SekISprachen;
};
// Adds one language row to the lists (entries already present are not added again).
void SprachenListen(const SchuelerFachZeile& zeile, std::string_view schulform, Sprachlisten& l);

// The last half-year a check covers for the phase the student chose ("E1", "E2", "G").
int LetztesHalbjahr(std::string_view schulform, std::string_view aktuellePhase);
// "E" for a check of EF.1 or EF.2, "G" for the whole course.
std::string PhasenCode(int letztesHalbjahr);
// The caption above the message lists.
std::string PruefungsErgebnisTitel(std::string_view schulform, int letztesHalbjahr);

struct PruefErgebnis {
    int letztesHalbjahr = 6;
    std::string phasenCode;
    std::string titel;
    Pruefmeldungen meldungen;  // in report order
    KursZahlen zahlen;
    FooterWerte footer;
};

class Laufbahnpruefung {
  public:
    // The checker is created with the plan module's connection and the school form of the file.
    Laufbahnpruefung(PlanModul& dm, const Meldungskatalog& katalog);

    // Runs the check up to half-year 1, 2 or 6 for the open student.
    PruefErgebnis FuehrePruefungAus(int letztesHalbjahr);
    // Reads the school's language offer again (after another file was opened).
    void LadeSprachangebot() { pruefer_.LadeSprachangebot(); }
    const Belegpruefer& Pruefer() const { return pruefer_; }

  private:
    Schuelerangaben schuelerangaben(const Sprachlisten& listen) const;
    bool hatFeststellungspruefung() const;
    std::string lateinBeginn() const;

    PlanModul& dm_;
    std::string schulform_;
    Belegpruefer pruefer_;
};

}  // namespace wevo
