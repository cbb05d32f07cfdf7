#include <gtest/gtest.h>

#include "database/Zellzustaende.h"

using namespace wevo;

namespace {
bool AlleFlagsAus(const Zellzustand& z) {
    return !z.Gesperrt && !z.Konflikt && !z.ImProfil && !z.HatPunkte && !z.PunkteGesperrt;
}
}  // namespace

TEST(Zellzustaende, NewRowsStartOpenAndLockLanguageColumnsOfOtherSubjects) {
    Zellzustaende g;
    EXPECT_EQ(g.AktuelleZeile(), -1);
    g.ZeileHinzufuegen("D", false, 1, false, false);
    g.ZeileHinzufuegen("F", true, 1, false, true);
    ASSERT_EQ(g.Zeilen().size(), 2u);
    EXPECT_EQ(g.AktuelleZeile(), 1);
    const auto& d = g.Zeilen()[0];
    EXPECT_FALSE(d.IstSprache);
    EXPECT_TRUE(d.BeginnGesperrt);
    EXPECT_TRUE(d.SprachenfolgeGesperrt);
    const auto& f = g.Zeilen()[1];
    EXPECT_TRUE(f.IstSprache);
    EXPECT_FALSE(f.BeginnGesperrt);
    EXPECT_TRUE(f.SprachenfolgeGesperrt);
    for (int nr = 1; nr <= Zellzustaende::AnzahlZellen; ++nr)
        EXPECT_TRUE(AlleFlagsAus(f.Zelle(nr)));

    g.Leeren();
    EXPECT_TRUE(g.Zeilen().empty());
    EXPECT_EQ(g.AktuelleZeile(), -1);
}

TEST(Zellzustaende, SucheZeileFindsTheLastRowOfAKey) {
    Zellzustaende g;
    EXPECT_EQ(g.SucheZeile("D"), -1);
    g.ZeileHinzufuegen("D", false, 1, false, false);
    g.ZeileHinzufuegen("M", false, 3, false, false);
    g.ZeileHinzufuegen("D", false, 1, false, false);
    g.ZeileHinzufuegen("BI", false, 3, false, false);
    EXPECT_EQ(g.SucheZeile("D"), 2);
    EXPECT_EQ(g.AktuelleZeile(), 2);
    EXPECT_EQ(g.SucheZeile("d"), -1);
    EXPECT_EQ(g.AktuelleZeile(), 2);  // not found: current row stays
    EXPECT_EQ(g.SucheZeile("M"), 1);
}

TEST(Zellzustaende, SetzeZelleWritesOneCellAndKeepsAConflict) {
    Zellzustaende g;
    g.ZeileHinzufuegen("D", false, 1, false, false);
    g.ZeileHinzufuegen("M", false, 3, false, false);
    g.SetzeZelle("D", "Q2", true, true, true, true, true);
    const auto& q2 = g.Zeilen()[0].Zelle(4);
    EXPECT_TRUE(q2.Gesperrt && q2.Konflikt && q2.ImProfil && q2.HatPunkte && q2.PunkteGesperrt);
    EXPECT_EQ(g.AktuelleZeile(), 0);
    for (int nr : {1, 2, 3, 5, 6, 7}) EXPECT_TRUE(AlleFlagsAus(g.Zeilen()[0].Zelle(nr)));
    EXPECT_TRUE(AlleFlagsAus(g.Zeilen()[1].Zelle(4)));

    g.SetzeZelle("D", "Q2", false, false, false, false, false);
    EXPECT_TRUE(q2.Konflikt);
    EXPECT_FALSE(q2.Gesperrt || q2.ImProfil || q2.HatPunkte || q2.PunkteGesperrt);

    g.SetzeZelle("M", "AF", false, false, false, true, true);
    EXPECT_TRUE(g.Zeilen()[1].Zelle(7).Konflikt);
    EXPECT_TRUE(g.Zeilen()[1].Zelle(7).Gesperrt);

    // unknown subject or key: nothing changes
    g.SetzeZelle("PH", "Q1", true, true, true, true, true);
    g.SetzeZelle("M", "Q5", true, true, true, true, true);
    g.SetzeZelle("M", "", true, true, true, true, true);
    for (int nr = 1; nr <= 6; ++nr) EXPECT_TRUE(AlleFlagsAus(g.Zeilen()[1].Zelle(nr)));
}

TEST(Zellzustaende, CellNumbersOfKeysAndColumns) {
    struct Fall {
        const char* key;
        std::optional<int> nr;
    } faelle[] = {{"E1", 1}, {"E2", 2}, {"Q1", 3},  {"Q2", 4},  {"Q3", 5},
                  {"Q4", 6}, {"AF", 7}, {"q1", {}}, {"Q5", {}}, {"", {}}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(Zellzustaende::ZellenNr(f.key), f.nr);
    }
    EXPECT_EQ(Zellzustaende::ZellenNrDerSpalte("Kursart_Q2"), 4);
    EXPECT_EQ(Zellzustaende::ZellenNrDerSpalte("Konflikt_AF"), 7);
    EXPECT_EQ(Zellzustaende::ZellenNrDerSpalte("FachKrz"), std::nullopt);
}

TEST(Zellzustaende, RowColourByTaskField) {
    struct Fall {
        int feld;
        RgbFarbe farbe;
    } faelle[] = {
        {1, {253, 233, 217}},  {2, {253, 221, 195}},  {3, {252, 204, 165}},  {4, {250, 186, 133}},
        {5, {234, 241, 222}},  {6, {215, 228, 188}},  {7, {197, 217, 241}},  {8, {141, 180, 227}},
        {9, {255, 255, 255}},  {10, {216, 216, 216}}, {11, {191, 191, 191}}, {0, {255, 255, 255}},
        {12, {255, 255, 255}}, {-1, {255, 255, 255}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.feld);
        EXPECT_EQ(Zellzustaende::Zeilenfarbe(f.feld), f.farbe);
    }
    Zellzustaende g;
    g.ZeileHinzufuegen("BI", false, 6, false, false);
    EXPECT_EQ(g.Zeilen()[0].Zeilenfarbe, (RgbFarbe{215, 228, 188}));
}
