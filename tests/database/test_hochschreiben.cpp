// Writing course types up into later half-years.

#include "PlanFixture.h"

using namespace wevo;
using namespace wevo::testing;

namespace {

class Hochschreibregeln : public PlanFixture {
  protected:
    void SetUp() override { oeffne(); }
};

// The course patterns have six places separated by commas, one for each half-year from E1, E2 to
// Q1 to Q4; an empty place means no course. `von` is the half-year whose course is carried on and
// `bis` the last one to be filled.
struct HochschreibFall {
    const char* name;
    const char* fach;
    const char* vorher;
    int abiturFachVorher;  // 0 = none
    const char* bilingual;
    const char* zkBeginn;  // ZK_Beginn_GE and ZK_Beginn_SW of the school
    const char* von;
    const char* bis;
    const char* nachher;
    int abiturFachNachher;
};

// GoogleTest finds this function by the argument's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const HochschreibFall& f, std::ostream* os) {
    *os << f.name;
}

// Adds the parameter to the common fixture, so the table-driven cases and the single tests below
// share the same set-up.
class Hochschreiben : public Hochschreibregeln,
                      public ::testing::WithParamInterface<HochschreibFall> {};

// Each case prepares one subject, writes it up and reads the row back from the database, so it is
// the stored plan that is compared and not the copy in memory.
TEST_P(Hochschreiben, FollowsTheContinuationRules) {
    const auto& f = GetParam();
    db.execute("update ABP_Schuldaten set ZK_Beginn_GE=:Z, ZK_Beginn_SW=:Z", {{"Z", f.zkBeginn}});
    db.execute("update ABP_Schueler set Bilingual=:B",
               {{"B", *f.bilingual ? Text(f.bilingual) : Text()}});
    setzeKursarten(f.fach, f.vorher);
    spalte(f.fach, "AbiturFach",
           f.abiturFachVorher ? sql::Value(std::int64_t(f.abiturFachVorher)) : sql::Value(nullptr));
    // The statements above change the tables directly, past the module. It has to read the school
    // data and the plan again before it applies the rules to them.
    modul.OeffneSchuldaten();
    neuLaden();
    modul.KursartenHochschreiben(1, *HalbjahrAusSchluessel(f.von), false,
                                 *HalbjahrAusSchluessel(f.bis));

    const auto r = gespeichert(f.fach);
    EXPECT_EQ(Kursartenmuster(r), f.nachher);
    EXPECT_EQ(r.AbiturFach.value_or(0), f.abiturFachNachher);
}

// MatheBisQ22 carries the S of E1 forward and ends with M in Q4; with Abitur number 3 the last
// place stays S. Places after `bis` are cleared: BisQ12_leertQ2 turns S,,,,S,M into S,S,S,S,,. A
// project course fills the two half-years that end at `bis`, so Q4 gives ,M,,,M,M and Q3 gives
// ,M,,M,M,. History starts from an empty E2 and gets ZK from the school's Q3 on, but not with N
// and not when Q1 and Q2 were taken before, although those two places are themselves cleared.
INSTANTIATE_TEST_SUITE_P(
    Regeln, Hochschreiben,
    ::testing::Values(HochschreibFall{"MatheBisQ22", "M", "S,,,,,", 0, "", "Q3", "E1", "Q4",
                                      "S,S,S,S,S,M", 0},
                      HochschreibFall{"MatheDrittesAbifach", "M", "S,,,,,", 3, "", "Q3", "E1", "Q4",
                                      "S,S,S,S,S,S", 3},
                      HochschreibFall{"BisQ12_leertQ2", "BI", "S,,,,S,M", 0, "", "Q3", "E1", "Q2",
                                      "S,S,S,S,,", 0},
                      HochschreibFall{"ReligionMuendlich_nurBisQ12", "KR", "M,,,,,", 0, "", "Q3",
                                      "E1", "Q4", "M,M,M,M,,", 0},
                      HochschreibFall{"NichtAngebotenInQ22", "IF", "S,,,,,", 0, "", "Q3", "E1",
                                      "Q4", "S,S,S,S,S,", 0},
                      HochschreibFall{"Bilingual_EnglischAlsLK", "E", "S,S,,,,", 0, "E", "Q3", "E2",
                                      "Q4", "S,S,LK,LK,LK,LK", 1},
                      HochschreibFall{"Bilingual_ohneVolleEPhase", "E", "S,,,,,", 0, "E", "Q3",
                                      "E1", "Q4", "S,S,LK,LK,LK,LK", 0},
                      HochschreibFall{"NichtBilingual_EnglischGK", "E", "S,S,,,,", 0, "F", "Q3",
                                      "E2", "Q4", "S,S,S,S,S,M", 0},
                      HochschreibFall{"LK_wirdAbifach", "BI", "S,S,LK,,,", 0, "", "Q3", "Q1", "Q4",
                                      "S,S,LK,LK,LK,LK", 1},
                      HochschreibFall{"Projektkurs_bisQ22", "PX", ",M,,,,", 0, "", "Q3", "E2", "Q4",
                                      ",M,,,M,M", 0},
                      HochschreibFall{"Projektkurs_bisQ21", "PX", ",M,,,,", 0, "", "Q3", "E2", "Q3",
                                      ",M,,M,M,", 0},
                      HochschreibFall{"Geschichte_Zusatzkurs", "GE", "S,,,,,", 0, "", "Q3", "E2",
                                      "Q4", "S,,,,ZK,ZK", 0},
                      HochschreibFall{"Geschichte_ohneZusatzkurs", "GE", "S,,,,,", 0, "", "N", "E2",
                                      "Q4", "S,,,,,", 0},
                      HochschreibFall{"Geschichte_inQ1Belegt", "GE", "S,,S,S,,", 0, "", "Q3", "E2",
                                      "Q4", "S,,,,,", 0},
                      HochschreibFall{"Sozialwissenschaften_ZKnurQ12", "SW", ",,ZK,,,", 0, "", "Q3",
                                      "Q1", "Q4", ",,ZK,ZK,,", 0},
                      HochschreibFall{"Vertiefung_nurEPhase", "VX", "M,,,,,", 0, "", "Q3", "E1",
                                      "Q4", "M,M,,,,", 0},
                      HochschreibFall{"AbQ12_bisQ22", "BI", "S,S,S,S,,", 0, "", "Q3", "Q2", "Q4",
                                      "S,S,S,S,S,M", 0},
                      HochschreibFall{"AbQ12_bisQ21", "BI", "S,S,S,S,,M", 0, "", "Q3", "Q2", "Q3",
                                      "S,S,S,S,S,", 0},
                      HochschreibFall{"AbQ21_bisQ22", "D", "S,S,S,S,S,", 3, "", "Q3", "Q3", "Q4",
                                      "S,S,S,S,S,S", 3},
                      HochschreibFall{"AbQ12_ReligionMuendlich", "KR", "M,M,M,M,,", 0, "", "Q3",
                                      "Q2", "Q4", "M,M,M,M,M,M", 0},
                      HochschreibFall{"AbQ21_Zusatzkurs", "SW", ",,,,ZK,", 0, "", "Q3", "Q3", "Q4",
                                      ",,,,ZK,ZK", 0},
                      HochschreibFall{"AbQ12_LK_wirdAbifach", "BI", "S,S,LK,LK,,", 0, "", "Q3",
                                      "Q2", "Q4", "S,S,LK,LK,LK,LK", 1}),
    [](const auto& fall) { return std::string(fall.param.name); });

