/*
 * Pins down the vocabulary that works on plain strings and numbers: half-years, course kinds,
 * school forms, regulation variants and subject groups. Course kinds go through
 * NormalisiereKursart first, and the predicates are then asked about its result.
 */
#include <gtest/gtest.h>

#include "regulations/Vocabulary.h"

using namespace wevo;

TEST(Halbjahre, ThreeNamesOfTheSameHalfYear) {
    // Half-years are numbered 1 to 6. Key and display name differ from the third on: number 3 has
    // the key "Q1" but is shown as "Q1.1", and key "Q4" is number 6.
    EXPECT_EQ(HalbjahrNr(3).key, "Q1");
    EXPECT_EQ(HalbjahrNr(3).displayName, "Q1.1");
    EXPECT_EQ(HalbjahrNr(6).displayName, "Q2.2");
    EXPECT_EQ(HalbjahrIndexVonKey("Q4"), 6);
    EXPECT_EQ(HalbjahrIndexVonName("EF.2"), 2);
    // An unknown name gives an empty result, while a number outside 1 to 6 throws.
    EXPECT_FALSE(HalbjahrIndexVonKey("q1").has_value());
    EXPECT_THROW(HalbjahrNr(0), std::out_of_range);
    EXPECT_THROW(HalbjahrNr(7), std::out_of_range);
}

TEST(Kursart, NormalisationAndTheThreeWords) {
    // An unknown kind such as "X" passes through unchanged and counts as taken and oral, but not
    // as a basic course. Only the empty string counts as not taken.
    struct Case {
        const char* stored;
        const char* normalized;
        bool written, oral, taken, basic;
    } cases[] = {
        {"S", "GKS", true, false, true, true},  {"s", "GKS", true, false, true, true},
        {"M", "GKM", false, true, true, true},  {"LK", "LK", true, false, true, false},
        {"ZK", "ZK", false, true, true, true},  {"V", "VTF", false, true, true, false},
        {"v", "VTF", false, true, true, false}, {"AT", "AT", false, true, true, false},
        {"X", "X", false, true, true, false},   {"", "", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto n = NormalisiereKursart(c.stored);
        EXPECT_EQ(n, c.normalized);
        EXPECT_EQ(KursartIstSchriftlich(n), c.written);
        EXPECT_EQ(KursartIstMuendlich(n), c.oral);
        EXPECT_EQ(KursartIstBelegt(n), c.taken);
        EXPECT_EQ(KursartIstGrundkurs(n), c.basic);
    }
}

TEST(Schulform, CheckerMappingAndRegulationVariants) {
    // Forms without a mapping, such as "GE" or the empty one, come back unchanged.
    EXPECT_EQ(PrueferSchulform("SB"), "BK");
    EXPECT_EQ(PrueferSchulform("SG"), "GY");
    EXPECT_EQ(PrueferSchulform("GE"), "GE");
    EXPECT_EQ(PrueferSchulform(""), "");
    EXPECT_EQ(PruefOrdnungVariante("APO-GOSt(B)10/G8"), "G8");
    EXPECT_EQ(PruefOrdnungVariante("APO-GOSt(C)10/G9"), "G9");
    // Without a G8 or G9 suffix this regulation still resolves to G9. The comparison is
    // case-sensitive, so the lower-case name ends in "?".
    EXPECT_EQ(PruefOrdnungVariante("APO-GOSt(C)10"), "G9");
    EXPECT_EQ(PruefOrdnungVariante("APO-WBK10-KL"), "KL");
    EXPECT_EQ(PruefOrdnungVariante("APO-WBK10-AG"), "AG");
    EXPECT_EQ(PruefOrdnungVariante("apo-wbk10-kl"), "?");
}

TEST(Faecher, SameLanguageGroupsAndTaskFields) {
    EXPECT_TRUE(IstGleicheSprache("F", "F6"));
    EXPECT_FALSE(IstGleicheSprache("F", "E"));
    // Two empty codes don't count as the same language, so subjects without a code aren't grouped
    // together.
    EXPECT_FALSE(IstGleicheSprache("", ""));
    EXPECT_EQ(AufgabenfeldDerFachgruppe("FS"), 1);
    EXPECT_EQ(AufgabenfeldDerFachgruppe("NW"), 3);
    EXPECT_EQ(AufgabenfeldDerFachgruppe("RE"), 0);
    // The answer depends on the group, a second code and the school form together; the cases cover
    // GY, WB and BK.
    EXPECT_TRUE(GehoertZuAufgabenfeld2("PL", "", "GY"));
    EXPECT_FALSE(GehoertZuAufgabenfeld2("GW", "", "GY"));
    EXPECT_TRUE(GehoertZuAufgabenfeld2("SL", "GS", "WB"));
    EXPECT_TRUE(GehoertZuAufgabenfeld2("GL", "", "BK"));
    EXPECT_TRUE(IstReligionsStatistikKrz("IR"));
    EXPECT_FALSE(IstReligionsStatistikKrz("PL"));
}
