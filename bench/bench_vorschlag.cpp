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

#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "regulations/Meldungskatalog.h"
#include "settings/Settings.h"
#include "vorschlag/Vorschlag.h"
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

// A folder of its own for the run's planning files, removed at the end; in memory (/dev/shm)
// where there is one. Without a desktop session (no XDG_RUNTIME_DIR, which is a folder in
// memory there) the working databases go there too, so that taking the steps back between the
// plans does not wait for the disk; the proposal itself writes nothing.
struct Arbeitsordner {
    Arbeitsordner()
        : pfad((fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
               ("wevo-bench-vorschlag-" + std::to_string(::getpid()))) {
        fs::create_directories(pfad / "laufzeit");
        fs::permissions(pfad / "laufzeit", fs::perms::owner_all);
        if (!std::getenv("XDG_RUNTIME_DIR"))
            ::setenv("XDG_RUNTIME_DIR", (pfad / "laufzeit").c_str(), 1);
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
        for (const auto& s : ap.Modul().Schuelerzeilen.Zeilen) {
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
        const auto& modul = ap.Modul();
        ap.SetzePruefPhase(q.phase != "auto"                  ? q.phase
                           : modul.AktuellePruefPhase.empty() ? std::string("E1")
                                                              : modul.AktuellePruefPhase);
        original = modul.Planzeilen.Zeilen;
    }

    // Every step back to the valid plan; false when it is not reached.
    bool StelleWiederHer() {
        while (befehle.Verlauf().KannRueckgaengig()) befehle.Rueckgaengig();
        befehle.LeereVerlauf();
        return GeaenderteZellen(original, ap.Modul().Planzeilen.Zeilen).empty();
    }

    Arbeitsplatz ap;
    Planbefehle befehle;
    std::vector<SchuelerFachZeile> original;
};

// The steps of wevo-cli edit that set one cell of a row to an entry the cell offers, other than
// its value: "PH:Q1.2=S", "D:abi=3".
std::vector<std::string> MoeglicheSchritte(OffenerPlan& p) {
    std::vector<std::string> schritte;
    const auto& zeilen = p.ap.Modul().Planzeilen.Zeilen;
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
            k.geaendert = GeaenderteZellen(p.original, p.ap.Modul().Planzeilen.Zeilen).size();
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

// What the proposal did with one broken plan: its time, whether its steps, applied through the
// commands, leave no B/S message, and the cells they changed.
struct Ergebnis {
    double ms = 0;
    bool behoben = false;
    std::size_t zellen = 0;
    std::vector<std::string> schritte, offen;
};

Ergebnis SchlageVor(OffenerPlan& p) {
    const auto kaputt = p.ap.Modul().Planzeilen.Zeilen;
    const auto start = Uhr::now();
    const auto vorschlag = SucheVorschlag(p.ap, p.befehle, p.ap.AktuellePhase());
    Ergebnis e;
    e.ms = std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
    for (const auto& s : vorschlag.schritte) {
        e.schritte.push_back(s.schritt);
        const auto r = FuehreSchrittAus(p.befehle, p.ap, LiesBearbeitungsschritt(s.schritt));
        if (!r.abgelehnt.empty()) e.offen.push_back(s.schritt + " abgelehnt: " + r.abgelehnt);
    }
    for (auto& code : Belegungsfehler(p.befehle.Pruefe())) e.offen.push_back(std::move(code));
    e.behoben = e.offen.empty();
    e.zellen = GeaenderteZellen(kaputt, p.ap.Modul().Planzeilen.Zeilen).size();
    return e;
}

double Median(std::vector<double> werte) {
    if (werte.empty()) return 0;
    std::sort(werte.begin(), werte.end());
    const auto n = werte.size();
    return n % 2 ? werte[n / 2] : (werte[n / 2 - 1] + werte[n / 2]) / 2;
}

// The proposal's failures on the corpus, one line each, for the search's developer.
void MeldeFehlschlag(const KaputterPlan& k, const Ergebnis& e) {
    std::cerr << "bench_vorschlag: " << k.quelle << " Variante " << k.variante << " (";
    for (const auto& s : k.schritte) std::cerr << ' ' << s;
    std::cerr << " ; " << k.geaendert << " Zellen): Vorschlag";
    for (const auto& s : e.schritte) std::cerr << ' ' << s;
    std::cerr << " (" << e.zellen << " Zellen, " << e.ms << " ms)";
    if (!e.offen.empty()) std::cerr << ", offen:";
    for (const auto& o : e.offen) std::cerr << ' ' << o;
    std::cerr << '\n';
}

nlohmann::json AlsJson(const Ergebnis& e) {
    return {{"proposal", e.schritte},
            {"proposedCells", e.zellen},
            {"cleared", e.behoben},
            {"remaining", e.offen},
            {"ms", e.ms}};
}

void BM_VorschlagFuerKaputtePlaene(benchmark::State& state) {
    Arbeitsordner ordner;
    const auto gueltig = GueltigePlaene(ordner.pfad);
    KorpusAusgabe ausgabe;
    std::vector<double> zeiten;
    std::size_t behoben = 0, nichtMehr = 0, gemacht = 0, vorgeschlagen = 0;
    for (auto _ : state) {
        zeiten.clear();
        behoben = nichtMehr = gemacht = vorgeschlagen = 0;
        for (const auto& q : gueltig) {
            OffenerPlan p(q);
            const auto datei = ausgabe.ordner.empty() ? fs::path(q.datei) : ausgabe.Datei(q);
            for (int v = 0; v < VariantenJePlan; ++v) {
                const auto k = Zerbrich(p, q, v, static_cast<std::size_t>(1 + v % 4));
                if (!k) continue;
                const auto e = SchlageVor(p);
                zeiten.push_back(e.ms);
                behoben += e.behoben;
                nichtMehr += e.zellen <= k->geaendert;
                gemacht += k->geaendert;
                vorgeschlagen += e.zellen;
                if (!e.behoben || e.zellen > k->geaendert) MeldeFehlschlag(*k, e);
                if (!ausgabe.ordner.empty()) {
                    auto eintrag = AlsJson(*k, q, datei);
                    eintrag.update(AlsJson(e));
                    ausgabe.eintraege.push_back(std::move(eintrag));
                }
                if (!p.StelleWiederHer()) state.SkipWithError("nicht wiederhergestellt");
            }
        }
        double summe = 0;
        for (const double ms : zeiten) summe += ms;
        state.SetIterationTime(summe / 1000);
    }
    const auto anzahl = static_cast<double>(zeiten.size());
    state.counters["Quellen"] = static_cast<double>(gueltig.size());
    state.counters["Plaene"] = anzahl;
    state.counters["Behoben_Prozent"] = anzahl ? 100 * static_cast<double>(behoben) / anzahl : 0;
    state.counters["NichtMehrZellen_Prozent"] =
        anzahl ? 100 * static_cast<double>(nichtMehr) / anzahl : 0;
    state.counters["Zellen_zerbrochen"] = anzahl ? static_cast<double>(gemacht) / anzahl : 0;
    state.counters["Zellen_vorgeschlagen"] =
        anzahl ? static_cast<double>(vorgeschlagen) / anzahl : 0;
    state.counters["Median_ms"] = Median(zeiten);
    state.counters["Max_ms"] = zeiten.empty() ? 0 : *std::max_element(zeiten.begin(), zeiten.end());
    if (zeiten.empty()) state.SkipWithError("kein kaputter Plan");
}
BENCHMARK(BM_VorschlagFuerKaputtePlaene)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
