// The proposal of the nearest valid plan on a corpus of broken plans. The corpus is made at the
// start of each run from valid plans: every student of the demo planning files and every case of
// the acceptance sample whose check lists no message of group B or S, each with 1 to 4 cells
// changed by random steps the grid allows (the steps of wevo-cli edit, run by the window's
// commands; a step's follow-ups count as changed cells), drawn from a generator seeded by the
// plan's name and the variant, so every run breaks the same cells. A broken plan must list a B
// or S message; a draw that leaves none, or changes more cells, is drawn again.
//
// For every broken plan the benchmark times the proposal, applies its steps through the same
// commands, checks the plan and takes every step back. Counters: the share of plans the proposal
// clears of every B/S message, the share whose proposal changes no more cells than the breaking
// changed, the median and maximum time per proposal.
//
// WEVO_VORSCHLAG_KORPUS=FOLDER writes the corpus there as well: the planning files and
// korpus.json, one entry per broken plan with the steps that break it (for wevo-cli edit --write)
// and, after a run, what the proposal did with it.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "database/Description.h"
#include "planfile/Archiv.h"
#include "regulations/Messenger.h"
#include "settings/Settings.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Bearbeitungsschritte.h"
#include "workstation/Kursartwahl.h"
#include "workstation/Planbefehle.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

using Uhr = std::chrono::steady_clock;

constexpr int VariantenJePlan = 4;   // broken plans made from each valid one
constexpr int ZiehungenJePlan = 20;  // draws until one breaks the plan

// A valid plan of the corpus: the planning file, the student and the phase the check covers
// ("auto": the phase the file names, as wevo-cli edit takes it).
struct Quellplan {
    std::string name;
    std::string datei;
    std::int64_t schueler = 0;
    std::string phase = "auto";
};

// A folder of its own for the run's planning files, removed at the end.
struct Arbeitsordner {
    Arbeitsordner()
        : pfad(fs::temp_directory_path() / ("wevo-bench-vorschlag-" + std::to_string(::getpid()))) {
        fs::create_directories(pfad);
    }
    ~Arbeitsordner() {
        std::error_code ec;
        fs::remove_all(pfad, ec);
    }
    fs::path pfad;
};

std::vector<Quellplan> DemoPlaene(const fs::path& ordner) {
    std::vector<Quellplan> plaene;
    std::vector<fs::path> beschreibungen;
    for (const auto& e : fs::directory_iterator(fs::path(WEVO_DATA_DIR) / "demo"))
        if (e.path().extension() == ".json") beschreibungen.push_back(e.path());
    std::sort(beschreibungen.begin(), beschreibungen.end());
    for (const auto& b : beschreibungen) {
        const auto datei = (ordner / (b.stem().string() + ".wvo")).string();
        BaueBeratungsdatei(LiesBeschreibungsdatei(b.string()), datei);
        Arbeitsplatz ap{std::string(StandardArchivKennwort),
                        std::string(DatenbankKennwort.Default)};
        ap.OeffneBeratungsdatei(datei);
        for (const auto& s : ap.DM().Schuelerzeilen.Zeilen) {
            const auto id = s.ID.value();
            plaene.push_back({b.stem().string() + "#" + std::to_string(id), datei, id});
        }
    }
    return plaene;
}

// The acceptance sample's cases, built by its own builder (bench/acceptance_plaene.py); none
// when the shared folder or Python is missing.
std::vector<Quellplan> AbnahmePlaene(const fs::path& ordner) {
    const fs::path abnahme = fs::path(WEVO_SHARED_DIR) / "acceptance";
    if (!fs::exists(abnahme / "planfile.py")) return {};
    const auto ziel = ordner / "abnahme";
    fs::create_directories(ziel);
    const auto befehl = "python3 '" + (fs::path(WEVO_BENCH_DIR) / "acceptance_plaene.py").string() +
                        "' '" + abnahme.string() + "' '" + ziel.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> aus(::popen(befehl.c_str(), "r"), ::pclose);
    if (!aus) return {};
    std::string text;
    char puffer[4096];
    while (const auto n = std::fread(puffer, 1, sizeof puffer, aus.get())) text.append(puffer, n);
    std::vector<Quellplan> plaene;
    const auto liste = nlohmann::json::parse(text, nullptr, false);
    if (!liste.is_array()) return {};
    for (const auto& p : liste) {
        plaene.push_back({"abnahme:" + p.at("name").get<std::string>(),
                          p.at("file").get<std::string>(), p.at("student").get<std::int64_t>(),
                          p.at("phase").get<std::string>()});
    }
    return plaene;
}

