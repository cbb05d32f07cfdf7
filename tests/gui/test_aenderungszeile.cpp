// The line under the grid and the list of removed courses, from the changed cells of a command.

#include <gtest/gtest.h>

#include "gui/Aenderungszeile.h"

using namespace wevo;
using namespace wevo::gui;

namespace {

// The arguments run short name, display name, column, old value, new value; an empty optional on
// either side stands for an empty cell.
Zellaenderung a(const char* krz, const char* bez, const char* spalte, Text von, Text zu) {
    return {krz, bez, spalte, std::move(von), std::move(zu)};
}

}  // namespace

TEST(Aenderungszeile, NamesTheOtherCellsInRangesAndLeavesTheClickedOneOut) {
    const std::vector<Zellaenderung> lk = {
        a("D", "Deutsch", "Q1.1", "S", "LK"), a("D", "Deutsch", "Q1.2", "S", "LK"),
        a("D", "Deutsch", "Q2.1", "S", "LK"), a("D", "Deutsch", "Q2.2", "M", "LK"),
        a("D", "Deutsch", "Abitur", std::nullopt, "1")};
    // The clicked cell is given as short name and column. Leaving out Q1.1 makes the range start
    // at Q1.2, and Q2.2 joins it although it was M before, because only the new value has to
    // agree.
    EXPECT_EQ(AuchGeaendert(lk, {"D", "Q1.1"}).toStdString(),
              "Auch geändert: Deutsch Q1.2–Q2.2 → LK, Abiturfach 1 (Strg+Z macht es rückgängig)");
    // When the clicked cell is the only change, the whole line is empty, without a bare prefix.
    EXPECT_TRUE(AuchGeaendert({lk[0]}, {"D", "Q1.1"}).isEmpty());

    // a write-up names every subject, the values of a range must agree, a gap parts it
    const std::vector<Zellaenderung> hoch = {a("E", "Englisch", "EF.2", std::nullopt, "S"),
                                             a("E", "Englisch", "Q1.1", std::nullopt, "M"),
                                             a("E", "Englisch", "Q2.1", std::nullopt, "M"),
                                             a("F", "Französisch", "Folge", "2", ""),
                                             a("F", "Französisch", "Jg", "6", std::nullopt)};
    // With no clicked cell nothing is left out. Q1.1 and Q2.1 both become M but stay apart because
    // Q1.2 is not among the changes. An empty string and a missing value both read as "leer".
    EXPECT_EQ(AuchGeaendert(hoch, {}).toStdString(),
              "Auch geändert: Englisch EF.2 → S, Q1.1 → M, Q2.1 → M; Französisch Sprachenfolge "
              "→ leer, ab Jg. → leer (Strg+Z macht es rückgängig)");

    std::vector<Zellaenderung> viele;
    for (const char* krz : {"A", "B", "C", "D", "E"}) viele.push_back(a(krz, krz, "EF.1", "S", {}));
    // Three of the five subjects are named and the rest only counted, 5 - 3 = 2.
    EXPECT_EQ(AuchGeaendert(viele, {}).toStdString(),
              "Auch geändert: A EF.1 → leer; B EF.1 → leer; C EF.1 → leer; und 2 weitere Fächer "
              "(Strg+Z macht es rückgängig)");
}

TEST(Aenderungszeile, RemovedCoursesAreTheCellsEmptied) {
    const std::vector<Zellaenderung> folgen = {
        a("F", "Französisch", "EF.1", "S", std::nullopt),
        a("F", "Französisch", "EF.2", "S", std::nullopt),
        a("F", "Französisch", "Q1.1", std::nullopt, "M"),  // not removed
        a("F", "Französisch", "Abitur", "3", std::nullopt),
        a("F", "Französisch", "Jg", "6", std::nullopt)};  // no course
    // Adjacent emptied half-years join into a range, and an emptied Abitur cell counts as well.
    EXPECT_EQ(EntfernteBelegungen(folgen).toStdString(), "Französisch EF.1–EF.2, Abiturfach 3");
    EXPECT_TRUE(EntfernteBelegungen({folgen[2], folgen[4]}).isEmpty());
}
