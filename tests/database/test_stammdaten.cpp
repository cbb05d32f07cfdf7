// Subject, rule and school rows: defaults, keys, and the copies in plan rows, saved plan rows
// and rules that follow a subject's key.

#include <gtest/gtest.h>

#include "database/Schema.h"
#include "database/Stammdaten.h"
#include "supplementary/SprachenfolgenPruefer.h"
#include "support/PlanningFiles.h"

namespace wevo {
namespace {

using test::textOf;

// Each test gets its own database with three subjects. M (ID 7) has copies in two plan rows, one
// saved plan row and both sides of the rules; D (ID 3) serves as the subject that must stay
// untouched, and E5 is the only language.
class Stammdaten : public ::testing::Test {
  protected:
    void SetUp() override {
        ErzeugeSchema(db);
        db.execute(
            "insert into ABP_Fachgruppen (Fach, FachgruppeKrz, Aufgabenfeld) values "
            "('D', 'D', 1), ('M', 'M', 3), ('PH', 'NW', 3), ('E', 'FS', 1);"
            "insert into ABP_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz, Sortierung, "
            "IstSprache) values (3, 'D', 'Deutsch', 'D', 10, 'N'), (7, 'M', 'Mathematik', 'M', 20, "
            "'N'), (8, 'E5', 'Englisch', 'E', 30, 'J');"
            "insert into ABP_SchuelerFaecher (ID, Schueler_ID, Fach_ID, FachKrz, Sortierung, "
            "Fachgruppe, Aufgabenfeld) values (1, 1, 7, 'M', 20, 'M', 3), (2, 2, 7, 'M', 20, 'M', "
            "3), (3, 1, 3, 'D', 10, 'D', 1);"
            "insert into ABP_SchuelerFaecherSicherung (ID, Schueler_ID, Fach_ID, FachKrz, "
            "Sortierung) values (1, 1, 7, 'M', 20);"
            "insert into ABP_NichtMoeglAbiFachKombi (Fach1_Krz, Fach2_Krz, Fach1_ID, Fach2_ID, "
            "Typ) values ('M', 'D', 7, 3, '-'), ('D', 'M', 3, 7, '+')");
    }
    FachZeile fach(std::int64_t id) {
        for (auto& f : LiesFaecher(db))
            if (f.ID == id) return f;
        throw std::logic_error("no subject");
    }
    std::string dump(const std::string& sql) { return textOf(db, sql); }

