#include <gtest/gtest.h>

#include <vector>

#include "Sperrbild.h"
#include "supplementary/Kombinationsregeln.h"

using namespace wevo;
using wevo::testing::Sperrbild;

namespace {

constexpr const char* Q = "Q1Q4";  // Q1.1 … Q2.2 with course types
constexpr const char* ALLE = "E1Q4";

KombiZeile Kopplung(const char* f1, const char* k1, const char* f2, const char* k2,
                    const char* phase) {
    return {f1, f2, k1, k2, phase, false, false};
}

Kombinationsregeln Profil(std::vector<KombiZeile> zeilen) {
    Kombinationsregeln p{Regelart::Profil};
    p.Lade(zeilen);
    return p;
}

}  // namespace

TEST(Schulprofil, LoadingGivesBothOrdersOfEveryRow) {
    auto p = Profil({Kopplung("BI", "LK", "CH", "LK", ALLE), Kopplung("EK", "LK", "SW", "GK", Q)});
    ASSERT_TRUE(p.HatRegeln());
    const auto& r = p.Paare();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].Seite1.Fach, "BI");
    EXPECT_EQ(r[0].Seite2.Fach, "CH");
    EXPECT_EQ(r[0].Seite1.Kursart, "");
    EXPECT_EQ(r[0].Seite1.Belegung, "------");
    EXPECT_EQ(r[0].Phasen, "E1E2Q1Q2Q3Q4");
    EXPECT_EQ(r[1].Seite1.Fach, "CH");
    EXPECT_EQ(r[3].Seite1.Fach, "SW");
    EXPECT_EQ(r[3].Seite1.Kursart, "GK");
    EXPECT_EQ(r[3].Seite2.Kursart, "LK");
    EXPECT_EQ(r[3].Seite2.Belegung, "//----");
    EXPECT_EQ(r[3].Phasen, "Q1Q2Q3Q4");
    EXPECT_FALSE(Profil({}).HatRegeln());
}

// Subject A (pattern `a`) coupled with B (pattern `b`).
TEST(Schulprofil, MaskOfEveryCouplingShape) {
    struct Fall {
        const char *k1, *k2, *phase, *a, *b, *maske;
    } faelle[] = {
        {"", "", ALLE, "SSSSSS", "      ", "++++++"},
        {"", "", ALLE, "SSSSSS", "MMMMMM", "------"},
        {"", "", ALLE, "      ", "      ", "------"},
        {"", "", ALLE, "      ", "    ZZ", "------"},  // additional course in Q2 excuses
        {"", "", ALLE, "      ", "    Z ", "++++++"},  // only in Q2.1: no excuse
        {"", "", Q, "  SSZZ", "  SS  ", "------"},
        {"", "", Q, "  SSS ", "  SS  ", "--++++"},
        {"", "", Q, "SS    ", "      ", "------"},  // E-phase not covered
        {"LK", "LK", Q, "  LLLL", "  SSSS", "--++++"},
        {"LK", "LK", Q, "  LLLL", "  LLLL", "------"},
        {"GK", "GK", Q, "  SSSS", "  MMMM", "------"},
        {"GK", "GK", Q, "  SSSS", "  LLLL", "--++++"},
        {"LK", "GK", Q, "  LLLL", "  SSSS", "------"},
        {"LK", "GK", Q, "  SSSS", "  SSSS", "--++++"},
        {"LK", "GK", Q, "  SSSS", "  LLLL", "------"},
        {"GK", "LK", Q, "  SSSS", "  LLLL", "------"},
        {"GK", "LK", Q, "  LLLL", "  LLLL", "--++++"},
        {"LK", "", Q, "  LLLL", "  SSSS", "------"},
        {"LK", "", Q, "  LLLL", "      ", "--++++"},
        {"LK", "", Q, "  SSSS", "  SSSS", "--++++"},
        {"", "LK", Q, "  SSSS", "  LLLL", "------"},
        {"", "LK", Q, "      ", "  LLLL", "--++++"},
        {"", "LK", Q, "  SSSS", "  SSSS", "--++++"},
        {"", "GK", Q, "  SSSS", "  SSSS", "------"},
        {"", "GK", Q, "      ", "  SSSS", "--++++"},
        {"", "GK", Q, "  SSSS", "  LLLL", "--++++"},
        {"GK", "", Q, "  SSSS", "  MMMM", "------"},
        {"GK", "", Q, "  SSSS", "      ", "--++++"},
        {"GK", "", Q, "  LLLL", "  SSSS", "--++++"},
        {"ZK", "", Q, "  SSSS", "      ", "------"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.k1) + "/" + f.k2 + " " + f.phase + " [" + f.a + "] [" + f.b +
                     "]");
        auto p = Profil({Kopplung("A", f.k1, "B", f.k2, f.phase)});
        p.SetzeBelegung("A", f.a);
        p.SetzeBelegung("B", f.b);
        EXPECT_EQ(Sperrbild(p.Sperren("A")), f.maske);
    }
}

