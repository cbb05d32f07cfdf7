// One whole-course check of a Weiterbildungskolleg plan, without a database: reset, loading the
// plan (the student's ten subjects and the school's other subjects as empty rows) and the
// Q-phase rules of the Kolleg; the E-phase check of EF.2 beside it.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "checker/Belegpruefer.h"

namespace {

// One plan row in short form, filled by position. To give a later member, a row must write out
// those before it: GW passes false and two empty strings to reach abi 4 and qWStd 4.
struct Zeile {
    const char* krz;
    const char* stat;
    const char* gruppe;
    const char* muster;  // six course types EF.1 … Q2.2, "-" for none
    bool sprache = false;
    const char* jg = "";
    const char* folge = "";
    int abi = 0;
    int qWStd = 3;
};

// 21 rows. Those with six dashes hold no course but are still loaded in each run. E and S carry
// the language order 1 and 2; F is marked as a language but has neither order nor course. The
// examination subjects are E, BI, D and GW, numbered 1 to 4.
const Zeile kPlan[] = {
    {"D", "D", "D", "S S S S S S", false, "", "", 3},
    {"E", "E", "FS", "S S LK LK LK LK", true, "5", "1", 1},
    {"S", "S", "FS", "S S M M M M", true, "", "2", 0, 4},
    {"F", "F", "FS", "- - - - - -", true},
    {"KU", "KU", "MS", "- - - - - -"},
    {"GW", "GW", "GW", "M M S S S M", false, "", "", 4, 4},
    {"SL", "SL", "GS", "- - - - - -"},
    {"EK", "EK", "GS", "M M - - - -"},
    {"PA", "PA", "GS", "- - - - - -"},
    {"PL", "PL", "GW", "- - - - - -"},
    {"M", "M", "M", "S S S S M M"},
    {"BI", "BI", "NW", "S S LK LK LK LK", false, "", "", 2},
    {"PH", "PH", "NW", "M M M M M M"},
    {"CH", "CH", "NW", "M M - - - -"},
    {"IF", "IF", "WN", "- - - - - -"},
    {"KR", "KR", "RE", "M M M M M M"},
    {"ER", "ER", "RE", "- - - - - -"},
    {"SP", "SP", "SP", "- - - - - -"},
    {"VD", "VX", "VX", "- - - - - -"},
    {"VM", "VX", "VX", "- - - - - -"},
    {"PB", "PX", "PX", "- - M M - -"},
};

std::vector<wevo::FachAngaben> Plan() {
    std::vector<wevo::FachAngaben> plan;
    for (const auto& z : kPlan) {
        wevo::FachAngaben a;
        a.FachKrz = a.Fachname = z.krz;
        a.StatistikKrz = z.stat;
        a.Fachgruppe = z.gruppe;
        a.IstSprache = z.sprache ? "J" : "N";
        a.BeginnJg = z.jg;
        a.Sprachenfolge = z.folge;
        a.Abiturfach = z.abi;
        a.Q_WStd = z.qWStd;
        // The table has no column for a lead subject, so it is set here by statistics code; PB is
        // the one row this applies to.
        if (a.StatistikKrz == "PX") a.Leitfach1 = "BI";
        std::istringstream zellen(z.muster);
        wevo::ProHalbjahr<std::string> kursarten;
        // Reads one token for each half-year. For PB, "- - M M - -" gives a course in Q1.1 and
        // Q1.2 and empty strings elsewhere.
        for (auto& kursart : kursarten) {
            std::string zelle;
            zellen >> zelle;
            kursart = zelle == "-" ? "" : zelle;
        }
        wevo::SetzeGespeicherteKursarten(a, kursarten);
        plan.push_back(std::move(a));
    }
    return plan;
}

// Common body of both benchmarks, which differ only in bis. The whole plan is loaded either way,
// so the EF.2 run also carries the Q-phase courses and the difference in time comes from the
// checking range, not from a smaller plan.
void Pruefung(benchmark::State& state, wevo::Halbjahr bis) {
    wevo::Meldungskatalog katalog;
    katalog.LadeKatalog("WB");
    wevo::Belegpruefer p("WB", katalog);
    const auto plan = Plan();
    // Only the ID is set; start years and language order come with the plan rows.
    wevo::Schuelerangaben schueler;
    schueler.SchuelerID = 1;
    for (auto _ : state) {
        // The checker outlives the iteration, so it is emptied before the same rows are added
        // again.
        p.Zuruecksetzen("K");
        p.SetzePruefOrdnung("APO-WBK10-KL");
        p.SetzeLetztesHalbjahr(bis);
        for (const auto& f : plan) p.FachHinzufuegen(f);
        p.SetzeSchuelerangaben(schueler);
        p.Pruefen();
        benchmark::DoNotOptimize(p.Meldungen().data());
    }
    state.counters["Meldungen"] = static_cast<double>(p.Meldungen().size());
}

void BM_WBGesamtlaufbahn(benchmark::State& state) {
    Pruefung(state, wevo::Halbjahr::Q22);
}
BENCHMARK(BM_WBGesamtlaufbahn);

void BM_WBEPhase(benchmark::State& state) {
    Pruefung(state, wevo::Halbjahr::EF2);
}
BENCHMARK(BM_WBEPhase);

}  // namespace
