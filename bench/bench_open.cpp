// Opening and version-checking a current collective planning file of 200 students: what the
// window does before it shows the first student, from an SQLite file and from a Jet 4 file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "database/Beschreibung.h"
#include "database/Planungsdatenbank.h"
#include "database/Schema.h"
#include "planfile/Export.h"
#include "planfile/Planungsdatei.h"
#include "settings/Settings.h"
#include "sql/Connection.h"

namespace {

namespace fs = std::filesystem;

constexpr int Schueler = 200;
constexpr int Faecher = 30;

// A collective file: school row, subject groups, 30 subjects, 200 students with a full plan each.
std::string erzeugeSammeldatei(const fs::path& ordner) {
    const std::string pfad = (ordner / "sammel.wvo").string();
    wevo::sql::Connection db(pfad, wevo::sql::OpenMode::Create);
    wevo::ErzeugeSchema(db);
    wevo::sql::Transaction tx(db);
    db.execute("insert into ABP_Schuldaten (Schulnr, SchulformKrz) values ('WeVO1', 'GY')");
    for (int f = 1; f <= Faecher; ++f) {
        const std::string krz = "F" + std::to_string(f);
        db.execute(
            "insert into ABP_Fachgruppen (Fach, Bezeichnung, FachgruppeKrz, Aufgabenfeld) "
            "values (:K, :K, 'NW', 3)",
            {{"K", krz}});
        db.execute(
            "insert into ABP_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz, Sortierung) "
            "values (:I, :K, :K, :K, :I)",
            {{"I", f}, {"K", krz}});
    }
    int planId = 0;
    for (int s = 1; s <= Schueler; ++s) {
        db.execute(
            "insert into ABP_Schueler (ID, Name, Vorname, Klasse) values (:I, :N, 'V', 'EF')",
            {{"I", s}, {"N", "Name" + std::to_string(s)}});
        for (int f = 1; f <= Faecher; ++f) {
            db.execute(
                "insert into ABP_SchuelerFaecher (ID, Schueler_ID, Fach_ID, FachKrz, Kursart_E1, "
                "Kursart_E2, Kursart_Q1, Kursart_Q2, Kursart_Q3, Kursart_Q4, AbiturFach) values "
                "(:I, :S, :F, :K, 'M', 'M', 'S', 'S', 'M', 'M', :A)",
                {{"I", ++planId},
                 {"S", s},
                 {"F", f},
                 {"K", "F" + std::to_string(f)},
                 {"A", f <= 4 ? f : 0}});
        }
    }
    tx.commit();
    return pfad;
}

void BM_OeffneSammeldatei(benchmark::State& state) {
    std::string muster = (fs::temp_directory_path() / "wevo-bench-XXXXXX").string();
    const fs::path ordner = mkdtemp(muster.data());
    const std::string pfad = erzeugeSammeldatei(ordner);
    for (auto _ : state) {
        wevo::Planungsdatenbank datenbank;
        const auto ergebnis = datenbank.OeffneDatenbank(pfad);
        if (!ergebnis.Verwendbar || ergebnis.Aktualisiert) state.SkipWithError("not opened as is");
        benchmark::DoNotOptimize(ergebnis);
    }
    fs::remove_all(ordner);
}
BENCHMARK(BM_OeffneSammeldatei)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The year group of data/bench as an SQLite and as a Jet 4 file, in a folder of this process.
struct Jahrgang {
    Jahrgang() {
        std::string muster = (fs::temp_directory_path() / "wevo-bench-XXXXXX").string();
        ordner = mkdtemp(muster.data());
        sqlite = (ordner / "sammel.wvo").string();
        jet = (ordner / "jahrgang.wvo").string();
        wevo::BaueBeratungsdatei(wevo::LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) +
                                                              "/bench/sammeldatei-200.json"),
                                 sqlite, true);
        wevo::ImportiereAlsJet(sqlite, jet, false, kennwort);
    }
    ~Jahrgang() { fs::remove_all(ordner); }
    fs::path ordner;
    std::string sqlite, jet;
    const std::string kennwort{wevo::DatenbankKennwort.Default};
};

const Jahrgang& jahrgang() {
    static const Jahrgang j;
    return j;
}

void oeffne(benchmark::State& state, const std::string& pfad, bool gebaut = false) {
    wevo::Planungsdatenbank datenbank;
    // a working database built a moment ago is opened without SQLite's check of its pages
    if (gebaut) datenbank.SetzeVerbindungsoption("QuickCheck", "off");
    const auto ergebnis = datenbank.OeffneDatenbank(pfad);
    if (!ergebnis.Verwendbar) state.SkipWithError("not opened");
    benchmark::DoNotOptimize(ergebnis);
}

// Opening the year group as SQLite and as Jet 4 (read into a working database, then opened the
// same way), side by side; the goal is at most three times as long for Jet.
void BM_OeffneJahrgangSqlite(benchmark::State& state) {
    const auto& j = jahrgang();
    for (auto _ : state) oeffne(state, j.sqlite);
}
BENCHMARK(BM_OeffneJahrgangSqlite)->Unit(benchmark::kMillisecond)->Repetitions(9);

void BM_OeffneJahrgangJet(benchmark::State& state) {
    const auto& j = jahrgang();
    const std::string arbeit = (j.ordner / "arbeit.sqlite").string();
    for (auto _ : state) {
        oeffne(state, arbeit, wevo::BereiteArbeitsdatenbankVor(j.jet, arbeit, j.jet, j.kennwort));
        wevo::EntferneDatenbankdatei(arbeit);
    }
}
BENCHMARK(BM_OeffneJahrgangJet)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The two steps of the Jet opening on their own: reading the file into memory, and building the
// working database from what was read.
void BM_JahrgangJetLesen(benchmark::State& state) {
    const auto& j = jahrgang();
    for (auto _ : state) benchmark::DoNotOptimize(wevo::LiesJetDatei(j.jet, j.jet));
}
BENCHMARK(BM_JahrgangJetLesen)->Unit(benchmark::kMillisecond)->Repetitions(9);

void BM_JahrgangArbeitsdatenbankBauen(benchmark::State& state) {
    const auto& j = jahrgang();
    const auto gelesen = wevo::LiesJetDatei(j.jet, j.jet);
    const std::string arbeit = (j.ordner / "arbeit.sqlite").string();
    for (auto _ : state) {
        wevo::SchreibeArbeitsdatenbank(gelesen, arbeit, j.jet, j.kennwort);
        wevo::EntferneDatenbankdatei(arbeit);
    }
}
BENCHMARK(BM_JahrgangArbeitsdatenbankBauen)->Unit(benchmark::kMillisecond)->Repetitions(9);

}  // namespace
