// wevo-cli import IN.sqlite OUT.wvo [--force]: an SQLite planning file written as a Jet 4
// planning file, the form the teachers' edition reads.
#include <iostream>
#include <memory>
#include <string>

#include "app/Unterbefehle.h"
#include "planfile/Export.h"
#include "settings/Settings.h"
#include "util/WriterLock.h"

namespace wevo::cli {
namespace {

// Values of one import run. The source and the target are separate paths, and only the target is
// locked.
struct ImportOptionen {
    std::string datei;
    std::string ziel;
    bool ersetzen = false;
};

// Registers the subcommand; the conversion itself is done by ImportiereAlsJet once the command
// line has been parsed.
const Unterbefehl importieren([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "import",
        "Eine SQLite-Planungsdatei (einer früheren WeVO-Version oder eines Exports) als "
        "Jet-4-Planungsdatei schreiben, wie sie die Lehrerversion liest: geöffnet und "
        "aktualisiert wie jede Planungsdatei, mit allen Tabellen, Spalten und Zeilen und einem "
        "Primärschlüssel auf jeder ID. Die Datei bleibt unverändert. Rückgabewert: 0 "
        "geschrieben, 2 die Datei ist nicht verwendbar oder OUT nicht schreibbar.");
    // Held by the callback as well, since this lambda has returned by the time the import runs.
    auto o = std::make_shared<ImportOptionen>();
    cmd->add_option("IN", o->datei, "die SQLite-Planungsdatei")->required();
    cmd->add_option("OUT", o->ziel, "die zu schreibende Jet-4-Planungsdatei (.wvo)")->required();
    cmd->add_flag("--force", o->ersetzen, "OUT ersetzen, wenn es die Datei schon gibt");
    cmd->callback([o, &status] {
        try {
            // Taken before anything is written and held until the try block is left, so it covers
            // the whole import. If it cannot be had and throws, the import is not started.
            const WriterLock sperre(o->ziel);
            // No archive password is passed, unlike in the export: the source here is a plain
            // SQLite file.
            ImportiereAlsJet(o->datei, o->ziel, o->ersetzen, DatenbankKennwort.Default);
            status = KeineFehler;
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli import: " << e.what() << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
