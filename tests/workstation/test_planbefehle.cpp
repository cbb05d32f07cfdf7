// The commands of the student's window without the window: each changes the plan in one save
// with its time stamp, returns the check the window shows and is one step of the undo history.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "planfile/Archiv.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"
#include "workstation/Planbefehle.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

// Works on a demo planning file in a temporary directory with student 1 chosen. Members are
// destroyed in reverse order, so the commands go before the workstation they refer to, and the
// workstation before the directory that holds its file.
class PlanbefehleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        datei_ = ordner_.path() / "planbefehle.wvo";
        test::BaueDemodatei("gymnasium", datei_.string());
        ap_.OeffneBeratungsdatei(datei_.string());
        // A fixed clock, so the stored time stamp can be compared exactly.
        befehle_.Jetzt = [] { return std::string("2027-01-15 10:30:00"); };
        // Comes after the file is opened and before a student is chosen; the first check then runs
        // on that student's plan.
        befehle_.DateiGeoeffnet();
        ap_.WaehleSchueler(1);
        befehle_.Pruefe();
    }

    int zeile(std::string_view fachKrz) {
        const auto& zeilen = ap_.Modul().Planzeilen.Zeilen;
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            if (zeilen[i].FachKrz == fachKrz) return static_cast<int>(i);
        }
        // The fatal macros of GoogleTest return without a value and so do not compile in a
        // function that returns int.
        ADD_FAILURE() << "no plan row " << fachKrz;
        return -1;
    }
    // The course types of a subject as stored in the file, one letter per half-year.
    std::string gespeichert(std::string_view fachKrz) {
        // Reads the rows from the file again and not from the plan in memory, so a change that was
        // never saved shows up. "MM----" is a course in EF.1 and EF.2 and nothing after.
        for (const auto& r : LiesPlan(ap_.Modul().Verbindung, 1)) {
            if (r.FachKrz == fachKrz) return r.Kursartmuster('-');
        }
        return "?";
    }
    // The value comes back as an SQL literal, which is why the expected texts carry single quotes
    // inside the double ones.
    std::string schuelerFeld(const std::string& spalte) {
        return test::asSqlText(
            ap_.Modul().Verbindung.scalar("select " + spalte + " from ABP_Schueler where ID=1"));
    }

    test::TempDir ordner_;
    fs::path datei_;
    Arbeitsplatz ap_{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    Planbefehle befehle_{ap_};
};

TEST_F(PlanbefehleTest, ACourseTypeIsSavedWithTheTimeStampCheckedAndOneStepBack) {
    ASSERT_EQ(gespeichert("CH"), "MM----");
    const auto e = befehle_.WaehleKursart(zeile("CH"), Halbjahr::Q11);
    ASSERT_TRUE(e.pruefung);
    EXPECT_TRUE(e.abgelehnt.empty());
    // Q1.1 carried up into Q1.2 … Q2.2
    EXPECT_NE(gespeichert("CH").substr(2), "----");
    EXPECT_EQ(schuelerFeld("Zeitstempel"), "'2027-01-15 10:30:00'");
    // the result is the check of the plan as it now is
    EXPECT_EQ(e.pruefung->zahlen.kurse, ap_.PruefeLaufbahn().zahlen.kurse);
    EXPECT_EQ(befehle_.Verlauf().RueckgaengigText(), "Rückgängig: Q1.1 Chemie");

    ASSERT_TRUE(befehle_.Rueckgaengig().pruefung);
    EXPECT_EQ(gespeichert("CH"), "MM----");
    EXPECT_TRUE(befehle_.Wiederholen().pruefung);
    EXPECT_NE(gespeichert("CH").substr(2), "----");
}

TEST_F(PlanbefehleTest, ACommandNamesEveryCellItChangedAndUndoNamesThemBack) {
    const auto e = befehle_.WaehleKursart(zeile("CH"), Halbjahr::Q11);
    // One click changes four cells: the chosen Q1.1 and the three half-years it is carried into.
    // The fields are subject key, name, column, old value and new value.
    const std::vector<Zellaenderung> erwartet = {{"CH", "Chemie", "Q1.1", std::nullopt, "M"},
                                                 {"CH", "Chemie", "Q1.2", std::nullopt, "M"},
                                                 {"CH", "Chemie", "Q2.1", std::nullopt, "M"},
                                                 {"CH", "Chemie", "Q2.2", std::nullopt, "M"}};
    EXPECT_EQ(e.geaendert, erwartet);

    const auto zurueck = befehle_.Rueckgaengig();
    ASSERT_EQ(zurueck.geaendert.size(), erwartet.size());
    // The undo reports the same cells with old and new value swapped.
    EXPECT_EQ(zurueck.geaendert.front().von, "M");
    EXPECT_FALSE(zurueck.geaendert.front().zu);
}

