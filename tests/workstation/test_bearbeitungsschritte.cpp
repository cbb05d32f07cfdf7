// Steps of a plan edit from text: reading them, and running them through the window's commands
// on a small plan, with the cells each changed or the reason it was refused.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"
#include "workstation/Bearbeitungsschritte.h"

using namespace wevo;
using Art = Bearbeitungsschritt::Art;

namespace {

// One text and the fields its step must have. Fields the kind of step does not use hold 0 or an
// empty text, and these are compared too, except for the range.
struct LeseFall {
    const char* text;
    Art art;
    const char* fach;
    int halbjahr;
    const char* wert;
    const char* von;
    const char* bis;
};

// GoogleTest finds this overload by the argument's type and prints the step's text when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const LeseFall& f, std::ostream* os) {
    *os << f.text;
}

class SchrittLesen : public ::testing::TestWithParam<LeseFall> {};

TEST_P(SchrittLesen, NamesWhatTheStudentDoes) {
    const auto& f = GetParam();
    const auto s = LiesBearbeitungsschritt(f.text);
    EXPECT_EQ(s.text, f.text);
    EXPECT_EQ(s.art, f.art);
    EXPECT_EQ(s.fachKrz, f.fach);
    EXPECT_EQ(s.halbjahr, HalbjahrNummer(f.halbjahr));
    EXPECT_EQ(s.wert, f.wert);
    // Only the two range steps name a start, so for the other kinds the content of bereich is left
    // unchecked.
    if (*f.von) {
        EXPECT_EQ(Schluessel(s.bereich.von), f.von);
        EXPECT_EQ(Schluessel(s.bereich.bis), f.bis);
    }
}

// Half-years count from 1 for EF.1 to 6 for Q2.2, and a second spelling is read as well: "Q4"
// gives 6, like Q2.2. The value is the stored key, not the typed text: "LK" becomes "L", "ZK"
// becomes "Z". Emptying depends on the column: a course type or Abitur number becomes one blank,
// while an empty "folge" becomes "-". Lower case is accepted, as "q1.1=l" shows.
INSTANTIATE_TEST_SUITE_P(
    Schritte, SchrittLesen,
    ::testing::Values(LeseFall{"D:Q1.1=LK", Art::Kursart, "D", 3, "L", "", ""},
                      LeseFall{"M:EF.2=s", Art::Kursart, "M", 2, "S", "", ""},
                      LeseFall{"SW:Q2.1=ZK", Art::Kursart, "SW", 5, "Z", "", ""},
                      LeseFall{"BI:Q4=-", Art::Kursart, "BI", 6, " ", "", ""},
                      LeseFall{"CH:Q1.2+", Art::Klick, "CH", 4, "", "", ""},
                      LeseFall{"E:abi=1", Art::Abiturfach, "E", 0, "1", "", ""},
                      LeseFall{"E:abi=0", Art::Abiturfach, "E", 0, " ", "", ""},
                      LeseFall{"E:abi=", Art::Abiturfach, "E", 0, " ", "", ""},
                      LeseFall{"D:q1.1=l", Art::Kursart, "D", 3, "L", "", ""},
                      LeseFall{"F:folge=", Art::Sprachenfolge, "F", 0, "-", "", ""},
                      LeseFall{"F:folge=p", Art::Sprachenfolge, "F", 0, "P", "", ""},
                      LeseFall{"F:jg=6", Art::Beginn, "F", 0, "6", "", ""},
                      LeseFall{"KU:entfernen", Art::Entfernen, "KU", 0, "", "", ""},
                      LeseFall{"hochschreiben:EF.2:Q2.2", Art::Hochschreiben, "", 0, "", "E2",
                               "Q4"},
                      LeseFall{"loeschen:Q1.1:Q2.2", Art::Loeschen, "", 0, "", "Q1", "Q4"}));

