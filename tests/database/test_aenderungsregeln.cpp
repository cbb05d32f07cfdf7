// Editing a plan row: the change rules of the Q-phase course types, the save rules, the
// student-row rules, and that a failing save leaves the file as it was.

#include "PlanFixture.h"
#include "regulations/Vokabular.h"

using namespace wevo;
using namespace wevo::testing;

namespace {

// Opens student 1 anew for each test, on a database of its own. At this point German and
// mathematics are the only subjects with courses.
class Planbearbeitung : public PlanFixture {
  protected:
    void SetUp() override { oeffne(); }
};

// One edit of one cell with the plan row before and after it. The patterns use the form of
// Kursartenmuster, so they need all five commas to compare equal.
struct AenderungsFall {
    // Becomes part of the test's name, so it has to be unique and may hold only letters, digits
    // and underscores.
    const char* name;
    const char* fach;
    const char* vorher;    // course types E1 … Q4 before the edit
    int abiturFachVorher;  // 0 = none
    // Numbers listed here count as taken: German as LK in Q1.1 becomes subject 1 with "", but
    // subject 2 with "13".
    const char* kette;     // Abitur-subject numbers of the last check run
    int halbjahr;          // the cell that is set (3 … 6)
    const char* wert;      // "" empties it
    const char* nachher;
    int abiturFachNachher;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the struct's raw bytes.
void PrintTo(const AenderungsFall& f, std::ostream* os) {
    *os << f.name;
}

// Joins the opened plan with the case table; SetUp runs anew for each case, so no case sees
// another's edits.
class KursartAenderung : public Planbearbeitung,
                         public ::testing::WithParamInterface<AenderungsFall> {};

// Writes the starting row into the table, reloads, sets one cell and compares the row in the edit
// buffer. Nothing is saved, so only the rules that run inside SetzeKursart are under test.
TEST_P(KursartAenderung, CarriesTheCourseTypeIntoDependentCells) {
    const auto& f = GetParam();
    setzeKursarten(f.fach, f.vorher);
    // The table stores a missing Abitur subject as NULL, so the 0 of the case is turned into that.
    spalte(f.fach, "AbiturFach",
           f.abiturFachVorher ? sql::Value(std::int64_t(f.abiturFachVorher)) : sql::Value(nullptr));
    neuLaden();
    modul.AbiturfachKette = f.kette;
    bearbeite(f.fach);
    // Numbers run from 1 for EF.1 to 6 for Q2.2, so 3 is Q1.1. An empty string becomes an empty
    // optional, which clears the cell.
    modul.SetzeKursart(HalbjahrNummer(f.halbjahr).value(), *f.wert ? Text(f.wert) : Text());

    EXPECT_EQ(Kursartenmuster(modul.Plan()), f.nachher);
    EXPECT_EQ(modul.Plan().AbiturFach.value_or(0), f.abiturFachNachher);
}

// How far a choice in Q1.1 carries depends on the course type and the subject. LK fills all four Q
// cells; S in history gives S,S,S and then M in Q2.2; ZK and oral religion reach only Q1.2; a
// project course reaches just the next half-year; VX and AT carry nothing. Clearing any Q cell of
// an LK row empties the whole Q-phase, while clearing Q1.2 of a basic course empties that cell
// alone. Setting a cell to the value it already has keeps the Abitur number, but turning Q1.2 from
// S into M removes it.
INSTANTIATE_TEST_SUITE_P(
    Regeln, KursartAenderung,
    ::testing::Values(
        AenderungsFall{"DeutschLK_wirdErstesAbifach", "D", "S,S,,,,", 0, "", 3, "LK",
                       "S,S,LK,LK,LK,LK", 1},
        AenderungsFall{"DeutschLK_ErstesSchonVergeben", "D", "S,S,,,,", 0, "13", 3, "LK",
                       "S,S,LK,LK,LK,LK", 2},
        AenderungsFall{"LK_ohneVolleEPhase_keinAbifach", "D", "S,,,,,", 0, "", 3, "LK",
                       "S,,LK,LK,LK,LK", 0},
        AenderungsFall{"KunstLK_nurZweitesAbifach", "KU", "S,S,,,,", 0, "", 3, "LK",
                       "S,S,LK,LK,LK,LK", 2},
        AenderungsFall{"GeschichteS_Q22Muendlich", "GE", "S,S,,,,", 0, "", 3, "S", "S,S,S,S,S,M",
                       0},
        AenderungsFall{"SozialwissenschaftenZK_nurQ12", "SW", ",,,,M,M", 0, "", 3, "ZK",
                       ",,ZK,ZK,,", 0},
        AenderungsFall{"ReligionMuendlich_nurQ12", "KR", "M,M,,,S,S", 0, "", 3, "M", "M,M,M,M,S,S",
                       0},
        AenderungsFall{"NichtAngebotenInQ22", "IF", "S,S,,,,", 0, "", 3, "S", "S,S,S,S,S,", 0},
        AenderungsFall{"NichtAngebotenInQ22_behaeltSeinenWert", "IF", "S,S,,,,S", 0, "", 3, "S",
                       "S,S,S,S,S,S", 0},
        AenderungsFall{"Q12Unveraendert_behaeltAbifach", "D", "S,S,S,S,S,S", 3, "", 4, "S",
                       "S,S,S,S,S,S", 3},
        AenderungsFall{"Q11Unveraendert_behaeltAbifach", "D", "S,S,LK,LK,LK,LK", 2, "", 3, "LK",
                       "S,S,LK,LK,LK,LK", 2},
        AenderungsFall{"Q11Geleert_alleFolgenden", "BI", "S,S,S,S,S,M", 3, "", 3, "", "S,S,,,,", 0},
        AenderungsFall{"Q11Geleert_Projektkurs", "PX", ",,M,M,,", 0, "", 3, "", ",,,M,,", 0},
        AenderungsFall{"Projektkurs_nurFolgehalbjahr", "PX", ",,,,M,", 0, "", 3, "M", ",,M,M,M,",
                       0},
        AenderungsFall{"Vertiefung_ohneFolgen", "VX", "M,M,,,,", 0, "", 3, "M", "M,M,M,,,", 0},
        AenderungsFall{"Befreiung_ohneRegel", "SP", "M,M,,M,M,M", 4, "", 3, "AT", "M,M,AT,M,M,M",
                       4},
        AenderungsFall{"Q12Geleert_LKueberall", "D", "S,S,LK,LK,LK,LK", 1, "", 4, "", "S,S,,,,", 0},
        AenderungsFall{"Q21Geleert_LKueberall", "M", "S,S,LK,LK,LK,LK", 2, "", 5, "", "S,S,,,,", 0},
        AenderungsFall{"Q22Geleert_LKueberall", "D", "S,S,LK,LK,LK,LK", 1, "", 6, "", "S,S,,,,", 0},
        AenderungsFall{"Q22Gesetzt_behaeltAbifach", "D", "S,S,S,S,S,S", 3, "", 6, "M",
                       "S,S,S,S,S,M", 3},
        AenderungsFall{"Q12Gesetzt_loeschtAbifach", "D", "S,S,S,S,S,S", 3, "", 4, "M",
                       "S,S,S,M,S,S", 0},
        AenderungsFall{"Q12Geleert_GKbleibt", "BI", "S,S,S,S,S,M", 0, "", 4, "", "S,S,S,,S,M", 0},
        AenderungsFall{"ProjektkursQ12_folgtInQ21", "PX", ",,,,,", 0, "", 4, "M", ",,,M,M,", 0},
        AenderungsFall{"ProjektkursQ21_folgtInQ22", "PX", ",,,,,", 0, "", 5, "M", ",,,,M,M", 0},
        AenderungsFall{"ProjektkursQ12Geleert_ohneFolgen", "PX", ",,,LK,LK,", 0, "", 4, "",
                       ",,,,LK,", 0},
        AenderungsFall{"ProjektkursQ22Geleert_LKweg", "PX", ",,,,LK,LK", 0, "", 6, "", ",,,,,", 0}),
    [](const auto& fall) { return std::string(fall.param.name); });

TEST_F(Planbearbeitung, ChangeRuleLeavesLockedCells) {
    // The string lists the changeable half-years by number; 4 is left out, which locks Q1.2.
    modul.AenderungenErlaubt = "12356";  // Q1.2 may not be changed
    setzeKursarten("D", "S,S,,M,,");
    neuLaden();
    // Makes sure the lock is really in place; otherwise the comparison at the end would say
    // nothing about locked cells.
    ASSERT_TRUE(zellenVon("D").Zelle(Halbjahr::Q12).Gesperrt);
    bearbeite("D");
    // LK carries on past the locked cell: Q2.1 and Q2.2 are filled although Q1.2 between them
    // keeps its M.
    modul.SetzeKursart(Halbjahr::Q11, "LK");
    EXPECT_EQ(Kursartenmuster(modul.Plan()), "S,S,LK,M,LK,LK");
}

// A cell the student cannot change by hand keeps its value through every rule that follows an
// edit: locked by the changeable half-years, by the subject's offer or by a forbidden
// combination.
struct SperrFall {
    const char* name;
    const char* erlaubt;  // AenderungenErlaubt
    // Split at the hyphen into two subject codes, so the codes themselves must not contain one.
    const char* regel;    // a forbidden combination "KR-BI" of the Q-phase, or ""
    // Split at the first colon: "BI:,,,,,M" gives biology an oral course in Q2.2 and empties its
    // other cells.
    const char* partner;  // another subject's course types, "BI:,,,,,M", or ""
    const char* fach;
    const char* vorher;
    int abiturFachVorher;
    int halbjahr;
    const char* wert;
    const char* nachher;
    int abiturFachNachher;
};

// Shows the case name in failure messages, as for AenderungsFall.
void PrintTo(const SperrFall& f, std::ostream* os) {
    *os << f.name;
}

class GesperrteZellen : public Planbearbeitung, public ::testing::WithParamInterface<SperrFall> {};

// Sets up the lock in up to three ways, then makes one edit and compares the unsaved row. All
// table writes come before neuLaden, because the cell states are computed from what is loaded
// there.
TEST_P(GesperrteZellen, KeepTheirValueThroughEveryFollowingRule) {
    const auto& f = GetParam();
    if (*f.regel) {
        const std::string regel = f.regel;
        const auto strich = regel.find('-');
        // The select looks up both subject IDs by their codes. An unknown code would insert no row
        // and raise no error, so the case would run without its rule.
        db.execute(
            "insert into ABP_NichtMoeglAbiFachKombi (Fach1_Krz, Fach2_Krz, Fach1_ID, Fach2_ID, "
            "Phase, Typ) select :A, :B, A.ID, B.ID, 'Q1Q4', '-' from ABP_Faecher A, "
            "ABP_Faecher B where A.FachKrz=:A and B.FachKrz=:B",
            {{"A", regel.substr(0, strich)}, {"B", regel.substr(strich + 1)}});
    }
    if (*f.partner) {
        // The partner's courses must be in the plan before the reload: the rule blocks a cell only
        // through what the other subject has taken.
        const std::string partner = f.partner;
        const auto doppelpunkt = partner.find(':');
        setzeKursarten(partner.substr(0, doppelpunkt), partner.substr(doppelpunkt + 1));
    }
    setzeKursarten(f.fach, f.vorher);
    spalte(f.fach, "AbiturFach",
           f.abiturFachVorher ? sql::Value(std::int64_t(f.abiturFachVorher)) : sql::Value(nullptr));
    // Has to come before neuLaden, which computes the cell states under these locks.
    modul.AenderungenErlaubt = f.erlaubt;
    neuLaden();
    // The rule row was inserted after SetUp had opened the file, so the rules are loaded again
    // before the edit starts.
    modul.KombinationsregelnLaden();
    bearbeite(f.fach);
    modul.SetzeKursart(HalbjahrNummer(f.halbjahr).value(), *f.wert ? Text(f.wert) : Text());
    EXPECT_EQ(Kursartenmuster(modul.Plan()), f.nachher);
    EXPECT_EQ(modul.Plan().AbiturFach.value_or(0), f.abiturFachNachher);
}

// A locked cell is skipped, not a barrier to the rules: ZK in Q1.1 of SW with Q2.1 locked turns
// ",,,,M,M" into ",,ZK,ZK,M,", so Q2.1 keeps its M while Q2.2 behind it is still emptied. The same
// holds for clearing: with Q1.1 locked, emptying Q2.1 of an LK row leaves LK in Q1.1 alone. The
// Abitur number goes in both clearing cases with LK, since the row is no longer an advanced course
// throughout.
INSTANTIATE_TEST_SUITE_P(
    Regeln, GesperrteZellen,
    ::testing::Values(
        // Q2.2 may not be changed: an advanced course chosen in Q1.1 ends before it and brings
        // no Abitur number
        SperrFall{"Q22Gesperrt_LKinQ11", "12345", "", "", "M", "S,S,S,S,S,M", 0, 3, "LK",
                  "S,S,LK,LK,LK,M", 0},
        SperrFall{"Q22Gesperrt_Q11Geleert", "12345", "", "", "BI", "S,S,S,S,S,M", 0, 3, "",
                  "S,S,,,,M", 0},
        SperrFall{"Q22Gesperrt_Q12Geleert_LKbleibt", "12345", "", "", "D", "S,S,LK,LK,LK,LK", 1, 4,
                  "", "S,S,,,,LK", 0},
        SperrFall{"Q11Gesperrt_Q21Geleert_LKbleibt", "12456", "", "", "D", "S,S,LK,LK,LK,LK", 1, 5,
                  "", "S,S,LK,,,", 0},
        SperrFall{"Q21Gesperrt_ZusatzkursInQ11", "12346", "", "", "SW", ",,,,M,M", 0, 3, "ZK",
                  ",,ZK,ZK,M,", 0},
        SperrFall{"Q12Gesperrt_Projektkurs", "12356", "", "", "PX", ",,,,,", 0, 3, "M", ",,M,,,",
                  0},
        // a forbidden combination with biology, taken in Q2.2, blocks religion there
        SperrFall{"KombinationSperrtQ22", "123456", "KR-BI", "BI:,,,,,M", "KR", "M,M,,,,", 0, 3,
                  "S", "M,M,S,S,S,", 0},
        SperrFall{"KombinationSperrtQ22_Q11Geleert", "123456", "KR-BI", "BI:,,,,,M", "KR",
                  "M,M,S,S,S,M", 0, 3, "", "M,M,,,,M", 0}),
    [](const auto& fall) { return std::string(fall.param.name); });

// Runs the same edit twice with different locks. A dash in the language sequence means that the
// language is not taken, so saving removes its courses, but only from cells that may be changed.
TEST_F(Planbearbeitung, NoEntryInTheLanguageSequenceKeepsTheCoursesOfLockedHalfYears) {
    // English with free language columns, EF.1 closed to changes
    ASSERT_EQ(modul.Sprachfolgemodus, 0);
    setzeKursarten("E", "S,S,LK,LK,LK,LK");
    spalte("E", "AbiturFach", 1);
    // Leaves out 1, so the S in EF.1 has to survive the save while the other five cells are
    // emptied.
    modul.AenderungenErlaubt = "23456";
    neuLaden();
    bearbeite("E");
    modul.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, "-");
    modul.PlanSpeichern();
    const auto e = gespeichert("E");
    EXPECT_FALSE(e.FS_BeginnJg);
    EXPECT_EQ(Kursartenmuster(e), "S,,,,,");
    EXPECT_FALSE(e.AbiturFach);

