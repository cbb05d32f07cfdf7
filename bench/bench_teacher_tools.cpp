// The counselling teacher's batch runs on a 200-student year group, as wevo-cli runs them (the
// process start included): split the collective file into the student files, and collect all
// 200 returned files back, each returned file read, checked, written and its student checked
// anew.
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "database/Beschreibung.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

// A folder of this process for the run, with the 200-student collective file in it; removed
// when the program ends.
struct Laufordner {
    fs::path pfad = fs::temp_directory_path() / ("wevo-bench-lehrer-" + std::to_string(::getpid()));
    Laufordner() {
        fs::create_directories(pfad);
        BaueBeratungsdatei(
            LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/bench/sammeldatei-200.json"),
            (pfad / "jahrgang.wvo").string(), true);
    }
    ~Laufordner() {
        std::error_code ec;
        fs::remove_all(pfad, ec);
    }
};

const fs::path& Ordner() {
    static const Laufordner ordner;
    return ordner.pfad;
}

// Runs wevo-cli with its output thrown away; a failed run ends the benchmark.
void Cli(const std::string& argumente) {
    const auto befehl = "'" + std::string(WEVO_CLI) + "' " + argumente + " >/dev/null";
    const int rc = std::system(befehl.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) throw std::runtime_error("failed: " + befehl);
}

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

void BM_Split200(benchmark::State& state) {
    const auto aus = Ordner() / "aus";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(aus);
        state.ResumeTiming();
        Cli("split " + Q(Ordner() / "jahrgang.wvo") + " --out " + Q(aus));
    }
}
BENCHMARK(BM_Split200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Collect200(benchmark::State& state) {
    const auto aus = Ordner() / "zurueck";
    const auto sammel = Ordner() / "sammel.wvo";
    fs::remove_all(aus);
    Cli("split " + Q(Ordner() / "jahrgang.wvo") + " --out " + Q(aus));
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(Ordner() / "jahrgang.wvo", sammel, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        Cli("collect " + Q(sammel) + " " + Q(aus) + "/*.wvo");
    }
}
BENCHMARK(BM_Collect200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