TEST(Schulprofil, MaskOfBothSubjectsAndOfLaterPlans) {
    auto p = Profil({Kopplung("BI", "", "CH", "", ALLE)});
    p.SetzeBelegung("BI", "SSSSSS");
    EXPECT_EQ(Sperrbild(p.Sperren("BI")), "++++++");
    EXPECT_EQ(Sperrbild(p.Sperren("CH")), "++++++");
    p.SetzeBelegung("BI", "      ");
    EXPECT_EQ(Sperrbild(p.Sperren("BI")), "------");
    EXPECT_EQ(Sperrbild(p.Sperren("PH")), "------");

    auto q = Profil({Kopplung("A", "LK", "B", "", Q)});
    q.SetzeBelegung("B", "LLSZMV");
    EXPECT_EQ(q.Paare()[0].Seite2.Belegung, "//GZGG");
}

// Subject A coupled with B taken as `b`, current half-year h.
TEST(Schulprofil, AllowedCourseTypesOfEveryCouplingShape) {
    struct Fall {
        const char *k1, *k2, *b;
        int h;
        const char* erlaubt;
    } faelle[] = {
        {"LK", "LK", "  LLLL", 1, "MS"}, {"LK", "LK", "  LLLL", 2, "MS"},
        {"LK", "LK", "  LLLL", 3, "L"},  {"LK", "GK", "  SSSS", 6, "L"},
        {"GK", "LK", "  LLLL", 3, "MS"}, {"GK", "GK", "  MMMM", 4, "MS"},
        {"", "LK", "  LLLL", 3, "MSL"},  {"", "GK", "  MMMM", 3, "MSL"},
        {"LK", "LK", "  SSSS", 3, ""},  // partner never an LK
        {"LK", "LK", "      ", 3, ""},  // nobody takes either subject
        {"ZK", "LK", "  LLLL", 3, ""},   {"LK", "", "  LLLL", 3, ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.k1) + "/" + f.k2 + " [" + f.b + "] h=" + std::to_string(f.h));
        auto p = Profil({Kopplung("A", f.k1, "B", f.k2, Q)});
        p.SetzeBelegung("B", f.b);
        p.SetzeAktuellesHalbjahr(*HalbjahrNummer(f.h));
        EXPECT_EQ(p.ErlaubteKursarten("A"), f.erlaubt);
    }
}

TEST(Schulprofil, AllowedCourseTypesJoinRecordsAndStopAtACouplingWithoutCourseTypes) {
    auto vereint = Profil({Kopplung("A", "LK", "B", "LK", Q), Kopplung("A", "", "C", "GK", Q)});
    vereint.SetzeBelegung("B", "  LLLL");
    vereint.SetzeBelegung("C", "  SSSS");
    vereint.SetzeAktuellesHalbjahr(Halbjahr::EF1);
    EXPECT_EQ(vereint.ErlaubteKursarten("A"), "MSL");

    auto stopp = Profil({Kopplung("A", "", "B", "", ALLE), Kopplung("A", "LK", "C", "LK", Q)});
    stopp.SetzeBelegung("B", "SS    ");
    stopp.SetzeBelegung("C", "  LLLL");
    stopp.SetzeAktuellesHalbjahr(Halbjahr::Q11);
    EXPECT_EQ(stopp.ErlaubteKursarten("A"), "");
    stopp.SetzeBelegung("B", "      ");  // a coupling nobody takes is skipped, not a stop
    EXPECT_EQ(stopp.ErlaubteKursarten("A"), "L");
}

TEST(Schulprofil, CurrentHalfYearIsNoneUntilTheGridSetsIt) {
    Kombinationsregeln p{Regelart::Profil};
    EXPECT_EQ(p.AktuellesHalbjahr(), std::nullopt);
    p.SetzeAktuellesHalbjahr(Halbjahr::EF2);
    EXPECT_EQ(p.AktuellesHalbjahr(), Halbjahr::EF2);
}
