// One whole-course check run without a database: reset, loading a plan of 35 subjects that all
// hold courses (bilingual subjects, deepening and project courses among them) and every rule of
// the whole course, for a Gymnasium and for a Berufskolleg.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "checker/Belegpruefer.h"

namespace {

using wevo::FachAngaben;

// One plan row in short form. The members after muster have defaults, so a row can stop early, but
// values are assigned by position: PB has to spell out an empty jg, abi 0 and an empty usprache to
// reach its leitfach BI.
struct Zeile {
    const char* krz;
    const char* stat;
    const char* gruppe;
    const char* muster;
    const char* jg = "";
    int abi = 0;
    const char* usprache = "";
    const char* leitfach = "";
};

// 35 rows, each with at least one course. A bilingual row has its own short code but shares the
// statistics code of the plain subject: GEE counts under GE, EKF under EK and BIE under BI. The
// examination subjects are E, BI, D and GE, numbered 1 to 4.
const Zeile kPlan[] = {
    {"D", "D", "D", "S S S S S S", "", 3},
    {"E", "E", "FS", "S S LK LK LK LK", "5", 1},
    {"F", "F", "FS", "S S S S S M", "6"},
    {"L", "L", "FS", "S S - - - -", "6"},
    {"S0", "S0", "FS", "S S S S S M", "10"},
    {"KU", "KU", "MS", "M M M M - -"},
    {"MU", "MU", "MS", "M M - - - -"},
    {"LI", "LI", "ME", "- - M M - -"},
    {"IV", "IV", "ME", "- - - - M M"},
    {"GE", "GE", "GW", "S S S S S M", "", 4},
    {"GEE", "GE", "GW", "M M M M M M", "", 0, "E"},
    {"SW", "SW", "GW", "- - - - ZK ZK"},
    {"EK", "EK", "GW", "M M M M M M"},
    {"EKF", "EK", "GW", "M M - - - -", "", 0, "F"},
    {"PA", "PA", "GW", "M M - - - -"},
    {"RK", "RK", "GW", "M M - - - -"},
    {"PS", "PS", "GW", "M M - - - -"},
    {"PL", "PL", "GW", "- - M M M M"},
    {"GL", "GL", "GW", "M M M M M M"},
    {"M", "M", "M", "S S S S S M"},
    {"BI", "BI", "NW", "S S LK LK LK LK", "", 2},
    {"BIE", "BI", "NW", "M M M M - -", "", 0, "E"},
    {"PH", "PH", "NW", "M M M M M M"},
    {"CH", "CH", "NW", "M M - - - -"},
    {"IF", "IF", "WN", "M M - - - -"},
    {"TC", "TC", "WN", "M M - - - -"},
    {"KR", "KR", "RE", "M M M M M M"},
    {"ER", "ER", "RE", "M M - - - -"},
    {"IR", "IR", "RE", "M M - - - -"},
    {"SP", "SP", "SP", "M M M M M M"},
    {"VD", "VX", "VX", "V V - - - -"},
    {"VM", "VX", "VX", "- - V V - -"},
    {"VE", "VX", "VX", "V - - - - -"},
    {"PB", "PX", "PX", "- - M M - -", "", 0, "", "BI"},
    {"PW", "PX", "PX", "- - - - M -", "", 0, "", "SW"},
};

// Turns the table into the checker's rows once, before timing starts, so parsing the patterns
// costs the benchmark nothing.
std::vector<FachAngaben> Plan() {
    std::vector<FachAngaben> plan;
    for (const auto& z : kPlan) {
        FachAngaben a;
        a.FachKrz = z.krz;
        a.Fachname = std::string("Fach ") + z.krz;
        a.StatistikKrz = z.stat;
        a.Fachgruppe = z.gruppe;
        // The language flag follows from the group, so the table needs no column for it. The
        // conversion to std::string makes this compare text; two char pointers would compare
        // addresses.
        a.IstSprache = std::string(z.gruppe) == "FS" ? "J" : "N";
        a.BeginnJg = z.jg;
        a.Abiturfach = z.abi;
        a.Unterrichtssprache = z.usprache;
        a.Leitfach1 = z.leitfach;
        std::istringstream in(z.muster);
        std::string zelle;
        wevo::ProHalbjahr<std::string> kursarten;
        // Each pattern must supply a token for every half-year: zelle lives outside the loop and
        // keeps its last value when the stream runs out, so a short pattern would repeat its final
        // course type.
        for (auto& k : kursarten) {
            in >> zelle;
            k = zelle == "-" ? "" : zelle;
        }
        wevo::SetzeGespeicherteKursarten(a, kursarten);
        plan.push_back(std::move(a));
    }
    return plan;
}

// The details have to fit the table: E, F and L are the languages begun in years 5 and 6, while
// S0, begun in year 10, is left out. Bilingual E matches the teaching language of GEE and BIE.
wevo::Schuelerangaben Schueler() {
    wevo::Schuelerangaben s;
    s.SchuelerID = 1;
    s.LateinBeginn = "06";
    s.Bilingual = "E";
    s.FrueheSprachen = {"E", "F", "L"};
    s.SekISprachen = {"E", "F", "L"};
    return s;
}

// The school form selects both the message catalogue and the checker's rules, so the two calls
// must get the same value. Plan and student stay the same for both forms, which keeps their times
// comparable.
void BM_GesamtlaufbahnImSpeicher(benchmark::State& state, const char* schulform) {
    wevo::Meldungskatalog katalog;
    katalog.LadeKatalog(schulform);
    wevo::Belegpruefer p(schulform, katalog);
    const auto plan = Plan();
    const auto schueler = Schueler();
    for (auto _ : state) {
        p.Zuruecksetzen("K");
        p.SetzePruefOrdnung("APO-GOSt(B)10/G8");
        // With Q2.2 as the last half-year, all six columns of the patterns lie within the checked
        // range.
        p.SetzeLetztesHalbjahr(wevo::Halbjahr::Q22);
        for (const auto& f : plan) p.FachHinzufuegen(f);
        p.SetzeSchuelerangaben(schueler);
        p.Pruefen();
        benchmark::DoNotOptimize(p.Meldungen().data());
    }
    // Counts the rows the checker holds after the last iteration, which shows that the reset kept
    // rows from piling up if it stays at 35.
    state.counters["Zeilen"] = static_cast<double>(p.Plan().size());
    state.counters["Meldungen"] = static_cast<double>(p.Meldungen().size());
}
BENCHMARK_CAPTURE(BM_GesamtlaufbahnImSpeicher, GY, "GY");
BENCHMARK_CAPTURE(BM_GesamtlaufbahnImSpeicher, BK, "BK");

}  // namespace