    // with the Q-phase closed too, its courses and the Abitur subject stay as well
    setzeKursarten("E", "S,S,LK,LK,LK,LK");
    // The first save cleared the Abitur subject, the sequence and the start grade, so they are
    // written again to give the second round the same start.
    spalte("E", "AbiturFach", 1);
    spalte("E", "Sprachenfolge", "1");
    spalte("E", "FS_BeginnJg", "5");
    // Only EF.2 is open now, so it is the one cell the save may empty. With the LK courses still
    // there, Abitur subject 1 stays too.
    modul.AenderungenErlaubt = "2";
    neuLaden();
    bearbeite("E");
    modul.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, "-");
    modul.PlanSpeichern();
    EXPECT_EQ(Kursartenmuster(gespeichert("E")), "S,,LK,LK,LK,LK");
    EXPECT_EQ(gespeichert("E").AbiturFach, 1);
}

// Follows the read-only flag of one field through an edit: set before it, lifted while it runs,
// back after the save. Calls that throw must leave the edit open, as the save that follows depends
// on it.
TEST_F(Planbearbeitung, ReadOnlyFieldsAreWritableOnlyDuringAnEditAndComeBackAfterSaving) {
    modul.SetzeNurLesen(Halbjahr::Q11, true);
    bearbeite("BI");
    EXPECT_FALSE(modul.NurLesen(Halbjahr::Q11));
    modul.SetzeKursart(Halbjahr::Q11, "S");
    // Only Q1.1 was set; the S in Q1.2 and Q2.1 and the M in Q2.2 come from the change rules.
    EXPECT_EQ(Kursartenmuster(modul.Plan()), ",,S,S,S,M");
    // the subject key and the joined subject columns stay as the subject table has them
    EXPECT_THROW(modul.SetzeFeld(&SchuelerFachZeile::FachKrz, "X"), std::logic_error);
    EXPECT_THROW(modul.SetzeFeld(&SchuelerFachZeile::StatistikKrz, "X"), std::logic_error);
    modul.PlanSpeichern();
    EXPECT_TRUE(modul.NurLesen(Halbjahr::Q11));
    EXPECT_THROW(modul.SetzeKursart(Halbjahr::Q11, "M"), std::logic_error);  // not in edit
}

