#pragma once
// The check run of a student: fills the checker from plan rows already in memory and runs it
// (PruefePlan, nothing read or stored); the check run of the shown student stores messages,
// counts and the check phase in one transaction.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checker/Belegpruefer.h"
#include "database/PlanModul.h"
#include "workstation/Fusszeile.h"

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
    Fusszeilenwerte fusszeile;
};

// What a check run needs to know of the file besides the student and the plan.
struct Pruefrahmen {
    std::string schulform;                    // trimmed school-form key
    std::vector<std::string> sekIJahrgaenge;  // begin years of lower secondary school
};

// Runs the check of one student's plan (rows in plan order) up to half-year 1, 2 or 6 with the
// checker, which holds the school's offer; reads and stores nothing.
PruefErgebnis PruefePlan(Belegpruefer& pruefer, const Pruefrahmen& rahmen,
                         const SchuelerZeile& schueler, const std::vector<SchuelerFachZeile>& plan,
                         int letztesHalbjahr);
// Stores what a check run of the student found: its messages, counts and check phase.
void SpeichereErgebnis(PlanModul& modul, std::int64_t schuelerId, const PruefErgebnis& e);

class Laufbahnpruefung {
  public:
    // The checker gets the school form and the offer of the plan module's file.
    Laufbahnpruefung(PlanModul& modul, const Meldungskatalog& katalog);

    // Runs the check up to half-year 1, 2 or 6 for the open student and stores its results in
    // one transaction.
    PruefErgebnis FuehrePruefungAus(int letztesHalbjahr);
    const Belegpruefer& Pruefer() const { return pruefer_; }
    Belegpruefer& Pruefer() { return pruefer_; }
    Pruefrahmen Rahmen() const;

  private:
    void merkeKurszahlen(std::int64_t schuelerId, const Kurszahltexte& z);

    PlanModul& modul_;
    std::string schulform_;
    Belegpruefer pruefer_;
};

}  // namespace wevo