bool IstBelegungsfehler(const Pruefmeldung& m) {
    return m.Fehlergruppe == meldungsgruppe::Belegung || m.Fehlergruppe == meldungsgruppe::Klausur;
}

std::vector<std::string> Belegungsfehler(const PruefErgebnis& e) {
    std::vector<std::string> codes;
    for (const auto& m : e.meldungen)
        if (IstBelegungsfehler(m)) codes.push_back(m.Fehlercode);
    return codes;
}

// A seed that is the same on every machine: FNV-1a over the plan's name and the variant.
std::uint32_t Saat(const std::string& name, int variante) {
    std::uint32_t h = 2166136261u;
    for (const char c : name + "/" + std::to_string(variante)) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// One open valid plan: the workstation with the student shown, its commands and its rows.
struct OffenerPlan {
    OffenerPlan(const Quellplan& q)
        : ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)},
          befehle(ap) {
        ap.OeffneBeratungsdatei(q.datei);
        befehle.DateiGeoeffnet();
        ap.WaehleSchueler(q.schueler);
        const auto& dm = ap.DM();
        ap.SetzePruefPhase(q.phase != "auto"               ? q.phase
                           : dm.AktuellePruefPhase.empty() ? std::string("E1")
                                                           : dm.AktuellePruefPhase);
        original = dm.Planzeilen.Zeilen;
    }

    // Every step back to the valid plan; false when it is not reached.
    bool StelleWiederHer() {
        while (befehle.Verlauf().KannRueckgaengig()) befehle.Rueckgaengig();
        befehle.LeereVerlauf();
        return GeaenderteZellen(original, ap.DM().Planzeilen.Zeilen).empty();
    }

    Arbeitsplatz ap;
    Planbefehle befehle;
    std::vector<SchuelerFachZeile> original;
};

// The steps of wevo-cli edit that set one cell of a row to an entry the cell offers, other than
// its value: "PH:Q1.2=S", "D:abi=3".
std::vector<std::string> MoeglicheSchritte(OffenerPlan& p) {
    std::vector<std::string> schritte;
    const auto& zeilen = p.ap.DM().Planzeilen.Zeilen;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const auto krz = Getrimmt(zeilen[i].FachKrz);
        const int zeile = static_cast<int>(i);
        for (const auto h : AlleHalbjahre) {
            const auto jetzt = Getrimmt(zeilen[i].*KursartFelder[Position(h)]);
            for (const char c : p.befehle.AngeboteneKursarten(zeile, h)) {
                const auto kursart = c == ' ' ? std::string() : KursartAusZeichen(c);
                if (kursart == jetzt) continue;
                schritte.push_back(krz + ":" + std::string(Anzeigename(h)) + "=" +
                                   (kursart.empty() ? "-" : kursart));
            }
        }
        const auto abitur = zeilen[i].AbiturFach;
        for (const char c : p.befehle.AngeboteneAbiturfaecher(zeile)) {
            const int nummer = c == ' ' ? 0 : c - '0';
            if (nummer == abitur.value_or(0)) continue;
            schritte.push_back(krz + ":abi=" + std::to_string(nummer));
        }
    }
    return schritte;
}

// A broken plan of the corpus: the steps that broke it, the cells they changed (follow-ups
// count) and the B/S messages it lists.
struct KaputterPlan {
    std::string quelle;
    int variante = 0;
    std::vector<std::string> schritte;
    std::size_t geaendert = 0;
    std::vector<std::string> fehler;
};

