#pragma once
// The check of many students of the open file at once, as wevo-cli check runs it: every student
// prepared and checked as the window prepares and checks the student it is given, with the year
// group read once instead of once per student.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/Arbeitsplatz.h"

namespace wevo {

struct Schuelerpruefung {
    SchuelerZeile schueler;  // as checked (an unknown regulation replaced by the school's)
    std::string phase;       // "E1", "E2" or "G"
    PruefErgebnis pruefung;
};

// Prepares and checks the students `ids`, in this order: missing plan rows added, the delivered
// language sequence carried into the plan, an unknown regulation replaced by the school's, then
// the check up to `phase` ("E1", "E2", "G", or "auto": as far as the plan reaches). With
// `speichern` all that the window would write (plan rows, language sequence, regulation,
// messages, counts, phase) goes into the working database in one transaction; without it the
// database stays as it is.
std::vector<Schuelerpruefung> PruefeJahrgang(Arbeitsplatz& ap, const std::vector<std::int64_t>& ids,
                                             std::string_view phase, bool speichern);
// The same, each result handed to `geprueft` as soon as its student is checked, before the next
// one is; with `speichern` the transaction is committed after the last.
void PruefeJahrgang(Arbeitsplatz& ap, const std::vector<std::int64_t>& ids, std::string_view phase,
                    bool speichern, const std::function<void(const Schuelerpruefung&)>& geprueft);

}  // namespace wevo