    sql::Connection db = sql::Connection::inMemory();
};

// The subject group and task field are looked up again from the new statistics key: PH belongs to
// NW with field 3, so a plan row reads MA, 25, NW, 3. The true result tells that copies had to
// follow; a change of name alone or a new subject gives false.
TEST_F(Stammdaten, RenamingASubjectKeyCarriesItEverywhere) {
    const FachZeile alt = fach(7);
    FachZeile neu = alt;
    neu.FachKrz = "MA";
    neu.StatistikKrz = "PH";
    neu.Sortierung = 25;
    EXPECT_TRUE(SpeichereFach(db, neu, alt));

    EXPECT_EQ(dump("select group_concat(FachKrz || Sortierung || Fachgruppe || Aufgabenfeld, '|') "
                   "from ABP_SchuelerFaecher where Fach_ID=7"),
              "MA25NW3|MA25NW3");
    EXPECT_EQ(dump("select FachKrz || Sortierung from ABP_SchuelerFaecherSicherung"), "MA25");
    EXPECT_EQ(dump("select group_concat(Fach1_Krz || '/' || Fach2_Krz, '|') from "
                   "ABP_NichtMoeglAbiFachKombi"),
              "MA/D|D/MA");
    EXPECT_EQ(dump("select FachKrz || Sortierung || Fachgruppe from ABP_SchuelerFaecher "
                   "where ID=3"),
              "D10D");  // other subjects untouched
}

TEST_F(Stammdaten, ChangingOnlyTheNameTouchesNoOtherTable) {
    const FachZeile alt = fach(7);
    FachZeile neu = alt;
    neu.Bezeichnung = "Mathe";
    // The wrong key works as a marker. Had the save copied the subject's key, the two rows of
    // subject 7 would lose it and the count would drop from 3 to 1.
    db.execute("update ABP_SchuelerFaecher set FachKrz='veraltet'");
    EXPECT_FALSE(SpeichereFach(db, neu, alt));
    EXPECT_EQ(fach(7).Bezeichnung, "Mathe");
    EXPECT_EQ(dump("select count(*) from ABP_SchuelerFaecher where FachKrz='veraltet'"), "3");
}

// Passing nullopt as the old row makes this an insert. The highest ID is 8, so the new one is 9,
// and SpeichereFach writes the ID and the defaults back into neu, which is why it equals the row
// read afterwards. A teaching language of blanks counts as missing and becomes D.
TEST_F(Stammdaten, NewSubjectGetsTheNextKeyAndItsDefaults) {
    FachZeile neu = NeuesFach();
    neu.FachKrz = "BI";
    neu.Bezeichnung = "Biologie";
    neu.StatistikKrz = "BI";
    neu.Unterichtssprache = "  ";
    EXPECT_FALSE(SpeichereFach(db, neu, std::nullopt));
    EXPECT_EQ(neu.ID, 9);
    const FachZeile gespeichert = fach(9);
    EXPECT_EQ(gespeichert, neu);
    EXPECT_EQ(gespeichert.Unterichtssprache, "D");
    EXPECT_EQ(gespeichert.IstSprache.value_or("") + gespeichert.AlsNeueFSInSII.value_or("") +
                  gespeichert.NurMuendlich.value_or(""),
              "NNN");
    EXPECT_EQ(gespeichert.E1.value_or("") + *gespeichert.Q4 + *gespeichert.LK_Moegl +
                  *gespeichert.Abi_Moegl,
              "JJJJ");
}

TEST_F(Stammdaten, SubjectTableIsReadInOrderAndRegistersTheLanguages) {
    const auto faecher = LiesFaecher(db);
    ASSERT_EQ(faecher.size(), 3u);
    EXPECT_EQ(faecher.front().FachKrz, "D");
    SprachenfolgenPruefer pruefer;
    MeldeSprachen(faecher, pruefer);
    // Only subjects with IstSprache 'J' are registered, so D and M are left out.
    ASSERT_EQ(pruefer.Sprachen().size(), 1u);
    EXPECT_NE(pruefer.Sprachen().front().find("E5"), std::string::npos);

    db.execute(
        "insert into ABP_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz) values "
        "(20, 'PX1', 'Projekt', 'PX'), (21, 'M2', 'Mathe 2', 'M')");
    // The key PX is left out, and M appears once although two subjects carry it.
    EXPECT_EQ(LiesStatistikKuerzel(db), (std::vector<std::string>{"D", "E", "M"}));
}

TEST(RuleKeys, SmallerSubjectFirst) {
    struct Case {
        std::int64_t id1;
        const char* ka1;
        std::int64_t id2;
        const char *ka2, *typ, *pk;
    };
    // The key is ID, course type, ID, course type, each followed by a hyphen except the last,
    // which is followed by the rule type. A course type moves with its subject: 7/LK and 3/M give
    // 3-M-7-LK-, where the final hyphen is the type. With equal IDs the given order stays.
    for (const auto& c :
         {Case{7, "LK", 3, "M", "-", "3-M-7-LK-"}, Case{3, "M", 7, "LK", "-", "3-M-7-LK-"},
          Case{7, "", 3, "", "-", "3--7--"}, Case{3, "S", 7, "", "+", "3-S-7-+"},
          Case{5, "LK", 5, "M", "-", "5-LK-5-M-"}}) {
        EXPECT_EQ(RegelSchluessel(c.id1, c.ka1, c.id2, c.ka2, c.typ), c.pk);
    }
}

TEST_F(Stammdaten, RuleIsPreparedFromTheSubjectKeysAndSaved) {
    RegelZeile regel = NeueRegel("-");
    EXPECT_EQ(regel.Phase, "E1Q4");
    regel.Fach1_Krz = "m";  // keys are looked up ignoring case
    regel.Fach2_Krz = "D";
    regel.Kursart1 = "LK";
    regel.Kursart2 = "M";
    SpeichereRegel(db, regel);
    EXPECT_EQ(regel.PK, "3--7--");  // the whole course clears the course types
    EXPECT_FALSE(regel.Kursart1);

    // With the narrower phase the course types are kept, unlike in the first save.
    regel.Phase = "Q1Q4";
    regel.Kursart1 = "LK";
    regel.Kursart2 = "M";
    SpeichereRegel(db, regel);
    const auto regeln = LiesRegeln(db, "-");
    // One seeded rule and this one: the second save updated the row instead of adding another.
    ASSERT_EQ(regeln.size(), 2u);
    const auto& gespeichert = regeln[0].Zeile == regel.Zeile ? regeln[0] : regeln[1];
    // Only the key is ordered by ID. The stored sides stay as entered, with M (7) first and D (3)
    // second.
    EXPECT_EQ(gespeichert.PK, "3-M-7-LK-");
    EXPECT_EQ(gespeichert.Fach1_ID, 7);
    EXPECT_EQ(gespeichert.Fach2_ID, 3);
    EXPECT_EQ(gespeichert.Kursart1, "LK");

    RegelZeile unbekannt = NeueRegel("+");
    unbekannt.Fach1_Krz = "XY";
    unbekannt.Fach2_Krz = "D";
    EXPECT_THROW(SpeichereRegel(db, unbekannt), std::invalid_argument);
    // The unknown key is rejected before anything is written, so just the seeded rule remains.
    EXPECT_EQ(LiesRegeln(db, "+").size(), 1u);
}

TEST_F(Stammdaten, EmptySchoolTableGetsItsOneRow) {
    EXPECT_TRUE(StelleSchuldatenSicher(db));
    // The expected text joins GY, EF.1, N and J. In SQL a single NULL would make the whole
    // concatenation NULL, so a missing default cannot go unnoticed.
    EXPECT_EQ(dump("select SchulformKrz || Beratungshalbjahr || Komprimieren || FS_NurMitSF "
                   "from ABP_Schuldaten"),
              "GYEF.1NJ");
    EXPECT_FALSE(StelleSchuldatenSicher(db));
    EXPECT_EQ(dump("select count(*) from ABP_Schuldaten"), "1");
}

}  // namespace
}  // namespace wevo
