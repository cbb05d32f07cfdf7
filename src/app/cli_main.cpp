// wevo-cli: the engine without a window, for counselling teachers, administrators and tests.
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/Aufruf.h"
#include "app/Unterbefehle.h"
#include "app/Version.h"
#include "planfile/Archiv.h"
#include "util/PrivateFiles.h"

namespace wevo::cli {
std::vector<Befehlseinrichtung>& Befehlsliste() {
    static std::vector<Befehlseinrichtung> befehle;
    return befehle;
}

std::string ArchivKennwortDesLaufs() {
    const char* kennwort = std::getenv("WEVO_ARCHIVE_PASSWORD");
    return kennwort ? std::string(kennwort) : std::string(StandardArchivKennwort);
}

}  // namespace wevo::cli

int main(int argc, char** argv) {
    CLI::App app{"WeVO – Laufbahnplanung der gymnasialen Oberstufe, ohne Fenster"};
    wevo::cli::SprichDeutsch(app);
    app.set_version_flag("--version", wevo::kProgrammVersion, "die Programmversion zeigen");
    app.require_subcommand(1);
    int status = wevo::cli::KeineFehler;
    for (auto& einrichtung : wevo::cli::Befehlsliste()) einrichtung(app, status);
    wevo::cli::OrdneUnterbefehle(app);
    // What a killed run left in the private folder goes before this run begins; a folder that
    // is not safe is named by the first command that needs it.
    try {
        wevo::PrivateFolder();
    } catch (const wevo::PrivateFolderError&) {
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? wevo::cli::KeineFehler : wevo::cli::Unbrauchbar;
    } catch (const std::exception& e) {
        std::cerr << "wevo-cli: " << e.what() << '\n';
        return wevo::cli::Unbrauchbar;
    }
    return status;
}
