/*
 * Checks the store that holds the lock, conflict, profile and points flags of the planning grid,
 * without a database. Rows are added first and later addressed by subject key; adding, finding or
 * writing a row also makes it the current one, which is -1 while the store is empty. Writes
 * replace the flags of one cell but never clear a conflict, and a write to an unknown key changes
 * no cell.
 */
#include <gtest/gtest.h>

#include "database/Zellzustaende.h"

using namespace wevo;

namespace {
// Names each flag by hand, so a flag added to Zellzustand must be added here too or these tests
// will not notice it.
bool AlleFlagsAus(const Zellzustand& z) {
    return !z.Gesperrt && !z.Konflikt && !z.ImProfil && !z.HatPunkte && !z.PunkteGesperrt;
}
}  // namespace

TEST(Zellzustaende, NewRowsStartOpenAndLockLanguageColumnsOfOtherSubjects) {
    Zellzustaende g;
    EXPECT_EQ(g.AktuelleZeile(), -1);
    // The last two arguments ask for open language columns, yet both end up locked because D is
    // not a language. For F in the next line the arguments are taken as given.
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
    for (auto h : AlleHalbjahre) EXPECT_TRUE(AlleFlagsAus(f.Zelle(h)));
    EXPECT_TRUE(AlleFlagsAus(f.Abitur));

    g.Leeren();
    EXPECT_TRUE(g.Zeilen().empty());
    EXPECT_EQ(g.AktuelleZeile(), -1);
}

// With D at index 0 and 2 the search returns 2. It respects case, so "d" is not found and gives
// -1.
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
    const Zellzustand alles{true, true, true, true, true};
    g.SetzeZelle("D", Halbjahr::Q12, alles);
    // Kept as a reference so that the second write below is seen through it; no row may be added
    // in between, since that could move the rows.
    const auto& q12 = g.Zeilen()[0].Zelle(Halbjahr::Q12);
    EXPECT_TRUE(q12.Gesperrt && q12.Konflikt && q12.ImProfil && q12.HatPunkte &&
                q12.PunkteGesperrt);
    EXPECT_EQ(g.AktuelleZeile(), 0);
    for (auto h : {Halbjahr::EF1, Halbjahr::EF2, Halbjahr::Q11, Halbjahr::Q21, Halbjahr::Q22})
        EXPECT_TRUE(AlleFlagsAus(g.Zeilen()[0].Zelle(h)));
    EXPECT_TRUE(AlleFlagsAus(g.Zeilen()[0].Abitur));
    EXPECT_TRUE(AlleFlagsAus(g.Zeilen()[1].Zelle(Halbjahr::Q12)));

    // An empty state has all flags off. Four of them are taken over, but the conflict set before
    // survives; the Abitur cell follows the same rule.
    g.SetzeZelle("D", Halbjahr::Q12, {});
    EXPECT_TRUE(q12.Konflikt);
    EXPECT_FALSE(q12.Gesperrt || q12.ImProfil || q12.HatPunkte || q12.PunkteGesperrt);

    Zellzustand abitur;
    abitur.Konflikt = true;
    abitur.Gesperrt = true;
    g.SetzeAbiturzelle("M", abitur);
    EXPECT_TRUE(g.Zeilen()[1].Abitur.Konflikt);
    EXPECT_TRUE(g.Zeilen()[1].Abitur.Gesperrt);
    g.SetzeAbiturzelle("M", {});
    EXPECT_TRUE(g.Zeilen()[1].Abitur.Konflikt);
    EXPECT_FALSE(g.Zeilen()[1].Abitur.Gesperrt);
    for (auto h : AlleHalbjahre) EXPECT_TRUE(AlleFlagsAus(g.Zeilen()[1].Zelle(h)));

    // an unknown subject: nothing changes
    g.SetzeZelle("PH", Halbjahr::Q11, alles);
    g.SetzeAbiturzelle("PH", alles);
    for (const auto& zeile : g.Zeilen())
        EXPECT_TRUE(AlleFlagsAus(zeile.Zelle(Halbjahr::Q11))) << zeile.FachKrz;
}

TEST(Zellzustaende, RowColourByTaskField) {
    // Fields 1 to 11 have a fixed colour. Values outside that range, tested with 0, 12 and -1,
    // fall back to white, the same colour as field 9.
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
    // The row takes its colour from the task field when it is added, here 6.
    g.ZeileHinzufuegen("BI", false, 6, false, false);
    EXPECT_EQ(g.Zeilen()[0].Zeilenfarbe, (RgbFarbe{215, 228, 188}));
}
