// Two pairs measured side by side on a copy of the 200-student collective file, each iteration
// running both members one after the other on the same connection:
//  - the check run of one student on plan rows already in memory, against the bare reading of
//    that student's plan rows from the file (the SELECT the program reads them with);
//  - one stored click (a course-type change with its rules, the save and the cell states),
//    against one single-row commit, the least a durable save of a click can cost.
// The counters give both members in microseconds and their ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "database/Befehl.h"
#include "database/Beschreibung.h"
#include "database/Planzeilen.h"
#include "planfile/Archiv.h"
#include "planfile/Export.h"
#include "settings/Settings.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Planbefehle.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

using Uhr = std::chrono::steady_clock;

// The collective file built once per run from its description, removed at the end.
struct Vorlage {
    Vorlage()
        : pfad(fs::temp_directory_path() /
               ("wevo-bench-verhaeltnisse-" + std::to_string(::getpid()) + ".wvo")) {
        BaueBeratungsdatei(
            LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/bench/sammeldatei-200.json"),
            pfad.string(), true);
    }
    ~Vorlage() { fs::remove(pfad); }
    fs::path pfad;
};

const fs::path& Sammeldatei() {
    static const Vorlage vorlage;
    return vorlage.pfad;
}

// The same collective file written as Jet 4, the form a planning file has; the window works on
// the working database it builds from it.
struct JetVorlage {
    JetVorlage()
        : pfad(fs::temp_directory_path() /
               ("wevo-bench-verhaeltnisse-jet-" + std::to_string(::getpid()) + ".wvo")) {
        ImportiereAlsJet(Sammeldatei().string(), pfad.string(), true,
                         std::string(DatenbankKennwort.Default));
    }
    ~JetVorlage() { fs::remove(pfad); }
    fs::path pfad;
};

const fs::path& JetSammeldatei() {
    static const JetVorlage vorlage;
    return vorlage.pfad;
}

// A private copy of the collective file, opened as the window opens a file.
struct Kopie {
    explicit Kopie(const char* name, const fs::path& vorlage = Sammeldatei())
        : pfad(fs::temp_directory_path() /
               ("wevo-bench-" + std::string(name) + "-" + std::to_string(::getpid()) + ".wvo")) {
        fs::copy_file(vorlage, pfad, fs::copy_options::overwrite_existing);
        ap.OeffneBeratungsdatei(pfad.string());
    }
    ~Kopie() {
        ap.SchliesseDatenbank();
        fs::remove(pfad);
    }

    // How the connection meets the file: journal, synchronous level, locking.
    std::string Einstellungen() {
        auto& db = ap.Modul().Verbindung;
        auto pragma = [&](const char* name) {
            const auto v = db.scalar(std::string("PRAGMA ") + name);
            if (const auto* s = std::get_if<std::string>(&v)) return *s;
            if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
            return std::string("?");
        };
        return "journal_mode=" + pragma("journal_mode") + " synchronous=" + pragma("synchronous") +
               " locking_mode=" + pragma("locking_mode");
    }

    fs::path pfad;
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
};

