// wevo-cli pack: wraps a planning file for sending, as the window does before it hands the file
// to the mail program: a ZIP archive of the same name with the database as its one,
// password-protected entry. The database inside is not touched.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Unterbefehle.h"
#include "planfile/Archiv.h"
#include "planfile/Dateiart.h"
#include "util/WriterLock.h"

namespace wevo::cli {
namespace {

// Only a plain planning database is wrapped: an archive inside an archive would not open any
// more.
bool IstDatenbank(const std::string& pfad) {
    const auto art = DateiartDer(pfad);
    return art == Dateiart::Jet4 || art == Dateiart::Sqlite;
}

const Unterbefehl packen([](CLI::App& app, int& status) {
    auto* cmd =
        app.add_subcommand("pack",
                           "Eine Planungsdatei zum Versand packen: die Datei wird ein ZIP-Archiv "
                           "gleichen Namens, das die Datenbank unter ihrem bloßen Dateinamen "
                           "enthält, verschlüsselt (traditionelles PKWARE) mit dem Archivkennwort. "
                           "Rückgabewert 0, wenn gepackt, 2, wenn die Datei bleibt, wie sie war.");
    auto datei = std::make_shared<std::string>();
    cmd->add_option("FILE", *datei, "die ungepackte Planungsdatei (.wvo)")->required();
    cmd->callback([datei, &status] {
        if (!std::filesystem::exists(*datei)) {
            std::cerr << "wevo-cli: Die Datei \"" << *datei << "\" gibt es nicht.\n";
            status = Unbrauchbar;
            return;
        }
        try {
            // The lock comes first: taking it clears what a killed run left beside the file,
            // also when that run had packed the file already.
            const WriterLock sperre(*datei);
            if (!IstDatenbank(*datei)) {
                std::cerr << "wevo-cli: Die Datei \"" << *datei
                          << "\" ist keine ungepackte Planungsdatei; sie bleibt, wie sie ist.\n";
                status = Unbrauchbar;
                return;
            }
            PackeFuerVersand(*datei, ArchivKennwortDesLaufs());
            std::cout << "gepackt: " << *datei << '\n';
            status = KeineFehler;
        } catch (const std::runtime_error& e) {
            std::cerr << "wevo-cli: " << e.what() << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
