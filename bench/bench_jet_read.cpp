// Reading each shared Jet 4 sample from memory into the model of a database: page 0, the
// catalogue, every user table's definition and rows. The file is read from disk once, outside
// the measured loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jet/Reader.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void readSample(benchmark::State& state, const fs::path& path) {
    const std::vector<std::uint8_t> file = bytesOf(path);
    std::size_t rows = 0;
    for (auto _ : state) {
        wevo::jet::Database database = wevo::jet::readDatabase(file);
        rows = 0;
        for (const auto& table : database.tables) rows += table.rows.size();
        benchmark::DoNotOptimize(database);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

const bool registered = [] {
    std::vector<fs::path> samples;
    for (const auto& entry :
         fs::directory_iterator(fs::path(WEVO_SHARED_DIR) / "jet" / "samples")) {
        if (entry.path().extension() == ".mdb") samples.push_back(entry.path());
    }
    std::sort(samples.begin(), samples.end());
    for (const auto& path : samples) {
        benchmark::RegisterBenchmark(("JetRead/" + path.stem().string()).c_str(), readSample, path)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
