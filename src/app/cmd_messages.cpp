// wevo-cli messages: prints the message catalogue edition that a school form loads.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Unterbefehle.h"
#include "regulations/Meldungskatalog.h"

namespace wevo::cli {
namespace {

// One line per entry in catalogue order, with tabs between the columns. The text stands last, so
// the first three columns keep their position even if a text contains a tab.
void DruckeText(const Meldungskatalog& katalog) {
    for (const auto& m : katalog.Meldungen()) {
        std::cout << m.Fehlercode << '\t' << m.Fehlergruppe << '\t' << m.Sortierung << '\t'
                  << m.Fehlertext << '\n';
    }
}

// The same entries in the same order as the text form, but with named fields.
void DruckeJson(const Meldungskatalog& katalog) {
    auto meldungen = nlohmann::json::array();
    for (const auto& m : katalog.Meldungen()) {
        meldungen.push_back({{"code", m.Fehlercode},
                             {"group", m.Fehlergruppe},
                             {"sortKey", m.Sortierung},
                             {"text", m.Fehlertext}});
    }
    // The school form is asked from the loaded catalogue and not taken from the option, so the
    // output names the form the catalogue itself reports.
    const nlohmann::json ausgabe = {{"schoolForm", katalog.Schulform()}, {"messages", meldungen}};
    std::cout << ausgabe.dump(2) << '\n';
}

// Registers the subcommand. It opens no planning file: the school form code alone selects what is
// printed.
const Unterbefehl meldungen([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "messages",
        "Den Meldungskatalog ausgeben, den eine Schulform lädt: Kürzel, Gruppe (B = Belegung, S = "
        "Schriftlichkeit, I = Information), Sortierung und Text jeder Regel, in der Reihenfolge "
        "des Katalogs. Die Schulform \"WB\" bekommt die Ausgabe des Weiterbildungskollegs, jedes "
        "andere Kürzel die allgemeine.");
    // The default has to be in place before the option is added, because capture_default_str below
    // copies the current value into the help text.
    auto schulform = std::make_shared<std::string>("GY");
    auto json = std::make_shared<bool>(false);
    cmd->add_option("--school-form", *schulform,
                    "Schulformkürzel, wie es in den Schuldaten steht (SchulformKrz)")
        ->capture_default_str();
    cmd->add_flag("--json", *json,
                  "{\"schoolForm\", \"messages\": [{code, group, sortKey, text}]} als JSON "
                  "ausgeben statt einer durch Tabulatoren getrennten Zeile je Eintrag");
    cmd->callback([schulform, json, &status] {
        Meldungskatalog katalog;
        // Loading comes before printing, as both printers only walk through the entries the
        // catalogue holds.
        katalog.LadeKatalog(*schulform);
        if (*json) {
            DruckeJson(katalog);
        } else {
            DruckeText(katalog);
        }
        status = KeineFehler;
    });
});

}  // namespace
}  // namespace wevo::cli
