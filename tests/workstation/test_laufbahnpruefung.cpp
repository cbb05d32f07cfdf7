/*
 * Checks how the plan check sorts foreign languages and how it names the phase it covers.
 * SprachenListen reads one plan row and appends to the lists of lower secondary, early and late
 * languages, depending on the school form, the begin year and the digit in the subject key. The
 * phase tests follow a school form and phase code to the last half-year, and from there to the
 * caption.
 */
#include <gtest/gtest.h>

#include "workstation/Laufbahnpruefung.h"

using namespace wevo;

namespace {

// beginn and ef1 may be empty, which matters as much as their values: they are what makes a row
// count as a learned or planned language.
SchuelerFachZeile sprache(const char* fachKrz, const char* statKrz, Text beginn, Text ef1,
                          Text folge = std::nullopt) {
    SchuelerFachZeile z;
    z.FachKrz = fachKrz;
    z.StatistikKrz = statKrz;
    z.IstFS = "J";
    z.FS_BeginnJg = std::move(beginn);
    z.Kursart_E1 = std::move(ef1);
    z.Sprachenfolge = std::move(folge);
    return z;
}

// Ends each entry with ";", so an empty list is "" and a single comparison covers content, order
// and number of entries.
std::string liste(const std::vector<std::string>& l) {
    std::string s;
    for (const auto& e : l) s += e + ";";
    return s;
}

}  // namespace

TEST(SprachenListen, EarlyLateAndLowerSecondaryLanguages) {
    // The first three lists hold the one-letter language, the last the whole subject key: L6 begun
    // in 8 gives "L;" as late language and "L6;" as late subject. The year 8 outranks the digit 6
    // here.
    struct Fall {
        const char* name;
        SchuelerFachZeile zeile;
        const char* schulform;
        const char* sekI;
        const char* frueh;
        const char* spaet;
        const char* spaetFaecher;
    } faelle[] = {
        // a key with a begin-year digit: only counted with a course in EF.1 or a sequence position
        {"F6 in EF.1", sprache("F6", "F6", std::nullopt, "S"), "GY", "F;", "F;", "", ""},
        {"F6 unplanned", sprache("F6", "F6", std::nullopt, std::nullopt), "GY", "", "", "", ""},
        {"F6 with sequence", sprache("F6", "F6", std::nullopt, std::nullopt, "2"), "GY", "F;", "F;",
         "", ""},
        // GY/GE decide by the begin year when one is given
        {"L6 begun in 8", sprache("L6", "L6", "8", "S"), "GY", "L;", "", "L;", "L6;"},
        {"S7 in GE", sprache("S7", "S7", std::nullopt, "S"), "GE", "S;", "", "", ""},
        {"S7 in WB", sprache("S7", "S7", std::nullopt, "S"), "WB", "S;", "S;", "", ""},
        {"R9 in BK", sprache("R9", "R9", "9", "S"), "BK", "R;", "", "R;", "R9;"},
        {"S0 is new", sprache("S0", "S0", std::nullopt, "S"), "GY", "", "", "", ""},
        // a one-letter key decides by the begin year alone
        {"E from 5", sprache("E", "E", "5", std::nullopt), "GY", "E;", "E;", "", ""},
        {"F from 8", sprache("F", "F", "8", "S"), "GY", "F;", "", "F;", "F;"},
        {"F from 9 in GY", sprache("F", "F", "9", "S"), "GY", "F;", "", "", ""},
        {"F from 10", sprache("F", "F", "10", "S"), "GY", "", "", "", ""},
        {"F without year", sprache("F", "F", std::nullopt, "S"), "GY", "", "", "", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Fresh for each case, because SprachenListen adds to the lists it is given.
        Sprachlisten l;
        SprachenListen(f.zeile, f.schulform, l);
        EXPECT_EQ(liste(l.SekISprachen), f.sekI);
        EXPECT_EQ(liste(l.FrueheSprachen), f.frueh);
        EXPECT_EQ(liste(l.SpaeteSprachen), f.spaet);
        EXPECT_EQ(liste(l.SpaeteSprachFaecher), f.spaetFaecher);
    }
}

// The two rows reach the same language by different routes, "F" by its begin year 6 and "F6" by
// the digit in its key.
TEST(SprachenListen, AnEntryIsAddedOnlyOnce) {
    Sprachlisten l;
    SprachenListen(sprache("F", "F", "6", "S"), "GY", l);
    SprachenListen(sprache("F6", "F6", std::nullopt, "S"), "GY", l);
    EXPECT_EQ(liste(l.SekISprachen), "F;");
    EXPECT_EQ(liste(l.FrueheSprachen), "F;");
}

TEST(PruefPhase, LastHalfYearAndCaption) {
    EXPECT_EQ(LetztesHalbjahr("GY", "E1"), 1);
    EXPECT_EQ(LetztesHalbjahr("GY", "E2"), 6);  // EF.2 alone exists only at the WB
    EXPECT_EQ(LetztesHalbjahr("WB", "E2"), 2);
    EXPECT_EQ(LetztesHalbjahr("WB", "G"), 6);
    EXPECT_EQ(PhasenCode(1), "E");
    EXPECT_EQ(PhasenCode(2), "E");
    EXPECT_EQ(PhasenCode(6), "G");
    EXPECT_EQ(PruefungsErgebnisTitel("GE", 1), "Ergebnisse der Prüfung für EF.1");
    EXPECT_EQ(PruefungsErgebnisTitel("WB", 2),
              "Ergebnisse der Prüfung für die Einführungsphase, 2. Sem.");
    EXPECT_EQ(PruefungsErgebnisTitel("WB", 6), "Ergebnisse der Prüfung für die Gesamtlaufbahn");
}
