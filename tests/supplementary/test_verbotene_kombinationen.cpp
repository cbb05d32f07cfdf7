#include <gtest/gtest.h>

#include <vector>

#include "Sperrbild.h"
#include "supplementary/Kombinationsregeln.h"

using namespace wevo;
using wevo::testing::Sperrbild;

namespace {

constexpr const char* Q = "Q";  // any phase other than E1Q4: Q1.1 … Q2.2 with course types
constexpr const char* ALLE = "E1Q4";

KombiZeile Regel(const char* f1, const char* k1, const char* f2, const char* k2, const char* phase,
                 bool fs1 = false, bool fs2 = false) {
    return {f1, f2, k1, k2, phase, fs1, fs2};
}

Kombinationsregeln Geladen(std::vector<KombiZeile> zeilen) {
    Kombinationsregeln k{Regelart::Verboten};
    k.Lade(zeilen);
    return k;
}

}  // namespace

TEST(VerboteneKombinationen, LoadingGivesBothOrdersOfEveryRow) {
    auto k = Geladen({Regel("D", "LK", "M", "GK", ALLE, false, true),
                      Regel("PH", "LK", "CHEMIE_MIT_LANGEM_KUERZEL", "GKXX", Q, true, false)});
    ASSERT_TRUE(k.HatRegeln());
    const auto& p = k.Paare();
    ASSERT_EQ(p.size(), 4u);
    // all six half-years: course types dropped, nothing taken yet
    EXPECT_EQ(p[0].Seite1.Fach, "D");
    EXPECT_EQ(p[0].Seite2.Fach, "M");
    EXPECT_EQ(p[0].Seite1.Kursart, "");
    EXPECT_EQ(p[0].Seite2.Belegung, "------");
    EXPECT_EQ(p[0].Phasen, "E1E2Q1Q2Q3Q4");
    EXPECT_FALSE(p[0].Seite1.IstFS);
    EXPECT_TRUE(p[0].Seite2.IstFS);
    EXPECT_EQ(p[1].Seite1.Fach, "M");
    EXPECT_TRUE(p[1].Seite1.IstFS);
    EXPECT_EQ(p[1].Seite1.FSBeginn, -1);
    EXPECT_TRUE(p[1].Seite1.AF12Moegl);
    // Q-phase rule: course types kept and cut to three characters, keys to twenty
    EXPECT_EQ(p[2].Seite1.Kursart, "LK");
    EXPECT_EQ(p[2].Seite2.Kursart, "GKX");
    EXPECT_EQ(p[2].Seite2.Fach, "CHEMIE_MIT_LANGEM_KU");
    EXPECT_EQ(p[2].Seite1.Belegung, "//----");
    EXPECT_EQ(p[2].Phasen, "Q1Q2Q3Q4");
    EXPECT_EQ(p[3].Seite1.Fach, "CHEMIE_MIT_LANGEM_KU");

    k.Lade(std::vector<KombiZeile>{});
    EXPECT_FALSE(k.HatRegeln());
}

