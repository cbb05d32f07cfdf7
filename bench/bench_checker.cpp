// One check run of the course-enrollment checker: reset, loading a 35-row plan and the rules,
// without a database and with an in-memory planning database that stores the messages.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "checker/Belegpruefer.h"
#include "database/GespeicherteMeldungen.h"
#include "database/Pruefdaten.h"
#include "database/Schema.h"
#include "sql/Connection.h"

namespace {

using wevo::FachAngaben;

// Builds one plan row from a compact pattern. muster holds six tokens separated by spaces, one for
// each half-year from EF.1 to Q2.2, and the short code doubles as the subject name. The course
// types go in through SetzeGespeicherteKursarten once the other fields are filled.
FachAngaben Fach(std::string krz, std::string stat, std::string gruppe, std::string muster,
                 bool sprache = false, std::string jg = {}, int abi = 0) {
    FachAngaben a;
    a.FachKrz = krz;
    a.Fachname = krz;
    a.StatistikKrz = std::move(stat);
    a.Fachgruppe = std::move(gruppe);
    // Only a language gets a mark here; for other subjects the field stays as FachAngaben
    // initialises it, not set to N.
    if (sprache) a.IstSprache.push_back('J');
    a.BeginnJg = std::move(jg);
    a.Abiturfach = abi;
    std::istringstream zellen(muster);
    wevo::ProHalbjahr<std::string> kursarten;
    // zelle is new in each pass, so a pattern with too few tokens would leave the remaining
    // half-years empty instead of repeating the last course type.
    for (auto& kursart : kursarten) {
        std::string zelle;
        zellen >> zelle;
        // The dash only keeps the columns of the pattern aligned: "S S - - - -" is stored as S, S
        // and four empty strings.
        kursart = zelle == "-" ? "" : zelle;
    }
    wevo::SetzeGespeicherteKursarten(a, kursarten);
    return a;
}

// A student's full course with the school's other subjects as empty rows: 35 rows in all.
std::vector<FachAngaben> Plan() {
    // These 14 rows hold courses, and the 21 rows of leer bring the plan to 35. The last argument
    // numbers the examination subjects: E is 1, M is 2, D is 3 and SW is 4.
    std::vector<FachAngaben> plan = {
        Fach("D", "D", "D", "S S S S S S", false, {}, 3),
        Fach("E", "E", "FS", "S S LK LK LK LK", true, "5", 1),
        Fach("F", "F", "FS", "S S S S M M", true, "6"),
        Fach("KU", "KU", "MS", "M M M M - -"),
        Fach("GE", "GE", "GW", "S S M M ZK ZK"),
        Fach("SW", "SW", "GW", "M M S S S S", false, {}, 4),
        Fach("KR", "KR", "RE", "M M M M M M"),
        Fach("M", "M", "M", "S S LK LK LK LK", false, {}, 2),
        Fach("BI", "BI", "NW", "S S S S M M"),
        Fach("PH", "PH", "NW", "S S - - - -"),
        Fach("CH", "CH", "NW", "M M - - - -"),
        Fach("SP", "SP", "SP", "M M M M M M"),
        Fach("VD", "VX", "VX", "M M - - - -"),
        Fach("PB", "PX", "PX", "- - M M - -"),
    };
    const char* leer[][3] = {
        {"L", "L", "FS"},   {"S0", "S0", "FS"}, {"F0", "F0", "FS"},  {"MU", "MU", "MS"},
        {"LI", "LI", "ME"}, {"IV", "IV", "ME"}, {"GEE", "GE", "GW"}, {"EK", "EK", "GW"},
        {"PA", "PA", "GW"}, {"PL", "PL", "GW"}, {"BIE", "BI", "NW"}, {"IF", "IF", "WN"},
        {"ER", "ER", "RE"}, {"HR", "HR", "RE"}, {"IR", "IR", "RE"},  {"VM", "VX", "VX"},
        {"VE", "VX", "VX"}, {"PW", "PX", "PX"}, {"RK", "RK", "GW"},  {"PS", "PS", "GW"},
        {"TC", "TC", "WN"},
    };
    // Neither the language flag nor a start year is passed, so L, S0 and F0 are in the group FS
    // without being marked as languages.
    for (const auto& f : leer) plan.push_back(Fach(f[0], f[1], f[2], "- - - - - -"));
    return plan;
}

// The two languages agree with the plan, where E starts in year 5 and F in year 6.
wevo::Schuelerangaben Schueler() {
    wevo::Schuelerangaben s;
    s.SchuelerID = 1;
    s.FrueheSprachen = {"E", "F"};
    s.SekISprachen = {"E", "F"};
    return s;
}

// Both benchmarks share this run. The checker is reused between iterations, so the reset has to
// come before the rows are added again. EF1 is set as the last half-year although the rows carry
// courses up to Q2.2.
void EinLauf(wevo::Belegpruefer& p, const std::vector<FachAngaben>& plan,
             const wevo::Schuelerangaben& schueler) {
    p.Zuruecksetzen("K");
    p.SetzePruefOrdnung("APO-GOSt(B)10/G8");
    p.SetzeLetztesHalbjahr(wevo::Halbjahr::EF1);
    for (const auto& f : plan) p.FachHinzufuegen(f);
    p.SetzeSchuelerangaben(schueler);
    p.Pruefen();
}

// Catalogue, checker, plan and student are built before the loop, so the time covers only reset,
// loading and rules.
void BM_PruefungImSpeicher(benchmark::State& state) {
    wevo::Meldungskatalog katalog;
    katalog.LadeKatalog("GY");
    wevo::Belegpruefer p("GY", katalog);
    const auto plan = Plan();
    const auto schueler = Schueler();
    for (auto _ : state) {
        EinLauf(p, plan, schueler);
        benchmark::DoNotOptimize(p.Meldungen().data());
    }
    // Read after the loop, this is the message count of the last run, not a sum over the
    // iterations.
    state.counters["Meldungen"] = static_cast<double>(p.Meldungen().size());
}
BENCHMARK(BM_PruefungImSpeicher);

// The same run, with storing its messages inside the timed loop. Schema, subjects and catalogue
// are set up beforehand.
void BM_PruefungMitDatenbank(benchmark::State& state) {
    auto db = wevo::sql::Connection::inMemory();
    wevo::ErzeugeSchema(db);
    int id = 0;
    for (const auto& f : Plan()) {
        db.execute(
            "insert into ABP_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz, IstSprache, E1, E2, "
            "Q1, Q2, Q3, Q4) values (:ID, :K, :B, :S, :J, 'J', 'J', 'J', 'J', 'J', 'J')",
            {{"ID", ++id},
             {"K", f.FachKrz},
             {"B", f.Fachname},
             {"S", f.StatistikKrz},
             {"J", f.IstSprache}});
    }
    wevo::Meldungskatalog katalog;
    katalog.LadeKatalog("GY");
    // The subject offer is read once, so the inserts above must be finished before the checker is
    // built.
    wevo::Belegpruefer p("GY", katalog, wevo::LiesFachangebot(db));
    const auto plan = Plan();
    const auto schueler = Schueler();
    for (auto _ : state) {
        EinLauf(p, plan, schueler);
        // Each iteration stores for the same student ID 1, replacing the messages of the iteration
        // before.
        wevo::ErsetzeMeldungen(db, schueler.SchuelerID, p.Meldungen());
    }
    state.counters["Meldungen"] = static_cast<double>(p.Meldungen().size());
}
BENCHMARK(BM_PruefungMitDatenbank);

}  // namespace
