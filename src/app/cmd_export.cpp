// wevo-cli export FILE OUT.sqlite [--force]: what WeVO reads from a planning file or any other
// Jet 4 database, written as a plain SQLite file for looking into it with SQLite's tools.
#include <iostream>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "planfile/Export.h"
#include "settings/Settings.h"

namespace wevo::cli {
namespace {

struct ExportOptionen {
    std::string datei;
    std::string ziel;
    bool ersetzen = false;
};

const RegisterCommand exportieren([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "export",
        "Write what WeVO reads from a file as a plain SQLite file: for a planning file (Jet 4 or "
        "SQLite, plain or wrapped) its working database, for any other Jet 4 database its user "
        "tables as they are (same names, columns in order, NULLs kept, no indexes; Text(n) "
        "VARCHAR(n), Memo TEXT, Byte TINYINT, Integer SMALLINT, Long INTEGER, Single REAL, Double "
        "DOUBLE, Currency and Decimal NUMERIC, Date/Time DATETIME \"YYYY-MM-DD HH:MM:SS\", Yes/No "
        "BOOLEAN 0/1, binary and OLE BLOB, GUID TEXT \"{…}\"). The file stays unchanged. Exit "
        "status: 0 written, 2 the file cannot be read or OUT cannot be written.");
    auto o = std::make_shared<ExportOptionen>();
    cmd->add_option("FILE", o->datei, "the planning file or Jet 4 database (.wvo, .mdb)")
        ->required();
    cmd->add_option("OUT", o->ziel, "the SQLite file to write")->required();
    cmd->add_flag("--force", o->ersetzen, "replace OUT when it exists");
    cmd->callback([o, &status] {
        try {
            ExportiereAlsSqlite(o->datei, o->ziel, o->ersetzen, ArchivKennwortDesLaufs(),
                                DatenbankKennwort.Default);
            status = Ok;
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli export: " << e.what() << '\n';
            status = Unusable;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
