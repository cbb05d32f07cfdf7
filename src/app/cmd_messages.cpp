// wevo-cli messages: prints the message catalogue edition that a school form loads.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Commands.h"
#include "regulations/Messenger.h"

namespace wevo::cli {
namespace {

void DruckeText(const Meldungskatalog& katalog) {
    for (const auto& m : katalog.Meldungen()) {
        std::cout << m.Fehlercode << '\t' << m.Fehlergruppe << '\t' << m.Sortierung << '\t'
                  << m.Fehlertext << '\n';
    }
}

void DruckeJson(const Meldungskatalog& katalog) {
    auto meldungen = nlohmann::json::array();
    for (const auto& m : katalog.Meldungen()) {
        meldungen.push_back({{"code", m.Fehlercode},
                             {"group", m.Fehlergruppe},
                             {"sortKey", m.Sortierung},
                             {"text", m.Fehlertext}});
    }
    const nlohmann::json ausgabe = {{"schoolForm", katalog.Schulform()}, {"messages", meldungen}};
    std::cout << ausgabe.dump(2) << '\n';
}

const RegisterCommand messages([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "messages",
        "Print the message catalogue a school form loads: code, group (B = enrollment, "
        "S = written courses, I = information), sort key and text of every rule, in catalogue "
        "order. School form \"WB\" gets the Weiterbildungskolleg edition, every other key the "
        "general edition.");
    auto schulform = std::make_shared<std::string>("GY");
    auto json = std::make_shared<bool>(false);
    cmd->add_option("--school-form", *schulform,
                    "school-form key as stored in the school data (SchulformKrz)")
        ->capture_default_str();
    cmd->add_flag("--json", *json,
                  "print {\"schoolForm\", \"messages\": [{code, group, sortKey, text}]} as JSON "
                  "instead of one tab-separated line per entry");
    cmd->callback([schulform, json, &status] {
        Meldungskatalog katalog;
        katalog.LadeKatalog(*schulform);
        if (*json) {
            DruckeJson(katalog);
        } else {
            DruckeText(katalog);
        }
        status = Ok;
    });
});

}  // namespace
}  // namespace wevo::cli
