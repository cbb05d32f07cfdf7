// wevo-cli edit: one student's plan changed step by step by the window's own commands, after
// the window's opening and preparing of the student; after each step the cells it changed,
// at the end the plan and the check as `check` prints them. A refused step refuses the run.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Fehlertext.h"
#include "app/Pruefausgabe.h"
#include "app/Unterbefehle.h"
#include "database/Planungsdatenbank.h"
#include "settings/Settings.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Bearbeitungsschritte.h"
#include "workstation/Planbefehle.h"

namespace wevo::cli {
namespace {

// Command-line values of one run. CLI11 writes into these members while it parses, and the
// callback reads them afterwards.
struct EditOptionen {
    std::string datei;
    // 0 is only the start value: --student is required, so parsing fails before a run could use
    // it.
    std::int64_t schueler = 0;
    std::string phase = "auto";
    bool json = false;
    bool schreiben = false;
    std::vector<std::string> schritte;
};

// What the run did, for printing once the working file is closed.
struct Bearbeitung {
    // One entry for each step that was tried, in command-line order. The run stops at the first
    // refusal, so only the last entry can be a refused one.
    std::vector<Schrittergebnis> schritte;
    std::vector<SchuelerFachZeile> plan;
    Schuelerpruefung pruefung;
    bool warGepackt = false;

