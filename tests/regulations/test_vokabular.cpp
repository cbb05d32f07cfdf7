/*
 * Pins down the vocabulary built on the types Halbjahr, Kursart and JaNein. Stored text is turned
 * into a typed value once, and names, predicates and neighbours are then derived from that value.
 * Text or numbers that don't name a half-year give an empty optional instead of an exception. The
 * way back to text matters as well, so several tests convert in both directions.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "regulations/Vokabular.h"

using namespace wevo;

TEST(Halbjahre, ThreeNamesOfTheSameHalfYear) {
    EXPECT_EQ(Schluessel(Halbjahr::Q11), "Q1");
    EXPECT_EQ(Anzeigename(Halbjahr::Q11), "Q1.1");
    EXPECT_EQ(Anzeigename(Halbjahr::Q22), "Q2.2");
    EXPECT_EQ(Nummer(Halbjahr::Q11), 3);
    // Column names are built from the key, not from the display name: Q12 is shown as "Q1.2" but
    // its key is "Q2", hence "Kursart_Q2".
    EXPECT_EQ(Spaltenname("Kursart_", Halbjahr::Q12), "Kursart_Q2");
    EXPECT_EQ(HalbjahrAusSchluessel("Q4"), Halbjahr::Q22);
    EXPECT_EQ(HalbjahrAusAnzeigename("EF.2"), Halbjahr::EF2);
    EXPECT_FALSE(HalbjahrAusSchluessel("q1").has_value());
    // The two naming schemes aren't interchangeable; a display name is refused where a key is
    // expected.
    EXPECT_FALSE(HalbjahrAusSchluessel("Q1.1").has_value());
    EXPECT_EQ(HalbjahrNummer(1), Halbjahr::EF1);
    EXPECT_FALSE(HalbjahrNummer(0).has_value());
    EXPECT_FALSE(HalbjahrNummer(7).has_value());
    // Converts each half-year to its key and number and back, which would expose two values
    // sharing a name or a number.
    for (Halbjahr h : AlleHalbjahre) {
        EXPECT_EQ(HalbjahrAusSchluessel(Schluessel(h)), h);
        EXPECT_EQ(HalbjahrNummer(Nummer(h)), h);
    }
}

TEST(Halbjahre, PhasesNeighboursAndRanges) {
    EXPECT_TRUE(IstEPhase(Halbjahr::EF2));
    EXPECT_TRUE(IstQPhase(Halbjahr::Q11));
    // Neighbours cross the border between the phases, and the first and last half-year have none
    // on their outer side.
    EXPECT_EQ(Folgehalbjahr(Halbjahr::EF2), Halbjahr::Q11);
    EXPECT_FALSE(Folgehalbjahr(Halbjahr::Q22).has_value());
    EXPECT_EQ(Vorhalbjahr(Halbjahr::Q11), Halbjahr::EF2);
    EXPECT_FALSE(Vorhalbjahr(Halbjahr::EF1).has_value());
    // Copies a range into a vector so that it can be compared with a list of expected half-years.
    const auto liste = [](VonBis b) {
        std::vector<Halbjahr> l(b.begin(), b.end());
        return l;
    };
    // Both ends belong to the range, so equal ends give one element. A start after the end gives
    // an empty range and not a reversed one.
    EXPECT_EQ(liste(VonBis(Halbjahr::Q12, Halbjahr::Q22)),
              (std::vector{Halbjahr::Q12, Halbjahr::Q21, Halbjahr::Q22}));
    EXPECT_EQ(liste(VonBis(Halbjahr::EF2, Halbjahr::EF2)), std::vector{Halbjahr::EF2});
    EXPECT_TRUE(VonBis(Halbjahr::Q21, Halbjahr::Q11).empty());
    EXPECT_EQ(liste(QPhase).size(), 4u);
    // The first pair starts with the first half-year of the Q phase and the last pair ends with
    // Q22.
    EXPECT_EQ(QFolgepaare.front().erstes, Halbjahr::Q11);
    EXPECT_EQ(QFolgepaare.back().zweites, Halbjahr::Q22);
}

TEST(Kursart, StoredAndCheckerSpellingsAndTheThreeWords) {
    // Each kind has two spellings, the stored key and the checker's code, such as "S" and "GKS".
    // Reading accepts either one and, for S and V, lower case too.
    struct Case {
        const char* stored;
        Kursart art;
        const char* key;
        const char* code;
        bool written, oral, taken, basic;
    } cases[] = {
        {"S", Kursart::GKS, "S", "GKS", true, false, true, true},
        {"s", Kursart::GKS, "S", "GKS", true, false, true, true},
        {"GKS", Kursart::GKS, "S", "GKS", true, false, true, true},
        {"M", Kursart::GKM, "M", "GKM", false, true, true, true},
        {"LK", Kursart::LK, "LK", "LK", true, false, true, false},
        {"ZK", Kursart::ZK, "ZK", "ZK", false, true, true, true},
        {"V", Kursart::VTF, "V", "VTF", false, true, true, false},
        {"v", Kursart::VTF, "V", "VTF", false, true, true, false},
        {"VTF", Kursart::VTF, "V", "VTF", false, true, true, false},
        {"AT", Kursart::AT, "AT", "AT", false, true, true, false},
        {"X", Kursart::Andere, "", "", false, true, true, false},
        {"", Kursart::Keine, "", "", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto k = KursartAusSchluessel(c.stored);
        EXPECT_EQ(k, c.art);
        EXPECT_EQ(Schluessel(k), c.key);
        EXPECT_EQ(Kuerzel(k), c.code);
        EXPECT_EQ(IstSchriftlich(k), c.written);
        EXPECT_EQ(IstMuendlich(k), c.oral);
        EXPECT_EQ(IstBelegt(k), c.taken);
        EXPECT_EQ(IstGrundkurs(k), c.basic);
    }
}

TEST(JaNein, NullIsNeitherYesNorNoAndIsWrittenBackAsNull) {
    // Both predicates are false for null, so "not yes" must not be read as "no". Ask IstNein when
    // a stored "N" is meant.
    struct Case {
        std::optional<std::string_view> gespeichert;
        bool ja, nein;
        std::optional<std::string_view> zurueck;
    } cases[] = {
        {"J", true, false, "J"},
        {"N", false, true, "N"},
        {std::nullopt, false, false, std::nullopt},
        {"j", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // A null has no text to show, so the trace prints "NULL" for it.
        SCOPED_TRACE(std::string(c.gespeichert.value_or("NULL")));
        const auto flag = JaNein::AusText(c.gespeichert);
        EXPECT_EQ(flag.IstJa(), c.ja);
        EXPECT_EQ(flag.IstNein(), c.nein);
        EXPECT_EQ(flag.AlsText(), c.zurueck);
    }
    // A flag that hasn't been set is null, not "no".
    EXPECT_TRUE(JaNein().IstNull());
    EXPECT_EQ(JaNein::Aus(true), JaNein::Ja());
    EXPECT_EQ(JaNein::Aus(false), JaNein::Nein());
}

TEST(Schulform, CheckerMappingAndRegulationVariants) {
    // "SB" is checked as "BK" and "SG" as "GY"; other forms, here "GE" and the empty one, stay as
    // they are.
    EXPECT_EQ(PrueferSchulform("SB"), "BK");
    EXPECT_EQ(PrueferSchulform("SG"), "GY");
    EXPECT_EQ(PrueferSchulform("GE"), "GE");
    EXPECT_EQ(PrueferSchulform(""), "");
    EXPECT_EQ(PruefOrdnungVariante("APO-GOSt(B)10/G8"), "G8");
    EXPECT_EQ(PruefOrdnungVariante("APO-GOSt(C)10/G9"), "G9");
    // The regulation name alone is enough for G9, while a spelling that isn't recognised yields
    // "?" and no exception.
    EXPECT_EQ(PruefOrdnungVariante("APO-GOSt(C)10"), "G9");
    EXPECT_EQ(PruefOrdnungVariante("APO-WBK10-KL"), "KL");
    EXPECT_EQ(PruefOrdnungVariante("APO-WBK10-AG"), "AG");
    EXPECT_EQ(PruefOrdnungVariante("apo-wbk10-kl"), "?");
}

TEST(Faecher, SameLanguageGroupsAndTaskFields) {
    // "F6" counts as the same language as "F", so the comparison is wider than string equality,
    // yet two empty codes don't match.
    EXPECT_TRUE(IstGleicheSprache("F", "F6"));
    EXPECT_FALSE(IstGleicheSprache("F", "E"));
    EXPECT_FALSE(IstGleicheSprache("", ""));
    EXPECT_EQ(AufgabenfeldDerFachgruppe("FS"), 1);
    EXPECT_EQ(AufgabenfeldDerFachgruppe("NW"), 3);
    // Zero means that the group belongs to none of the task fields.
    EXPECT_EQ(AufgabenfeldDerFachgruppe("RE"), 0);
    EXPECT_TRUE(GehoertZuAufgabenfeld2("PL", "", "GY"));
    EXPECT_FALSE(GehoertZuAufgabenfeld2("GW", "", "GY"));
    EXPECT_TRUE(GehoertZuAufgabenfeld2("SL", "GS", "WB"));
    EXPECT_TRUE(GehoertZuAufgabenfeld2("GL", "", "BK"));
    EXPECT_TRUE(IstReligionsStatistikKrz("IR"));
    EXPECT_FALSE(IstReligionsStatistikKrz("PL"));
}
