// Writing Jet 4 files: a one-student planning-sized database written durably (beside the target,
// synced, renamed) next to one durable single-row SQLite commit on the same disk, and a
// 200-student collective-sized database (about 6000 plan rows).
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "../tests/jet/PlanningShaped.h"
#include "jet/Writer.h"

namespace fs = std::filesystem;
using namespace wevo::jet;

namespace {

// One file per process: benchmark runs of several build folders may share the temporary folder.
std::string benchFile(const std::string& name) {
    return (fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string();
}

void BM_JetWriteOneStudentDurably(benchmark::State& state) {
    const Database db = testing::planningShapedDatabase(1);
    const std::string path = benchFile("wevo-bench-jet-one") + ".mdb";
    for (auto _ : state) writeDatabase(db, path);
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    fs::remove(path);
}
BENCHMARK(BM_JetWriteOneStudentDurably)->Unit(benchmark::kMillisecond);

// The floor the window's clicks pay: one row inserted and committed with the journal synced.
void BM_SqliteDurableSingleRowCommit(benchmark::State& state) {
    const std::string path = benchFile("wevo-bench-jet-commit") + ".sqlite";
    fs::remove(path);
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA synchronous = FULL");
    db.exec("CREATE TABLE Belegung (ID INTEGER PRIMARY KEY, FachID INTEGER, Punkte REAL)");
    SQLite::Statement insert(db, "INSERT INTO Belegung (FachID, Punkte) VALUES (?, ?)");
    int row = 0;
    for (auto _ : state) {
        SQLite::Transaction transaction(db);
        insert.bind(1, ++row);
        insert.bind(2, row * 0.5);
        insert.exec();
        insert.reset();
        transaction.commit();
    }
    fs::remove(path);
}
BENCHMARK(BM_SqliteDurableSingleRowCommit)->Unit(benchmark::kMillisecond);

void BM_JetWriteCollectiveDurably(benchmark::State& state) {
    const Database db = testing::planningShapedDatabase(200);
    const std::string path = benchFile("wevo-bench-jet-collective") + ".mdb";
    for (auto _ : state) writeDatabase(db, path);
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    fs::remove(path);
}
BENCHMARK(BM_JetWriteCollectiveDurably)->Unit(benchmark::kMillisecond);

// The pages alone, without the file system: what the writer itself costs.
void BM_JetImageCollective(benchmark::State& state) {
    const Database db = testing::planningShapedDatabase(200);
    for (auto _ : state) benchmark::DoNotOptimize(databaseImage(db));
}
BENCHMARK(BM_JetImageCollective)->Unit(benchmark::kMillisecond);

}  // namespace
