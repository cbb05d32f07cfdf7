// wevo-cli unpack: turns a wrapped planning file back into the plain database in place, as the
// window does before it opens a file. A plain file stays as it is.
#include <iostream>
#include <memory>
#include <string>

#include "app/Unterbefehle.h"
#include "planfile/Archiv.h"
#include "util/WriterLock.h"

namespace wevo::cli {
namespace {

const Unterbefehl entpacken([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "unpack",
        "Eine zum Versand gepackte Planungsdatei (ein ZIP-Archiv mit der Datenbank als einzigem, "
        "kennwortgeschütztem Eintrag) an ihrem Ort in die ungepackte Datenbank auspacken. Eine "
        "ungepackte Datei bleibt, wie sie ist. Rückgabewert 0, wenn die Datei nun ungepackt ist, "
        "2, wenn das Archiv abgelehnt wird; ein abgelehntes Archiv bleibt unverändert.");
    auto datei = std::make_shared<std::string>();
    cmd->add_option("FILE", *datei, "die Planungsdatei (.wvo)")->required();
    cmd->callback([datei, &status] {
        std::unique_ptr<WriterLock> sperre;
        try {
            sperre = std::make_unique<WriterLock>(*datei);
        } catch (const FileLocked& e) {
            std::cerr << "wevo-cli: " << e.what() << '\n';
            status = Unbrauchbar;
            return;
        }
        const auto ergebnis = EntpackeFallsGepackt(*datei, ArchivKennwortDesLaufs());
        if (!ergebnis.oeffenbar()) {
            std::cerr << "wevo-cli: " << *datei << ": " << ergebnis.meldung << '\n';
            status = Unbrauchbar;
            return;
        }
        std::cout << (ergebnis.status == EntpackStatus::Entpackt ? "entpackt: " : "nicht gepackt: ")
                  << *datei << '\n';
        status = KeineFehler;
    });
});

}  // namespace
}  // namespace wevo::cli