    // Looking at the last entry is enough because nothing is appended after a refusal. The pointer
    // leads into schritte: it is null when no step was refused, and it holds only as long as this
    // object lives and the vector is not changed.
    const Schrittergebnis* abgelehnt() const {
        return !schritte.empty() && !schritte.back().abgelehnt.empty() ? &schritte.back() : nullptr;
    }
};

// A cell's value in the JSON: the Abitur subject as its number, the others as text.
nlohmann::json zellwert(const Zellaenderung& a, const Text& wert) {
    if (!wert) return nullptr;
    // The change carries every value as text. Here "3" becomes the JSON number 3, so the text has
    // to start with a number; an empty value has already left as null above.
    if (a.spalte == "Abitur") return std::stoi(*wert);
    return *wert;
}

// One step as JSON. "changed" is an empty array when the step altered no cell, and "refused" is
// null unless the step was refused, so a reader finds all three keys in each step.
nlohmann::json alsJson(const Schrittergebnis& s) {
    auto geaendert = nlohmann::json::array();
    for (const auto& a : s.geaendert) {
        geaendert.push_back({{"subject", a.fachKrz},
                             {"halfYear", a.spalte},
                             {"from", zellwert(a, a.von)},
                             {"to", zellwert(a, a.zu)}});
    }
    return {
        {"step", s.schritt},
        {"changed", geaendert},
        {"refused", s.abgelehnt.empty() ? nlohmann::json(nullptr) : nlohmann::json(s.abgelehnt)}};
}

// The plan as an object keyed by the trimmed subject code. nlohmann's object sorts its keys, so
// the row order of the plan is not kept here, unlike in druckePlan; of two rows with the same code
// the later one would remain.
nlohmann::json planAlsJson(const std::vector<SchuelerFachZeile>& plan) {
    auto json = nlohmann::json::object();
    for (const auto& z : plan) {
        auto kursarten = nlohmann::json::array();
        for (auto feld : KursartFelder) {
            const auto k = Getrimmt(z.*feld);
            // An empty cell is written as null and not left out, so that a position in the array
            // stands for the same half-year in every subject.
            kursarten.push_back(k.empty() ? nlohmann::json(nullptr) : nlohmann::json(k));
        }
        json[Getrimmt(z.FachKrz)] = {
            {"courseTypes", kursarten},
            {"abitur", z.AbiturFach ? nlohmann::json(*z.AbiturFach) : nlohmann::json(nullptr)}};
    }
    return json;
}

// A missing value prints as "-", the same sign the step syntax uses for an empty cell.
std::string alsText(const Text& wert) {
    return wert ? *wert : std::string("-");
}

void druckeSchritt(const Schrittergebnis& s) {
    std::cout << "Schritt " << s.schritt << ":\n";
    // A refused step shows its reason alone; the list of changed cells and the line for no change
    // belong to steps that ran.
    if (!s.abgelehnt.empty()) {
        std::cout << "  abgelehnt: " << s.abgelehnt << '\n';
        return;
    }
    if (s.geaendert.empty()) std::cout << "  keine Änderung\n";
    for (const auto& a : s.geaendert) {
        std::cout << "  " << a.fachKrz << ' ' << a.spalte << ": " << alsText(a.von) << " → "
                  << alsText(a.zu) << '\n';
    }
}

void druckePlan(const std::vector<SchuelerFachZeile>& plan) {
    std::cout << "\nPlan (EF.1 EF.2 Q1.1 Q1.2 Q2.1 Q2.2, Abiturfach):\n";
    for (const auto& z : plan) {
        auto zeile = "  " + Getrimmt(z.FachKrz);
        // Pads the subject column to 8 characters but leaves at least one blank after a longer
        // code: a line of 3 characters grows to 8, one of 9 to 10. The length is counted in bytes,
        // so an umlaut in UTF-8 counts twice.
        zeile.resize(std::max<std::size_t>(zeile.size() + 1, 8), ' ');
        for (auto feld : KursartFelder) {
            auto k = Getrimmt(z.*feld);
            if (k.empty()) k = "-";
            // Same rule with a width of 4: a one-character entry gets three blanks, a
            // four-character one gets a single blank and shifts the rest of its row.
            k.resize(std::max<std::size_t>(k.size() + 1, 4), ' ');
            zeile += k;
        }
        if (z.AbiturFach) zeile += " Abitur " + std::to_string(*z.AbiturFach);
        std::cout << zeile << '\n';
    }
    std::cout << '\n';
}

// Turns a refusal, whether from reading the step or from running it, into an ordinary result, so
// that the steps before it can still be printed. Other exceptions pass through and end the run in
// the callback.
Schrittergebnis fuehreSchrittAus(Planbefehle& befehle, Arbeitsplatz& ap, const std::string& text) {
    try {
        return FuehreSchrittAus(befehle, ap, LiesBearbeitungsschritt(text));
    } catch (const SchrittFehler& e) {
        // The step is named by the text as typed, since it may have failed before it was parsed.
        // The non-empty third member is what marks it as refused.
        return {text, {}, e.what()};
    }
}

// Opens the working copy as the window does, prepares the student and runs the steps up to
// the first one refused.
Bearbeitung bearbeite(const EditOptionen& o, const std::string& pfad) {
    Bearbeitung b;
    // Lives only inside this function. Whatever the caller needs is therefore put into b, and the
    // workplace is gone before the caller writes the copy back.
    Arbeitsplatz ap{ArchivKennwortDesLaufs(), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(pfad, o.datei);
    // Notes go to stderr so that the JSON on stdout stays parseable.
    for (const auto& hinweis : ap.Hinweise()) std::cerr << "wevo-cli: " << hinweis << '\n';
    b.warGepackt = ap.WarGepackt();
    auto& modul = ap.Modul();
    PruefeSchueler(modul, o.schueler);
    Planbefehle befehle(ap);
    befehle.DateiGeoeffnet();
    ap.WaehleSchueler(o.schueler);
    ap.SetzePruefPhase(PruefPhaseFuer(o.phase, ap, modul));
    befehle.Pruefe();
    for (const auto& text : o.schritte) {
        b.schritte.push_back(fuehreSchrittAus(befehle, ap, text));
        // Later steps may build on the refused one, so they are not tried: with three steps and
        // the second refused, schritte ends up with two entries.
        if (b.abgelehnt()) break;
    }
    // Worked out again because "auto" follows how far the plan reaches, and the steps may have
    // changed that since the first check.
    const auto phase = PruefPhaseFuer(o.phase, ap, modul);
    ap.SetzePruefPhase(phase);
    auto pruefung = ap.PruefeLaufbahn();
    b.plan = modul.Planzeilen.Zeilen;
    b.pruefung = {modul.Schueler(), phase, std::move(pruefung)};
    return b;
}

// Changes the working copy, writes it back if wanted and allowed, and prints last. A failed save
// therefore throws before any result has gone to stdout.
int fuehreAus(const EditOptionen& o) {
    // A copy written back holds the file's lock: only one program at a time writes it.
    Arbeitskopie kopie(o.datei, o.schreiben);
    const auto b = bearbeite(o, kopie.pfad());
    const auto* abgelehnt = b.abgelehnt();
    // This is the only place that touches the user's file. Without --write, or after a refused
    // step, the changes stay in the working copy.
    if (o.schreiben && !abgelehnt) SchreibeZurueck(kopie, o.datei, b.warGepackt);

    if (o.json) {
        auto schritte = nlohmann::json::array();
        for (const auto& s : b.schritte) schritte.push_back(alsJson(s));
        const nlohmann::json ausgabe = {{"steps", schritte},
                                        {"plan", planAlsJson(b.plan)},
                                        {"students", nlohmann::json::array({AlsJson(b.pruefung)})}};
        // The replace handler puts U+FFFD in place of bytes that are not valid UTF-8; with the
        // default handler dump would throw on them.
        std::cout << ausgabe.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        for (const auto& s : b.schritte) druckeSchritt(s);
        druckePlan(b.plan);
        DruckeText(b.pruefung);
    }
    // Steps, plan and check have been printed by now even for a refused run; the refusal decides
    // the return value before the check's findings are looked at.
    if (abgelehnt) {
        std::cerr << "wevo-cli: Schritt \"" << abgelehnt->schritt
                  << "\" abgelehnt: " << abgelehnt->abgelehnt << " Es wurde nichts gespeichert.\n";
        return Unbrauchbar;
    }
    return HatBelegungsfehler(b.pruefung.pruefung.meldungen) ? FehlerGefunden : KeineFehler;
}

// Constructed during static initialisation. The lambda sets up the subcommand once it is given the
// app, and the inner callback does the work after parsing.
const Unterbefehl bearbeiten([](CLI::App& app, int& status) {
    auto* cmd = app.add_subcommand(
        "edit",
        "Die Planung eines Schülers Schritt für Schritt mit den Befehlen des Fensters ändern "
        "(mit allen Folgeregeln) und danach prüfen. Nach jedem Schritt stehen die Zellen da, die "
        "er geändert hat, am Ende die Planung und die Prüfung wie bei check. Schritte (Halbjahre "
        "EF.1 … Q2.2, Fächer mit ihrem FachKrz): FACH:HJ=KURSART (eine Kursart, die die Zelle "
        "anbietet; - = leer), FACH:HJ+ (ein Rechtsklick in die Zelle), FACH:abi=N (Abiturfach "
        "N, 0 = keines), FACH:folge=X und FACH:jg=X (Sprachenfolge und Beginn; leeres X = kein "
        "Eintrag), FACH:entfernen (alle Kurse des Fachs entfernen), hochschreiben:VON:BIS, "
        "loeschen:VON:BIS. Ein abgelehnter Schritt lehnt den ganzen Lauf ab: nichts wird "
        "gespeichert, Rückgabewert 2. Sonst Rückgabewert wie bei check (0 keine Belegungsfehler, "
        "1 Fehler gefunden). Ohne --write bleibt die Datei unverändert.");
    // Shared ownership, because the options must outlive this lambda: CLI11 keeps references to
    // the members, and the callback runs later with its own copy of the pointer.
    auto o = std::make_shared<EditOptionen>();
    cmd->add_option("FILE", o->datei, "die Planungsdatei (.wvo)")->required();
    cmd->add_option("--student", o->schueler, "ID des Schülers, dessen Planung geändert wird")
        ->required();
    cmd->add_option("--phase", o->phase,
                    "welcher Teil der Planung geprüft wird: auto (so weit die Planung reicht), E1, "
                    "E2 (nur WB) oder G (die ganze Laufbahn)")
        ->check(CLI::IsMember({"auto", "E1", "E2", "G"}))
        ->capture_default_str();
    cmd->add_flag("--json", o->json,
                  "Schritte, Planung und Prüfung als JSON ausgeben: {\"steps\", \"plan\", "
                  "\"students\"}");
    cmd->add_flag("--write", o->schreiben,
                  "die geänderte Planung in der Datei speichern, wie es das Fenster speichert");
    // A positional list that takes several values; being required, it holds at least one step.
    cmd->add_option("STEP", o->schritte, "die Schritte, in ihrer Reihenfolge")->required();
    cmd->callback([o, &status] {
        try {
            status = fuehreAus(*o);
        } catch (const std::exception& e) {
            // Reached by failures other than a refused step, such as a file that cannot be opened
            // or saved.
            std::cerr << "wevo-cli: " << FehlertextBeim("Ändern", e, o->datei) << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
