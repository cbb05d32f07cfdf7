// wevo-cli compact FILE: a Jet 4 database written anew, as compaction does: every user table with
// its columns, indexes and rows, on fresh pages without the space deleted rows left behind.
#include <iostream>
#include <memory>
#include <string>

#include "app/Unterbefehle.h"
#include "planfile/Export.h"
#include "util/WriterLock.h"

namespace wevo::cli {
namespace {

const Unterbefehl verdichten([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "compact",
        "Eine Jet-4-Datenbank neu schreiben, wie es das Komprimieren tut: jede Benutzertabelle mit "
        "ihren Spalten, Indizes und Zeilen auf neuen Seiten, neben der Datei geschrieben und über "
        "sie umbenannt. Das Datenbank-Kennwort bleibt. Rückgabewert: 0 verdichtet, 2 die Datei "
        "bleibt, wie sie war.");
    auto datei = std::make_shared<std::string>();
    cmd->add_option("FILE", *datei, "die Jet-4-Datenbank (.wvo, .mdb)")->required();
    cmd->callback([datei, &status] {
        try {
            const WriterLock sperre(*datei);
            VerdichteJetDatenbank(*datei);
            std::cout << "verdichtet: " << *datei << '\n';
            status = KeineFehler;
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli compact: " << e.what() << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
