// What undo costs on the demo Gymnasium file: one course-type change with and without recording
// it as a step (two reads of the plan around it), and one undo followed by its redo (writes,
// reopening the plan rows, the cell states).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Rueckgaengig.h"

namespace {

using namespace wevo;
namespace fs = std::filesystem;

struct Demodatei {
    Demodatei()
        : pfad(fs::temp_directory_path() /
               ("bench-rueckgaengig-" + std::to_string(::getpid()) + ".wvo")) {
        fs::remove(pfad);
        BaueBeratungsdatei(
            LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/demo/gymnasium.json"),
            pfad.string());
        ap.OeffneBeratungsdatei(pfad.string());
        ap.WaehleSchueler(ap.Modul().Schuelerzeilen.Zeilen.front().ID.value());
    }
    ~Demodatei() { fs::remove(pfad); }

    // Q2.2 of physics between "M" and empty, as two right clicks would.
    void wechsle() {
        auto& modul = ap.Modul();
        for (std::size_t i = 0; i < modul.Planzeilen.Zeilen.size(); ++i) {
            if (modul.Planzeilen.Zeilen[i].FachKrz == "PH")
                modul.Planzeilen.Position = static_cast<int>(i);
        }
        const bool leer = !modul.Plan().Kursart_Q4;
        modul.PlanBearbeiten();
        modul.SetzeKursart(Halbjahr::Q22, leer ? Text("M") : std::nullopt);
        modul.PlanSpeichern();
    }

    fs::path pfad;
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    Aenderungsverlauf verlauf{ap};
};

void BM_KursartOhneSchritt(benchmark::State& state) {
    Demodatei d;
    for (auto _ : state) d.wechsle();
}
BENCHMARK(BM_KursartOhneSchritt)->Unit(benchmark::kMillisecond);

void BM_KursartAlsSchritt(benchmark::State& state) {
    Demodatei d;
    for (auto _ : state) d.verlauf.Aufzeichnen("Q2.2 Physik", [&] { d.wechsle(); });
}
BENCHMARK(BM_KursartAlsSchritt)->Unit(benchmark::kMillisecond);

void BM_RueckgaengigUndWiederholen(benchmark::State& state) {
    Demodatei d;
    d.verlauf.Aufzeichnen("Q2.2 Physik", [&] { d.wechsle(); });
    for (auto _ : state) {
        d.verlauf.Rueckgaengig();
        d.verlauf.Wiederholen();
    }
}
BENCHMARK(BM_RueckgaengigUndWiederholen)->Unit(benchmark::kMillisecond);

}  // namespace