// One field is set to wert and one column is read back after the save. The two may differ, as when
// a dash in Sprachenfolge has to clear FS_BeginnJg.
struct SpeicherFall {
    const char* name;
    const char* fach;
    const char* feld;
    const char* wert;
    const char* erwarteteSpalte;
    const char* erwartet;  // nullptr = NULL
};

// Names the case in failure messages.
void PrintTo(const SpeicherFall& f, std::ostream* os) {
    *os << f.name;
}

// Each case starts from a newly opened plan, to which the test adds leftovers for the save to
// clean.
class VorDemSpeichern : public Planbearbeitung,
                        public ::testing::WithParamInterface<SpeicherFall> {};

TEST_P(VorDemSpeichern, CleansTheRow) {
    const auto& f = GetParam();
    // These values are wrong or stale on purpose. An expected "N" or NULL can then only come from
    // the cleaning done by the save, not from a column that was that way before.
    spalte(f.fach, "FS_BeginnJg", "7");
    spalte(f.fach, "Konflikt_E1", "X");
    spalte(f.fach, "Konflikt_Q3", "X");
    spalte(f.fach, "Markiert_Q3", "J");
    spalte(f.fach, "Konflikt_AF", "K");
    neuLaden();
    bearbeite(f.fach);
    // Turns the column name of the case into the member to set. A name missing from this list
    // leaves the pointer null, and the ASSERT below stops the test.
    PlanTextFeld feld = nullptr;
    for (auto [name, p] : std::initializer_list<std::pair<std::string_view, PlanTextFeld>>{
             {"FS_BeginnJg", &SchuelerFachZeile::FS_BeginnJg},
             {"Sprachenfolge", &SchuelerFachZeile::Sprachenfolge},
             {"Kursart_Q2", &SchuelerFachZeile::Kursart_Q2}}) {
        if (name == f.feld) feld = p;
    }
    ASSERT_NE(feld, nullptr);
    // Wraps even "" in a Text, so the row holds an empty string and not NULL; the save has to make
    // NULL of it.
    modul.SetzeFeld(feld, Text(f.wert));
    modul.PlanSpeichern();

    auto row = db.query("select " + std::string(f.erwarteteSpalte) +
                            " as W from ABP_SchuelerFaecher where FachKrz=:K",
                        {{"K", f.fach}});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text("W"), f.erwartet ? Text(f.erwartet) : Text());
}

