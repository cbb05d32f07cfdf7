// wevo-cli reduce: turns a collective planning file into one student's own file, as the window
// does when the student has picked himself: only his rows stay, the file is compacted and
// renamed after him. Prints the new file's path.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Commands.h"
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
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(o.datei);
    EinzeldateiAuftrag auftrag;
    auftrag.SchuelerID = o.schueler;
    auftrag.Umbenennen = true;
    auftrag.Sprachfolgemodus = ap.DM().Sprachfolgemodus;
    auftrag.ErstesAenderbaresHalbjahr = 1;
    return ErzeugeEinzeldatei(ap.Verbindung(), auftrag);
}

const RegisterCommand reduce([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "reduce",
        "Reduce a collective planning file to one student's file: every other student, the "
        "teacher rows, saved plan copies, points and the mail account are removed, the file is "
        "compacted and renamed to Name_Vorname_Klasse_Beratungshalbjahr.wvo in its folder. "
        "Prints the new path. On any failure the collective file stays as it was (exit 2).");
    auto o = std::make_shared<ReduceOptionen>();
    cmd->add_option("FILE", o->datei, "the collective planning file (.wvo)")->required();
    cmd->add_option("--student", o->schueler, "ID of the student whose file it becomes")
        ->required();
    cmd->callback([o, &status] {
        try {
            std::cout << std::filesystem::absolute(Reduziere(*o)).string() << '\n';
            status = Ok;
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli: " << e.what() << '\n';
            status = Unusable;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
