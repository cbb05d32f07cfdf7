// wevo-cli print: the choice form of one or all students of a planning file as a PDF file, as
// the student prints it from the window. The file is read as it is; no check runs.
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "planfile/Archiv.h"
#include "printing/Wahlbogen.h"
#include "sql/Connection.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"

namespace wevo::cli {
namespace {

struct PrintOptionen {
    std::string datei;
    std::vector<std::int64_t> schueler;
    bool nurBelegte = false;
    std::string pdf;
};

std::vector<std::int64_t> AlleSchueler(sql::Connection& db) {
    std::vector<std::int64_t> ids;
    auto q = db.query("select ID from ABP_Schueler");
    while (q.next()) ids.push_back(q.integerOr("ID", 0));
    return ids;
}

void PruefeSchueler(sql::Connection& db, const std::vector<std::int64_t>& gewuenscht) {
    const auto alle = AlleSchueler(db);
    const std::set<std::int64_t> vorhanden(alle.begin(), alle.end());
    for (auto id : gewuenscht) {
        if (!vorhanden.count(id)) {
            throw std::invalid_argument("Die Datei enthält keinen Schüler mit der ID " +
                                        std::to_string(id) + ".");
        }
    }
}

int FuehreAus(const PrintOptionen& o) {
    // A wrapped file is unwrapped in a private copy, so the file itself stays as it is.
    Arbeitskopie kopie(o.datei, false);
    const auto entpackt = EntpackeFallsGepackt(kopie.pfad(), StandardArchivKennwort);
    if (!entpackt.oeffenbar())
        throw DateiAbgelehnt(OeffnenFehler(o.datei, entpackt.meldung).what());
    Wahlbogen bogen;
    try {
        // Opened as every planning file is, so a damaged or foreign file gets the same message.
        Planungsdatenbank tdm;
        const auto version = tdm.OeffneDatenbank(kopie.pfad());
        if (!version.Verwendbar) {
            throw DateiAbgelehnt(version.Meldung
                                     ? version.Meldung->Text
                                     : OeffnenFehler(o.datei, "unbekannte Version").what());
        }
        auto& db = *tdm.Verbindung;
        PruefeSchueler(db, o.schueler);
        bogen =
            LiesWahlbogen(db, o.schueler.empty() ? AlleSchueler(db) : o.schueler, !o.nurBelegte);
    } catch (const OeffnenFehler& e) {
        throw DateiAbgelehnt(OeffnenFehler(o.datei, e.Ursache()).what());
    } catch (const sql::Error& e) {
        throw DateiAbgelehnt(OeffnenFehler(o.datei, UrsacheAufDeutsch(e, kopie.pfad())).what());
    }
    SorgeFuerGuiAnwendung();
    SchreibeWahlbogenPdf(bogen, o.pdf);
    return Ok;
}

const RegisterCommand print([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "print",
        "Write the choice form (Wahlbogen) of the students of a planning file as a PDF file: one "
        "page per student, with the counts and hints of the last check run stored in the file "
        "(no check runs). The file stays unchanged.");
    auto o = std::make_shared<PrintOptionen>();
    cmd->add_option("FILE", o->datei, "the planning file (.wvo), plain or wrapped")->required();
    cmd->add_option("--student", o->schueler,
                    "ID of a student to print (repeatable); every student when not given");
    cmd->add_flag("--only-taken", o->nurBelegte,
                  "list only subjects with a course type in some half-year "
                  "(\"Nur belegte Fächer zeigen\")");
    cmd->add_option("--pdf", o->pdf, "the PDF file to write")->required();
    cmd->callback([o, &status] { status = FuehreAus(*o); });
});

}  // namespace
}  // namespace wevo::cli
