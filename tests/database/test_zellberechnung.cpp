// The cell states of the planning grid and how far the plan reaches.

#include <set>

#include "PlanFixture.h"

using namespace wevo;
using namespace wevo::testing;

namespace {

class Zellberechnung : public PlanFixture {
  protected:
    void SetUp() override { oeffne(); }

    // Seven characters, the six half-years in order and then the Abitur cell, with '+' for locked
    // and '-' for open.
    std::string gesperrt(const std::string& fachKrz) {
        std::string s;
        const auto& zeile = zellenVon(fachKrz);
        for (auto h : AlleHalbjahre) s += zeile.Zelle(h).Gesperrt ? '+' : '-';
        s += zeile.Abitur.Gesperrt ? '+' : '-';
        return s;
    }

    // Type "-" forbids a pair and "+" demands it. The tests call KombinationsregelnLaden after the
    // insert so that the rule reaches the cells.
    void regel(const char* typ, const char* fach1, int id1, const char* fach2, int id2,
               const char* phase = "E1Q4") {
        db.execute(
            "insert into ABP_NichtMoeglAbiFachKombi (Fach1_Krz, Fach2_Krz, Fach1_ID, Fach2_ID, "
            "Phase, Typ) values (:F1, :F2, :I1, :I2, :P, :T)",
            {{"F1", fach1}, {"F2", fach2}, {"I1", id1}, {"I2", id2}, {"P", phase}, {"T", typ}});
    }
};

// Changes are allowed for half-years 3 to 6, so the first two characters are '+' even for an
// offered subject. The other reasons add to that: IF gets a further '+' in the sixth place, and S
// is locked throughout.
TEST_F(Zellberechnung, LocksFollowTheChangeableHalfYearsTheOfferAndTheLanguageStart) {
    db.execute("update ABP_Faecher set Q3=null where FachKrz='BI'");
    neuLaden();
    modul.AenderungenErlaubt = "3456";
    modul.BerechneZellzustaende();
    // BI may be an Abitur subject only once Q2.2 holds a course type
    EXPECT_EQ(gesperrt("BI"), "++----+");  // a NULL offer flag counts as offered
    EXPECT_EQ(gesperrt("IF"), "++---++");  // IF is not offered in Q2.2
    EXPECT_EQ(gesperrt("S"), "+++++++");   // Spanish: start grade unknown
    EXPECT_EQ(gesperrt("E"), "++----+");
}

// BI is taken in all six half-years and both rules forbid a partner beside it. KU is therefore
// locked everywhere, while GE stays open in the last two half-years. BI, which already holds the
// course types, remains open itself. The comparison cuts off the seventh character, the Abitur
// cell.
TEST_F(Zellberechnung, HistoryStaysOpenInQ2WhereACombinationBlocksIt) {
    regel("-", "GE", 9, "BI", 7);
    regel("-", "KU", 8, "BI", 7);
    setzeKursarten("BI", "S,S,S,S,S,M");
    neuLaden();
    modul.KombinationsregelnLaden();
    EXPECT_EQ(gesperrt("GE").substr(0, 6), "++++--");
    EXPECT_EQ(gesperrt("KU").substr(0, 6), "++++++");
    EXPECT_EQ(gesperrt("BI").substr(0, 6), "------");
}

// BI is chosen in each half-year, so the mark covers its whole row apart from the Abitur cell; D
// has no part in the rule and stays unmarked.
TEST_F(Zellberechnung, ProfileMarksTheCellsOfABrokenCoupling) {
    regel("+", "BI", 7, "KU", 8);
    setzeKursarten("BI", "S,S,S,S,S,M");
    neuLaden();
    modul.KombinationsregelnLaden();
    for (auto h : AlleHalbjahre) EXPECT_TRUE(zellenVon("BI").Zelle(h).ImProfil) << Schluessel(h);
    EXPECT_FALSE(zellenVon("BI").Abitur.ImProfil);
    EXPECT_FALSE(zellenVon("D").Zelle(Halbjahr::EF1).ImProfil);
}

// X and K in Konflikt_AF both mark the Q phase and leave the EF cells alone; only K reaches the
// Abitur cell. A half-year's own column, such as Konflikt_E2, marks just that cell.
TEST_F(Zellberechnung, ConflictsOfTheAbiturCellMarkEveryQPhaseCellButOnlyKMarksItself) {
    for (const char* af : {"X", "K"}) {
        spalte("BI", "Konflikt_AF", af);
        neuLaden();
        const auto& z = zellenVon("BI");
        for (auto h : AlleHalbjahre)
            EXPECT_EQ(z.Zelle(h).Konflikt, IstQPhase(h)) << af << Schluessel(h);
        EXPECT_EQ(z.Abitur.Konflikt, std::string(af) == "K") << af;
    }
    spalte("M", "Konflikt_E2", "J");
    neuLaden();
    EXPECT_EQ(zellenVon("M").Zelle(Halbjahr::EF2).Konflikt, true);
    EXPECT_EQ(zellenVon("M").Zelle(Halbjahr::EF1).Konflikt, false);
}

// A stored change status counts as points being present: '0' also locks them and '1' leaves them
// open. NULL, as in Q2.1, gives neither marker. Both EF half-years are expected locked, even EF.2,
// which has no points.
TEST_F(Zellberechnung, PointsMarkersFollowPointsAndChangeStatus) {
    spalte("D", "Punkte_E1", "11");
    spalte("D", "Aendern_Q1", "0");
    spalte("D", "Aendern_Q2", "1");
    spalte("D", "Aendern_Q3", nullptr);
    neuLaden();
    const auto& z = zellenVon("D");
    const struct {
        Halbjahr h;
        bool hatPunkte, gesperrt;
    } erwartet[] = {{Halbjahr::EF1, true, true},   {Halbjahr::EF2, false, true},
                    {Halbjahr::Q11, true, true},   {Halbjahr::Q12, true, false},
                    {Halbjahr::Q21, false, false}, {Halbjahr::Q22, false, false}};
    for (const auto& e : erwartet) {
        EXPECT_EQ(z.Zelle(e.h).HatPunkte, e.hatPunkte) << Schluessel(e.h);
        EXPECT_EQ(z.Zelle(e.h).PunkteGesperrt, e.gesperrt) << Schluessel(e.h);
    }
}

// The course type in Q2.2 decides which permission counts: LK needs LK_Moegl, another course type
// needs Abi_Moegl. So N/J with LK is locked but N/J with M is open, and a blank course type locks
// the cell even when both are allowed.
TEST_F(Zellberechnung, AbiturCellOpensOnlyForWhatTheSubjectMayBe) {
    const struct {
        const char* lk;
        const char* abi;
        const char* q4;
        bool gesperrt;
    } faelle[] = {{"J", "N", "S", true},  {"J", "N", "LK", false}, {"N", "J", "M", false},
                  {"N", "J", "LK", true}, {"J", "J", " ", true},   {"J", "J", "M", false},
                  {"N", "N", "S", true}};
    for (const auto& f : faelle) {
        db.execute("update ABP_Faecher set LK_Moegl=:L, Abi_Moegl=:A where FachKrz='BI'",
                   {{"L", f.lk}, {"A", f.abi}});
        spalte("BI", "Kursart_Q4", f.q4);
        neuLaden();
        EXPECT_EQ(zellenVon("BI").Abitur.Gesperrt, f.gesperrt) << f.lk << f.abi << f.q4;
    }
}

TEST_F(Zellberechnung, LanguageColumnsAreLockedInSequenceModeOneAndForOtherSubjects) {
    for (int modus : {0, 1}) {
        // Mode 1 locks both columns even for a language; for BI the mode makes no difference.
        modul.Sprachfolgemodus = modus;
        modul.BerechneZellzustaende();
        EXPECT_EQ(zellenVon("E").SprachenfolgeGesperrt, modus == 1);
        EXPECT_EQ(zellenVon("E").BeginnGesperrt, modus == 1);
        EXPECT_TRUE(zellenVon("BI").SprachenfolgeGesperrt);
        EXPECT_TRUE(zellenVon("BI").BeginnGesperrt);
    }
}

TEST_F(Zellberechnung, PhaseFollowsHowFarThePlanReaches) {
    // The field bi lists the course types of the six half-years, separated by commas. An entry in
    // the second half-year gives G at GY but E2 at WB, where G is reached here with an entry in
    // the sixth. An empty plan gives E1.
    const struct {
        const char* schulform;
        const char* bi;
        const char* phase;
    } faelle[] = {{"GY", ",,,,,", "E1"},
                  {"GY", ",S,,,,", "G"},
                  {"WB", ",S,,,,", "E2"},
                  {"WB", ",,,,,M", "G"},
                  {"GE", ",,S,,,", "G"}};
    for (const auto& f : faelle) {
        db.execute("update ABP_Schuldaten set SchulformKrz=:S", {{"S", f.schulform}});
        // The school form is held by the module, so it must be read again before the reload
        // determines the phase.
        modul.OeffneSchuldaten();
        setzeKursarten("BI", f.bi);
        neuLaden();
        EXPECT_EQ(modul.AktuellePruefPhase, f.phase) << f.schulform << " " << f.bi;
    }
}

TEST_F(Zellberechnung, SameLanguagesBecomeACombinationPairInBothOrders) {
    modul.KombinationsregelnLaden();
    // A set makes the comparison independent of the order in which the pairs are produced.
    std::set<std::pair<std::string, std::string>> paare;
    for (const auto& p : kombi.Paare()) paare.insert({p.Seite1.Fach, p.Seite2.Fach});
    // F (key F6) and F0 are the same language; E, S and the non-languages pair with nothing
    EXPECT_EQ(paare, (std::set<std::pair<std::string, std::string>>{{"F", "F0"}, {"F0", "F"}}));
    EXPECT_EQ(zellen.Zeilen().size(), Standardfaecher().size());
}

// A plan row belongs to its subject by the subject's ID, not by the key it carries.
TEST_F(Zellberechnung, ALanguagePairsByItsSubjectEvenWhereTheRowCarriesAnotherKey) {
    // F becomes F8 and F0 becomes F9, keys that differ from those of their subjects.
    db.execute(
        "update ABP_SchuelerFaecher set FachKrz=case FachKrz when 'F' then 'F8' else 'F9' end "
        "where FachKrz in ('F', 'F0')");
    // Prepares the student anew so that the rows carry the changed keys; the pairs are then named
    // by the row's key, not the subject's.
    modul.SchuelerVorbereiten(1, false);
    modul.KombinationsregelnLaden();
    std::set<std::pair<std::string, std::string>> paare;
    for (const auto& p : kombi.Paare()) paare.insert({p.Seite1.Fach, p.Seite2.Fach});
    EXPECT_EQ(paare, (std::set<std::pair<std::string, std::string>>{{"F8", "F9"}, {"F9", "F8"}}));
}

}  // namespace
