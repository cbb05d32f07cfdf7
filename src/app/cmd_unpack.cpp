// wevo-cli unpack: turns a wrapped planning file back into the plain database in place, as the
// window does before it opens a file. A plain file stays as it is.
#include <iostream>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "planfile/Archiv.h"

namespace wevo::cli {
namespace {

const RegisterCommand unpack([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "unpack",
        "Unwrap a planning file that was wrapped for sending (a ZIP archive with the database "
        "as its one password-protected entry) into the plain database in place. A plain file "
        "stays as it is. Exit status 0 when the file is plain now, 2 when the archive is "
        "refused; a refused archive is left unchanged.");
    auto datei = std::make_shared<std::string>();
    cmd->add_option("FILE", *datei, "the planning file (.wvo)")->required();
    cmd->callback([datei, &status] {
        const auto ergebnis = EntpackeFallsGepackt(*datei, StandardArchivKennwort);
        if (!ergebnis.oeffenbar()) {
            std::cerr << "wevo-cli: " << *datei << ": " << ergebnis.meldung << '\n';
            status = Unusable;
            return;
        }
        std::cout << (ergebnis.status == EntpackStatus::Entpackt ? "entpackt: " : "nicht gepackt: ")
                  << *datei << '\n';
        status = Ok;
    });
});

}  // namespace
}  // namespace wevo::cli