// Subject A asked about, partner B; `eigenes` / `partner` are the course-type patterns.
TEST(VerboteneKombinationen, BlockingMaskOfEveryRuleShape) {
    struct Fall {
        const char *k1, *k2, *phase, *eigenes, *partner;
        bool af12;
        const char *sk, *maske;
    } faelle[] = {
        // no course types: any course of the partner in the covered half-years blocks
        {"", "", ALLE, "      ", "      ", true, "D", "------"},
        {"", "", ALLE, "      ", "    S ", true, "D", "++++++"},
        {"", "", ALLE, "      ", "    S ", true, "KR", "----+-"},
        {"", "", Q, "      ", "  S   ", true, "IF", "--++++"},
        {"", "", Q, "      ", "  S   ", true, "KR", "--+---"},
        {"", "", Q, "      ", "  S   ", true, "PL", "--+---"},
        {"", "", Q, "      ", "  S   ", true, "VX", "--+---"},
        {"", "", Q, "      ", "  S   ", true, "RE", "--++++"},
        {"", "", Q, "      ", "SS    ", true, "IF", "------"},  // E-phase not covered
        {"", "", Q, "      ", "  ZZ  ", true, "IF", "------"},  // additional course: not taken
        // both basic courses: only when A may not be an advanced Abitur subject
        {"GK", "GK", Q, "      ", "  SMSM", true, "IF", "------"},
        {"GK", "GK", Q, "      ", "  SMSM", false, "IF", "--++++"},
        {"GK", "GK", Q, "      ", "  LLLL", false, "IF", "------"},
        {"GK", "GK", Q, "      ", "  L M ", false, "KR", "--+-+-"},
        {"LK", "LK", Q, "      ", "  LLLL", false, "IF", "------"},
        {"LK", "GK", Q, "      ", "  SSSS", false, "IF", "------"},
        {"GK", "LK", Q, "      ", "      ", false, "IF", "--++++"},
        {"GK", "LK", Q, "      ", "  LLLL", true, "IF", "------"},
        {"LK", "", Q, "      ", "  SSSS", false, "IF", "------"},
        {"", "GK", Q, "      ", "  S   ", true, "IF", "--++++"},
        {"", "GK", Q, "      ", "  LL  ", true, "IF", "------"},
        {"", "LK", Q, "      ", "  LL  ", true, "IF", "--++++"},
        {"", "LK", Q, "      ", "  SS  ", true, "IF", "------"},
        {"ZK", "", Q, "      ", "  SSSS", false, "IF", "------"},
        {"GK", "", Q, "      ", "  SSSS", false, "IF", "------"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.k1) + "/" + f.k2 + " " + f.phase + " [" + f.partner + "] " +
                     f.sk);
        auto k = Geladen({Regel("A", f.k1, "B", f.k2, f.phase)});
        k.SetzeBelegung("A", f.eigenes, f.af12, "");
        k.SetzeBelegung("B", f.partner, true, "");
        EXPECT_EQ(Sperrbild(k.Sperren("A", f.sk)), f.maske);
    }
}

TEST(VerboteneKombinationen, OccupationFollowsTheLatestPlan) {
    auto k = Geladen({Regel("D", "", "M", "", ALLE)});
    k.SetzeBelegung("M", "S     ", true, "");
    EXPECT_EQ(Sperrbild(k.Sperren("D", "D")), "++++++");
    EXPECT_EQ(k.Paare()[1].Seite1.Belegung, "G-----");
    k.SetzeBelegung("M", "      ", true, "");
    EXPECT_EQ(Sperrbild(k.Sperren("D", "D")), "------");
    EXPECT_EQ(Sperrbild(k.Sperren("M", "M")), "------");
    EXPECT_EQ(Sperrbild(k.Sperren("UNBEKANNT", "IF")), "------");

    auto q = Geladen({Regel("A", "LK", "B", "", Q)});
    q.SetzeBelegung("B", "LLSZMV", true, "");
    EXPECT_EQ(q.Paare()[0].Seite2.Belegung, "//G-GG");  // E-phase stays uncovered
}

TEST(VerboteneKombinationen, LanguageNeverBegunIsBlockedAgainstOneBegun) {
    auto k = Geladen({Regel("F", "", "L", "", Q, true, true)});
    k.SetzeBelegung("F", "      ", true, "");
    k.SetzeBelegung("L", "      ", true, "6");
    EXPECT_EQ(Sperrbild(k.Sperren("F", "F")), "++++++");
    EXPECT_EQ(Sperrbild(k.Sperren("L", "L")), "------");

    // a begin-grade text that is no whole number leaves the grade as it was
    k.SetzeBelegung("L", "      ", true, "ab 6");
    EXPECT_EQ(k.Paare()[1].Seite1.FSBeginn, 6);
    k.SetzeBelegung("F", "      ", true, "0");  // begun, grade unknown: not "never begun"
    EXPECT_EQ(Sperrbild(k.Sperren("F", "F")), "------");
    k.SetzeBelegung("F", "      ", true, " 7 ");
    EXPECT_EQ(k.Paare()[0].Seite1.FSBeginn, 7);
    EXPECT_EQ(Sperrbild(k.Sperren("F", "F")), "------");
}

