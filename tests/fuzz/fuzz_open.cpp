// Arbitrary bytes as a planning file, opened as the window opens one. A refusal
// (DateiAbgelehnt) is the expected answer to most inputs. A file that opens has its first
// student shown and checked; a damaged database page met only then surfaces as sql::Error,
// which the window reports in its message box. Anything else is a finding.
#include "FuzzOrdner.h"
#include "planfile/Archiv.h"
#include "settings/Settings.h"
#include "sql/Connection.h"
#include "workstation/Arbeitsplatz.h"

namespace {

void ZeigeUndPruefeErstenSchueler(wevo::Arbeitsplatz& ap) {
    const auto& schueler = ap.Modul().Schuelerzeilen.Zeilen;
    if (schueler.empty()) return;
    try {
        ap.WaehleSchueler(schueler.front().ID.value_or(0));
        ap.PruefeLaufbahn();
    } catch (const wevo::sql::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge) {
    const auto& ordner = wevo::fuzz::Ordner();
    ordner.leere();
    const auto datei = ordner.schreibe("plan.wvo", daten, laenge);
    wevo::Arbeitsplatz ap{std::string(wevo::StandardArchivKennwort),
                          std::string(wevo::DatenbankKennwort.Default)};
    try {
        ap.OeffneBeratungsdatei(datei);
    } catch (const wevo::DateiAbgelehnt&) {
        return 0;
    }
    ZeigeUndPruefeErstenSchueler(ap);
    return 0;
}
