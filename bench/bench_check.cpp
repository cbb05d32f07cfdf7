// The check of a collective file as wevo-cli check does it: every student prepared and checked
// from one reading of the year group, read-only or stored; side by side with the bare reading
// of all its plan rows; at 200, 1,000 and 5,000 students (the 200 students of
// data/bench/sammeldatei-200.json repeated); and the check run of one student inside it.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "database/Befehl.h"
#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "planfile/Export.h"
#include "planfile/Planungsdatei.h"
#include "settings/Settings.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Jahrgangspruefung.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

using Uhr = std::chrono::steady_clock;

// A collective file of `anzahl` students (a multiple of 200), built once per run and removed at
// the end.
struct Sammeldatei {
    explicit Sammeldatei(int anzahl)
        : pfad((fs::temp_directory_path() / ("wevo-bench-sammeldatei-" + std::to_string(anzahl) +
                                             "-" + std::to_string(::getpid()) + ".wvo"))
                   .string()) {
        auto beschreibung =
            LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/bench/sammeldatei-200.json");
        const auto vorlage = beschreibung["students"];
        auto& schueler = beschreibung["students"];
        while (static_cast<int>(schueler.size()) < anzahl) {
            for (const auto& s : vorlage) schueler.push_back(s);
        }
        BaueBeratungsdatei(beschreibung, pfad, true);
    }
    ~Sammeldatei() { fs::remove(pfad); }
    std::string pfad;
};

const std::string& DateiMit(int anzahl) {
    static std::map<int, Sammeldatei> dateien;
    return dateien.try_emplace(anzahl, anzahl).first->second.pfad;
}

Arbeitsplatz NeuerArbeitsplatz() {
    return Arbeitsplatz{std::string(StandardArchivKennwort),
                        std::string(DatenbankKennwort.Default)};
}

std::vector<std::int64_t> AlleSchueler(Arbeitsplatz& ap) {
    std::vector<std::int64_t> ids;
    for (const auto& s : ap.Modul().Schuelerzeilen.Zeilen) ids.push_back(s.ID.value_or(0));
    return ids;
}

// What wevo-cli check does before its output: copy the file into the private folder, open the
// copy, prepare and check every student. Without --write nothing is stored; with it the copy gets
// its indexes, everything is stored in one transaction, and the copy is written as Jet 4 and
// replaces the file.
std::size_t PruefeAlle(const std::string& datei, bool schreiben) {
    Arbeitskopie kopie(datei, schreiben);
    std::size_t anzahl = 0;
    {
        auto ap = NeuerArbeitsplatz();
        ap.OeffneBeratungsdatei(kopie.pfad(), datei);
        if (schreiben) BeschleunigeStapellauf(ap.Modul().Verbindung);
        anzahl = PruefeJahrgang(ap, AlleSchueler(ap), "auto", schreiben).size();
        if (schreiben) BeendeStapellauf(ap.Modul().Verbindung);
    }
    if (schreiben) {
        SchreibePlanungsdatei(kopie.pfad(), kopie.pfad(), datei,
                              std::string(DatenbankKennwort.Default));
        kopie.Uebernehmen();
    }
    return anzahl;
}

