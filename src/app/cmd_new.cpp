// wevo-cli new DESCRIPTION.json OUT.wvo [--force]: builds a planning file from a JSON description.
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "database/Description.h"

namespace wevo::cli {
namespace {

struct NewOptions {
    std::string beschreibung;
    std::string ziel;
    bool ersetzen = false;
};

int RunNew(const NewOptions& o) {
    try {
        if (!o.ersetzen && std::filesystem::exists(o.ziel)) {
            std::cerr << "wevo-cli new: " << o.ziel
                      << ": the file exists already (--force replaces it)\n";
            return Unusable;
        }
        BaueBeratungsdatei(LiesBeschreibungsdatei(o.beschreibung), o.ziel, o.ersetzen);
        return Ok;
    } catch (const BeschreibungsFehler& e) {
        std::cerr << "wevo-cli new: " << o.beschreibung << ": " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "wevo-cli new: " << e.what() << '\n';
    }
    return Unusable;
}

const RegisterCommand kNew([](CLI::App& app, int& status) {
    auto options = std::make_shared<NewOptions>();
    auto* cmd = app.add_subcommand("new", "Build a planning file from a JSON description");
    cmd->add_option("DESCRIPTION", options->beschreibung, "JSON description (see README.md)")
        ->required();
    cmd->add_option("OUT", options->ziel, "planning file to write (.wvo)")->required();
    cmd->add_flag("--force", options->ersetzen, "replace OUT when it exists");
    cmd->callback([options, &status] { status = RunNew(*options); });
});

}  // namespace
}  // namespace wevo::cli