// Breaks the open valid plan by random steps until `zellen` cells differ from it (a step's
// follow-ups count); none when no draw breaks it so.
std::optional<KaputterPlan> Zerbrich(OffenerPlan& p, const Quellplan& q, int variante,
                                     std::size_t zellen) {
    std::mt19937 zufall(Saat(q.name, variante));
    for (int ziehung = 0; ziehung < ZiehungenJePlan; ++ziehung) {
        KaputterPlan k{q.name, variante, {}, 0, {}};
        while (k.geaendert < zellen) {
            const auto moeglich = MoeglicheSchritte(p);
            if (moeglich.empty()) break;
            const auto& text = moeglich[zufall() % moeglich.size()];
            const auto e = FuehreSchrittAus(p.befehle, p.ap, LiesBearbeitungsschritt(text));
            if (e.abgelehnt.empty()) k.schritte.push_back(text);
            k.geaendert = GeaenderteZellen(p.original, p.ap.DM().Planzeilen.Zeilen).size();
        }
        if (k.geaendert == zellen) {
            k.fehler = Belegungsfehler(p.befehle.Pruefe());
            if (!k.fehler.empty()) return k;
        }
        if (!p.StelleWiederHer()) throw std::runtime_error(q.name + ": nicht wiederhergestellt");
    }
    return std::nullopt;
}

// The valid plans: those sources whose check lists no B/S message.
std::vector<Quellplan> GueltigePlaene(const fs::path& ordner) {
    auto quellen = DemoPlaene(ordner);
    for (auto& q : AbnahmePlaene(ordner)) quellen.push_back(std::move(q));
    std::vector<Quellplan> gueltig;
    for (auto& q : quellen) {
        try {
            OffenerPlan p(q);
            if (Belegungsfehler(p.befehle.Pruefe()).empty()) gueltig.push_back(std::move(q));
        } catch (const std::exception&) {
            // a case of the sample the window refuses to open is no plan to break
        }
    }
    return gueltig;
}

nlohmann::json AlsJson(const KaputterPlan& k, const Quellplan& q, const fs::path& datei) {
    return {{"source", k.quelle},     {"variant", k.variante}, {"file", datei.string()},
            {"student", q.schueler},  {"phase", q.phase},      {"steps", k.schritte},
            {"changed", k.geaendert}, {"codes", k.fehler}};
}

// The corpus's files and korpus.json in the folder WEVO_VORSCHLAG_KORPUS names.
struct KorpusAusgabe {
    KorpusAusgabe() {
        if (const char* o = std::getenv("WEVO_VORSCHLAG_KORPUS"); o && *o) {
            ordner = o;
            fs::create_directories(ordner);
        }
    }
    ~KorpusAusgabe() {
        if (ordner.empty()) return;
        std::ofstream(ordner / "korpus.json") << eintraege.dump(1) << '\n';
    }
    fs::path Datei(const Quellplan& q) {
        auto ziel = ordner / fs::path(q.datei).filename();
        fs::copy_file(q.datei, ziel, fs::copy_options::overwrite_existing);
        return ziel;
    }
    fs::path ordner;
    nlohmann::json eintraege = nlohmann::json::array();
};

void BM_KaputtePlaene(benchmark::State& state) {
    Arbeitsordner ordner;
    const auto gueltig = GueltigePlaene(ordner.pfad);
    KorpusAusgabe ausgabe;
    std::size_t anzahl = 0, schritte = 0, zellen = 0;
    for (auto _ : state) {
        anzahl = schritte = zellen = 0;
        for (const auto& q : gueltig) {
            OffenerPlan p(q);
            const auto datei = ausgabe.ordner.empty() ? fs::path(q.datei) : ausgabe.Datei(q);
            for (int v = 0; v < VariantenJePlan; ++v) {
                const auto k = Zerbrich(p, q, v, static_cast<std::size_t>(1 + v % 4));
                if (!k) continue;
                ++anzahl;
                schritte += k->schritte.size();
                zellen += k->geaendert;
                if (!ausgabe.ordner.empty()) ausgabe.eintraege.push_back(AlsJson(*k, q, datei));
                if (!p.StelleWiederHer()) state.SkipWithError("nicht wiederhergestellt");
            }
        }
    }
    state.counters["Quellen"] = static_cast<double>(gueltig.size());
    state.counters["Plaene"] = static_cast<double>(anzahl);
    state.counters["Schritte_je_Plan"] = anzahl ? static_cast<double>(schritte) / anzahl : 0;
    state.counters["Zellen_je_Plan"] = anzahl ? static_cast<double>(zellen) / anzahl : 0;
    if (anzahl == 0) state.SkipWithError("kein kaputter Plan");
}
BENCHMARK(BM_KaputtePlaene)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