TEST(VerboteneKombinationen, RunTimeLanguagePairs) {
    Kombinationsregeln k{Regelart::Verboten};
    k.PaarHinzufuegen("F6", "SSSS--", "------", "F0");
    k.PaarHinzufuegen("F6", "------", "SS----", "F0");  // already there: ignored
    ASSERT_EQ(k.Paare().size(), 2u);
    const auto& p = k.Paare();
    EXPECT_EQ(p[0].Seite1.Fach, "F6");
    EXPECT_EQ(p[0].Seite1.Belegung, "SSSS--");
    EXPECT_EQ(p[0].Seite2.Belegung, "------");
    EXPECT_EQ(p[0].Phasen, "E1E2Q1Q2Q3Q4");
    EXPECT_EQ(p[0].Seite1.FSBeginn, 0);
    EXPECT_FALSE(p[0].Seite1.IstFS);
    EXPECT_FALSE(p[0].Seite1.AF12Moegl);
    EXPECT_EQ(p[0].Seite2.FSBeginn, -1);
    EXPECT_TRUE(p[0].Seite2.IstFS);
    EXPECT_TRUE(p[0].Seite2.AF12Moegl);
    EXPECT_EQ(p[1].Seite1.Fach, "F0");
    EXPECT_EQ(p[1].Seite2.Belegung, "SSSS--");

    // the reverse order was added with the first call
    k.PaarHinzufuegen("F0", "------", "------", "F6");
    EXPECT_EQ(k.Paare().size(), 2u);

    // occupations are kept at six half-years: missing ones count as not taken
    k.PaarHinzufuegen("E5", "SS", "------X", "E0");
    ASSERT_EQ(k.Paare().size(), 4u);
    EXPECT_EQ(k.Paare()[2].Seite1.Belegung, "SS----");
    EXPECT_EQ(k.Paare()[2].Seite2.Belegung, "------");

    k.SetzeBelegung("F0", "SS    ", true, "");
    EXPECT_EQ(Sperrbild(k.Sperren("F6", "F6")), "++++++");
    k.SetzeBelegung("F0", "      ", true, "");
    EXPECT_EQ(Sperrbild(k.Sperren("F6", "F6")), "------");
}

// Subject A asked about, partner B taken as `partner`, current half-year h, religion half-year r.
TEST(VerboteneKombinationen, AllowedCourseTypesOfEveryRuleShape) {
    struct Fall {
        const char *k1, *k2, *partner;
        int h, r;
        const char* erlaubt;
    } faelle[] = {
        {"LK", "LK", "  LLLL", 3, 0, "MS"},
        {"LK", "LK", "  LLLL", 3, 4, "MS"},
        {"LK", "LK", "   LLL", 3, 3, ""},  // partner not an LK in the religion half-year
        {"LK", "GK", "  SSSS", 3, 0, "MS"},
        {"LK", "GK", "  SSSS", 3, 6, "MS"},
        {"LK", "GK", "  SSS ", 3, 6, ""},
        {"GK", "LK", "  LLLL", 3, 0, "L"},
        {"GK", "LK", "  LLLL", 1, 0, "MS"},  // rule does not cover EF.1
        {"GK", "LK", "  LLLL", 5, 5, "L"},
        {"GK", "LK", "  L   ", 5, 5, ""},
        {"GK", "GK", "  MMMM", 4, 0, "L"},
        {"GK", "GK", "  MMMM", 2, 0, "MS"},
        {"GK", "GK", "  MMMM", 4, 4, "L"},
        {"", "LK", "  L   ", 3, 0, "MSL"},
        {"", "GK", "  S   ", 3, 4, "MSL"},
        {"GK", "LK", "  SSSS", 3, 0, ""},  // partner never an LK
        {"LK", "LK", "      ", 3, 0, ""},  // nobody takes either subject
        {"ZK", "LK", "  LLLL", 3, 0, ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.k1) + "/" + f.k2 + " [" + f.partner +
                     "] h=" + std::to_string(f.h) + " r=" + std::to_string(f.r));
        auto k = Geladen({Regel("A", f.k1, "B", f.k2, Q)});
        k.SetzeBelegung("B", f.partner, true, "");
        k.SetzeAktuellesHalbjahr(*HalbjahrNummer(f.h));
        EXPECT_EQ(k.ErlaubteKursarten("A", "IF", HalbjahrNummer(f.r)), f.erlaubt);
    }
}