// The texts fail at different points: too few parts, an unknown half-year, a value outside the
// list, or no subject before the colon.
TEST(SchrittLesen, RefusesWhatIsNoStepWithTheReason) {
    const std::pair<const char*, const char*> faelle[] = {
        {"D", "Unbekannter Schritt"},
        {"D:Q1.1", "Unbekannter Schritt"},
        {"D:Q3.1=S", "ist kein Halbjahr"},
        {"D:Q1.1=X", "ist keine Kursart"},
        {"D:abi=5", "ist kein Abiturfach"},
        {":Q1.1=S", "Es fehlt das Fach"},
        {"hochschreiben:EF.1", "Unbekannter Schritt"},
        {"loeschen:EF.1:Q9", "ist kein Halbjahr"},
    };
    // Only a part of each message is compared, so its wording around that part may change.
    // ADD_FAILURE lets the remaining texts run when one of them is read by mistake; an exception
    // of another type ends the test.
    for (auto [text, grund] : faelle) {
        try {
            LiesBearbeitungsschritt(text);
            ADD_FAILURE() << text << " was read";
        } catch (const SchrittFehler& e) {
            EXPECT_NE(std::string(e.what()).find(grund), std::string::npos)
                << text << ": " << e.what();
        }
    }
}

// A small Gymnasium plan of one student, the half-years `erlaubt` open to changes.
nlohmann::json kleinerPlan(const std::string& erlaubt) {
    // The raw string is split in two to put `erlaubt` between the quotes: "12345" leaves half-year
    // 6, Q2.2, locked. The plan is filled in EF.1 and EF.2 only, so a step in the Q-phase starts
    // from empty cells. English alone has a begin year and a place in the language sequence.
    return nlohmann::json::parse(R"({
      "school": {"Schulnr": "WeVO0", "SchulformKrz": "GY", "PruefOrdnung": "APO-GOSt(B)10/G8",
                 "ZK_Beginn_GE": "Q3", "ZK_Beginn_SW": "Q3", "AenderungenErlauben": ")" +
                                 erlaubt + R"("},
      "subjects": [
        {"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"},
        {"FachKrz": "E", "Bezeichnung": "Englisch", "StatistikKrz": "E", "IstSprache": "J"},
        {"FachKrz": "M", "Bezeichnung": "Mathematik", "StatistikKrz": "M"},
        {"FachKrz": "BI", "Bezeichnung": "Biologie", "StatistikKrz": "BI"},
        {"FachKrz": "SW", "Bezeichnung": "Sozialwissenschaften", "StatistikKrz": "SW"}
      ],
      "students": [{"Name": "Muster", "Vorname": "Mia", "plan": {
        "D": "S S - - - -", "M": "S S - - - -", "BI": "S S - - - -",
        "E": {"k": "S S - - - -", "jg": "5", "folge": "1"}}}]
    })");
}

// Runs steps given as text against a real file. The members depend on their order: the path needs
// the folder, and the commands refer to the workstation, so they must be built after it and
// destroyed before it.
class Schritte : public ::testing::Test {
  protected:
    // The order matters: the commands are told of the file once it is open, and the check needs a
    // chosen student. The description holds a single student, chosen here by ID 1.
    void oeffne(const std::string& erlaubt) {
        BaueBeratungsdatei(kleinerPlan(erlaubt), datei_);
        ap_.OeffneBeratungsdatei(datei_);
        befehle_.DateiGeoeffnet();
        ap_.WaehleSchueler(1);
        befehle_.Pruefe();
    }
    Schrittergebnis schritt(const std::string& text) {
        return FuehreSchrittAus(befehle_, ap_, LiesBearbeitungsschritt(text));
    }

