// wevo-cli check: the enrollment check of one or all students of a planning file, as the
// window runs it after every change, printed as text, JSON or a CSV class overview.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/Fehlertext.h"
#include "app/Pruefausgabe.h"
#include "app/Unterbefehle.h"
#include "database/Befehl.h"
#include "database/Planungsdatenbank.h"
#include "planfile/Archiv.h"
#include "planfile/Planungsdatei.h"
#include "regulations/Meldungskatalog.h"
#include "settings/Settings.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Jahrgangspruefung.h"

namespace fs = std::filesystem;

namespace wevo::cli {
namespace {

struct CheckOptionen {
    std::string datei;
    std::vector<std::int64_t> schueler;
    std::string phase = "auto";
    bool json = false;
    bool csv = false;
    bool ohneBom = false;
    bool schreiben = false;
};

std::vector<std::int64_t> gewaehlteSchueler(const CheckOptionen& o, PlanModul& modul) {
    std::set<std::int64_t> vorhanden;
    for (const auto& s : modul.Schuelerzeilen.Zeilen) vorhanden.insert(s.ID.value_or(0));
    for (auto id : o.schueler) {
        if (!vorhanden.count(id)) {
            throw std::invalid_argument("Die Datei enthält keinen Schüler mit der ID " +
                                        std::to_string(id) + ".");
        }
    }
    std::vector<std::int64_t> ids;  // in the order of the student list: Name, Vorname
    for (const auto& s : modul.Schuelerzeilen.Zeilen) {
        const auto id = s.ID.value_or(0);
        if (o.schueler.empty() ||
            std::find(o.schueler.begin(), o.schueler.end(), id) != o.schueler.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

nlohmann::json alsJson(const std::string& datei, const std::string& schulform,
                       const std::vector<Schuelerpruefung>& ergebnisse) {
    auto schueler = nlohmann::json::array();
    for (const auto& e : ergebnisse) schueler.push_back(AlsJson(e));
    return {{"file", datei}, {"schoolForm", schulform}, {"students", schueler}};
}

// A field that a spreadsheet would take for a formula (=, +, -, @ at its start) gets a leading
// apostrophe, so a name like "=HYPERLINK(…)" stays text.
std::string alsText(const std::string& text) {
    return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos
               ? "'" + text
               : text;
}

// A field of the class overview for German spreadsheets: ";" separates, a field holding it, a
// quote or a line break is quoted, its quotes doubled.
std::string csvFeld(const std::string& wert) {
    const std::string text = alsText(wert);
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string feld = "\"";
    for (char c : text) feld += c == '"' ? std::string("\"\"") : std::string(1, c);
    return feld + '"';
}

void druckeCsvZeile(const std::vector<std::string>& felder) {
    for (std::size_t i = 0; i < felder.size(); ++i) {
        std::cout << (i ? ";" : "") << csvFeld(felder[i]);
    }
    std::cout << '\n';
}

std::string anzahlIn(const Pruefmeldungen& meldungen, std::string_view gruppe) {
    return std::to_string(std::count_if(meldungen.begin(), meldungen.end(),
                                        [&](const auto& m) { return m.Fehlergruppe == gruppe; }));
}

// The enrollment obligation the student misses first (lowest sort key), empty when none.
std::string ersteVerpflichtung(const Pruefmeldungen& meldungen) {
    const Pruefmeldung* erste = nullptr;
    for (const auto& m : meldungen) {
        if (m.Fehlergruppe == meldungsgruppe::Belegung &&
            (!erste || m.Sortierung < erste->Sortierung)) {
            erste = &m;
        }
    }
    return erste ? erste->Fehlertext : std::string();
}

// The overview of a class, one row per student. The byte-order mark tells spreadsheets that the
// text is UTF-8, so umlauts come out right. The head comes with the first row (or at the end,
// when there is none), so a file refused before any student is checked leaves stdout empty.
class CsvAusgabe {
  public:
    explicit CsvAusgabe(bool mitBom) : mitBom_(mitBom) {}

    // Written and flushed at once, so a long run shows its rows as they come.
    void Zeile(const Schuelerpruefung& e) {
        Kopf();
        const auto& m = e.pruefung.meldungen;
        druckeCsvZeile({Getrimmt(e.schueler.Name), Getrimmt(e.schueler.Vorname),
                        Getrimmt(e.schueler.Klasse), Getrimmt(e.schueler.PruefOrdnung), e.phase,
                        anzahlIn(m, meldungsgruppe::Belegung), anzahlIn(m, meldungsgruppe::Klausur),
                        anzahlIn(m, meldungsgruppe::Info),
                        e.pruefung.fusszeile.anrechenbareKurse.text,
                        e.pruefung.fusszeile.jahresstunden.text, ersteVerpflichtung(m)});
        std::cout.flush();
    }

    void Kopf() {
        if (kopfGedruckt_) return;
        kopfGedruckt_ = true;
        if (mitBom_) std::cout << "\xEF\xBB\xBF";
        druckeCsvZeile({"Name", "Vorname", "Klasse", "Prüfungsordnung", "Phase",
                        std::string(MeldungsgruppeTitel(meldungsgruppe::Belegung)),
                        std::string(MeldungsgruppeTitel(meldungsgruppe::Klausur)),
                        std::string(MeldungsgruppeTitel(meldungsgruppe::Info)),
                        "Anrechenbare Kurse", "Summe der Jahresstunden",
                        "Erste Belegungsverpflichtung"});
    }

  private:
    bool mitBom_;
    bool kopfGedruckt_ = false;
};

int fuehreAus(const CheckOptionen& o) {
    Arbeitskopie kopie(o.datei, o.schreiben);
    std::vector<Schuelerpruefung> ergebnisse;
    std::string schulform;
    bool warGepackt = false;
    bool fehler = false;
    CsvAusgabe csv(!o.ohneBom);
    // the read-only overview prints each row as its student is checked; a run that writes
    // prints only after the file was replaced, so a refused write leaves stdout empty
    const bool sofort = o.csv && !o.schreiben;
    const auto geprueft = [&](const Schuelerpruefung& e) {
        fehler = fehler || HatBelegungsfehler(e.pruefung.meldungen);
        if (sofort)
            csv.Zeile(e);
        else
            ergebnisse.push_back(e);
    };
    {
        Arbeitsplatz ap{ArchivKennwortDesLaufs(), std::string(DatenbankKennwort.Default)};
        ap.OeffneBeratungsdatei(kopie.pfad(), o.datei);
        for (const auto& hinweis : ap.Hinweise()) std::cerr << "wevo-cli: " << hinweis << '\n';
        schulform = ap.Schulform();
        warGepackt = ap.WarGepackt();
        const auto ids = gewaehlteSchueler(o, ap.Modul());
        if (!ids.empty()) PruefeGewaehltePhase(o.phase, ap);
        if (o.schreiben) BeschleunigeStapellauf(ap.Modul().Verbindung);
        PruefeJahrgang(ap, ids, o.phase, o.schreiben, geprueft);
        if (o.schreiben) BeendeStapellauf(ap.Modul().Verbindung);
    }
    if (o.schreiben) SchreibeZurueck(kopie, o.datei, warGepackt);
    if (o.json) {
        // A text of the file that is no valid UTF-8 (a name cut inside a character) shows its
        // broken bytes as U+FFFD instead of failing the whole output.
        std::cout << alsJson(o.datei, schulform, ergebnisse)
                         .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    } else if (o.csv) {
        for (const auto& e : ergebnisse) csv.Zeile(e);
        csv.Kopf();
    } else {
        for (const auto& e : ergebnisse) DruckeText(e);
    }
    return fehler ? FehlerGefunden : KeineFehler;
}

const Unterbefehl pruefen([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "check",
        "Die Laufbahnplanungen einer Planungsdatei gegen die Belegungsregeln prüfen, wie es das "
        "Fenster nach jeder Änderung tut. Rückgabewert: 0 keine Belegungsfehler (Gruppe B oder S), "
        "1 Fehler gefunden, 2 die Datei ist nicht verwendbar. Ohne --write bleibt die Datei "
        "unverändert.");
    auto o = std::make_shared<CheckOptionen>();
    cmd->add_option("FILE", o->datei, "die Planungsdatei (.wvo)")->required();
    cmd->add_option("--student", o->schueler,
                    "ID eines zu prüfenden Schülers (mehrfach möglich); ohne Angabe: alle Schüler");
    cmd->add_option("--phase", o->phase,
                    "welcher Teil der Planung geprüft wird: auto (so weit die Planung reicht), E1, "
                    "E2 (nur WB) oder G (die ganze Laufbahn)")
        ->check(CLI::IsMember({"auto", "E1", "E2", "G"}))
        ->capture_default_str();
    auto* json = cmd->add_flag("--json", o->json, "die Ergebnisse als JSON ausgeben");
    cmd->add_flag("--csv", o->csv,
                  "eine Zeile je Schüler für eine Klassenübersicht ausgeben: CSV, Trennzeichen "
                  "\";\", UTF-8")
        ->excludes(json);
    cmd->add_flag("--no-bom", o->ohneBom,
                  "die UTF-8-Byte-Order-Mark am Anfang der CSV-Ausgabe weglassen");
    cmd->add_flag("--write", o->schreiben,
                  "speichern, was Öffnen, Vorbereiten und Prüfen schreiben (Aktualisierung, "
                  "ergänzte Zeilen, Meldungen, Zählungen, Phase), wie es das Fenster speichert");
    cmd->callback([o, &status] {
        try {
            status = fuehreAus(*o);
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli: " << FehlertextBeim("Prüfen", e, o->datei) << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