TEST(VerboteneKombinationen, AllowedCourseTypesJoinRecordsAndStopAtARuleWithoutCourseTypes) {
    auto vereint = Geladen({Regel("A", "LK", "B", "LK", Q), Regel("A", "", "C", "GK", Q)});
    vereint.SetzeBelegung("B", "  LLLL", true, "");
    vereint.SetzeBelegung("C", "  SSSS", true, "");
    vereint.SetzeAktuellesHalbjahr(Halbjahr::Q11);
    EXPECT_EQ(vereint.ErlaubteKursarten("A", "IF"), "MSL");

    auto stopp = Geladen({Regel("A", "", "B", "", ALLE), Regel("A", "LK", "C", "LK", Q)});
    stopp.SetzeBelegung("B", "SS    ", true, "");
    stopp.SetzeBelegung("C", "  LLLL", true, "");
    stopp.SetzeAktuellesHalbjahr(Halbjahr::Q11);
    EXPECT_EQ(stopp.ErlaubteKursarten("A", "IF"), "");

    auto davor = Geladen({Regel("A", "LK", "C", "LK", Q), Regel("A", "", "B", "", ALLE)});
    davor.SetzeBelegung("B", "SS    ", true, "");
    davor.SetzeBelegung("C", "  LLLL", true, "");
    davor.SetzeAktuellesHalbjahr(Halbjahr::Q11);
    EXPECT_EQ(davor.ErlaubteKursarten("A", "IF"), "MS");
}

TEST(VerboteneKombinationen, AdditionalCourseOfHistoryAndSocialSciencesInQ2) {
    struct Fall {
        const char *sk, *eigenes;
        int h;
        const char* erlaubt;
    } faelle[] = {
        {"GE", "      ", 5, "Z "}, {"SW", " M    ", 6, "Z "}, {"GE", "      ", 4, ""},
        {"GE", "M     ", 5, ""},   {"IF", "      ", 5, ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.sk) + " [" + f.eigenes + "] h=" + std::to_string(f.h));
        auto k = Geladen({Regel("A", "", "B", "", ALLE)});
        k.SetzeBelegung("A", f.eigenes, true, "");
        k.SetzeBelegung("B", "SSSSSS", true, "");
        k.SetzeAktuellesHalbjahr(*HalbjahrNummer(f.h));
        EXPECT_EQ(k.ErlaubteKursarten("A", f.sk), f.erlaubt);
    }
}

TEST(VerboteneKombinationen, CurrentHalfYearIsNoneUntilTheGridSetsIt) {
    Kombinationsregeln k{Regelart::Verboten};
    EXPECT_EQ(k.AktuellesHalbjahr(), std::nullopt);
    k.SetzeAktuellesHalbjahr(Halbjahr::Q12);
    EXPECT_EQ(k.AktuellesHalbjahr(), Halbjahr::Q12);
}
