// wevo-cli reduce: turns a collective planning file into one student's own file, as the window
// does when the student has picked himself: only his rows stay, the file is compacted and
// renamed after him. Prints the new file's path.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Fehlertext.h"
#include "app/Unterbefehle.h"
#include "planfile/Archiv.h"
#include "planfile/Einzeldatei.h"
#include "settings/Settings.h"
#include "workstation/Arbeitsplatz.h"

namespace wevo::cli {
namespace {

struct ReduceOptionen {
    std::string datei;
    std::int64_t schueler = 0;
};

std::string Reduziere(const ReduceOptionen& o) {
    Arbeitsplatz ap{ArchivKennwortDesLaufs(), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(o.datei);
    EinzeldateiAuftrag auftrag;
    auftrag.SchuelerID = o.schueler;
    auftrag.Sammeldatei = ap.Dateiname();
    auftrag.Umbenennen = true;
    auftrag.Sprachfolgemodus = ap.Modul().Sprachfolgemodus;
    auftrag.ErstesAenderbaresHalbjahr = 1;
    return ErzeugeEinzeldatei(ap.Modul().Verbindung, auftrag);
}

const Unterbefehl reduzieren([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "reduce",
        "Eine Sammeldatei auf die Datei eines Schülers verkleinern: alle anderen Schüler, die "
        "Lehrerzeilen, gesicherte Planungskopien, Punkte und das Mailkonto werden entfernt, die "
        "Datei wird komprimiert und in ihrem Ordner in Name_Vorname_Klasse_Beratungshalbjahr.wvo "
        "umbenannt. Gibt den neuen Pfad aus. Bei jedem Fehler bleibt die Sammeldatei, wie sie war "
        "(Rückgabewert 2).");
    auto o = std::make_shared<ReduceOptionen>();
    cmd->add_option("FILE", o->datei, "die Sammeldatei (.wvo)")->required();
    cmd->add_option("--student", o->schueler, "ID des Schülers, dessen Datei es wird")->required();
    cmd->callback([o, &status] {
        try {
            std::cout << EscapedForTerminal(std::filesystem::absolute(Reduziere(*o)).string())
                      << '\n';
            status = KeineFehler;
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli: " << Fehlertext(e, o->datei) << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
