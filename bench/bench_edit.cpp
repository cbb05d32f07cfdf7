// The edit cycle of the planning grid without a window, on a plan of 35 subjects:
// one course-type change (field-change rules, save with the student-row updates, cell states)
// and one write-up EF.1 → Q2.2. Each runs on a database in memory and on a file.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/PlanModul.h"
#include "database/Schema.h"
#include "database/Zellzustaende.h"
#include "sql/Connection.h"
#include "supplementary/Kombinationsregeln.h"
#include "supplementary/SprachenfolgenPruefer.h"

namespace {

using namespace wevo;

// More than the 20 keys in fuelle, so the first 15 keys are used twice.
constexpr int AnzahlFaecher = 35;

// A ready planning database with one prepared student, in memory or on a file. Members are
// initialised in the order of their declaration, not of the initialiser list: the path comes
// before the connection opened from it, and the helpers and the connection before the module that
// is given them. Destruction runs the other way round, so the module goes first.
struct Planungsdatei {
    explicit Planungsdatei(bool aufPlatte)
        : pfad(aufPlatte ? (std::filesystem::temp_directory_path() /
                            ("bench_edit-" + std::to_string(::getpid()) + ".wvo"))
                               .string()
                         : std::string()),
          db(oeffne(pfad)),
          modul(db, {sprachen, kombi, profil, zellen}) {
        // The order matters: the tables must exist before they are filled, and the school and
        // student rows must be there before the module reads the settings, opens the students and
        // prepares student 1.
        ErzeugeSchema(db);
        fuelle();
        modul.LiesDateiEinstellungen();
        modul.OeffneSchueler();
        modul.SchuelerVorbereiten(1, false);
    }
    ~Planungsdatei() {
        // This body runs before the members are destroyed, so the file is unlinked while the
        // connection is still open, which POSIX allows.
        if (!pfad.empty()) std::filesystem::remove(pfad);
    }

    // Static because it runs while the members are still being initialised. An empty path means a
    // database in memory; otherwise a leftover file of that name is deleted first, so that the
    // schema is created in an empty database.
    static sql::Connection oeffne(const std::string& pfad) {
        if (pfad.empty()) return sql::Connection::inMemory();
        std::filesystem::remove(pfad);
        return sql::Connection(pfad, sql::OpenMode::Create);
    }

