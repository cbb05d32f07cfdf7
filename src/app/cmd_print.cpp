// wevo-cli print: the choice form of one or all students of a planning file as a PDF file, as
// the student prints it from the window, with the result of a check run that stores nothing.
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Unterbefehle.h"
#include "planfile/Archiv.h"
#include "planfile/Dateiart.h"
#include "printing/Wahlbogen.h"
#include "settings/Settings.h"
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

// The chosen students, all without a choice; the form orders them by class and name.
std::vector<std::int64_t> GewaehlteSchueler(PlanModul& modul,
                                            const std::vector<std::int64_t>& ids) {
    std::set<std::int64_t> vorhanden;
    for (const auto& s : modul.Schuelerzeilen.Zeilen) vorhanden.insert(s.ID.value_or(0));
    for (auto id : ids) {
        if (!vorhanden.count(id)) {
            throw std::invalid_argument("Die Datei enthält keinen Schüler mit der ID " +
                                        std::to_string(id) + ".");
        }
    }
    if (!ids.empty()) return ids;
    return {vorhanden.begin(), vorhanden.end()};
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

// The form carries what a check run finds now, not what the file stored: a plan never checked
// shows its errors too. The check runs on a private copy, so the file stays as it is.
int FuehreAus(const PrintOptionen& o) {
    PruefeZiel(o);
    Arbeitskopie kopie(o.datei, false);
    Wahlbogen bogen;
    {
        Arbeitsplatz ap{ArchivKennwortDesLaufs(), std::string(DatenbankKennwort.Default)};
        ap.OeffneBeratungsdatei(kopie.pfad(), o.datei);
        auto& modul = ap.Modul();
        const auto ids = GewaehlteSchueler(modul, o.schueler);
        for (auto id : ids) {
            ap.WaehleSchueler(id);
            // as far as the plan reaches, as the window opens it
            ap.SetzePruefPhase(modul.AktuellePruefPhase.empty() ? "E1" : modul.AktuellePruefPhase);
            ap.PruefeLaufbahn();
        }
        bogen = LiesWahlbogen(ap.Modul().Verbindung, ids, !o.nurBelegte);
    }
    SorgeFuerGuiAnwendung();
    SchreibeWahlbogenPdf(bogen, o.pdf);
    return KeineFehler;
}

const Unterbefehl drucken([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "print",
        "Den Wahlbogen der Schüler einer Planungsdatei als PDF-Datei schreiben: je Schüler mit den "
        "Zählungen, Hinweisen und Belegungsfehlern einer Prüfung, die dafür läuft (so weit die "
        "Planung reicht). Die Datei bleibt unverändert.");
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
