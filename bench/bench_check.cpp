// The check of a 200-student collective file: all of it as wevo-cli check does it, and the
// check run of one student inside it.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "database/Description.h"
#include "planfile/Archiv.h"
#include "settings/Settings.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

const std::string& Sammeldatei() {
    static const std::string pfad = [] {
        const auto p = (fs::temp_directory_path() /
                        ("wevo-bench-sammeldatei-200-" + std::to_string(::getpid()) + ".wvo"))
                           .string();
        BaueBeratungsdatei(
            LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/bench/sammeldatei-200.json"), p,
            true);
        return p;
    }();
    return pfad;
}

Arbeitsplatz NeuerArbeitsplatz() {
    return Arbeitsplatz{std::string(StandardArchivKennwort),
                        std::string(DatenbankKennwort.Default)};
}

// What wevo-cli check does with a collective file: open it, prepare and check every student.
void BM_CheckAllStudents(benchmark::State& state) {
    const auto kopie =
        (fs::temp_directory_path() / ("wevo-bench-check-" + std::to_string(::getpid()) + ".wvo"))
            .string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(Sammeldatei(), kopie, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        auto ap = NeuerArbeitsplatz();
        ap.OeffneBeratungsdatei(kopie);
        Arbeitskopie::Beschleunige(ap.Verbindung());
        std::vector<std::int64_t> ids;
        for (const auto& s : ap.DM().Schuelerzeilen.Zeilen) ids.push_back(s.ID.value_or(0));
        for (auto id : ids) {
            ap.WaehleSchueler(id);
            ap.SetzePruefPhase(ap.DM().AktuellePruefPhase);
            benchmark::DoNotOptimize(ap.PruefeLaufbahn());
        }
    }
    fs::remove(kopie);
}
BENCHMARK(BM_CheckAllStudents)->Unit(benchmark::kMillisecond);

// One check run of a prepared student with a whole course: fill the checker, run the rules,
// store messages and counts.
void BM_CheckRunOneStudent(benchmark::State& state) {
    const auto kopie = (fs::temp_directory_path() /
                        ("wevo-bench-check-one-" + std::to_string(::getpid()) + ".wvo"))
                           .string();
    fs::copy_file(Sammeldatei(), kopie, fs::copy_options::overwrite_existing);
    auto ap = NeuerArbeitsplatz();
    ap.OeffneBeratungsdatei(kopie);
    ap.Verbindung().execute("PRAGMA synchronous=OFF");
    ap.WaehleSchueler(ap.DM().Schuelerzeilen.Zeilen.back().ID.value_or(0));
    ap.SetzePruefPhase("G");
    for (auto _ : state) benchmark::DoNotOptimize(ap.PruefeLaufbahn());
    fs::remove(kopie);
}
BENCHMARK(BM_CheckRunOneStudent)->Unit(benchmark::kMicrosecond);

}  // namespace
