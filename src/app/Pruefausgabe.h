#pragma once
// What `check`, `edit` and `suggest` print of a student's check run, as text and as JSON, what
// decides their exit status and phase, and how their working copy replaces the file.

#include <nlohmann/json.hpp>
#include <string>

#include "database/Planzeilen.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Jahrgangspruefung.h"
#include "workstation/Laufbahnpruefung.h"

namespace wevo::cli {

// The phase chosen for the check: "E2" only at a Weiterbildungskolleg (std::invalid_argument
// otherwise).
void PruefeGewaehltePhase(const std::string& gewaehlt, const Arbeitsplatz& ap);
// The phase of the check: "auto" as far as the plan reaches, else the one chosen.
std::string PruefPhaseFuer(const std::string& gewaehlt, const Arbeitsplatz& ap, PlanModul& modul);
// Refuses a student the file does not hold (std::invalid_argument with the German message).
void PruefeSchueler(const PlanModul& modul, std::int64_t id);
// A message of group B or S: the exit status is 1.
bool HatBelegungsfehler(const Pruefmeldungen& meldungen);

// {"id", "name", "firstName", "class", "regulation", "phase", "messages", "courses", "hours",
// "creditedCourses", "annualHours"}
nlohmann::json AlsJson(const Schuelerpruefung& e);
// The student, the three message lists and the counts on standard output.
void DruckeText(const Schuelerpruefung& e);

// The working copy, closed, replaces the file as a whole (wrapped again when it came wrapped).
void SchreibeZurueck(Arbeitskopie& kopie, const std::string& datei, bool warGepackt);

}  // namespace wevo::cli
