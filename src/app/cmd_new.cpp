// wevo-cli new DESCRIPTION.json OUT.wvo [--force]: builds a planning file from a JSON description,
// written as Jet 4 as every planning file WeVO writes.
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/Unterbefehle.h"
#include "database/Beschreibung.h"
#include "planfile/Export.h"
#include "planfile/Planungsdatei.h"
#include "settings/Settings.h"
#include "util/WriterLock.h"

namespace wevo::cli {
namespace {

// Values of one run: the JSON description to read, the planning file to write and whether an
// existing one may be replaced.
struct NewOptionen {
    std::string beschreibung;
    std::string ziel;
    bool ersetzen = false;
};

// The planning database is built in the private folder and then written as the Jet 4 file.
void SchreibeNeueDatei(const NewOptionen& o) {
    // Read first, so a faulty description ends the run before a working file exists that would
    // need removing.
    const auto beschreibung = LiesBeschreibungsdatei(o.beschreibung);
    const std::string arbeit = NeuerArbeitspfad();
    try {
        SchreibeBeratungsdatenbank(arbeit, beschreibung);
        // Replacing is always allowed at this point, because fuehreAus has already turned away an
        // existing target without --force.
        ImportiereAlsJet(arbeit, o.ziel, true, DatenbankKennwort.Default);
    } catch (...) {
        // Covers a failure in either step, including a half-built database; the exception then
        // goes on to fuehreAus for its message.
        EntferneDatenbankdatei(arbeit);
        throw;
    }
    EntferneDatenbankdatei(arbeit);
}

int fuehreAus(const NewOptionen& o) {
    try {
        // The lock is taken before the existence check and held until the file is written, so
        // check and writing fall under the same lock.
        const WriterLock sperre(o.ziel);
        if (!o.ersetzen && std::filesystem::exists(o.ziel)) {
            std::cerr << "wevo-cli new: Die Datei \"" << o.ziel
                      << "\" gibt es schon (--force ersetzt sie).\n";
            return Unbrauchbar;
        }
        SchreibeNeueDatei(o);
        return KeineFehler;
    } catch (const BeschreibungsFehler& e) {
        // An error in the description is reported with the name of the JSON file, since that is
        // where the user has to look.
        std::cerr << "wevo-cli new: " << o.beschreibung << ": " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "wevo-cli new: " << e.what() << '\n';
    }
    // Both handlers fall through to here after printing their message.
    return Unbrauchbar;
}

const Unterbefehl neu([](CLI::App& app, int& status) {
    auto options = std::make_shared<NewOptionen>();
    auto* cmd = app.add_subcommand(
        "new", "Eine Planungsdatei (Jet 4) aus einer JSON-Beschreibung erzeugen");
    cmd->add_option("DESCRIPTION", options->beschreibung, "die JSON-Beschreibung (siehe README.md)")
        ->required();
    cmd->add_option("OUT", options->ziel, "die zu schreibende Planungsdatei (.wvo)")->required();
    cmd->add_flag("--force", options->ersetzen, "OUT ersetzen, wenn es die Datei schon gibt");
    // No try block is needed for standard exceptions here: fuehreAus catches them itself and
    // returns the exit status.
    cmd->callback([options, &status] { status = fuehreAus(*options); });
});

}  // namespace
}  // namespace wevo::cli