TEST_F(Hochschreibregeln, LockedCellsKeepTheirValue) {
    // A rule of type '-' forbids the two subjects together. The IDs 8 and 7 have to fit the short
    // names KU and BI.
    db.execute(
        "insert into ABP_NichtMoeglAbiFachKombi (Fach1_Krz, Fach2_Krz, Fach1_ID, Fach2_ID, "
        "Phase, Typ) values ('KU', 'BI', 8, 7, 'E1Q4', '-')");
    setzeKursarten("BI", "S,S,S,S,S,M");
    setzeKursarten("KU", "S,,,,,");
    // Q2.2 closed to changes: mathematics keeps its course there, and its advanced course
    // ends before it without an Abitur number
    setzeKursarten("M", "S,S,LK,,,M");
    // The digits name the half-years open to change. The 6 is missing, so the last place is locked
    // and the M of mathematics survives; in the case AbQ12_bisQ21 above, where nothing is locked,
    // the same write-up up to Q21 clears it.
    db.execute("update ABP_Schuldaten set AenderungenErlauben='12345'");
    // The setting was changed by SQL, so it must be read again before the write-up, or the lock
    // would not be known to the module.
    modul.LiesDateiEinstellungen();
    neuLaden();
    modul.KursartenHochschreiben(1, Halbjahr::Q11, false, Halbjahr::Q21);
    // each of the two blocks the other beyond the source half-year: both stay as they were
    EXPECT_EQ(Kursartenmuster(gespeichert("KU")), "S,,,,,");
    EXPECT_EQ(Kursartenmuster(gespeichert("BI")), "S,S,S,S,S,M");
    EXPECT_EQ(Kursartenmuster(gespeichert("M")), "S,S,LK,LK,LK,M");
    // An advanced course gets its Abitur number only when it is written up to the end, as in
    // LK_wirdAbifach. Here LK stops at the fifth place.
    EXPECT_FALSE(gespeichert("M").AbiturFach);
}

