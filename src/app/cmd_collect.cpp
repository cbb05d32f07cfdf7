// wevo-cli collect: the counselling teacher takes the plans of returned student files back into
// the collective file. Each returned file is taken wholly or not at all; the collective file is
// replaced as a whole, by rename, once every file was looked at, and not at all when none was
// taken.
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "database/Planungsdatenbank.h"
#include "planfile/Archiv.h"
#include "planfile/Planungsdatei.h"
#include "planfile/Ruecklauf.h"
#include "settings/Settings.h"
#include "workstation/Arbeitskopie.h"

namespace wevo::cli {
namespace {

struct CollectOptionen {
    std::string datei;
    std::vector<std::string> zurueck;
};

// Takes one returned file into the open collective file; false, with its line, when refused.
bool NimmAuf(sql::Connection& sammel, const std::string& datei, std::ostream& aus) {
    try {
        Ruecklaufdatei ruecklauf(datei, ArchivKennwortDesLaufs());
        const auto u = UebernimmRuecklauf(sammel, ruecklauf.Verbindung());
        aus << "Übernommen: " << datei << ": " << u.Schueler << ", " << u.Planzeilen << " Fächer\n";
        return true;
    } catch (const RuecklaufFehler& e) {
        aus << "Abgelehnt: " << datei << ": " << e.what() << '\n';
        return false;
    }
}

int Sammle(const CollectOptionen& o) {
    Arbeitskopie kopie(o.datei, true);
    int uebernommen = 0;
    bool warGepackt = false;
    // What was taken is told only once it is in the collective file.
    std::ostringstream zeilen;
    {
        Planungsdatenbank tdm;
        const auto geoeffnet = OeffneKopie(tdm, kopie.pfad(), o.datei, ArchivKennwortDesLaufs());
        if (geoeffnet.Hinweis) std::cerr << "wevo-cli: " << *geoeffnet.Hinweis << '\n';
        warGepackt = geoeffnet.WarGepackt;
        for (const auto& datei : o.zurueck)
            uebernommen += NimmAuf(*tdm.Verbindung, datei, zeilen) ? 1 : 0;
    }
    if (uebernommen > 0) {
        SchreibePlanungsdatei(kopie.pfad(), kopie.pfad(), o.datei, DatenbankKennwort.Default);
        if (warGepackt)
            PackeFuerVersand(kopie.pfad(), ArchivKennwortDesLaufs(),
                             std::filesystem::path(o.datei).filename().string());
        kopie.Uebernehmen();
    }
    const auto abgelehnt = static_cast<int>(o.zurueck.size()) - uebernommen;
    std::cout << zeilen.str() << uebernommen << " übernommen, " << abgelehnt << " abgelehnt.\n";
    return abgelehnt > 0 ? ErrorsFound : Ok;
}

const RegisterCommand collect([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "collect",
        "Die Planungen zurückgegebener Schülerdateien (gepackt oder ungepackt) in die Sammeldatei "
        "übernehmen: der Schüler wird über GU_ID gefunden, sonst über Name, Vorname und "
        "Geburtsdatum; die Planungszeilen über das Fachkürzel; Daten, Zählungen und Meldungen "
        "werden übernommen. Jede zurückgegebene Datei wird ganz übernommen oder mit einer eigenen "
        "Zeile abgelehnt: eine Datei, die keine Schülerdatei ist, die einer anderen Schule, eines "
        "Schülers oder mit einem Fach, das der Sammeldatei fehlt. Die zurückgegebenen Dateien "
        "bleiben unverändert. Rückgabewert: 0 alle übernommen, 1 einige abgelehnt (die anderen "
        "übernommen), 2 die Sammeldatei ist nicht verwendbar.");
    auto o = std::make_shared<CollectOptionen>();
    cmd->add_option("COLLECTIVE", o->datei, "die Sammeldatei (.wvo)")->required();
    cmd->add_option("RETURNED", o->zurueck, "zurückgegebene Schülerdateien (.wvo)")->required();
    cmd->callback([o, &status] {
        try {
            status = Sammle(*o);
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli: " << e.what() << '\n';
            status = Unusable;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
