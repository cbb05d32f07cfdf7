// wevo-cli export FILE OUT.sqlite [--force]: what WeVO reads from a planning file or any other
// Jet 4 database, written as a plain SQLite file for looking into it with SQLite's tools.
#include <iostream>
#include <memory>
#include <string>

#include "app/Unterbefehle.h"
#include "planfile/Export.h"
#include "settings/Settings.h"

namespace wevo::cli {
namespace {

// Values of one export run, filled while the command line is parsed; ersetzen stays false unless
// --force is given.
struct ExportOptionen {
    std::string datei;
    std::string ziel;
    bool ersetzen = false;
};

// Registers the subcommand. The callback only passes the options on and turns the outcome into the
// exit status; reading the source and writing the target both happen in ExportiereAlsSqlite.
const Unterbefehl exportieren([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "export",
        "Was WeVO aus einer Datei liest, als einfache SQLite-Datei schreiben: von einer "
        "Planungsdatei (Jet 4 oder SQLite, gepackt oder ungepackt) ihre Arbeitsdatenbank, von "
        "jeder anderen Jet-4-Datenbank ihre Tabellen, wie sie sind (gleiche Namen, Spalten in "
        "ihrer Reihenfolge, NULL bleibt NULL, keine Indizes; Text(n) VARCHAR(n), Memo TEXT, Byte "
        "TINYINT, Integer SMALLINT, Long INTEGER, Single REAL, Double DOUBLE, Währung und Dezimal "
        "NUMERIC, Datum/Uhrzeit DATETIME \"JJJJ-MM-TT HH:MM:SS\", Ja/Nein BOOLEAN 0/1, Binär und "
        "OLE BLOB, GUID TEXT \"{…}\"). Die Datei bleibt unverändert. Rückgabewert: 0 geschrieben, "
        "2 die Datei ist nicht lesbar oder OUT nicht schreibbar.");
    // The callback's copy of this pointer keeps the options alive until parsing is over and the
    // export runs.
    auto o = std::make_shared<ExportOptionen>();
    cmd->add_option("FILE", o->datei, "die Planungsdatei oder Jet-4-Datenbank (.wvo, .mdb)")
        ->required();
    cmd->add_option("OUT", o->ziel, "die zu schreibende SQLite-Datei")->required();
    cmd->add_flag("--force", o->ersetzen, "OUT ersetzen, wenn es die Datei schon gibt");
    cmd->callback([o, &status] {
        try {
            // The existing-file rule travels along as o->ersetzen, so there is no check for OUT
            // here. Both passwords are handed over because the source may be packed, with the
            // database inside the archive.
            ExportiereAlsSqlite(o->datei, o->ziel, o->ersetzen, ArchivKennwortDesLaufs(),
                                DatenbankKennwort.Default);
            status = KeineFehler;
        } catch (const std::exception& e) {
            // A failure of any standard exception type ends here with its own text on stderr and
            // exit status 2.
            std::cerr << "wevo-cli export: " << e.what() << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