TEST_F(PlanbefehleTest, AClickThatLeavesTheCourseTypeChangesNothing) {
    // German Q1.2 cycles through "S" alone; German is Abitur subject 3
    const auto vorher = test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher");
    const auto zeitstempel = schuelerFeld("Zeitstempel");
    const auto e = befehle_.WaehleKursart(zeile("D"), Halbjahr::Q12);
    // An unset pruefung is the sign that nothing was changed. Rows, time stamp and undo history
    // must agree with it.
    EXPECT_FALSE(e.pruefung);
    EXPECT_TRUE(e.geaendert.empty());
    EXPECT_EQ(test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher"), vorher);
    EXPECT_EQ(ap_.Modul().Planzeilen.Zeilen[zeile("D")].AbiturFach, 3);
    // Delete in an empty cell neither
    EXPECT_FALSE(befehle_.LeereKursart(zeile("L"), Halbjahr::EF1).pruefung);
    EXPECT_EQ(test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher"), vorher);
    EXPECT_EQ(schuelerFeld("Zeitstempel"), zeitstempel);
    EXPECT_FALSE(befehle_.Verlauf().KannRueckgaengig());
}

TEST_F(PlanbefehleTest, AnAdditionalCourseLeavesALockedQ22AsItWas) {
    // Written straight to the file, past the rows in memory; choosing the student again reads the
    // plan anew.
    ap_.Modul().Verbindung.execute(
        "update ABP_SchuelerFaecher set Kursart_Q3='S', Kursart_Q4=NULL where FachKrz='SW'");
    ap_.WaehleSchueler(1);
    // Without the 6 the half-year Q2.2 is locked. The lock reaches the cells only when their
    // states are computed again on the next line.
    ap_.Modul().AenderungenErlaubt = "12345";
    ap_.Modul().BerechneZellzustaende();
    // social sciences "S" in Q2.1: the next click chooses the additional course
    const auto e = befehle_.WaehleKursart(zeile("SW"), Halbjahr::Q21);
    // The fifth place is Q2.1 with the additional course; the sixth, Q2.2, must stay empty
    // although the choice of a course is otherwise carried up.
    EXPECT_EQ(gespeichert("SW"), "----Z-");
    EXPECT_EQ(e.geaendert,
              (std::vector<Zellaenderung>{{"SW", "Sozialwissenschaften", "Q2.1", "S", "ZK"}}));
}

TEST(Weiterbildungskolleg, ReadsAStoredBeginYearTenAsOne) {
    test::TempDir tmp;
    const auto datei = tmp.file("wb.wvo");
    test::BaueDemodatei("weiterbildungskolleg", datei);
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(datei);
    ap.WaehleSchueler(ap.Modul().Schuelerzeilen.Zeilen.front().ID.value());
    const auto& zeilen = ap.Modul().Planzeilen.Zeilen;
    const auto s0 = std::find_if(zeilen.begin(), zeilen.end(),
                                 [](const SchuelerFachZeile& z) { return z.FachKrz == "S0"; });
    ASSERT_NE(s0, zeilen.end());
    EXPECT_EQ(s0->FS_BeginnJg, "1");
    EXPECT_EQ(ap.Modul().BeginnJahrgangText(*s0), "EF");  // as the "ab Jg." column shows it
    EXPECT_TRUE(ap.Modul().HatBekanntenSprachbeginn(*s0));
    // Looks at the file as well as the row in memory: after the student is chosen no plan row may
    // still store "10".
    EXPECT_EQ(ap.Modul().Verbindung.scalar(
                  "select count(*) from ABP_SchuelerFaecher where FS_BeginnJg='10'"),
              sql::Value(std::int64_t(0)));
}

TEST(GeaenderteZellen, ComparesEveryColumnOfRowsWithTheSameKey) {
    SchuelerFachZeile e;
    e.ID = 7;
    e.FachKrz = "E";
    e.FachBez = "Englisch";
    e.Kursart_E1 = "S";
    // Resetting this blank below therefore yields no change, and Q1.1 is missing from the expected
    // list.
    e.Kursart_Q1 = " ";  // a blank is no course type
    e.FS_BeginnJg = "5";
    auto danach = e;
    danach.Kursart_Q1.reset();
    danach.Kursart_Q2 = "LK";
    danach.AbiturFach = 1;
    danach.Sprachenfolge = "1";
    danach.FS_BeginnJg.reset();
    // This row exists only on the new side, so its course counts as entered in an empty cell. It
    // has no name, which is reported as an empty text.
    SchuelerFachZeile neu;
    neu.ID = 8;
    neu.FachKrz = "F";
    neu.Kursart_E1 = "S";

    const auto geaendert = GeaenderteZellen({e}, {danach, neu});
    // The order is part of the result: half-years first, then Abitur, language sequence and begin
    // year, and the rows in their given order.
    const std::vector<Zellaenderung> erwartet = {{"E", "Englisch", "Q1.2", std::nullopt, "LK"},
                                                 {"E", "Englisch", "Abitur", std::nullopt, "1"},
                                                 {"E", "Englisch", "Folge", std::nullopt, "1"},
                                                 {"E", "Englisch", "Jg", "5", std::nullopt},
                                                 {"F", "", "EF.1", std::nullopt, "S"}};
    EXPECT_EQ(geaendert, erwartet);
    EXPECT_TRUE(GeaenderteZellen({e}, {e}).empty());
    // a row that is gone counts as emptied
    EXPECT_EQ(GeaenderteZellen({neu}, {}),
              (std::vector<Zellaenderung>{{"F", "", "EF.1", "S", std::nullopt}}));
}

TEST_F(PlanbefehleTest, CellsAndRowsAreEmptiedAndTheLanguageColumnsStored) {
    befehle_.LeereKursart(zeile("IF"), Halbjahr::EF2);
    EXPECT_EQ(gespeichert("IF"), "M-----");
    befehle_.EntferneFachbelegung(zeile("PH"));
    EXPECT_EQ(gespeichert("PH"), "------");
    const auto e = befehle_.WaehleBeginnJahrgang(zeile("F"), "7");
    // Tells the caller that the plan rows were read again, unlike a plain change of one cell.
    EXPECT_TRUE(e.planNeuGelesen);
    EXPECT_EQ(test::asSqlText(ap_.Modul().Verbindung.scalar(
                  "select FS_BeginnJg from ABP_SchuelerFaecher SF join ABP_Faecher F on "
                  "F.ID = SF.Fach_ID where SF.Schueler_ID = 1 and F.FachKrz = 'F'")),
              "'7'");
    EXPECT_EQ(befehle_.Verlauf().RueckgaengigText(), "Rückgängig: ab Jg. Französisch");
}

TEST_F(PlanbefehleTest, ARefusedWriteUpChangesNothingAndAResetIsOneStep) {
    // Entry 0 writes up a range that is not covered by half-years 3 to 6, so the command refuses
    // with a message and no check.
    ap_.Modul().Schuldaten.AenderungenErlauben = "3456";
    const auto vorher = test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher");
    const auto abgelehnt = befehle_.Hochschreiben(0);
    EXPECT_EQ(abgelehnt.abgelehnt, "Die ausgewählte Hochschreibungsart ist nicht erlaubt.");
    EXPECT_FALSE(abgelehnt.pruefung);
    EXPECT_EQ(test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher"), vorher);
    EXPECT_FALSE(befehle_.Verlauf().KannRueckgaengig());

    // With false the reset starts at Q1.1 and biology keeps its two courses of EF. All rows belong
    // to one step, so the single undo below must bring back the whole table.
    befehle_.Zuruecksetzen(false);
    EXPECT_EQ(gespeichert("BI"), "SS----");
    EXPECT_EQ(befehle_.Verlauf().RueckgaengigText(), "Rückgängig: Löschen Q1.1 bis Q2.2");
    befehle_.Rueckgaengig();
    EXPECT_EQ(test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher"), vorher);
}

}  // namespace

// Before a language choice removes courses the window asks: what the choice would change is
// found without storing anything or leaving a step.
TEST_F(PlanbefehleTest, TheConsequencesOfALanguageChoiceAreFoundWithoutChangingThePlan) {
    const auto vorher = gespeichert("F");
    ASSERT_EQ(vorher, "SSSSSM");
    // A copy, not a reference, since the call has to leave the rows in memory as they were and the
    // comparison below needs the earlier state.
    const auto planVorher = ap_.Modul().Planzeilen.Zeilen;
    // "-" takes the begin year away. French then loses its courses in all six half-years along
    // with its place in the sequence, which makes eight changed columns.
    const auto folgen =
        befehle_.FolgenDerSprachwahl(zeile("F"), Planbefehle::Sprachspalte::Beginn, "-");
    std::vector<std::string> spalten;
    for (const auto& a : folgen) {
        EXPECT_EQ(a.fachKrz, "F");
        spalten.push_back(a.spalte);
    }
    EXPECT_EQ(spalten, (std::vector<std::string>{"EF.1", "EF.2", "Q1.1", "Q1.2", "Q2.1", "Q2.2",
                                                 "Folge", "Jg"}));
    EXPECT_EQ(gespeichert("F"), vorher);
    EXPECT_TRUE(GeaenderteZellen(planVorher, ap_.Modul().Planzeilen.Zeilen).empty());
    EXPECT_FALSE(befehle_.Verlauf().KannRueckgaengig());
    // a choice that keeps the language's start takes no course
    const auto jahr =
        befehle_.FolgenDerSprachwahl(zeile("F"), Planbefehle::Sprachspalte::Beginn, "7");
    ASSERT_EQ(jahr.size(), 1u);
    EXPECT_EQ(jahr[0].spalte, "Jg");
    EXPECT_EQ(jahr[0].zu, Text("7"));
}
