/*
 * Exercises the rules that decide what a click or key press enters in a plan cell, without a
 * window or a planning file. WaehleKursartFolge gives the sequence of letters a cell may take,
 * NaechsteKursart steps through it and GewaehlterEintrag picks one letter from it directly. The
 * tests build a subject row and a cell in memory, so they share no state and run in any order.
 * Abitur numbers, resets, write-up ranges and the footer height are checked by direct calls on
 * small inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "workstation/Kursartwahl.h"

using namespace wevo;

namespace {

// Sets both subject keys to the same value and leaves the course types and the Abitur number
// unset, so a test starts from an unplanned row and fills in just what its rule looks at.
SchuelerFachZeile fach(const char* sk, const char* af12 = "J", const char* af14 = "J") {
    SchuelerFachZeile z;
    z.FachKrz = sk;
    z.StatistikKrz = sk;
    z.AF12_Moegl = JaNein::AusText(af12);
    z.AF14_Moegl = JaNein::AusText(af14);
    z.USprache = "D";
    z.IstFS = "N";
    return z;
}

// Half-years count from 1 to 6: 1 is EF.1, 3 is Q1.1 and 6 is Q2.2. The flags are positional, so a
// case that needs spaet has to spell out attest and bekannt before it.
KursartZelle zelle(int halbjahr, const char* schulform, bool attest = false, bool bekannt = true,
                   bool spaet = false, const char* zk = "") {
    return {HalbjahrNummer(halbjahr).value(), schulform, attest, bekannt, spaet, zk};
}

// Stands in for the filter by profile and combination and hands the sequence back unchanged, so
// the tests see the sequence of the case itself. The filter has its own test below.
std::string ungefiltert(std::string_view f) {
    return std::string(f);
}

// Cycles a cell from empty through its sequence and returns the values seen, "-" for empty.
std::string zyklus(SchuelerFachZeile z, KursartZelle c, int schritte) {
    std::string gesehen;
    // A reference into the local copy of the row: what one step writes is what the next call of
    // WaehleKursartFolge and NaechsteKursart reads.
    auto& feld = z.*KursartFelder[Position(c.halbjahr)];
    for (int i = 0; i < schritte; ++i) {
        const auto folge = WaehleKursartFolge(z, c, ungefiltert);
        // With lkFest the cell is given "LK" outright and the sequence is not stepped through.
        if (folge.lkFest) {
            feld = "LK";
        } else {
            feld = NaechsteKursart(Getrimmt(feld), folge.folge, z.AF12_Moegl, false).wert;
        }
        gesehen += (feld ? *feld : "-") + std::string(i + 1 < schritte ? "," : "");
    }
    return gesehen;
}

}  // namespace

// A blank in the sequence is the step that empties the cell. With "MSL " the clicks give M, S, LK
// and then "-", while a sequence of "S" alone wraps around to S and can never be emptied by
// clicking.
TEST(Kursartwahl, CyclesThroughTheSequenceOfTheCase) {
    struct Case {
        const char* name;
        SchuelerFachZeile zeile;
        KursartZelle zelle;
        const char* erwartet;
    };
    auto latein = fach("L8");
    latein.IstFS = "J";
    auto sportAttest = zelle(3, "GY", true);
    // Without AF12 the advanced course drops out of the cycle: M,S,- in place of M,S,LK,-.
    auto bioOhneLK = fach("BI", "N", "J");
    auto vertiefung = fach("VX", "N", "N");
    auto projekt = fach("PX", "N", "N");
    auto deutschQ22 = fach("D");
    std::vector<Case> cases = {
        {"German in EF.1 stays written", fach("D"), zelle(1, "GY"), "S,S,S"},
        {"plain subject in Q1.1", fach("BI"), zelle(3, "GY"), "M,S,LK,-"},
        {"plain subject in Q1.2", fach("BI"), zelle(4, "GY"), "M,S,-"},
        {"no advanced course possible", bioOhneLK, zelle(3, "GY"), "M,S,-"},
        {"plain subject in EF.1", fach("BI"), zelle(1, "GY"), "S,M,-"},
        {"deepening course in EF", vertiefung, zelle(2, "GY"), "M,-"},
        {"project course in EF is emptied", projekt, zelle(1, "GY"), "-,-"},
        {"sport with attest", fach("SP", "N", "J"), sportAttest, "M,S,AT,-"},
        {"German in Q1.1 of a Gymnasium", fach("D"), zelle(3, "GY"), "S,LK,S"},
        {"German in Q2.2 of a Gymnasium", deutschQ22, zelle(6, "GY"), "M,S,-"},
        {"German in Q2.1 of a college", fach("D"), zelle(5, "WB"), "M,S,-"},
        {"late language without known start", latein, zelle(3, "GY", false, false, true), "-"},
        {"late language in Q2.2", latein, zelle(6, "GY", false, true, true), "M,-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of clicks follows from the expected text: "M,S,LK,-" has three commas, so
        // four clicks are made.
        const int schritte =
            static_cast<int>(std::count(c.erwartet, c.erwartet + std::strlen(c.erwartet), ',')) + 1;
        EXPECT_EQ(zyklus(c.zeile, c.zelle, schritte), c.erwartet);
    }
}

// The stored "M" in Q2.2 does not matter here: an "LK" in Q2.1 is enough to fix the cell of
// half-year 6 to the advanced course.
TEST(Kursartwahl, AdvancedCourseInQ21CarriesIntoQ22) {
    auto z = fach("BI");
    z.Kursart_Q3 = "LK";
    z.Kursart_Q4 = "M";
    const auto folge = WaehleKursartFolge(z, zelle(6, "GY"), ungefiltert);
    EXPECT_TRUE(folge.lkFest);
}

TEST(Kursartwahl, AdditionalCourseOfHistory) {
    auto ge = fach("GE");
    // Half-year 5 is Q2.1, whose course type is held in Kursart_Q3; the last argument names that
    // same half-year as the one for the additional course.
    const auto q21 = zelle(5, "GY", false, true, false, "Q3");
    EXPECT_EQ(WaehleKursartFolge(ge, q21, ungefiltert).folge, "MSZ ");
    ge.Kursart_Q2 = "S";
    EXPECT_EQ(WaehleKursartFolge(ge, q21, ungefiltert).folge, "MS ");
    // Each condition is undone before the next is set, so a single cause explains each loss of the
    // "Z": a course in Q1.2, then the Abitur number, then the teaching language.
    ge.Kursart_Q2.reset();
    ge.AbiturFach = 3;
    EXPECT_EQ(WaehleKursartFolge(ge, q21, ungefiltert).folge, "S");
    ge.USprache = "E";
    ge.AbiturFach.reset();
    EXPECT_EQ(WaehleKursartFolge(ge, q21, ungefiltert).folge, "MS ");

    // An additional course comes back as a flag with an empty wert. A caller has to look at
    // zusatzkurs first, because an empty wert alone means that the cell is emptied.
    const auto schritt = NaechsteKursart("S", "MSZ ", JaNein::Ja(), false);
    EXPECT_TRUE(schritt.zusatzkurs);
    EXPECT_FALSE(schritt.wert);
}

// The step goes to the letter after the current one. "L" is passed over when af12 is "N", so "S"
// in "MSLA" leads to "AT". With abitur set the entries are digits, and "12" has no blank, so 2
// wraps around to 1.
TEST(Kursartwahl, NextEntry) {
    struct Case {
        const char *aktuell, *folge, *af12;
        bool abitur;
        std::optional<std::string> erwartet;
    } cases[] = {
        {"", "MSL ", "J", false, "M"},
        {"S", "MSL ", "J", false, "LK"},
        {"S", "MSL ", "N", false, std::nullopt},  // "L" is skipped to the blank
        {"S", "MSLA", "N", false, "AT"},
        {"LK", "MSL ", "J", false, std::nullopt},
        {"AT", "MS ", "J", false, "S"},  // not in the sequence: the second entry
        {"M", "", "J", false, std::nullopt},
        {"1", "12", "J", true, "2"},
        {"2", "12", "J", true, "1"},
        {"", "34 ", "J", true, "3"},
        {"4", "4 ", "J", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.aktuell) + " in '" + c.folge + "'");
        EXPECT_EQ(NaechsteKursart(c.aktuell, c.folge, JaNein::AusText(c.af12), c.abitur).wert,
                  c.erwartet);
    }
}

// A key chooses an entry the cell's sequence offers, never one it lacks.
TEST(Kursartwahl, ChosenEntry) {
    // Lower case is raised to upper case. For "MSL S" without an advanced course the "L" and the
    // repeated "S" are dropped, which leaves "MS ".
    EXPECT_EQ(AngeboteneEintraege("msL ", JaNein::Ja()), "MSL ");
    EXPECT_EQ(AngeboteneEintraege("MSL S", JaNein::Nein()), "MS ");
    struct Case {
        char eintrag;
        const char *folge, *af12;
        bool abitur;
        // Kept apart from wert, because a blank in "MS " is an offered entry with an empty value,
        // while a blank in "S" is no entry at all.
        bool angeboten;
        std::optional<std::string> wert;
        bool zusatzkurs;
    } cases[] = {
        {'l', "MSL ", "J", false, true, "LK", false},
        {'L', "MSL ", "N", false, false, std::nullopt, false},
        {'s', "MS ", "J", false, true, "S", false},
        {' ', "MS ", "J", false, true, std::nullopt, false},
        {' ', "S", "J", false, false, std::nullopt, false},  // German in EF.1 stays written
        {'A', "SMA ", "J", false, true, "AT", false},
        {'Z', "MSZ ", "J", false, true, std::nullopt, true},
        {'V', "MS ", "J", false, false, std::nullopt, false},
        {'3', "34 ", "J", true, true, "3", false},
        {'4', "3 ", "J", true, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.eintrag) + " in '" + c.folge + "'");
        const auto schritt =
            GewaehlterEintrag(c.eintrag, c.folge, JaNein::AusText(c.af12), c.abitur);
        // Fatal on purpose: the lines below dereference schritt, and the refused entries leave the
        // loop body just after this.
        ASSERT_EQ(schritt.has_value(), c.angeboten);
        if (!schritt) continue;
        EXPECT_EQ(schritt->wert, c.wert);
        EXPECT_EQ(schritt->zusatzkurs, c.zusatzkurs);
    }
}

// A filter replaces the letters but keeps the blank and the "A" of the sequence: "MSA " with
// profile "S" becomes "S A". It can also add a letter, as "S" with "SM" becomes "SM".
TEST(Kursartwahl, FilterByProfileOrCombination) {
    struct Case {
        const char *folge, *profil, *kombination;
        int halbjahr;
        const char* erwartet;
    } cases[] = {
        {"MSL ", "", "", 3, "MSL "},
        // the profile wins over the combinations
        {"MSL ", "S", "M", 3, "S "},
        // an advanced course only in Q1.1
        {"MSL ", "", "SL", 3, "SL "},
        {"MS ", "", "SL", 4, "S "},
        {"MSL ", "", "L", 4, " "},
        {"MSA ", "S", "", 1, "S A"},
        {"S", "SM", "", 1, "SM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folge);
        EXPECT_EQ(
            FiltereKursarten(c.folge, c.profil, c.kombination, HalbjahrNummer(c.halbjahr).value()),
            c.erwartet);
    }
}

TEST(Kursartwahl, AbiturNumbers) {
    auto lk = fach("BI");
    lk.Kursart_Q1 = lk.Kursart_Q2 = lk.Kursart_Q3 = lk.Kursart_Q4 = "LK";
    EXPECT_EQ(AbiturfachFolge(lk, "1"), "12");
    // Only the statistics key changes while FachKrz stays "BI", so the loss of number 1 for sport
    // must come from StatistikKrz.
    lk.StatistikKrz = "SP";
    EXPECT_EQ(AbiturfachFolge(lk, ""), "2");
    auto gk = fach("EK");
    gk.Kursart_Q1 = gk.Kursart_Q2 = gk.Kursart_Q3 = gk.Kursart_Q4 = "S";
    // The second argument lists numbers already given away. Of 3 and 4, open to a basic course,
    // "123" leaves 4.
    EXPECT_EQ(AbiturfachFolge(gk, "123"), "4 ");
    gk.AbiturFach = 3;  // the row's own number stays available
    EXPECT_EQ(AbiturfachFolge(gk, "123"), "34 ");
    gk.Kursart_Q4 = "M";
    gk.AbiturFach.reset();
    EXPECT_EQ(AbiturfachFolge(gk, "1234"), " ");
    // With an oral course in Q2.2 the 4 is offered before the 3, so the first click gives 4.
    EXPECT_EQ(AbiturfachFolge(gk, "12"), "43 ");
    gk.Kursart_Q2.reset();
    EXPECT_EQ(AbiturfachFolge(gk, ""), " ");
}

TEST(Kursartwahl, ResettingRows) {
    auto d = fach("D");
    auto bi = fach("BI");
    // Pointers, so that the originals are filled. The copies made below then all start from the
    // same full rows.
    for (auto* z : {&d, &bi}) {
        for (auto f : KursartFelder) z->*f = "S";
        z->AbiturFach = 4;
        z->Konflikt_Q3 = "J";
    }
    auto d1 = d, bi1 = bi;
    LeereBelegung(d1, true);
    LeereBelegung(bi1, true);
    // German keeps its "S" in EF.1 through a reset from EF.1, in line with the cell that cannot be
    // cycled to empty.
    EXPECT_EQ(d1.Kursart_E1, "S");
    EXPECT_FALSE(bi1.Kursart_E1 || bi1.Kursart_E2 || bi1.Kursart_Q4 || bi1.AbiturFach);
    EXPECT_EQ(bi1.Konflikt_Q3, "N");
    auto bi2 = bi;
    LeereBelegung(bi2, false);
    EXPECT_EQ(bi2.Kursart_E2, "S");
    EXPECT_FALSE(bi2.Kursart_Q1);

    Zellzeile zellen;  // Q1.1 and the Abitur cell locked
    zellen.Halbjahre[Halbjahr::Q11].Gesperrt = zellen.Abitur.Gesperrt = true;
    auto d3 = d, bi3 = bi;
    LeereFachzeile(d3, zellen);
    LeereFachzeile(bi3, zellen);
    EXPECT_EQ(d3.Kursart_E1, "S");
    EXPECT_FALSE(bi3.Kursart_E1);
    EXPECT_EQ(bi3.Kursart_Q1, "S");  // locked
    EXPECT_FALSE(bi3.Kursart_Q2);
    EXPECT_EQ(bi3.AbiturFach, 4);
}

// The range must lie wholly within the digits of erlaubt. Q1.1 to Q2.2 is 3 to 6 and fails against
// "56", while Q2.1 to Q2.2 passes.
TEST(Hochschreiben, AllowedRanges) {
    struct Case {
        int eintrag;
        Halbjahresbereich gewaehlt;
        const char* erlaubt;
        bool ok;
    } cases[] = {
        {0, {}, "3456", false},
        {1, {}, "3456", true},
        {0, {}, "", true},
        {1, {}, "12345", false},
        {2, {Halbjahr::EF1, Halbjahr::Q21}, "12345", true},
        {2, {}, "12345", false},
        {2, {Halbjahr::Q11, Halbjahr::Q22}, "56", false},
        {2, {Halbjahr::Q21, Halbjahr::Q22}, "56", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.eintrag) + " " + std::string(Schluessel(c.gewaehlt.von)) +
                     std::string(Schluessel(c.gewaehlt.bis)) + " " + c.erlaubt);
        EXPECT_EQ(HochschreibenErlaubt(HochschreibBereich(c.eintrag, c.gewaehlt), c.erlaubt), c.ok);
    }
    const Halbjahresbereich gewaehlt{Halbjahr::EF2, Halbjahr::Q12};
    EXPECT_EQ(HochschreibBereich(2, gewaehlt), gewaehlt);
    // Entry 1 keeps the chosen start but runs on to Q2.2; entry 2 takes both ends as chosen, and
    // entry 0 ignores the choice.
    EXPECT_EQ(HochschreibBereich(1, gewaehlt), (Halbjahresbereich{Halbjahr::EF2, Halbjahr::Q22}));
    EXPECT_EQ(HochschreibBereich(0, gewaehlt), Halbjahresbereich{});
    EXPECT_TRUE(LoeschenErlaubt(""));
    EXPECT_FALSE(LoeschenErlaubt("3456"));
}

TEST(Seitenlayout, FooterHeight) {
    // 30 rows + 4 title rows of 18 px: 612 px wanted on a 800 px page
    EXPECT_EQ(Fusszeilenhoehe(30, 4, 100, 100, 800, 4, 90, 200), 184);
    // 44 rows of 18 px want 792 px, which leaves 4 px after the gap of 4, so the minimum of 90
    // applies.
    EXPECT_EQ(Fusszeilenhoehe(40, 4, 100, 100, 800, 4, 90, 200), 90);
    // Here the 200 px reserved for the grid outrank the footer's minimum: 250 - 200 - 4 = 46.
    EXPECT_EQ(Fusszeilenhoehe(40, 4, 100, 100, 250, 4, 90, 200), 46);
    // The two scales of 120 and 150 percent multiply: 612 * 1.2 * 1.5 = 1101.6, cut to 1101.
    EXPECT_EQ(Fusszeilenhoehe(30, 4, 120, 150, 2000, 4, 90, 200), 2000 - 1101 - 4);
}
