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
#include "planfile/Dateiart.h"
#include "planfile/Planungsdatei.h"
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
    bool ersetzen = false;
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

// The PDF never goes over a planning file — the one printed or any other, which a mistyped name
// would destroy — and over another existing file only with --force.
void PruefeZiel(const PrintOptionen& o) {
    std::error_code fehler;
    if (!std::filesystem::exists(o.pdf, fehler)) return;
    if (std::filesystem::equivalent(o.pdf, o.datei, fehler) ||
        DateiartDer(o.pdf) != Dateiart::Andere) {
        throw std::invalid_argument(
            "Die Datei \"" + o.pdf +
            "\" ist eine Planungsdatei; der Wahlbogen wird nicht über sie geschrieben.");
    }
    if (!o.ersetzen) {
        throw std::invalid_argument("Die Datei \"" + o.pdf +
                                    "\" gibt es schon (--force ersetzt sie).");
    }
}

int FuehreAus(const PrintOptionen& o) {
    PruefeZiel(o);
    // A wrapped file is unwrapped in a private copy, so the file itself stays as it is.
    Arbeitskopie kopie(o.datei, false);
    const auto entpackt = EntpackeFallsGepackt(kopie.pfad(), ArchivKennwortDesLaufs());
    if (!entpackt.oeffenbar())
        throw DateiAbgelehnt(OeffnenFehler(o.datei, entpackt.meldung).what());
    Wahlbogen bogen;
    try {
        // Opened as every planning file is, so a damaged or foreign file gets the same message.
        Planungsdatenbank tdm;
        BereiteArbeitsdatenbankVor(kopie.pfad(), kopie.pfad(), o.datei, tdm.Kennwort());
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
        "Den Wahlbogen der Schüler einer Planungsdatei als PDF-Datei schreiben: eine Seite je "
        "Schüler, mit den Zählungen und Hinweisen der letzten Prüfung, die in der Datei "
        "gespeichert sind (es läuft keine Prüfung). Die Datei bleibt unverändert.");
    auto o = std::make_shared<PrintOptionen>();
    cmd->add_option("FILE", o->datei, "die Planungsdatei (.wvo), gepackt oder ungepackt")
        ->required();
    cmd->add_option(
        "--student", o->schueler,
        "ID eines zu druckenden Schülers (mehrfach möglich); ohne Angabe: alle Schüler");
    cmd->add_flag(
        "--only-taken", o->nurBelegte,
        "nur Fächer mit einer Kursart in einem Halbjahr aufführen (\"Nur belegte Fächer zeigen\")");
    cmd->add_option("--pdf", o->pdf, "die zu schreibende PDF-Datei")->required();
    cmd->add_flag("--force", o->ersetzen,
                  "eine vorhandene PDF-Datei ersetzen (nie eine Planungsdatei)");
    cmd->callback([o, &status] { status = FuehreAus(*o); });
});

}  // namespace
}  // namespace wevo::cli