// Blanks around a dash do not matter: " - " ends as NULL like "-". The conflict cases rely on
// biology having no courses and no Abitur subject: the X in Konflikt_E1 and Konflikt_Q3 and the K
// in Konflikt_AF then belong to empty entries and become N. Konflikt_Q3 is the column for Q2.1,
// since columns count the Q half-years from 1 to 4.
INSTANTIATE_TEST_SUITE_P(
    Regeln, VorDemSpeichern,
    ::testing::Values(
        SpeicherFall{"BeginnStrich_wirdNull", "F", "FS_BeginnJg", " - ", "FS_BeginnJg", nullptr},
        SpeicherFall{"FolgeStrich_loeschtBeginn", "F", "Sprachenfolge", "-", "FS_BeginnJg",
                     nullptr},
        SpeicherFall{"FolgeStrich_wirdNull", "F", "Sprachenfolge", "-", "Sprachenfolge", nullptr},
        SpeicherFall{"LeereKursart_wirdNull", "BI", "Kursart_Q2", "  ", "Kursart_Q2", nullptr},
        SpeicherFall{"LeeresE1_keinKonflikt", "BI", "Kursart_Q2", "", "Konflikt_E1", "N"},
        SpeicherFall{"LeeresQ21_keinKonflikt", "BI", "Kursart_Q2", "", "Konflikt_Q3", "N"},
        SpeicherFall{"OhneAbifach_keinKonflikt", "BI", "Kursart_Q2", "", "Konflikt_AF", "N"}),
    [](const auto& fall) { return std::string(fall.param.name); });

