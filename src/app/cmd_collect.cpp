// wevo-cli collect: the counselling teacher takes the plans of returned student files back into
// the collective file. Each returned file is taken wholly or not at all; the collective file is
// replaced as a whole, by rename, once every file was looked at, and not at all when none was
// taken. What the returned files say about their own check (messages, counts, phase) is never
// believed: every student taken is checked anew on the collective file.
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Fehlertext.h"
#include "app/Fortschritt.h"
#include "app/Unterbefehle.h"
#include "database/Befehl.h"
#include "database/Planungsdatenbank.h"
#include "planfile/Archiv.h"
#include "planfile/Planungsdatei.h"
#include "planfile/Ruecklauf.h"
#include "settings/Settings.h"
#include "util/AnsiText.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Jahrgangspruefung.h"

namespace wevo::cli {
namespace {

struct CollectOptionen {
    std::string datei;
    std::vector<std::string> zurueck;
    int erstesHalbjahr = 1;
};

// A returned file that passed every check, waiting to be written.
struct Kandidat {
    std::string datei;
    Ruecklaufplan plan;
};

struct Bilanz {
    int uebernommen = 0;
    int abgelehnt = 0;
    int uebergangen = 0;
    std::vector<std::int64_t> schueler;  // taken, to be checked anew
};

std::string Zeitstempel(const Ruecklaufplan& plan) {
    return Getrimmt(plan.Zeile.Zeitstempel);
}

// Reads and checks every returned file; refused ones get their line at once.
std::vector<Kandidat> PruefeAlle(const Sammelbestand& bestand, const CollectOptionen& o,
                                 Bilanz& bilanz) {
    std::vector<Kandidat> kandidaten;
    Fortschritt fortschritt(o.zurueck.size(), "Dateien gelesen");
    for (const auto& datei : o.zurueck) {
        fortschritt.Melde(kandidaten.size() + static_cast<std::size_t>(bilanz.abgelehnt));
        try {
            Ruecklaufdatei ruecklauf(datei, ArchivKennwortDesLaufs());
            kandidaten.push_back({datei, bestand.Pruefe(ruecklauf.Verbindung())});
        } catch (const RuecklaufFehler& e) {
            std::cout << "Abgelehnt: " << EscapedForTerminal(datei) << ": " << e.what() << '\n';
            ++bilanz.abgelehnt;
        }
    }
    return kandidaten;
}

// One student returned in several files: the one changed last (Zeitstempel; on a tie the later
// one on the command line) is taken, every other is passed over with its line.
std::vector<const Kandidat*> JeSchuelerDerNeueste(const std::vector<Kandidat>& kandidaten,
                                                  Bilanz& bilanz) {
    std::map<std::int64_t, const Kandidat*> neuester;
    for (const auto& k : kandidaten) {
        auto& bisher = neuester[k.plan.ZielId];
        if (!bisher || Zeitstempel(k.plan) >= Zeitstempel(bisher->plan)) bisher = &k;
    }
    std::vector<const Kandidat*> gewaehlt;
    for (const auto& k : kandidaten) {
        const auto* sieger = neuester.at(k.plan.ZielId);
        if (sieger == &k) {
            gewaehlt.push_back(&k);
            continue;
        }
        const auto stand = Zeitstempel(k.plan);
        std::cout << "Übergangen: " << EscapedForTerminal(k.datei) << ": " << k.plan.Schueler
                  << " kam mehrmals zurück; übernommen wird die später geänderte Datei \""
                  << EscapedForTerminal(sieger->datei) << "\" (Stand "
                  << EscapedForTerminal(Zeitstempel(sieger->plan).empty()
                                            ? "unbekannt"
                                            : Zeitstempel(sieger->plan))
                  << ", diese: " << EscapedForTerminal(stand.empty() ? "unbekannt" : stand)
                  << ").\n";
        ++bilanz.uebergangen;
    }
    return gewaehlt;
}

std::string Ergebniszeile(const std::string& datei, const Uebernahme& u, int erstesHalbjahr) {
    std::string zeile = "Übernommen: " + EscapedForTerminal(datei) + ": " + u.Schueler + ", " +
                        std::to_string(u.Planzeilen) + " Fächer";
    if (!u.Behalten.empty()) {
        zeile += "; vor " + std::string(Anzeigename(*HalbjahrNummer(erstesHalbjahr))) +
                 " gilt die Sammeldatei, geänderte Kursarten nicht übernommen:";
        for (std::size_t i = 0; i < u.Behalten.size(); ++i)
            zeile += (i ? ", " : " ") + u.Behalten[i];
    }
    return zeile;
}

void SchreibeAlle(Sammelbestand& bestand, const std::vector<const Kandidat*>& gewaehlt,
                  int erstesHalbjahr, Bilanz& bilanz) {
    for (const auto* k : gewaehlt) {
        try {
            const auto u = bestand.Schreibe(k->plan);
            std::cout << Ergebniszeile(k->datei, u, erstesHalbjahr) << '\n';
            bilanz.schueler.push_back(u.SchuelerID);
            ++bilanz.uebernommen;
        } catch (const RuecklaufFehler& e) {
            std::cout << "Abgelehnt: " << EscapedForTerminal(k->datei) << ": " << e.what() << '\n';
            ++bilanz.abgelehnt;
        }
    }
}

// The check run of every student taken, on the collective file's working copy, as the window
// runs it: as far as the plan reaches; messages, counts and phase are stored, for all students
// in one transaction.
void PruefeNeu(const std::string& kopie, const std::string& datei,
               const std::vector<std::int64_t>& schueler) {
    Arbeitsplatz ap{ArchivKennwortDesLaufs(), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(kopie, datei);
    BeschleunigeStapellauf(ap.Modul().Verbindung);
    PruefeJahrgang(ap, schueler, "auto", true);
    BeendeStapellauf(ap.Modul().Verbindung);
}

int Sammle(const CollectOptionen& o) {
    Arbeitskopie kopie(o.datei, true);
    Bilanz bilanz;
    bool warGepackt = false;
    // What was taken is told only once it is in the collective file: the lines wait until then.
    std::ostringstream zeilen;
    auto* const ausgabe = std::cout.rdbuf(zeilen.rdbuf());
    try {
        {
            Planungsdatenbank datenbank;
            datenbank.SetzeVerbindungsoption("Synchronous",
                                             "off");  // the copy is replaced as a whole
            const auto geoeffnet =
                OeffneKopie(datenbank, kopie.pfad(), o.datei, ArchivKennwortDesLaufs());
            if (geoeffnet.Hinweis) std::cerr << "wevo-cli: " << *geoeffnet.Hinweis << '\n';
            warGepackt = geoeffnet.WarGepackt;
            const Ruecklaufindexe indexe(*datenbank.Verbindung);
            Sammelbestand bestand(*datenbank.Verbindung, o.erstesHalbjahr);
            const auto kandidaten = PruefeAlle(bestand, o, bilanz);
            SchreibeAlle(bestand, JeSchuelerDerNeueste(kandidaten, bilanz), o.erstesHalbjahr,
                         bilanz);
        }
        if (bilanz.uebernommen > 0) {
            PruefeNeu(kopie.pfad(), o.datei, bilanz.schueler);
            SchreibePlanungsdatei(kopie.pfad(), kopie.pfad(), o.datei, DatenbankKennwort.Default);
            if (warGepackt)
                PackeFuerVersand(kopie.pfad(), ArchivKennwortDesLaufs(),
                                 std::filesystem::path(o.datei).filename().string());
            kopie.Uebernehmen();
        }
    } catch (...) {
        std::cout.rdbuf(ausgabe);
        throw;
    }
    std::cout.rdbuf(ausgabe);
    std::cout << zeilen.str() << bilanz.uebernommen << " übernommen, " << bilanz.abgelehnt
              << " abgelehnt";
    if (bilanz.uebergangen > 0) std::cout << ", " << bilanz.uebergangen << " übergangen";
    std::cout << ".\n";
    return bilanz.abgelehnt > 0 ? FehlerGefunden : KeineFehler;
}

const Unterbefehl sammeln([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "collect",
        "Die Planungen zurückgegebener Schülerdateien (gepackt oder ungepackt) in die Sammeldatei "
        "übernehmen: der Schüler wird über GU_ID gefunden, sonst über Name, Vorname und "
        "Geburtsdatum; die Planungszeilen über das Fachkürzel. Übernommen werden die Kursarten "
        "ab dem ersten änderbaren Halbjahr, Abiturfächer, Sprachenfolge, Bemerkungen und Daten; "
        "Meldungen, Zählungen und Phase berechnet die Prüfung jedes übernommenen Schülers neu. "
        "Jede zurückgegebene Datei wird ganz übernommen oder mit einer eigenen Zeile abgelehnt: "
        "eine Datei, die keine Schülerdatei ist, die einer anderen Schule, eines unbekannten "
        "Schülers, mit einem Fach, das der Sammeldatei fehlt, oder mit Werten, die keine Kursart "
        "sind. Kommt ein Schüler mehrmals zurück, gilt die zuletzt geänderte Datei. Die "
        "zurückgegebenen Dateien bleiben unverändert. Rückgabewert: 0 alle übernommen, 1 einige "
        "abgelehnt (die anderen übernommen), 2 die Sammeldatei ist nicht verwendbar.");
    auto o = std::make_shared<CollectOptionen>();
    cmd->add_option("COLLECTIVE", o->datei, "die Sammeldatei (.wvo)")->required();
    cmd->add_option("RETURNED", o->zurueck, "zurückgegebene Schülerdateien (.wvo)")->required();
    cmd->add_option("--first-half-year", o->erstesHalbjahr,
                    "erstes Halbjahr, das die Schüler ändern durften: 1 = EF.1 … 6 = Q2.2; die "
                    "Kursarten der Halbjahre davor bleiben die der Sammeldatei")
        ->check(CLI::Range(1, 6))
        ->capture_default_str();
    cmd->callback([o, &status] {
        try {
            status = Sammle(*o);
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli: " << Fehlertext(e, o->datei) << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