double Mikrosekunden(Uhr::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void Zaehler(benchmark::State& state, const char* a, Uhr::duration zeitA, const char* b,
             Uhr::duration zeitB) {
    using benchmark::Counter;
    state.counters[a] = Counter(Mikrosekunden(zeitA), Counter::kAvgIterations);
    state.counters[b] = Counter(Mikrosekunden(zeitB), Counter::kAvgIterations);
    state.counters["Verhaeltnis"] = Mikrosekunden(zeitA) / Mikrosekunden(zeitB);
}

// The plan rows of one student, read the way the program reads them; every column of every
// row is fetched, nothing is built from them.
std::size_t LiesPlanzeilen(sql::Connection& db, std::int64_t schuelerId) {
    static const std::string sqlText =
        "select SF.*, F.Bezeichnung as FachBez, F.StatistikKrz, F.Unterichtssprache as USprache, "
        "F.IstSprache as IstFS, F.Leitfach as LeitfachKrz, F.Leitfach2 as Leitfach2Krz, "
        "F.E1, F.E2, F.Q1, F.Q2, F.Q3, F.Q4, F.AlsNeueFSInSII, F.Abi_Moegl as AF14_Moegl, "
        "F.LK_Moegl as AF12_Moegl, F.E1_S_M, F.E2_S_M, F.NurMuendlich, F.E1_WStd, F.E2_WStd, "
        "F.Q_WStd "
        "from ABP_SchuelerFaecher SF join ABP_Faecher F on F.ID = SF.Fach_ID "
        "where SF.Schueler_ID = :ID order by SF.Aufgabenfeld, SF.Sortierung";
    std::size_t werte = 0;
    auto q = db.query(sqlText, {{"ID", schuelerId}});
    while (q.next()) {
        for (int i = 0; i < q.columnCount(); ++i) {
            auto v = q.value(i);
            benchmark::DoNotOptimize(v);
            ++werte;
        }
    }
    return werte;
}

// The check run after a click (last student, whole course) against reading the same student's
// plan rows. The messages are stored without waiting for the disk, as in bench_check.
// Argument 0: the file as the window reads it, every plan row of the year group scanned;
// 1: with the index on the student that a working copy of wevo-cli check gets.
void PruefenGegenLesen(benchmark::State& state) {
    Kopie kopie("pruefen");
    auto& ap = kopie.ap;
    ap.Modul().Verbindung.execute("PRAGMA synchronous=OFF");
    if (state.range(0) == 1) BeschleunigeStapellauf(ap.Modul().Verbindung);
    const auto id = ap.Modul().Schuelerzeilen.Zeilen.back().ID.value_or(0);
    ap.WaehleSchueler(id);
    ap.SetzePruefPhase("G");
    const auto werte = LiesPlanzeilen(ap.Modul().Verbindung, id);
    if (werte == 0) {
        state.SkipWithError("the student has no plan rows");
        return;
    }
    Uhr::duration pruefen{}, lesen{};
    for (auto _ : state) {
        const auto t0 = Uhr::now();
        benchmark::DoNotOptimize(ap.PruefeLaufbahn());
        const auto t1 = Uhr::now();
        benchmark::DoNotOptimize(LiesPlanzeilen(ap.Modul().Verbindung, id));
        const auto t2 = Uhr::now();
        pruefen += t1 - t0;
        lesen += t2 - t1;
    }
    Zaehler(state, "Pruefen_us", pruefen, "Lesen_us", lesen);
    state.counters["Planzeilen"] = static_cast<double>(ap.Modul().Pruefplan.size());
    state.counters["Werte"] = static_cast<double>(werte);
    state.SetLabel(kopie.Einstellungen());
}
BENCHMARK(PruefenGegenLesen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A right click into Q2.2 of the first student's physics row, as the window hands it on: the
// course type cycled with its rules, saved with the time stamp, the check run with its
// messages and counts, the counselling date, recorded as an undo step.
struct Klick {
    explicit Klick(Arbeitsplatz& arbeitsplatz) : ap(arbeitsplatz), befehle(arbeitsplatz) {
        befehle.DateiGeoeffnet();
        ap.WaehleSchueler(ap.Modul().Schuelerzeilen.Zeilen.front().ID.value_or(0));
        auto& zeilen = ap.Modul().Planzeilen.Zeilen;
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            if (zeilen[i].FachKrz == "PH") zeile = static_cast<int>(i);
        }
    }

    void operator()() { benchmark::DoNotOptimize(befehle.WaehleKursart(zeile, Halbjahr::Q22)); }

    // What the working database holds in Q2.2 of the row.
    std::string Gespeichert() {
        const auto v = ap.Modul().Verbindung.scalar(
            "select coalesce(Kursart_Q4, '') from ABP_SchuelerFaecher where ID = :ID",
            {{"ID", ap.Modul().Planzeilen.Zeilen.at(zeile).Id()}});
        return std::get<std::string>(v);
    }

    Arbeitsplatz& ap;
    Planbefehle befehle;
    int zeile = -1;
};

// One course type of a row of another student than the clicked one, in a transaction of its
// own.
struct Einzelcommit {
    Einzelcommit(sql::Connection& verbindung, std::int64_t geklickterSchueler) : db(verbindung) {
        id = std::get<std::int64_t>(
            db.scalar("select max(ID) from ABP_SchuelerFaecher where Schueler_ID <> :S",
                      {{"S", geklickterSchueler}}));
    }

    void operator()() {
        sql::Transaction t(db);
        db.execute("update ABP_SchuelerFaecher set Kursart_Q4 = :K where ID = :ID",
                   {{"K", leer ? Text("M") : std::nullopt}, {"ID", id}});
        t.commit();
        leer = !leer;
    }

    sql::Connection& db;
    std::int64_t id = 0;
    bool leer = true;
};

// On the working database the window builds from a Jet 4 planning file. Argument 0: with the
// window's settings (rollback journal, synchronous=FULL: durable); 1: without waiting for the
// disk, as a working copy of wevo-cli check is written; 2: a write-ahead log with
// synchronous=FULL (durable at every commit too, one sync of the log per commit), for
// comparison.
void KlickGegenCommit(benchmark::State& state) {
    Kopie kopie("klick", JetSammeldatei());
    auto& db = kopie.ap.Modul().Verbindung;
    if (state.range(0) == 1) db.execute("PRAGMA synchronous=OFF");
    if (state.range(0) == 2) {
        db.scalar("PRAGMA journal_mode=WAL");
        db.execute("PRAGMA synchronous=FULL");
    }
    Klick klick(kopie.ap);
    Einzelcommit commit(kopie.ap.Modul().Verbindung, kopie.ap.AktuelleSchuelerID());
    if (klick.zeile < 0) {
        state.SkipWithError("the student has no physics row");
        return;
    }
    const auto vorher = klick.Gespeichert();
    klick();
    if (klick.Gespeichert() == vorher) {
        state.SkipWithError("the click did not reach the file");
        return;
    }
    Uhr::duration klicks{}, commits{};
    for (auto _ : state) {
        const auto t0 = Uhr::now();
        klick();
        const auto t1 = Uhr::now();
        commit();
        const auto t2 = Uhr::now();
        klicks += t1 - t0;
        commits += t2 - t1;
    }
    Zaehler(state, "Klick_us", klicks, "Commit_us", commits);
    state.SetLabel(kopie.Einstellungen());
}
BENCHMARK(KlickGegenCommit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