    void fuelle() {
        // One transaction around all inserts, so the file variant commits once instead of once for
        // each row.
        sql::Transaction t(db);
        db.execute(
            "insert into ABP_Schuldaten (Schulnr, SchulformKrz, PruefOrdnung, ZK_Beginn_GE, "
            "ZK_Beginn_SW) values ('WeVO0', 'GY', 'APO-GOSt(B)10/G8', 'Q3', 'Q3')");
        db.execute(
            "insert into ABP_Schueler (ID, Name, Vorname, PruefOrdnung) values "
            "(1, 'Muster', 'Max', 'APO-GOSt(B)10/G8')");
        // German, mathematics and the sciences, the social sciences, languages, religion
        const char* schluessel[] = {"D",  "M",  "BI", "CH", "PH", "IF", "GE", "SW", "EK", "PL",
                                    "E5", "F6", "L6", "S0", "KR", "ER", "KU", "MU", "SP", "LI"};
        // The short code takes the zero-based i and the ID takes i + 1: i = 4 gives PH4 with ID 5,
        // the pair the combination rules below refer to. After 20 subjects the keys repeat, so i =
        // 22 gives BI22 with the statistics code BI.
        for (int i = 0; i < AnzahlFaecher; ++i) {
            const std::string sk = schluessel[i % std::size(schluessel)];
            // A language key is a letter followed by a digit: E5, F6, L6 and S0 match, while BI
            // and D do not.
            const bool sprache = sk.size() == 2 && sk[1] >= '0' && sk[1] <= '9';
            db.execute(
                "insert into ABP_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz, Sortierung, "
                "IstSprache, Unterichtssprache, LK_Moegl, Abi_Moegl, E1, E2, Q1, Q2, Q3, Q4, "
                "AlsNeueFSInSII, E1_WStd, E2_WStd, Q_WStd) values (:ID, :K, :K, :SK, :ID, :FS, "
                "'D', 'J', 'J', 'J', 'J', 'J', 'J', 'J', 'J', 'N', 3, 3, 3)",
                {{"ID", i + 1},
                 {"K", sk + std::to_string(i)},
                 {"SK", sk},
                 {"FS", sprache ? "J" : "N"}});
            // The guard keeps one group row for each key, since the keys come round again from i =
            // 20. The field number cycles from 1 to 7; i = 8 gives 2.
            db.execute(
                "insert into ABP_Fachgruppen (Fach, FachgruppeKrz, Aufgabenfeld) "
                "select :SK, :G, :A where not exists (select 1 from ABP_Fachgruppen where "
                "Fach=:SK)",
                {{"SK", sk}, {"G", sprache ? "FS" : sk}, {"A", 1 + i % 7}});
        }
        // two combination rules and one profile coupling, so that every pass asks them
        db.execute(
            "insert into ABP_NichtMoeglAbiFachKombi (Fach1_Krz, Fach2_Krz, Fach1_ID, Fach2_ID, "
            "Kursart1, Kursart2, Phase, Typ) values ('PH4', 'CH3', 5, 4, 'LK', 'GK', 'Q1Q4', '-'), "
            "('KR14', 'PL9', 15, 10, '', '', 'E1Q4', '-'), "
            "('BI2', 'CH3', 3, 4, '', '', 'E1Q4', '+')");
        db.execute("update ABP_SchuelerFaecher set Kursart_E1='S' where Fach_ID <= 12");
        t.commit();
    }

    std::string pfad;
    SprachenfolgenPruefer sprachen;
    Kombinationsregeln kombi{Regelart::Verboten};
    Kombinationsregeln profil{Regelart::Profil};
    Zellzustaende zellen;
    sql::Connection db;
    PlanModul modul;
};

void EineKursartAendern(benchmark::State& state) {
    Planungsdatei datei(state.range(0) != 0);
    auto& modul = datei.modul;
    // Positions count from zero, so this is the third plan row.
    modul.Planzeilen.Position = 2;  // biology
    bool lk = false;
    for (auto _ : state) {
        modul.PlanBearbeiten();
        // The value alternates S, LK, S and so on. Setting the same course type again would leave
        // the save without a change to write.
        modul.SetzeKursart(Halbjahr::Q11, lk ? "LK" : "S");
        modul.PlanSpeichern({.Beratung = true});
        lk = !lk;
        benchmark::DoNotOptimize(modul.AktuellePruefPhase);
    }
    state.SetLabel(state.range(0) ? "file" : "memory");
}
BENCHMARK(EineKursartAendern)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// EF.1 alternates between written and oral before each write-up: written up again unchanged,
// the rows would stay as they are and the file variant would never reach the disk.
void HochschreibenE1bisQ4(benchmark::State& state) {
    Planungsdatei datei(state.range(0) != 0);
    bool muendlich = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Flipped before the update, so the first pass writes M, the second S.
        muendlich = !muendlich;
        // Goes straight to the database, past the module, and with the clock stopped. Rows without
        // a course in EF.1 are left alone, so the number of subjects to write up stays the same.
        datei.db.execute(
            "update ABP_SchuelerFaecher set Kursart_E1 = :K where Kursart_E1 is not null",
            {{"K", muendlich ? "M" : "S"}});
        state.ResumeTiming();
        // The timed part is this one call, for student 1 from EF.1 to Q2.2.
        datei.modul.KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22);
        benchmark::DoNotOptimize(datei.modul.Pruefplan.size());
    }
    state.SetLabel(state.range(0) ? "file" : "memory");
}
BENCHMARK(HochschreibenE1bisQ4)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