TEST_F(Hochschreibregeln, HistoryGetsNoAdditionalCoursesBesideTheBilingualHistoryWrittenUp) {
    // A second history subject beside GE. The rule that follows forbids the pair by the IDs 9 and
    // 16, the latter being the one given here.
    fach({16, "GEE", "GE", nullptr, 4, false, "JJJJJJ", "J", "J", "N", "E"});
    db.execute(
        "insert into ABP_NichtMoeglAbiFachKombi (Fach1_Krz, Fach2_Krz, Fach1_ID, Fach2_ID, "
        "Phase, Typ) values ('GE', 'GEE', 9, 16, 'E1Q4', '-')");
    db.execute("update ABP_Schueler set Bilingual='E'");
    modul.OeffneSchueler();
    // The student is opened and prepared again after the subject and the Bilingual column have
    // changed, and before a pattern is set for the new subject.
    modul.SchuelerVorbereiten(1, false);
    setzeKursarten("GEE", "S,S,,,,");
    neuLaden();
    modul.KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22);
    EXPECT_EQ(Kursartenmuster(gespeichert("GEE")), "S,S,S,S,S,M");
    // GEE runs through Q22, so GE gets no ZK at all, not even in the last two places where the
    // school would start it.
    EXPECT_EQ(Kursartenmuster(gespeichert("GE")), ",,,,,");

    // a bilingual course that ends in EF.1 leaves room for them
    setzeKursarten("GEE", "S,,,,,");
    neuLaden();
    // The source is now EF2, where GEE has no course, so there is nothing to carry on. With GEE
    // ending after its first place, GE receives ZK in the last two.
    modul.KursartenHochschreiben(1, Halbjahr::EF2, false, Halbjahr::Q22);
    EXPECT_EQ(Kursartenmuster(gespeichert("GEE")), "S,,,,,");
    EXPECT_EQ(Kursartenmuster(gespeichert("GE")), ",,,,ZK,ZK");
}

TEST_F(Hochschreibregeln, RefreshesThePlanInMemoryUnlessAskedNotTo) {
    // With true the rows are written but the check result in memory stays as it was, and the
    // caller has to refresh it. The second call, with false, does so and the phase changes from
    // "E1" to "G".
    modul.KursartenHochschreiben(1, Halbjahr::EF1, true, Halbjahr::Q22);
    EXPECT_EQ(modul.AktuellePruefPhase, "E1");  // as computed before the rows were written
    modul.KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22);
    EXPECT_EQ(modul.AktuellePruefPhase, "G");
    const auto d = std::find_if(modul.Pruefplan.begin(), modul.Pruefplan.end(),
                                [](const SchuelerFachZeile& r) { return r.FachKrz == "D"; });
    // The search result is dereferenced next, so a missing subject must end the test here.
    ASSERT_NE(d, modul.Pruefplan.end());
    EXPECT_EQ(Kursartenmuster(*d), "S,S,S,S,S,M");
}

TEST_F(Hochschreibregeln, AFailingRowLeavesThePlanAsItWas) {
    setzeKursarten("SP", "M,,,,,");
    neuLaden();
    // Only the row of SP fails; rows of other subjects may have been updated by then. The later
    // comparison of the whole plan therefore shows that the write-up is undone as one unit.
    db.execute(
        "create trigger kein_sport before update on ABP_SchuelerFaecher when NEW.FachKrz='SP' "
        "begin select raise(abort, 'gesperrt'); end");
    const auto vorher = LiesPlan(db, 1);
    EXPECT_THROW(modul.KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22), sql::Error);
    const auto nachher = LiesPlan(db, 1);
    // Both lists are walked with one index, so the sizes have to agree first.
    ASSERT_EQ(nachher.size(), vorher.size());
    for (std::size_t i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(Kursartenmuster(nachher[i]), Kursartenmuster(vorher[i])) << *vorher[i].FachKrz;
    EXPECT_EQ(modul.AktuellePruefPhase, "E1");
}

// Changes are collected per column and written together. The second value for Kursart_Q1 replaces
// the first, so the row gets M there and not S.
TEST_F(Hochschreibregeln, PendingColumnsReplaceTheirValueAndFlushOnce) {
    const auto id = gespeichert("BI").Id();
    modul.MerkeAenderung("Kursart_Q1", "S");
    modul.MerkeAenderung("Kursart_Q2", "S");
    modul.MerkeAenderung("Kursart_Q1", "M");
    modul.SchreibeGemerkteAenderungen(id);
    EXPECT_EQ(Kursartenmuster(gespeichert("BI")), ",,M,S,,");
    // Emptying the column directly makes a leftover visible: if the buffer still held its entries,
    // the second flush would put the M back.
    spalte("BI", "Kursart_Q1", nullptr);
    modul.SchreibeGemerkteAenderungen(id);  // the buffer is empty after a flush
    EXPECT_EQ(Kursartenmuster(gespeichert("BI")), ",,,S,,");
}

// Both Q1 and Q2 must hold a course, and ZK does not count as one: S with M is enough, while S
// alone, ZK with ZK and even LK with ZK are not. GE is asked as well to show that the answer
// belongs to the subject named.
TEST_F(Hochschreibregeln, Q12OccupationCountsOnlyTwoRealCourses) {
    const std::pair<const char*, bool> faelle[] = {
        {",,S,M,,", true}, {",,S,,,", false}, {",,ZK,ZK,,", false}, {",,LK,ZK,,", false}};
    for (auto [muster, erwartet] : faelle) {
        setzeKursarten("SW", muster);
        EXPECT_EQ(modul.HatQ12Belegung(1, "SW"), erwartet) << muster;
        EXPECT_FALSE(modul.HatQ12Belegung(1, "GE"));
    }
}

}  // namespace
