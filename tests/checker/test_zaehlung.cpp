// Weekly hours of a plan row, courses and hours per half-year, and the credited Q-phase courses.

#include <gtest/gtest.h>

#include "PlanFixture.h"

namespace wevo::test {
using enum Halbjahr;
namespace {

// Tests the counting beneath the rules at three levels: the weekly hours of a single plan row, the
// courses and hours of a half-year, and the Q-phase courses that can be credited. The first two
// build rows with Angaben and pass them to a Belegpruefer; the third mostly feeds a Kurszaehler
// directly, with the key, Abitur number and course kinds of each row. The last tests go through
// the Belegpruefer again, to show that it forms the keys and hands on the kind of special
// achievement. Where a checker is used again, Zuruecksetzen has to come before the new rows,
// because it empties the plan.
struct Zeilenangabe {
    std::string stat;
    std::string gruppe;
    bool sprache = false;
    std::string jg = {};
    std::string folge = {};
    int e1 = 0, e2 = 0, q = 0;
};

// Uses stat as the short name too, so two rows with the same statistics code also have the same
// FachKrz unless the caller changes it, as Zaehle does for its second project course.
FachAngaben Angaben(const Zeilenangabe& z, const std::string& muster) {
    FachAngaben a;
    a.FachKrz = z.stat;
    a.StatistikKrz = z.stat;
    a.Fachgruppe = z.gruppe;
    a.IstSprache = z.sprache ? "J" : "N";
    a.BeginnJg = z.jg;
    a.Sprachenfolge = z.folge;
    a.E1_WStd = z.e1;
    a.E2_WStd = z.e2;
    a.Q_WStd = z.q;
    // The pattern has six cells separated by blanks, from EF.1 to Q2.2, with a hyphen for a
    // half-year not taken.
    SetzeGespeicherteKursarten(a, Kursmuster(muster));
    return a;
}

struct StundenFall {
    std::string name;
    std::string schulform;
    Zeilenangabe zeile;
    std::string muster;
    // In the order EF.1 to Q2.2, with 0 where the row is not taken.
    std::array<int, AnzahlHalbjahre> stunden;
};

void PrintTo(const StundenFall& fall, std::ostream* os) {
    *os << fall.name;
}

class Wochenstunden : public ::testing::TestWithParam<StundenFall> {};

TEST_P(Wochenstunden, JeBelegtemHalbjahr) {
    const auto& fall = GetParam();
    Meldungskatalog katalog;
    Belegpruefer p(fall.schulform, katalog);
    // The hours are set as soon as the row is added; this test never calls Pruefen.
    p.FachHinzufuegen(Angaben(fall.zeile, fall.muster));
    // Guards the access to Plan()[0] in the next line.
    ASSERT_EQ(p.Plan().size(), 1u);
    EXPECT_EQ(p.Plan()[0].WS.werte, fall.stunden);
}

// Stored hours do not always count. At WB, BI with 5 hours for EF.1 and 0 for EF.2 gives 5 and 2,
// as 0 falls back to 2; German gets 4 in the E-phase although 5 are stored, and deepening courses
// get 2. A newly begun language has 6 hours in the E-phase at WB but 4 at GY. An exempted cell
// keeps its hours in the row; they are left out only when the half-year is summed.
const StundenFall kStundenFaelle[] = {
    // GY, GE and BK
    {"GYLeistungskurs", "GY", {"BI", "NW"}, "S S LK LK - -", {3, 3, 5, 5, 0, 0}},
    {"GYVertiefung", "GY", {"VX", "VX"}, "M M M - - -", {2, 2, 2, 0, 0, 0}},
    {"GYProjektkursMitStunden",
     "GY",
     {"PX", "PX", false, {}, {}, 0, 0, 3},
     "- - M M - -",
     {0, 0, 3, 3, 0, 0}},
    {"GYProjektkursOhneStunden", "GY", {"PX", "PX"}, "- - M M - -", {0, 0, 2, 2, 0, 0}},
    {"GYNeueSprache", "GY", {"S0", "FS", true}, "S S S LK - -", {4, 4, 4, 5, 0, 0}},
    {"GYFortgefuehrteSprache", "GY", {"E", "FS", true, "5"}, "S S S S S S", {3, 3, 3, 3, 3, 3}},
    {"BKNeueSprache", "BK", {"S0", "FS", true}, "S S - - - -", {4, 4, 0, 0, 0, 0}},
    {"GYBefreitHatStunden", "GY", {"BI", "NW"}, "AT S - - - -", {3, 3, 0, 0, 0, 0}},
    // WB, E-phase
    {"WBDeutschVorStunden",
     "WB",
     {"D", "D", false, {}, {}, 5, 5, 0},
     "S S - - - -",
     {4, 4, 0, 0, 0, 0}},
    {"WBVertiefung", "WB", {"VX", "VX", false, {}, {}, 5, 5, 0}, "M M - - - -", {2, 2, 0, 0, 0, 0}},
    {"WBFachstunden",
     "WB",
     {"BI", "NW", false, {}, {}, 5, 0, 0},
     "S S - - - -",
     {5, 2, 0, 0, 0, 0}},
    {"WBNeueSpracheE", "WB", {"S", "FS", true}, "S S - - - -", {6, 6, 0, 0, 0, 0}},
    {"WBFortgefuehrteSpracheE", "WB", {"E", "FS", true, "7"}, "S S - - - -", {4, 4, 0, 0, 0, 0}},
    {"WBSpracheUnbekannterBeginn", "WB", {"E", "FS", true, "x"}, "S S - - - -", {2, 2, 0, 0, 0, 0}},
    // WB, Q-phase
    {"WBNeueSpracheQ", "WB", {"S", "FS", true}, "- - S LK - -", {0, 0, 3, 3, 0, 0}},
    {"WBNeueSpracheQMitStunden",
     "WB",
     {"S", "FS", true, {}, {}, 0, 0, 4},
     "- - S S - -",
     {0, 0, 4, 4, 0, 0}},
    {"WBGrundkursDeutsch",
     "WB",
     {"D", "D", false, {}, {}, 0, 0, 5},
     "- - S M LK -",
     {0, 0, 3, 3, 5, 0}},
    {"WBErsteSprache", "WB", {"E", "FS", true, "5", "1"}, "- - S M - -", {0, 0, 3, 3, 0, 0}},
    {"WBGrundkursAnderes",
     "WB",
     {"BI", "NW", false, {}, {}, 0, 0, 4},
     "- - S M - -",
     {0, 0, 4, 4, 0, 0}},
    {"WBGrundkursOhneStunden", "WB", {"BI", "NW"}, "- - S - - -", {0, 0, 2, 0, 0, 0}},
    {"WBVertiefungQ",
     "WB",
     {"VX", "VX", false, {}, {}, 0, 0, 4},
     "- - V V - -",
     {0, 0, 2, 2, 0, 0}},
    {"WBZusatzkurs",
     "WB",
     {"GE", "GW", false, {}, {}, 0, 0, 4},
     "- - - - ZK ZK",
     {0, 0, 0, 0, 4, 4}},
};

INSTANTIATE_TEST_SUITE_P(Faelle, Wochenstunden, ::testing::ValuesIn(kStundenFaelle),
                         [](const auto& fall) { return fall.param.name; });

// --------------------------------------------------------------- courses and hours per half-year

struct Halbjahreszahlen {
    std::array<int, AnzahlHalbjahre> kurse;
    std::array<double, AnzahlHalbjahre> stunden;
};

// Builds the same five rows for each bllArt, so that differences between the two tests come from
// this argument alone. The checks of the yearly sum and the E-phase subjects sit in here and thus
// run for both.
Halbjahreszahlen Zaehle(const std::string& bllArt) {
    Meldungskatalog katalog;
    Belegpruefer p("GY", katalog);
    // Has to stand before the rows are added, as it would remove them again.
    p.Zuruecksetzen(bllArt);
    p.FachHinzufuegen(Angaben({"BI", "NW"}, "S S S S S S"));
    p.FachHinzufuegen(Angaben({"VX", "VX"}, "M M - - - -"));
    p.FachHinzufuegen(Angaben({"PX", "PX", false, {}, {}, 0, 0, 3}, "- - M M - -"));
    auto zweiter = Angaben({"PX", "PX"}, "- - M M M -");
    // Makes it a second project course with its own short name, while the statistics code stays
    // PX.
    zweiter.FachKrz = "PX2";
    p.FachHinzufuegen(zweiter);
    p.FachHinzufuegen(Angaben({"CH", "NW"}, "AT S - - - -"));
    p.Pruefen();
    Halbjahreszahlen z{};
    for (Halbjahr hj : AlleHalbjahre) {
        z.kurse[Position(hj)] = p.Kurse(hj);
        z.stunden[Position(hj)] = p.Stunden(hj);
    }
    // Half of 5 + 8 + 8 + 8 + 5 + 3 = 37.
    EXPECT_DOUBLE_EQ(p.Jahresstundensumme(), 18.5);
    EXPECT_EQ(p.AnzahlEPhasenFaecher(), 2);  // BI and CH; deepening courses are not registered
    return z;
}

TEST(Kurszaehlung, ProjektkursNurEinmalDoppeltAngerechnet) {
    const auto z = Zaehle("K");
    // Project courses count in a half-year they continue into the next one; only the first
    // credits its second half-year too. Deepening courses and exempted cells add no course.
    EXPECT_EQ(z.kurse, (std::array<int, 6>{1, 2, 3, 3, 1, 1}));
    // Q1.1 has 3 for BI, 3 for the first project course and 2 for the second. In EF.1 the exempted
    // CH adds nothing: BI with 3 and the deepening course with 2 make 5.
    EXPECT_EQ(z.stunden, (std::array<double, 6>{5, 8, 8, 8, 5, 3}));
}

TEST(Kurszaehlung, BesondereLernleistungProjektkursZaehltKeineKurse) {
    const auto z = Zaehle("P");
    // With "P" both project courses drop out, so Q1.1 and Q1.2 go from 3 courses to 1.
    EXPECT_EQ(z.kurse, (std::array<int, 6>{1, 2, 1, 1, 1, 1}));
    // The hours are the same as with "K": the project courses are still taught, they just no
    // longer count as courses.
    EXPECT_EQ(z.stunden, (std::array<double, 6>{5, 8, 8, 8, 5, 3}));
}

TEST(Kurszaehlung, NachZuruecksetzenLeer) {
    Meldungskatalog katalog;
    Belegpruefer p("GY", katalog);
    p.FachHinzufuegen(Angaben({"BI", "NW"}, "S S S S S S"));
    p.Pruefen();
    // Shows that there was something to clear; otherwise the zeros below would prove little.
    EXPECT_EQ(p.Kurse(EF1), 1);
    p.Zuruecksetzen("K");
    p.Pruefen();
    EXPECT_EQ(p.Kurse(EF1), 0);
    EXPECT_EQ(p.Stunden(Q11), 0);
    EXPECT_EQ(p.AnrechenbareKurse(), 0);
}

// -------------------------------------------------------------------------- credited courses

struct Registrierung {
    // Rows with the same key share one cap, whatever their number.
    std::string key;
    std::string muster;
    int abi = 0;
};

struct AnrechnungsFall {
    std::string name;
    std::vector<Registrierung> zeilen;
    bool bllProjekt;
    int anrechenbar;
};

void PrintTo(const AnrechnungsFall& fall, std::ostream* os) {
    *os << fall.name;
}

class Anrechenbar : public ::testing::TestWithParam<AnrechnungsFall> {};

// Brings the stored cells into the form that Hinzufuegen takes, a step needed here because these
// rows do not pass through a Belegpruefer.
Kursarten Normalisiert(const std::string& muster) {
    const auto gespeichert = Kursmuster(muster);
    Kursarten k;
    for (Halbjahr hj : AlleHalbjahre) k[hj] = KursartAusSchluessel(gespeichert[hj]);
    return k;
}

TEST_P(Anrechenbar, ZaehltGekappteKurse) {
    const auto& fall = GetParam();
    Kurszaehler z;
    z.SetzeBLLProjekt(fall.bllProjekt);
    // The order of the rows matters: for PX the last one decides. "M M" in Q1 followed by a row
    // with a gap gives 0, not 2.
    for (const auto& r : fall.zeilen) z.Hinzufuegen(r.key, r.abi, Normalisiert(r.muster));
    EXPECT_EQ(z.Anrechenbar(), fall.anrechenbar);
}

// The rows of a key are added up over the Q-phase and then capped. Two BI rows with 4 courses each
// make 8 and are cut to 5; with Abitur number 3 the cap is 6, for an advanced course or sport it
// is 4. A project course gives 2 for two half-years in a row and otherwise 0. A V in EF.2 keeps
// the whole row out, while V cells in Q2 leave the two S cells before them and the total at 4.
const AnrechnungsFall kAnrechnungsFaelle[] = {
    {"sportVierHalbjahre", {{"SP", "M M M M M M"}}, false, 4},
    {"grundkursVierHalbjahre", {{"BI", "S S S S S S"}}, false, 4},
    {"gleicherSchluesselGekapptAuf5", {{"BI", "- - S S S S"}, {"BI", "- - M M M M"}}, false, 5},
    {"abiturfach3GekapptAuf6", {{"D", "- - S S S S", 3}, {"D", "- - M M M M"}}, false, 6},
    {"leistungskursGekapptAuf4", {{"D", "- - LK LK LK LK", 1}, {"D", "- - M M M M"}}, false, 4},
    {"sportGekapptAuf4", {{"SP", "- - M M M M"}, {"SP", "- - M M - -"}}, false, 4},
    {"projektkursFolgehalbjahre", {{"PX", "- - - M M -"}}, false, 2},
    {"projektkursNurQ22", {{"PX", "- - - - - M"}}, false, 0},
    {"projektkursNichtFolgend", {{"PX", "- - M - M -"}}, false, 0},
    {"projektkursAlsLernleistung", {{"PX", "- - - M M -"}}, true, 0},
    // the last registered row decides the half-years of a key
    {"projektkursLetzteZeile", {{"PX", "- - M M - -"}, {"PX", "- - M - M -"}}, false, 0},
    {"literaturPraxisMusik",
     {{"LI", "- - M M - -"}, {"IV", "- - - - M M"}, {"MU", "- - M M - -"}},
     false,
     4},
    {"literaturEinmalMitPraxis", {{"LI", "- - M - - -"}, {"IV", "- - M M - -"}}, false, 2},
    {"literaturEinmalOhnePraxis", {{"LI", "- - M - - -"}}, false, 1},
    {"praxisOhneLiteratur", {{"IV", "- - M M M M"}, {"VO", "- - M M - -"}}, false, 4},
    {"praxisBeiVollerMusik", {{"MU", "- - M M M M"}, {"IV", "- - M M - -"}}, false, 5},
    {"praxisBeiMusikLeistungskurs",
     {{"MU", "- - LK LK LK LK", 2}, {"IV", "- - M M - -"}},
     false,
     4},
    {"befreitZaehltNicht", {{"BI", "- - AT AT S S"}}, false, 2},
    {"vertiefungNichtRegistriert", {{"VX", "- - M M M M"}}, false, 0},
    {"vertiefungInEF2NichtRegistriert", {{"BI", "M V S S S S"}}, false, 0},
    {"vertiefungInQ21Registriert", {{"BI", "M M S S V V"}}, false, 4},
    {"leereZeile", {{"BI", "- - - - - -"}}, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Faelle, Anrechenbar, ::testing::ValuesIn(kAnrechnungsFaelle),
                         [](const auto& fall) { return fall.param.name; });

TEST(AnrechenbarImPruefer, ReligionenWerdenGemeinsamGekappt) {
    Meldungskatalog katalog;
    Belegpruefer p("GY", katalog);
    p.Zuruecksetzen("K");
    p.FachHinzufuegen(Angaben({"KR", "RE"}, "M M M M M M"));
    p.FachHinzufuegen(Angaben({"ER", "RE"}, "- - M M M M"));
    // 4 + 4 courses of two different subjects end at 5, so KR and ER must share one key. Counted
    // apart they would give 8.
    EXPECT_EQ(p.AnrechenbareKurse(), 5);
    // Only KR has cells in the E-phase; ER starts in Q1.1.
    EXPECT_EQ(p.AnzahlEPhasenFaecher(), 1);
}

TEST(AnrechenbarImPruefer, ZaehlerKenntDieBesondereLernleistung) {
    Meldungskatalog katalog;
    Belegpruefer p("GY", katalog);
    // "P" comes a second time to show that the setting follows each reset in both directions and
    // does not stick after "E".
    for (auto [art, erwartet] : {std::pair{"P", 0}, std::pair{"E", 2}, std::pair{"P", 0}}) {
        // Also clears the row of the round before, so each round counts exactly one project
        // course.
        p.Zuruecksetzen(art);
        p.FachHinzufuegen(Angaben({"PX", "PX"}, "- - M M - -"));
        EXPECT_EQ(p.AnrechenbareKurse(), erwartet) << art;
    }
}

}  // namespace
}  // namespace wevo::test