TEST_F(Planbearbeitung, LanguageInTheSequenceTakesItsStartGradeFromTheKey) {
    // Clears the start grade first, so the 6 expected at the end can only come from the statistics
    // key "F6" of the subject.
    spalte("F", "FS_BeginnJg", nullptr);
    neuLaden();
    bearbeite("F");
    modul.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, "2");
    modul.PlanSpeichern();
    EXPECT_EQ(gespeichert("F").FS_BeginnJg, "6");
}

TEST_F(Planbearbeitung, LanguageWithoutKnownStartLosesItsChangeableCoursesWhenSaved) {
    // Spanish "S": no start grade, no grade in the key, not allowed as a new language
    setzeKursarten("S", "S,S,S,S,,");
    // Locks EF.1 for this subject alone, through its own plan row, so the S there is the one
    // course that survives.
    spalte("S", "Aendern_E1", "N");
    spalte("S", "Konflikt_Q1", "X");
    spalte("S", "AbiturFach", 4);
    neuLaden();
    bearbeite("S");
    // No field was changed before this: opening the row for editing and saving it is enough to
    // trigger the cleaning.
    modul.PlanSpeichern();
    const auto r = gespeichert("S");
    EXPECT_EQ(Kursartenmuster(r), "S,,,,,");
    EXPECT_EQ(r.Konflikt_Q1, "N");
    EXPECT_FALSE(r.AbiturFach);
    EXPECT_EQ(r.Konflikt_AF, "N");
}