// Argument: number of students; second argument 1: with --write. Each iteration starts from the
// SQLite file the description built (its copy into place is not timed).
void BM_CheckAllStudents(benchmark::State& state) {
    const int anzahl = static_cast<int>(state.range(0));
    const bool schreiben = state.range(1) == 1;
    const auto kopie =
        (fs::temp_directory_path() / ("wevo-bench-check-" + std::to_string(::getpid()) + ".wvo"))
            .string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(DateiMit(anzahl), kopie, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(PruefeAlle(kopie, schreiben));
    }
    fs::remove(kopie);
    // the time per iteration divided by the students, in microseconds
    state.counters["us_je_Schueler"] = benchmark::Counter(
        anzahl / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckAllStudents)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

// Every plan row of the year group with its subject columns, one statement, every value
// fetched and nothing built: the least a check of all students must read.
std::size_t LiesAllePlanzeilen(sql::Connection& db) {
    auto q = db.query(
        "select SF.*, F.Bezeichnung as FachBez, F.StatistikKrz, F.Unterichtssprache as USprache, "
        "F.IstSprache as IstFS, F.Leitfach as LeitfachKrz, F.Leitfach2 as Leitfach2Krz, "
        "F.E1, F.E2, F.Q1, F.Q2, F.Q3, F.Q4, F.AlsNeueFSInSII, F.Abi_Moegl as AF14_Moegl, "
        "F.LK_Moegl as AF12_Moegl, F.E1_S_M, F.E2_S_M, F.NurMuendlich, F.E1_WStd, F.E2_WStd, "
        "F.Q_WStd from ABP_SchuelerFaecher SF join ABP_Faecher F on F.ID = SF.Fach_ID");
    std::size_t werte = 0;
    while (q.next()) {
        for (int i = 0; i < q.columnCount(); ++i) {
            auto v = q.value(i);
            benchmark::DoNotOptimize(v);
            ++werte;
        }
    }
    return werte;
}

double Mikrosekunden(Uhr::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The 200-student file written as Jet 4, the form planning files have.
const std::string& JetDatei() {
    static const struct Jet {
        Jet()
            : pfad((fs::temp_directory_path() /
                    ("wevo-bench-sammeldatei-jet-" + std::to_string(::getpid()) + ".wvo"))
                       .string()) {
            ImportiereAlsJet(DateiMit(200), pfad, true, std::string(DatenbankKennwort.Default));
        }
        ~Jet() { fs::remove(pfad); }
        std::string pfad;
    } jet;
    return jet.pfad;
}

// Side by side in every iteration (200 students): the read-only check of all students as
// wevo-cli check runs it, copying and opening the file included, against the bare reading of
// all plan rows on an open connection to the SQLite form of the file. Argument 0: the file is an
// SQLite planning file; 1: a Jet 4 file, which the opening first builds into a working database.
// The counters give both in microseconds and their ratio.
void CheckGegenLesen(benchmark::State& state) {
    const auto& datei = state.range(0) == 1 ? JetDatei() : DateiMit(200);
    sql::Connection db(DateiMit(200), sql::OpenMode::ReadOnly);
    Uhr::duration pruefen{}, lesen{};
    for (auto _ : state) {
        const auto t0 = Uhr::now();
        benchmark::DoNotOptimize(PruefeAlle(datei, false));
        const auto t1 = Uhr::now();
        benchmark::DoNotOptimize(LiesAllePlanzeilen(db));
        const auto t2 = Uhr::now();
        pruefen += t1 - t0;
        lesen += t2 - t1;
    }
    using benchmark::Counter;
    state.counters["Pruefen_us"] = Counter(Mikrosekunden(pruefen), Counter::kAvgIterations);
    state.counters["Lesen_us"] = Counter(Mikrosekunden(lesen), Counter::kAvgIterations);
    state.counters["Verhaeltnis"] = Mikrosekunden(pruefen) / Mikrosekunden(lesen);
}
BENCHMARK(CheckGegenLesen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One check run of the last, prepared student with a whole course: fill the checker, run the
// rules, store messages and counts.
void BM_CheckRunOneStudent(benchmark::State& state) {
    const auto kopie = (fs::temp_directory_path() /
                        ("wevo-bench-check-one-" + std::to_string(::getpid()) + ".wvo"))
                           .string();
    fs::copy_file(DateiMit(200), kopie, fs::copy_options::overwrite_existing);
    auto ap = NeuerArbeitsplatz();
    ap.OeffneBeratungsdatei(kopie);
    ap.Modul().Verbindung.execute("PRAGMA synchronous=OFF");
    ap.WaehleSchueler(ap.Modul().Schuelerzeilen.Zeilen.back().ID.value_or(0));
    ap.SetzePruefPhase("G");
    for (auto _ : state) benchmark::DoNotOptimize(ap.PruefeLaufbahn());
    fs::remove(kopie);
}
BENCHMARK(BM_CheckRunOneStudent)->Unit(benchmark::kMicrosecond);

}  // namespace
