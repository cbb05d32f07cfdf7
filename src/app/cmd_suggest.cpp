// wevo-cli suggest: the nearest plan of one student without enrollment errors, as steps of
// wevo-cli edit, after the window's opening and preparing of the student. The file stays as it
// is: the search runs on a working copy that is thrown away.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Fehlertext.h"
#include "app/Pruefausgabe.h"
#include "app/Unterbefehle.h"
#include "settings/Settings.h"
#include "vorschlag/Vorschlag.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Planbefehle.h"

namespace wevo::cli {
namespace {

struct SuggestOptionen {
    std::string datei;
    std::int64_t schueler = 0;
    std::string phase = "auto";
    bool json = false;
};

// Opens the working copy as wevo-cli edit does, with the phase its commands check (as far as
// the plan reaches), so the steps change the plan there exactly as they change it here.
Vorschlag schlageVor(const SuggestOptionen& o, const std::string& pfad) {
    // Hints from opening go to stderr, because stdout carries the suggestion itself, as steps or
    // as JSON.
    Arbeitsplatz ap{ArchivKennwortDesLaufs(), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(pfad, o.datei);
    for (const auto& hinweis : ap.Hinweise()) std::cerr << "wevo-cli: " << hinweis << '\n';
    auto& modul = ap.Modul();
    PruefeSchueler(modul, o.schueler);
    // "auto" names no phase of its own, so there is nothing to hold against the opened plan.
    if (o.phase != "auto") PruefeGewaehltePhase(o.phase, ap);
    Planbefehle befehle(ap);
    befehle.DateiGeoeffnet();
    ap.WaehleSchueler(o.schueler);
    // The phase set here is the one for "auto" even when the user named another. The user's choice
    // goes to the search alone, in the last line.
    ap.SetzePruefPhase(PruefPhaseFuer("auto", ap, modul));
    // The check depends on the student and the phase, so it follows both and comes before the
    // search starts.
    befehle.Pruefe();
    return SucheVorschlag(ap, befehle, o.phase);
}

// The codes in "remaining" and the entries in "reasons" come from one loop, so both arrays have
// the same length and order. An empty reason becomes null here, where the text form prints a fixed
// sentence instead.
nlohmann::json alsJson(const Vorschlag& v) {
    auto schritte = nlohmann::json::array();
    for (const auto& s : v.schritte) schritte.push_back(s.schritt);
    auto offen = nlohmann::json::array();
    auto gruende = nlohmann::json::array();
    for (const auto& m : v.offen) {
        offen.push_back(m.code);
        gruende.push_back(
            {{"code", m.code},
             {"text", m.text},
             {"reason", m.grund.empty() ? nlohmann::json(nullptr) : nlohmann::json(m.grund)}});
    }
    return {{"steps", schritte}, {"remaining", offen},  {"reasons", gruende}, {"phase", v.phase},
            {"cells", v.zellen}, {"tried", v.versucht}, {"ms", v.ms}};
}

// Steps are printed bare, one per line, so they can be used as they are; the "offen: " prefix and
// the indent set the remaining messages apart from them.
void druckeText(const Vorschlag& v) {
    for (const auto& s : v.schritte) std::cout << s.schritt << '\n';
    for (const auto& m : v.offen) {
        std::cout << "offen: " << m.code << ' ' << m.text << '\n';
        std::cout << "  " << (m.grund.empty() ? "innerhalb der Suchgrenze nicht behoben" : m.grund)
                  << '\n';
    }
}

// The copy must outlive schlageVor, which opens its workspace on the copy's path. The suggestion
// is returned by value and printed after that workspace is gone.
int fuehreAus(const SuggestOptionen& o) {
    Arbeitskopie kopie(o.datei, false);
    const auto v = schlageVor(o, kopie.pfad());
    // By default dump throws on text that is not valid UTF-8; with replace it writes a substitute
    // character, so one odd byte in a message does not lose the whole result.
    if (o.json)
        std::cout << alsJson(v).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    else
        druckeText(v);
    return v.AllesBehoben() ? KeineFehler : FehlerGefunden;
}

const Unterbefehl vorschlagen([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "suggest",
        "Die nächste Planung eines Schülers ohne Belegungs- und Klausurfehler vorschlagen: so "
        "wenige geänderte Zellen wie möglich (auch die, die die Folgeregeln mitändern), jede nur "
        "mit dem, was das Fenster dort anbietet. Der Vorschlag erscheint als Schritte für "
        "wevo-cli edit, einer je Zeile, danach die Meldungen, die bleiben, mit ihrem Grund. "
        "Rückgabewert 0, wenn der Vorschlag alle Belegungsfehler behebt, 1, wenn welche "
        "bleiben, 2, wenn die Datei nicht zu gebrauchen ist. Die Datei bleibt unverändert.");
    // CLI11 writes into these fields and runs the callback after this lambda has returned. The
    // callback's copy of the pointer keeps the options alive until then.
    auto o = std::make_shared<SuggestOptionen>();
    cmd->add_option("FILE", o->datei, "die Planungsdatei (.wvo)")->required();
    cmd->add_option("--student", o->schueler, "ID des Schülers")->required();
    cmd->add_option("--phase", o->phase,
                    "für welchen Teil der Planung keine Fehler bleiben sollen: auto (so weit die "
                    "Planung reicht), E1, E2 (nur WB) oder G (die ganze Laufbahn)")
        ->check(CLI::IsMember({"auto", "E1", "E2", "G"}))
        ->capture_default_str();
    cmd->add_flag("--json", o->json,
                  "den Vorschlag als JSON ausgeben: {\"steps\", \"remaining\", \"tried\", \"ms\"}");
    cmd->callback([o, &status] {
        try {
            status = fuehreAus(*o);
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli: " << FehlertextBeim("Vorschlagen", e, o->datei) << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