// Gives the student admission, exam results and marks, changes one biology cell and checks the
// effect in three places: the tables, the plan used for checking and the rows being edited.
TEST_F(Planbearbeitung, SavingVoidsAdmissionAndResultsAndRefreshesThePlanInMemory) {
    db.execute(
        "update ABP_SchuelerFaecher set AbiPruefErgebnis=12, MdlPruefErgebnis=9, "
        "MdlPflichtPruefung='J', Markiert_Q1='J', Markiert_Q4='J' where Schueler_ID=1");
    // The results were written by SQL, so the plan rows are read again; otherwise the checks on
    // memory at the end would pass without anything having been voided.
    modul.OeffnePlan(1);
    ASSERT_EQ(modul.AktuellePruefPhase, "E1");
    bearbeite("BI");
    modul.SetzeKursart(Halbjahr::Q11, "S");
    modul.PlanSpeichern();

    EXPECT_EQ(modul.Schueler().Zulassung, "N");
    // Counts rows that still hold a result or a mark, over all subjects and not just the edited
    // one. A NULL in MdlPflichtPruefung would not be counted, as comparing NULL with '?' is not
    // true in SQL.
    auto q = db.query(
        "select count(*) as N from ABP_SchuelerFaecher where Schueler_ID=1 and "
        "(AbiPruefErgebnis is not null or MdlPruefErgebnis is not null or "
        "MdlPflichtPruefung<>'?' or Markiert_Q1 is not null or Markiert_Q4 is not null)");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer("N"), 0);
    EXPECT_EQ(db.scalar("select Zulassung from ABP_Schueler where ID=1"), sql::Value("N"));

    // the check run reads the saved plan from memory
    const auto it = std::find_if(modul.Pruefplan.begin(), modul.Pruefplan.end(),
                                 [](const SchuelerFachZeile& r) { return r.FachKrz == "BI"; });
    ASSERT_NE(it, modul.Pruefplan.end());
    EXPECT_EQ(Kursartenmuster(*it), ",,S,S,S,M");
    // fach gives the subjects three weekly hours; the refreshed row must still carry this value.
    EXPECT_EQ(it->E1_WStd, 3);
    EXPECT_EQ(modul.AktuellePruefPhase, "G");
    EXPECT_EQ(Kursartenmuster(modul.Plan()), ",,S,S,S,M");
    for (const auto& r : modul.Planzeilen.Zeilen) {  // the edited rows hold what the file holds
        EXPECT_FALSE(r.AbiPruefErgebnis);
        EXPECT_EQ(r.MdlPflichtPruefung, "?");
        EXPECT_FALSE(r.Markiert_Q1);
    }
}

// What a save writes, as triggers see it: each updated plan row by subject, each updated
// student row, and every statement that names a key column (which rewrites its index entry).
TEST_F(Planbearbeitung, ASaveWritesOnlyTheRowsAndColumnsThatChanged) {
    // Clears the way for exact counting: with '?' in all rows, the mark on German is the only
    // thing outside the edited row that the first save has to void.
    db.execute("update ABP_SchuelerFaecher set MdlPflichtPruefung='?'");
    db.execute("update ABP_SchuelerFaecher set Markiert_Q1='J' where FachKrz='D'");
    neuLaden();
    // The log and its triggers are made after the preparing updates, so it starts empty.
    db.execute("create table geschrieben (was TEXT)");
    db.execute(
        "create trigger plan_zeile after update on ABP_SchuelerFaecher begin insert into "
        "geschrieben values (NEW.FachKrz); end");
    // SQLite fires an "update of" trigger when the statement names the column, even if the value
    // stays the same. A save that sets the whole row would therefore show up here.
    db.execute(
        "create trigger plan_schluessel after update of ID, Schueler_ID on ABP_SchuelerFaecher "
        "begin insert into geschrieben values ('Planschluessel'); end");
    db.execute(
        "create trigger schueler_zeile after update on ABP_Schueler begin insert into "
        "geschrieben values ('Schueler'); end");
    db.execute(
        "create trigger schueler_schluessel after update of ID on ABP_Schueler begin insert "
        "into geschrieben values ('Schuelerschluessel'); end");
    // Returns the log in sorted order and empties it, so each call reports just the writes since
    // the last one.
    const auto geschrieben = [&] {
        std::vector<std::string> was;
        auto q = db.query("select was from geschrieben order by was");
        while (q.next()) was.push_back(q.textOr("was"));
        db.execute("delete from geschrieben");
        return was;
    };
    // Makes one complete edit, from bearbeite to the save, and returns what it wrote. An empty
    // zeitstempel means that the save sets no time stamp.
    const auto speichere = [&](const char* fach, Halbjahr h, Text kursart,
                               std::optional<std::string> zeitstempel) {
        bearbeite(fach);
        modul.SetzeKursart(h, std::move(kursart));
        modul.PlanSpeichern({}, zeitstempel);
        return geschrieben();
    };
    using V = std::vector<std::string>;
    // the first change voids the mark of another row and the admission, with the time stamp
    EXPECT_EQ(speichere("BI", Halbjahr::EF1, "S", "2026-12-21 10:00:00"),
              (V{"BI", "D", "Schueler"}));
    EXPECT_EQ(modul.Schueler().Zeitstempel, "2026-12-21 10:00:00");
    // nothing is left to void: the changed row alone, the student row for its time stamp only
    EXPECT_EQ(speichere("BI", Halbjahr::EF2, "S", "2026-12-21 10:01:00"), (V{"BI", "Schueler"}));
    // Admission is already N and no time stamp is given, so the student row must not be written at
    // all.
    EXPECT_EQ(speichere("BI", Halbjahr::EF2, std::nullopt, std::nullopt), (V{"BI"}));
    EXPECT_EQ(db.scalar("select Zeitstempel from ABP_Schueler where ID=1"),
              sql::Value("2026-12-21 10:01:00"));
    EXPECT_EQ(db.scalar("select Zulassung from ABP_Schueler where ID=1"), sql::Value("N"));
    EXPECT_EQ(Kursartenmuster(gespeichert("BI")), "S,,,,,");
}