    test::TempDir tmp_;
    std::string datei_ = tmp_.file("plan.wvo");
    Arbeitsplatz ap_{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    Planbefehle befehle_{ap_};
};

TEST_F(Schritte, NameEveryCellTheyChangedWithTheOneNamed) {
    oeffne("123456");
    // One choice changes five cells: the advanced course is carried from Q1.1 to Q2.2 and brings
    // Abitur number 1. The expected list also fixes the order, with the chosen cell first and the
    // Abitur column last.
    const auto lk = schritt("D:Q1.1=LK");
    EXPECT_TRUE(lk.abgelehnt.empty()) << lk.abgelehnt;
    const std::vector<Zellaenderung> erwartet = {{"D", "Deutsch", "Q1.1", std::nullopt, "LK"},
                                                 {"D", "Deutsch", "Q1.2", std::nullopt, "LK"},
                                                 {"D", "Deutsch", "Q2.1", std::nullopt, "LK"},
                                                 {"D", "Deutsch", "Q2.2", std::nullopt, "LK"},
                                                 {"D", "Deutsch", "Abitur", std::nullopt, "1"}};
    EXPECT_EQ(lk.geaendert, erwartet);

    const auto klick = schritt("BI:Q1.1+");
    // The size is asserted before back() is called, which would be undefined on an empty list. The
    // click puts "M" into an empty cell, and four cells change in all.
    ASSERT_EQ(klick.geaendert.size(), 4u);
    EXPECT_EQ(klick.geaendert.back().zu, "M");
    // the value the cell holds already: nothing changes
    EXPECT_TRUE(schritt("D:Q1.2=LK").geaendert.empty());
    // Delete empties a cell whose cycle has no empty entry, and the advanced course goes
    // from every half-year with its Abitur number
    const auto leer = schritt("D:Q1.2=-");
    EXPECT_TRUE(leer.abgelehnt.empty()) << leer.abgelehnt;
    // Equal sizes are required first because the loop indexes both lists together.
    ASSERT_EQ(leer.geaendert.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(leer.geaendert[i].spalte, erwartet[i].spalte);
        EXPECT_FALSE(leer.geaendert[i].zu);
    }

    const auto hoch = schritt("hochschreiben:EF.1:Q2.2");
    EXPECT_TRUE(hoch.abgelehnt.empty()) << hoch.abgelehnt;
    EXPECT_FALSE(hoch.geaendert.empty());
    const auto weg = schritt("loeschen:Q1.1:Q2.2");
    EXPECT_TRUE(weg.abgelehnt.empty()) << weg.abgelehnt;
    // Whatever the deletion reports as changed must now be empty; which cells those are is left
    // open.
    for (const auto& a : weg.geaendert) EXPECT_FALSE(a.zu) << a.fachKrz << " " << a.spalte;
}

TEST_F(Schritte, ARefusedStepSaysWhyAndChangesNothing) {
    oeffne("12345");
    // Saving first matters because the check run in oeffne has already changed the open plan.
    // Without it, the comparison at the end would see that change and not the effect of the
    // refused steps.
    ASSERT_TRUE(ap_.Speichere().gespeichert);  // the opening's check run is in the file
    const auto vorher = test::fileBytes(datei_);
    // With "12345" open, Q2.2 is locked, and so are the Abitur column and a deletion from EF.1.
    // The cases also cover a value the cell does not offer, a subject the plan does not have, a
    // reversed range and a start that deletion does not accept.
    const std::pair<const char*, const char*> faelle[] = {
        {"M:Q1.2=LK", "Die Zelle Q1.2 von Mathematik bietet „LK“ nicht an (wählbar: S)."},
        {"M:Q2.2=M", "Die Zelle Q2.2 von Mathematik ist gesperrt."},
        {"M:Q2.2+", "Die Zelle Q2.2 von Mathematik ist gesperrt."},
        {"CH:Q1.1=S", "Das Fach „CH“ gibt es in der Planung nicht."},
        {"D:abi=1", "Das Abiturfach von Deutsch ist gesperrt."},
        {"D:folge=1", "Die Sprachenfolge von Deutsch ist gesperrt."},
        {"E:folge=7", "„7“ ist keine Wahl für die Sprachenfolge (-, 1, 2, 3, 4, P, N)."},
        {"hochschreiben:EF.1:Q2.2", "Die ausgewählte Hochschreibungsart ist nicht erlaubt."},
        {"hochschreiben:Q1.2:Q1.1", "Falsche Angaben"},
        {"loeschen:EF.1:Q2.2", "Löschen ist nicht erlaubt"},
        {"loeschen:EF.2:Q2.2", "Löschen geht nur von EF.1 bis Q2.2 oder von Q1.1 bis Q2.2."},
    };
    for (auto [text, grund] : faelle) {
        const auto e = schritt(text);
        // Only the beginning is compared, so a message may go on after the expected text, as with
        // "Falsche Angaben".
        EXPECT_EQ(e.abgelehnt.substr(0, std::string(grund).size()), grund) << text;
        EXPECT_TRUE(e.geaendert.empty()) << text;
    }
    // A refused step must not leave an entry in the history either, or undo would offer to take
    // back nothing. The file is closed before its bytes are read, so that anything closing writes
    // is compared too.
    EXPECT_FALSE(befehle_.Verlauf().KannRueckgaengig());
    ap_.SchliesseDatenbank();
    EXPECT_TRUE(test::sameBytes(test::fileBytes(datei_), vorher));
}

TEST_F(Schritte, SeveralTakenOverAsOneAreOneStepBackAndARefusedOneTakesAllBack) {
    oeffne("12345");
    // Two snapshots are kept, the rows in memory and the rows of the table, because a step taken
    // back must vanish from both.
    const auto vorher = ap_.Modul().Planzeilen.Zeilen;
    const auto gespeichert = test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher");
    const auto alle = FuehreSchritteAlsEinenAus(befehle_, ap_, "Vorschlag übernommen",
                                                {"D:Q1.1=LK", "BI:Q1.2=M", "E:Q1.1=S"});
    EXPECT_TRUE(alle.abgelehnt.empty()) << alle.abgelehnt;
    ASSERT_TRUE(alle.pruefung);
    // a course in Q1.1 goes on to Q1.2 and Q2.1 (Q2.2 and the Abitur column are locked)
    std::vector<std::string> zellen;
    for (const auto& a : alle.geaendert) zellen.push_back(a.fachKrz + " " + a.spalte);
    // The cells follow the rows of the plan, not the order of the steps: Biology was changed by
    // the second step but comes last. Its step starts in Q1.2 and changes that one cell.
    EXPECT_EQ(zellen, (std::vector<std::string>{"D Q1.1", "D Q1.2", "D Q2.1", "E Q1.1", "E Q1.2",
                                                "E Q2.1", "BI Q1.2"}));
    EXPECT_EQ(alle.geaendert, GeaenderteZellen(vorher, ap_.Modul().Planzeilen.Zeilen));
    EXPECT_EQ(befehle_.Verlauf().RueckgaengigText(), "Rückgängig: Vorschlag übernommen");
    // One undo takes back all three steps, and after it the history is empty, so the steps left no
    // entries of their own.
    befehle_.Rueckgaengig();
    EXPECT_TRUE(GeaenderteZellen(vorher, ap_.Modul().Planzeilen.Zeilen).empty());
    EXPECT_FALSE(befehle_.Verlauf().KannRueckgaengig());

    // the locked Q2.2 refuses the second step: the first is taken back, nothing stays
    const auto halb = FuehreSchritteAlsEinenAus(befehle_, ap_, "Vorschlag übernommen",
                                                {"BI:Q1.2=M", "M:Q2.2=M", "D:abi=1"});
    // The third step would be refused as well, since the Abitur column is locked. The message
    // names the second, so the run ends at the first refusal. The table is compared as well as the
    // rows in memory, because Biology's accepted step came before it.
    EXPECT_EQ(halb.abgelehnt, "Schritt M:Q2.2=M: Die Zelle Q2.2 von Mathematik ist gesperrt.");
    EXPECT_FALSE(halb.pruefung);
    EXPECT_TRUE(GeaenderteZellen(vorher, ap_.Modul().Planzeilen.Zeilen).empty());
    EXPECT_EQ(test::rowsOf(ap_.Modul().Verbindung, "ABP_SchuelerFaecher"), gespeichert);
}

TEST_F(Schritte, LanguageColumnsTakeTheirListsKeysOrShownTexts) {
    oeffne("123456");
    // The shown text "EF" is accepted for the begin year and turned into its key: the cell goes
    // from "5" to "10".
    const auto jg = schritt("E:jg=EF");
    EXPECT_TRUE(jg.abgelehnt.empty()) << jg.abgelehnt;
    EXPECT_EQ(jg.geaendert, (std::vector<Zellaenderung>{{"E", "Englisch", "Jg", "5", "10"}}));
    const auto folge = schritt("E:folge=");
    EXPECT_TRUE(folge.abgelehnt.empty()) << folge.abgelehnt;
    // "kein Eintrag" empties the place in the sequence and the begin year
    ASSERT_GE(folge.geaendert.size(), 2u);
    // At least two entries are required above because the size is unsigned: with one entry, size()
    // - 2 would wrap around to a huge index.
    EXPECT_EQ(folge.geaendert[folge.geaendert.size() - 2].spalte, "Folge");
    EXPECT_EQ(folge.geaendert.back().spalte, "Jg");
    EXPECT_FALSE(folge.geaendert.back().zu);
}

}  // namespace