// The flags say whether a save sets the date of the consultation or of the return to today. Both
// dates start in January, except where the case gives another consultation date.
struct DatumFall {
    bool autoBeratung, autoRuecklauf;
    const char* beratungVorher;
    const char* beratungNachher;
    const char* ruecklaufNachher;
};

// Spells out both flags and the starting date, as these cases have no name of their own.
void PrintTo(const DatumFall& f, std::ostream* os) {
    const auto art = [](bool automatisch) { return automatisch ? "automatisch" : "fest"; };
    *os << "Beratung " << art(f.autoBeratung) << ", Ruecklauf " << art(f.autoRuecklauf)
        << ", beraten " << f.beratungVorher;
}

// Runs the same saved change under different flag settings.
class Beratungsdaten : public Planbearbeitung, public ::testing::WithParamInterface<DatumFall> {};

TEST_P(Beratungsdaten, FollowTheirFlagsOnEverySavedChange) {
    const auto& f = GetParam();
    // Writes the return date as a constant, so that any change to it must come from its flag.
    db.execute("update ABP_Schueler set DatumBeratung=:B, DatumRuecklauf='2026-01-05'",
               {{"B", f.beratungVorher}});
    neuLaden();
    bearbeite("BI");
    modul.SetzeKursart(Halbjahr::EF1, "S");
    modul.PlanSpeichern({.Beratung = f.autoBeratung, .Ruecklauf = f.autoRuecklauf});
    auto q = db.query("select DatumBeratung, DatumRuecklauf from ABP_Schueler where ID=1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.textOr("DatumBeratung"), f.beratungNachher);
    EXPECT_EQ(q.textOr("DatumRuecklauf"), f.ruecklaufNachher);
}

// Today is 2026-12-21 in the fixture. With its flag on, a January consultation date is replaced by
// that day, but "2026-12-21 09:30:00" already lies on it and keeps its time. A flag moves only its
// own date.
INSTANTIATE_TEST_SUITE_P(
    Flags, Beratungsdaten,
    ::testing::Values(DatumFall{false, false, "2026-01-05", "2026-01-05", "2026-01-05"},
                      DatumFall{true, false, "2026-01-05", "2026-12-21", "2026-01-05"},
                      DatumFall{true, false, "2026-12-21 09:30:00", "2026-12-21 09:30:00",
                                "2026-01-05"},
                      DatumFall{false, true, "2026-01-05", "2026-01-05", "2026-12-21"}));

TEST_F(Planbearbeitung, AFailingSaveChangesNoRowAndKeepsTheEdit) {
    // The student row has to be written because the change voids the admission; refusing that
    // write makes the save fail although the plan row itself is acceptable.
    db.execute(
        "create trigger kein_schueler before update on ABP_Schueler "
        "begin select raise(abort, 'gesperrt'); end");
    // Read from the tables before the edit, to be compared with a second reading after the failed
    // save.
    const auto vorher = LiesPlan(db, 1);
    bearbeite("D");
    modul.SetzeKursart(Halbjahr::Q11, "LK");
    EXPECT_THROW(modul.PlanSpeichern(), sql::Error);

    const auto nachher = LiesPlan(db, 1);
    ASSERT_EQ(nachher.size(), vorher.size());
    for (std::size_t i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(Kursartenmuster(nachher[i]), Kursartenmuster(vorher[i])) << *vorher[i].FachKrz;
    // Memory must not run ahead of the file: the admission is still J there, and the edit stays
    // open so that the input is not lost.
    EXPECT_EQ(modul.Schueler().Zulassung, "J");
    EXPECT_TRUE(modul.Planzeilen.Bearbeitet());
    EXPECT_EQ(modul.AktuellePruefPhase, "E1");  // the cell states describe the saved plan
}

TEST_F(Planbearbeitung, RecordFilterShowsOnlyTakenSubjectsWhenAsked) {
    // A reference, so the lambda counts over the module's current rows and asks the filter again
    // at each call.
    const auto& zeilen = modul.Planzeilen.Zeilen;
    const auto gezeigt = [&] {
        return std::count_if(zeilen.begin(), zeilen.end(),
                             [&](const SchuelerFachZeile& r) { return modul.ZeileSichtbar(r); });
    };
    EXPECT_EQ(gezeigt(), static_cast<long>(zeilen.size()));
    modul.NurBelegteFaecher = true;
    EXPECT_EQ(gezeigt(), 2);  // German and mathematics start with EF.1
}

// -------------------------------------------------------------------------- student rows

struct PunkteFall {
    // Empty means that no points are entered, which is allowed and differs from 0 points.
    std::optional<int> punkte;
    bool angenommen;
};

// Tells an empty entry from 0, which the bare number could not.
void PrintTo(const PunkteFall& f, std::ostream* os) {
    if (f.punkte) {
        *os << *f.punkte << " Punkte";
    } else {
        *os << "ohne Punkte";
    }
}

// Works on the student row, not on a plan row, but needs the same opened file.
class BLLPunkte : public Planbearbeitung, public ::testing::WithParamInterface<PunkteFall> {};

// Accepted values are compared with what the table holds. Refused ones must raise EingabeFehler,
// keep the edit open and leave the column NULL, as it was before.
TEST_P(BLLPunkte, OnlyZeroToFifteenOrNoneAreSaved) {
    const auto& f = GetParam();
    modul.SchuelerBearbeiten();
    modul.SchuelerPuffer().BLL_Punkte = f.punkte;
    if (f.angenommen) {
        modul.SchuelerSpeichern();
        EXPECT_EQ(db.scalar("select BLL_Punkte from ABP_Schueler where ID=1"),
                  f.punkte ? sql::Value(std::int64_t(*f.punkte)) : sql::Value(nullptr));
        return;
    }
    // Caught by hand because the message is compared as well. Reading the points in the handler
    // relies on refused cases having a value, which holds for 16 and -1.
    try {
        modul.SchuelerSpeichern();
        FAIL() << "saved";
    } catch (const EingabeFehler& e) {
        EXPECT_EQ(std::string(e.what()), "Falsche Punktzahl: " + std::to_string(*f.punkte));
    }
    EXPECT_TRUE(modul.Schuelerzeilen.Bearbeitet());
    EXPECT_EQ(db.scalar("select BLL_Punkte from ABP_Schueler where ID=1"), sql::Value(nullptr));
}

// Takes both ends of the range and the first value beyond each: -1 and 16 are refused, 0 and 15
// are saved.
INSTANTIATE_TEST_SUITE_P(Bereich, BLLPunkte,
                         ::testing::Values(PunkteFall{16, false}, PunkteFall{-1, false},
                                           PunkteFall{0, true}, PunkteFall{15, true},
                                           PunkteFall{std::nullopt, true}));

TEST_F(Planbearbeitung, NewStudentKeyFirstRemovesWhatAnEarlierStudentOfThatKeyLeft) {
    // The file holds only student 1, so the next new student gets key 2. These rows already carry
    // that key and would otherwise turn up as the newcomer's own.
    for (const char* table :
         {"ABP_SchuelerFaecher", "ABP_SchuelerFehlermeldungen", "ABP_SchuelerSprachenfolge"})
        db.execute(std::string("insert into ") + table + " (Schueler_ID) values (2)");
    modul.SchuelerEinfuegen();
    modul.SchuelerPuffer().Name = "Neu";
    modul.SchuelerPuffer().Vorname = "Nora";
    modul.SchuelerSpeichern();
    EXPECT_EQ(modul.Schueler().ID, 2);
    EXPECT_EQ(modul.Schueler().NameVorname(), "Neu, Nora");
    for (const char* table :
         {"ABP_SchuelerFaecher", "ABP_SchuelerFehlermeldungen", "ABP_SchuelerSprachenfolge"}) {
        // Counts zero right after the save: the old rows are gone and no new ones have been made
        // for the student yet.
        EXPECT_EQ(db.scalar(std::string("select count(*) from ") + table + " where Schueler_ID=2"),
                  sql::Value(std::int64_t(0)))
            << table;
    }
}

// Needs no database, as the texts are derived from the fields of the row alone.
TEST(SchuelerZeile, ShownTexts) {
    SchuelerZeile s;
    s.Name = "Muster";
    s.Vorname = "Max";
    s.Klasse = "EF";
    EXPECT_EQ(s.AnzeigeText(), "Muster, Max, EF");
    // Only 3 and 4 have a letter; another number such as 5 gives an empty text, just like a
    // missing value.
    const std::pair<Zahl, const char*> geschlecht[] = {{3, "m"}, {4, "w"}, {5, ""}, {{}, ""}};
    for (auto [g, text] : geschlecht) {
        s.Geschlecht = g;
        EXPECT_EQ(s.GeschlechtText(), text);
    }
    // Anything undecided, here "?", is shown as an empty text and not as a refusal.
    const std::pair<Text, const char*> zulassung[] = {
        {"J", "zugelassen"}, {"N", "nicht zugelassen"}, {"?", ""}};
    for (auto [z, text] : zulassung) {
        s.Zulassung = z;
        EXPECT_EQ(s.ZulassungText(), text);
    }
}

}  // namespace
